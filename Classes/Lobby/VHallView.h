#pragma once
// The lobby: the player's panel (avatar, name, level, VIP), chips and diamonds, the four play
// buttons, the bottom bar (shop, daily rewards, VIP), the top menu (friends, rankings, mail, and a
// popup with settings and contact), the notice ticker and the red dots of new friend messages and
// new mail. Opened and closed by the lobby module's signals; dialogs it opens are its children.
#include <deque>
#include <string>

#include "Core/VViewControl.h"
#include "Stage/Scene.h"
#include "Stage/Types.h"

namespace stage {
class Node;
namespace ui {
class ImageView;
class Layout;
class LoadingBar;
class Text;
}  // namespace ui
}  // namespace stage
class VUrlSprite;
struct VPlayerData;

class VHallView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/main_scene.csb";
    static constexpr const char* kName = "VHallView";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    // The settings key of the support address the contact button mails, and its default.
    static constexpr const char* kSupportMailKey = "SupportMail";
    static constexpr const char* kDefaultSupportMail = "support@holdem.example";
    // At most this many notices wait while one scrolls (the oldest goes first).
    static constexpr size_t kMaxWaitingNotices = 11;

    static VHallView* create();
    bool init() override;
    ~VHallView() override;

    // Adds a new lobby to the running scene, fills it and starts the lobby music; null when no
    // scene runs or the set-up failed.
    static VHallView* Open();
    void Close();

    void PlayerDataUpdate();

    // The notice ticker.
    void AddNotifyMessages(const std::string& text);
    void BeginNotifyMessages();
    void EndNotifyMessages();
    size_t WaitingNotices() const { return mNotices.size(); }
    bool IsScrolling() const { return mScrolling; }

    void onKeyPressed(stage::KeyCode code, stage::Event* event) override;
    void onKeyReleased(stage::KeyCode code, stage::Event* event) override;

    static VViewControl<VHallView> mControl;

private:
    VHallView();

    bool BindWidgets(stage::Node* root);
    void BuildAvatar(stage::Node* profileButton, stage::Node* photo);

    // Signal listeners.
    void OnPlayerDataUpdate(const VPlayerData&) { PlayerDataUpdate(); }
    void OnPlayerGoldUpdate(long long gold);
    void OnPlayerDiamondUpdate(long long diamonds);
    void OnPlayerNameUpdate(const std::string& name);
    void OnPlayerIconUpdate();
    void OnPlayerLevelUpdate(int level, int exp, int expUpgrade);
    void OnPlayerVipLevelUpdate(int vipLevel, int vipExp, int vipExpUpgrade);
    void OnFriendNew(bool on);
    void OnMailNew(bool on);
    void OnOpenRoom();
    void OnOpenSNGMatch();
    void OnGameEnterResponse(int code);

    // Buttons.
    void OnShopButtonCallback();
    void OnChipsShopButtonCallback();
    void OnActivitiesButtonCallback();
    void OnVipButtonCallback();
    void OnFriendsButtonCallback();
    void OnGameRecordButtonCallback();
    void OnGameMailButtonCallback();
    void OnSettingButtonCallback();
    void OnProfileButtonCallback();
    void OnMenuButtonCallback();
    void OnContactButtonCallback();
    void OnQuickStartButtonCallback();
    void OnHallButtonCallback();
    void OnMatchButtonCallback();
    void OnGuideButtonCallback();

    // Adds the shop on `tab` (1 goods, 2 exchange, 3 bank).
    void OpenMall(int tab);

    enum Anchor { kQuickStart = 0, kHall, kMatch, kGuide, kAnchors };

    VUrlSprite* mAvatar = nullptr;
    stage::ui::Text* mNameLabel = nullptr;
    stage::ui::Text* mVipLabel = nullptr;
    stage::ui::Text* mLevelLabel = nullptr;
    stage::ui::LoadingBar* mExpBar = nullptr;
    stage::ui::Layout* mVipBadge = nullptr;
    stage::ui::Layout* mMenuPopup = nullptr;
    stage::ui::Text* mNameWidthLabel = nullptr;
    stage::Node* mAnchors[kAnchors] = {};
    stage::ui::Text* mChipsLabel = nullptr;
    stage::ui::Text* mDiamondsLabel = nullptr;
    stage::ui::ImageView* mFriendsDot = nullptr;
    stage::ui::ImageView* mMailDot = nullptr;
    stage::ui::Text* mNoticeLabel = nullptr;
    std::deque<std::string> mNotices;
    bool mScrolling = false;
};
