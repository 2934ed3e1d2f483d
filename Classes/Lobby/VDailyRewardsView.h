#pragma once
// The daily sign-in popup: a row of day cells with each consecutive day's reward (today's cell
// enlarged, the days already signed ticked), the extra items granted on the last day, and the
// receive button. Opened and closed by the lobby module's sign-view signals; filled by its award
// list, and answered by its sign-in result.
#include <vector>

#include "Core/VViewControl.h"
#include "Stage/Scene.h"
#include "Stage/UI/UI.h"
#include "VLobbyRecords.h"

class VDailyRewardsView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/welcome_ui_2.csb";
    static constexpr const char* kName = "VDailyRewardsView";
    static constexpr int kZOrder = 6;
    static constexpr float kCellStep = 130;  // x between day cells
    static constexpr float kItemStep = 90;   // x between extra items
    static constexpr float kTodayScale = 1.1f;
    static constexpr int kSignedOpacity = 100;

    static VDailyRewardsView* create();
    bool init() override;
    ~VDailyRewardsView() override;

    // Adds a new popup to the running scene at z 6; null when no scene runs or the set-up failed.
    static VDailyRewardsView* Open();
    void Close();

    // Adds a cell per award and an item row per extra item (earlier ones stay), takes today's
    // award from the local player's sign data, then styles the cells.
    void UpdateDailyAwardList(const std::vector<VSignAward>& awards, const std::vector<VItem>& items);
    // 0: the cells follow the new sign data, today's award and then each extra item are shown in a
    // reward popup, and the popup closes. Anything else changes nothing.
    void DailySignResponse(signed char status);
    // Today's cell enlarged, signed days ticked and faded, later days plain; the receive button
    // disabled once today is signed.
    void UpdateSign();

    const VSignAward& GetTodayAward() const { return mTodayAward; }
    const std::vector<VItem>& GetExtraItems() const { return mItems; }

    static VViewControl<VDailyRewardsView> mControl;

private:
    VDailyRewardsView();

    stage::Node* mBackground = nullptr;
    stage::Node* mDayList = nullptr;
    stage::Node* mItemRow = nullptr;
    stage::ui::Widget* mDayTemplate = nullptr;
    stage::ui::Widget* mItemTemplate = nullptr;
    std::vector<VItem> mItems;
    VSignAward mTodayAward;
    stage::ui::Button* mReceive = nullptr;
};
