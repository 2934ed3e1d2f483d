/*
 * Runs the lucky wheel from the award list to the reward popup. The shop module's data signal
 * stores the cost, the draws left and the awards and paints the slots; a press on the draw button
 * sends a request, and only the response turns the wheel. An award's position in the stored list
 * is also its slot number, which ties the painting to the angle of the turn. While the wheel
 * turns, a flag blocks closing and the draw button is off. The constructor hooks both signals with
 * this object as the key, and the destructor unhooks them by the same key.
 */
#include "Lobby/VVipRouletteView.h"

#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VShopOpener.h"
#include "Modules/VMallModule.h"
#include "Stage/Actions.h"
#include "Stage/Ref.h"
#include "Stage/SceneFile/SceneReader.h"
#include "UI/VMessageBox.h"
#include "UI/VRewardNotice.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

void ShowNotice(const char* key) {
    VMessageBox::Show(VLocalize::Inst()->GetText(key), VMessageBox::Single, nullptr);
}

}  // namespace

VVipRouletteView::VVipRouletteView() {
    VMallModule* mall = VMallModule::Inst();
    mall->mLuckDrawDataEvent.Add([this](const std::vector<VLuckDrawAward>& awards, int cost,
                                        int drawsLeft) { OnUpdateLuckDrawData(awards, cost, drawsLeft); },
                                 this);
    mall->mDoLuckDrawResponseEvent.Add(
        [this](signed char result, int awardId) { OnDoLuckDrawResponse(result, awardId); }, this);
}

// Also runs for a view whose init failed, since create() deletes it, so mWheel may still be null
// here.
VVipRouletteView::~VVipRouletteView() {
    // The spin's last step calls back into this wheel. A wheel freed without being removed from
    // the scene with clean-up (one that never got there) must not leave it running on its sprite,
    // which the running action keeps alive.
    if (mWheel) mWheel->stopAllActions();
    VMallModule* mall = VMallModule::Inst();
    mall->mLuckDrawDataEvent.Remove(this);
    mall->mDoLuckDrawResponseEvent.Remove(this);
}

// A view that fails its set-up is deleted here, and its destructor takes the handlers off the
// signals again; callers get either a complete view or null.
VVipRouletteView* VVipRouletteView::create() {
    auto* view = new (std::nothrow) VVipRouletteView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VVipRouletteView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* outside = VFindWidget<ui::Layout>(root, "Panel_8", kSceneFile);
    Node* frame = VFindWidget(outside, "Image_1", kSceneFile);
    auto* close = VFindWidget<ui::Button>(frame, "btn_close", kSceneFile);
    mCount = VFindWidget<ui::TextBMFont>(frame, "bmlb_count", kSceneFile);
    mWheel = VFindWidget(frame, "sp_roulette", kSceneFile);
    mDraw = VFindWidget<ui::Button>(VFindWidget(frame, "Image_7", kSceneFile), "btn_go", kSceneFile);
    auto* slot0 = VFindWidget<ui::Widget>(mWheel, "Panel_1", kSceneFile);
    if (!outside || !close || !mCount || !mDraw || !slot0) return false;

    outside->addClickEventListener([this](Ref*) { OnClose(); });
    close->addClickEventListener([this](Ref*) { OnClose(); });
    mDraw->addClickEventListener([this](Ref*) { OnDraw(); });

    // Slot k sits k x 30 degrees before slot 0 in the turning direction.
    mSlots.push_back(slot0);
    // Slot 1 gets (12 - 1) x 30 = 330 degrees and slot 11 gets 30. Turning the wheel by k x 30
    // then brings slot k to 360, the place where slot 0 stood.
    for (int i = 1; i < kSlots; ++i) {
        ui::Widget* slot = slot0->clone();
        if (!slot) return false;
        slot->setRotation(static_cast<float>(kSlots - i) * kSlotAngle);
        mWheel->addChild(slot);
        mSlots.push_back(slot);
    }
    return true;
}

void VVipRouletteView::OnClose() {
    // The reward popup is the last step of the turn, so the wheel has to stay until that step has
    // run.
    if (mSpinning) return;
    VAudio::PlayClickedEffect();
    removeFromParent();
}

