#pragma once
// The rankings: four leaderboards (total chips, max win, today's win, total win) behind tab boxes,
// and the player's own place in a row of its own, which is also the template of the list's rows.
// The lobby adds it and asks for the first board; every answer of the lobby module refills the
// rows, which are reused in order. Touching a row opens that player's profile.
#include <functional>
#include <vector>

#include "Stage/Scene.h"
#include "Stage/UI/Widget.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

namespace stage::ui {
class CheckBox;
class ListView;
}  // namespace stage::ui

class VRankListView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/leaderboard.csb";
    static constexpr const char* kName = "VRankListView";
    // The place badges of rows 1 to 3, frames of the scene's atlas.
    static constexpr const char* kBadgeAtlas = "pdir/leaderboard.plist";
    static constexpr const char* kBadgeTexture = "pdir/leaderboard.png";
    static constexpr const char* kBadgeFrame = "pdir/leaderboard/%dst.png";
    static constexpr const char* kBadgeName = "Sprite_badge";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    // An entry without a place shows this, smaller and moved.
    static constexpr const char* kUnranked = "300+";
    static constexpr float kUnrankedScale = 0.6f;
    static constexpr float kUnrankedX = 100;

    static VRankListView* create();
    bool init() override;
    ~VRankListView() override;

    // Unselects the four tabs with the normal look, then selects the one of `type` with the
    // selected look; any other type leaves all four unselected.
    static void ButtonChange(stage::ui::CheckBox* b0, stage::ui::CheckBox* b1, stage::ui::CheckBox* b2,
                             stage::ui::CheckBox* b3, int type);

    void OnRankListUpdate(const std::vector<VRankData>& entries, const VRankData& own);
    void OnPlayerData(const VPlayerData& data, bool isFriend);
    // Fills one row; position 0 is the own row, 1 and up the list's rows.
    void InitFriendsRankView(stage::Node* row, const VRankData& data, int position);
    void SelectedItemEvent(stage::Ref* row, stage::ui::TouchEventType type);
    void MyPanelCellEvent(stage::Ref* row, stage::ui::TouchEventType type);

    int GetCurrentTab() const { return mCurrentTab; }

    // Opens a profile as a child of `parent`: another player's with `other`, the own one when
    // `other` is null. Installed by the profile screen; while none is installed nothing opens.
    using ProfileOpener = std::function<void(stage::Node* parent, const VPlayerData* other, bool isFriend)>;
    static void SetProfileOpener(ProfileOpener opener);

private:
    VRankListView();
    // The avatar of a row: the default picture clipped round, under the row's "Panel_photo".
    void AddAvatar(stage::Node* row);
    static void Highlight(stage::Ref* row, bool on);

    stage::ui::ListView* mList = nullptr;
    int mCurrentTab = 0;
    stage::ui::Widget* mOwnRow = nullptr;
    stage::ui::CheckBox* mTabs[4] = {};
    // The rank label's look and the name's width in the scene file, which every row returns to.
    float mRankScale = 1;
    float mRankX = 0;
    int mNameWidth = 0;
    stage::Vec2 mAvatarPosition;
    float mAvatarWidth = 0;
};
