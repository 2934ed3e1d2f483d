#pragma once
// The VIP levels: a row per level with its privileges, and the local player's progress towards
// the top level on a bar with a marker per level. Added to the lobby by its VIP button after it
// asks the shop module for the level templates; it opens a lucky wheel over itself at once.
#include <vector>

#include "Stage/Scene.h"
#include "Stage/UI/UI.h"
#include "VLobbyRecords.h"

class VVipView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/vip.csb";
    static constexpr const char* kName = "VVipView";
    static constexpr size_t kMaxRows = 5;
    static constexpr int kMarkers = 5;

    static VVipView* create();
    bool init() override;
    ~VVipView() override;

    // Fills the level list (the first five templates) and the progress bar from the local player.
    void OnUpdateVipList(const std::vector<VVipLevelTemplate>& templates, int emojiCost);

    // The share of the bar the local player has reached, from 0 to 1: a quarter per level below
    // the fourth, and the experience towards the next level inside its quarter.
    static float Progress(int vipLevel, int vipExp, int vipExpUpgrade);

private:
    VVipView();
    // Adds a lucky wheel over this view and asks for its data.
    void AddRoulette();

    stage::ui::Layout* mTop = nullptr;
    stage::ui::Widget* mRowTemplate = nullptr;
    stage::ui::ListView* mList = nullptr;
};
