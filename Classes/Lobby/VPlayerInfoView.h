#pragma once
// The profile popup: one player's identity, wealth and statistics. Two modes:
// - the own profile (SetSelf(true)): filled from the local player; the name, the sex and the
//   signature are edited here (each change is sent at once and confirmed by the server), and from
//   VIP level 1 the avatar is changed through the avatar dialog (VHeadImageView), which lives in
//   the popup's hidden "Panel_1" and dies with the popup;
// - another player (SetSelf(false), then ChangeToOtherInfo): filled from the lobby module's answer;
//   editing is off and a friend button adds or deletes the friend.
//
// Created by the screen that shows it and added as its child; it removes itself on a click outside
// its dialog or on its close button, and in the other mode when a friend-request outcome arrives or
// when that player stops being a friend.
//
// The best hand is laid out by a card row of the table's parts, which this layer cannot include:
// the app installs the maker (SetCardRowMaker); without one the row stays empty.
#include <functional>
#include <string>
#include <vector>

#include "Stage/Scene.h"
#include "Stage/UI/TextField.h"
#include "VCard.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

namespace stage::ui {
class Button;
class Layout;
class ScrollView;
class Text;
class TextBMFont;
class Widget;
}  // namespace stage::ui

class VHeadImageView;
class VUrlSprite;

class VPlayerInfoView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/player_info.csb";
    static constexpr const char* kName = "VPlayerInfoView";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    static constexpr int kMaxNameLength = 16;  // code points

    // A node showing the cards face up, or null.
    using CardRowMaker = std::function<stage::Node*(const std::vector<VCard>& cards)>;
    static void SetCardRowMaker(CardRowMaker maker);

    static VPlayerInfoView* create();
    bool init() override;
    ~VPlayerInfoView() override;

    // Stores the mode; the own mode fills the popup from the local player.
    void SetSelf(bool own);
    bool IsSelf() const { return mSelf; }
    void ChangeToOtherInfo(VPlayerData data, bool isFriend);
    // Fills the own profile; nothing in the other mode.
    void UpdatePlayerInfoShow();

    void OnTextFieldNameCallback(stage::Ref* sender, stage::ui::TextField::EventType type);
    void OnTextFieldSignCallback(stage::Ref* sender, stage::ui::TextField::EventType type);

    // The lobby module's answers.
    void ChangePlayerName(signed char status);
    void ChangePlayerSex(signed char status);
    void ChangePlayerFieldSign(signed char status);
    void ChangePlayerIcon();
    void DeleteFriend(int playerId);
    void OnAddFriend(const VFriendList& info, int code);

    // "0%" without wins; else 100 * wins / (wins + losses + draws), truncated.
    static std::string WinRateText(const VGameStatistics& statistics);

    VHeadImageView* GetHeadImageView() const { return mHeadImage; }
    VUrlSprite* GetAvatar() const { return mAvatar; }

private:
    VPlayerInfoView() = default;
    bool BindWidgets(stage::Node* root);
    void ShowStatistics(const VGameStatistics& statistics);
    void OnAvatarButton();
    void OnSexToggle();
    // The name as typed: cut to 16 code points, sent when valid; the field shows it.
    void SaveName();

    stage::ui::Layout* mAvatarDialogPanel = nullptr;
    VHeadImageView* mHeadImage = nullptr;  // a child once opened
    stage::ui::Layout* mPlayerPanel = nullptr;
    stage::ui::Layout* mMenuPanel = nullptr;
    stage::ui::Layout* mWealthPanel = nullptr;
    stage::ui::Text* mChipsLabel = nullptr;
    stage::ui::Text* mDiamondLabel = nullptr;
    stage::ui::Text* mTicketLabel = nullptr;
    VUrlSprite* mAvatar = nullptr;
    stage::ui::Layout* mNamePanel = nullptr;
    stage::ui::TextField* mNameField = nullptr;
    stage::ui::Text* mIdLabel = nullptr;
    stage::ui::Text* mLevelLabel = nullptr;
    stage::ui::TextField* mSignField = nullptr;
    stage::ui::Widget* mBoyLook = nullptr;
    stage::ui::Widget* mGirlLook = nullptr;
    stage::ui::Widget* mSexBadge = nullptr;
    stage::ui::Button* mLeftArrow = nullptr;
    stage::ui::Button* mRightArrow = nullptr;
    stage::ui::Text* mTotalGames = nullptr;
    stage::ui::Text* mWinRate = nullptr;
    stage::ui::Text* mWins = nullptr;
    stage::ui::Text* mMaxWin = nullptr;
    stage::ui::Text* mDraws = nullptr;
    stage::ui::TextBMFont* mCardType = nullptr;
    stage::ui::Layout* mBestHandPanel = nullptr;
    stage::ui::Text* mVpip = nullptr;
    stage::ui::Text* mPfr = nullptr;
    stage::ui::Text* mAf = nullptr;
    stage::ui::Text* mAot = nullptr;
    stage::ui::Button* mAvatarButton = nullptr;
    stage::ui::Button* mEditName = nullptr;
    stage::ui::Button* mSexToggle = nullptr;
    stage::ui::Button* mFriendButton = nullptr;
    bool mSelf = false;
};