// Draws are tested before gold, so a player who lacks both gets the notice and not the shop. Until
// the first data signal the draws left are 0, and a press gives the same notice.
void VVipRouletteView::OnDraw() {
    if (mDrawsLeft < 1) {
        ShowNotice("vip_roulette_no_num");
    } else if (VLocalPlayer::Inst()->GetGold() > mCost) {
        VMallModule::Inst()->RequestDoLuckDraw();
    } else {
        OfferShop();
    }
}

void VVipRouletteView::OfferShop() {
    // The box lives on the scene, not on the wheel: it keeps the wheel alive until it is answered,
    // and opens nothing on a wheel that has left the scene meanwhile.
    RefPtr<VVipRouletteView> wheel(this);
    VMessageBox::Show(VLocalize::Inst()->GetText("buy_chip_tip"), VMessageBox::Both, [wheel](bool yes) {
        if (yes && wheel->isRunning()) VShopOpener::Open(wheel.get(), VShopOpener::kExchangeTab);
    });
}

void VVipRouletteView::OnUpdateLuckDrawData(const std::vector<VLuckDrawAward>& awards, int cost,
                                            int drawsLeft) {
    mCost = cost;
    mDrawsLeft = drawsLeft;
    mAwards = awards;
    UpdateItem();
}

// Award k goes to slot k, up to the end of the shorter list; slots beyond a short award list keep
// what they showed.
void VVipRouletteView::UpdateItem() {
    mCount->setString(std::to_string(mDrawsLeft));
    mCount->setVisible(true);
    for (size_t k = 0; k < mAwards.size() && k < mSlots.size(); ++k) {
        ui::Widget* slot = mSlots[k];
        // The longest name, with an 11-character int, takes 27 characters and the terminator, so
        // 48 bytes hold it.
        char picture[48];
        snprintf(picture, sizeof picture, "Images/item_%d.png", static_cast<int>(mAwards[k].Kind));
        if (auto* image = dynamic_cast<ui::ImageView*>(slot->getChildByName("Image_2")))
            image->loadTexture(picture);
        if (auto* amount = dynamic_cast<ui::TextBMFont*>(slot->getChildByName("BitmapFontLabel_1")))
            amount->setString(VHelper::GetChipNumShow(mAwards[k].Count));
    }
}

void VVipRouletteView::Rotate(int awardId) {
    size_t k = 0;
    bool found = false;
    for (size_t i = 0; i < mAwards.size(); ++i) {
        if (mAwards[i].AwardId == awardId) {
            k = i;
            found = true;
            break;
        }
    }
    // The award as it is now: a later award list must not change what this spin shows.
    const VLuckDrawAward award = found ? mAwards[k] : VLuckDrawAward();
    // The guard keeps the decrement from overflowing a signed int. This is a local count; the next
    // data signal overwrites it with the server's number.
    if (mDrawsLeft > INT_MIN) --mDrawsLeft;
    mCount->setString(std::to_string(mDrawsLeft));

    mDraw->setEnabled(false);
    mSpinning = true;
    // The turn is relative, so it must start from 0 to land right: award 3 gives 3 x 30 + 1440 =
    // 1530 degrees, four full turns and then slot 3. Without this a second spin would start from
    // where the first one stopped.
    mWheel->setRotation(0);
    auto* turn =
        EaseSineOut::create(RotateBy::create(kSpinSeconds, static_cast<float>(k) * kSlotAngle + kFullTurns));
    // found and award are captured by value because this runs when the turn ends, long after
    // Rotate has returned.
    auto* done = CallFunc::create([this, found, award] {
        mDraw->setEnabled(true);
        mSpinning = false;
        if (found) VRewardNotice::Show(award.Count, static_cast<EItemType>(award.Kind));
    });
    mWheel->runAction(Sequence::create(turn, done));
}

void VVipRouletteView::OnDoLuckDrawResponse(signed char result, int awardId) {
    switch (result) {
        case 0:
            Rotate(awardId);
            break;
        case 1:
            ShowNotice("vip_roulette_fail");
            break;
        case 2:
            // The server's refusal for lack of gold leads to the same offer as the client's own
            // test in OnDraw.
            OfferShop();
            break;
        case 3:
            ShowNotice("vip_roulette_no_num");
            break;
        default:
            break;
    }
}
