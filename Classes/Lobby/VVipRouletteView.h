#pragma once
// The VIP lucky wheel: twelve award slots on a wheel, the draws left, and a draw button that spins
// the wheel to the award the server drew and then shows it. Added over the VIP view; filled and
// answered by the shop module's luck-draw signals.
#include <vector>

#include "Stage/Scene.h"
#include "Stage/UI/UI.h"
#include "VLobbyRecords.h"

class VVipRouletteView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/vip_roulette_ui.csb";
    static constexpr const char* kName = "VVipRouletteView";
    static constexpr int kSlots = 12;
    static constexpr float kSlotAngle = 30;
    static constexpr float kFullTurns = 1440;  // four turns before the award comes round
    static constexpr float kSpinSeconds = 8;

    static VVipRouletteView* create();
    bool init() override;
    ~VVipRouletteView() override;

    // Keeps the draw cost, the draws left and the awards, then shows them.
    void OnUpdateLuckDrawData(const std::vector<VLuckDrawAward>& awards, int cost, int drawsLeft);
    // The draws left, and each award's picture and amount in its slot (at most twelve).
    void UpdateItem();
    // Counts a draw down and spins the wheel to the award with that id; the award's reward popup
    // follows the spin. An id not in the list stops at slot 0 and shows no popup.
    void Rotate(int awardId);
    // 0 spins; 1 a failed draw, 2 not enough gold (the shop is offered), 3 no draws left.
    void OnDoLuckDrawResponse(signed char result, int awardId);

    bool IsSpinning() const { return mSpinning; }
    int GetDrawsLeft() const { return mDrawsLeft; }
    int GetCost() const { return mCost; }

private:
    VVipRouletteView();
    void OnDraw();
    void OnClose();
    // The two-button "not enough chips" box; yes opens the shop's exchange over the wheel.
    void OfferShop();

    stage::ui::Button* mDraw = nullptr;
    stage::ui::TextBMFont* mCount = nullptr;
    stage::Node* mWheel = nullptr;
    std::vector<stage::ui::Widget*> mSlots;
    int mCost = 0;
    int mDrawsLeft = 0;
    std::vector<VLuckDrawAward> mAwards;
    bool mSpinning = false;
};
