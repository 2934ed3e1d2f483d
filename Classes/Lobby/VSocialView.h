#pragma once
// The friends screen: three tabs over one shared list. Friends (all or only those online), messages
// (friend requests to accept and table invitations to join, deleted in a delete mode with tick
// boxes) and the search of a player by id to befriend. Any player shown opens a profile popup.
//
// Created by the lobby's friends button and added to the lobby layer; it removes itself when its
// background or its close button is clicked. It sends requests through the lobby module and reads
// the friend store; the lobby module's answers arrive through its signals. A list answer lands only
// on its own tab (the friend list on the friends tab, the message list on the messages tab), so
// every row of the messages tab stands for one message of the store.
#include <string>
#include <utility>
#include <vector>

#include "Stage/Scene.h"
#include "Stage/Types.h"
#include "Stage/UI/Widget.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

namespace stage::ui {
class Button;
class CheckBox;
class Layout;
class ListView;
class TextField;
}  // namespace stage::ui

class VSocialView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/social.csb";
    static constexpr const char* kName = "VSocialView";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    // The tabs as Callback numbers them.
    enum ETab { Tab_AddFriend = 0, Tab_Friends = 1, Tab_Messages = 2 };

    static VSocialView* create();
    bool init() override;
    ~VSocialView() override;

    // Rows of the shared list; each caller empties the list first. A list for a tab that is not
    // selected adds nothing.
    void OnFriendUpdate(std::vector<VFriendList> friends);
    void OnMessageUpdate(std::vector<VMessageList> messages);

    void OnAddFriend(const VFriendList& info, int code);
    void OnPlayerData(const VPlayerData& data, bool isFriend);
    void OnDeleteFriend(int playerId);
    void OnSearchFriend(const std::string& name, const std::string& avatarUrl, int playerId, bool isFriend);

    // Touches of friend rows and search rows: the highlight while pressed, the profile on release.
    void SelectedItemEvent(stage::Ref* sender, stage::ui::TouchEventType type);
    void ChangeRange(bool showAll);
    void OnClickDeleteBtn();

    // The tab bar's look: `tab` selected (0 add friend, 1 friends, 2 messages), the others not; any
    // other value leaves all three unselected.
    static void Callback(stage::ui::CheckBox* addFriendTab, stage::ui::CheckBox* friendsTab,
                         stage::ui::CheckBox* messagesTab, int tab);
    // The empty-list panel's tip: no friends, or no messages.
    static void OperatorTips(stage::ui::Layout* panel, bool friends);

    // The search text as a player id: leading blanks skipped, the leading number read, clamped to
    // 32 bits; 0 for a text without a leading number.
    static int ParsePlayerId(const std::string& text);

    bool IsShowAll() const { return mShowAll; }
    bool IsTabSelected(ETab tab) const;

private:
    VSocialView() = default;
    bool BindWidgets(stage::Node* root);
    void OnFriendsTab();
    void OnMessagesTab();
    void OnAddFriendTab();
    void ShowStoredOrFetchMessages();
    void OnConfirmDelete();
    void OnCancelDelete();
    void AcceptInvitation(stage::ui::Widget* row, int senderId, int roomId);
    // The row's message panel ("Panel_cell_msg" or "Panel_cell_msg_2"), or null.
    static stage::ui::Widget* MessagePanel(stage::Node* row);
    // The round avatar in `photo`, at `position`, its size from `area`.
    void AddAvatar(stage::Node* photo, const stage::Vec2& position, float areaWidth, const std::string& url,
                   int playerId);
    static int OwnId();
    // Empties the shared list and forgets what its rows stood for.
    void ClearList();

    stage::ui::Widget* mFriendTemplate = nullptr;
    stage::ui::Widget* mRequestTemplate = nullptr;
    stage::ui::Widget* mInviteTemplate = nullptr;
    stage::ui::Layout* mRangeBar = nullptr;
    stage::ui::ListView* mList = nullptr;
    stage::ui::Widget* mSearchPanel = nullptr;
    stage::ui::Layout* mTabBar = nullptr;
    stage::ui::Layout* mEmptyPanel = nullptr;
    stage::Vec2 mAvatarPosition;
    stage::ui::Button* mDeleteButton = nullptr;
    stage::ui::Button* mOkButton = nullptr;
    stage::ui::Button* mCancelButton = nullptr;
    bool mDeleteListeners = false;
    bool mShowAll = true;

    stage::ui::CheckBox* mAddFriendTab = nullptr;
    stage::ui::CheckBox* mFriendsTab = nullptr;
    stage::ui::CheckBox* mMessagesTab = nullptr;
    stage::ui::ListView* mSearchList = nullptr;
    stage::ui::Widget* mSearchTemplate = nullptr;
    stage::ui::TextField* mSearchField = nullptr;
    // The message each row of the messages tab shows: the store's entry it stands for, found again
    // in the store when ticked rows are deleted.
    std::vector<std::pair<const stage::ui::Widget*, VMessageList>> mMessageRows;
};
