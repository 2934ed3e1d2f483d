/*
 * Builds the result popup from its scene file and shows one outcome in it. create hands out a
 * popup only after init has found the widgets it needs, so SetResult uses the stored pointers
 * without testing them. SetResult can run again on the same popup, because each of its branches
 * sets the visibility of both slots and of the no-reward text afresh. Both buttons close the
 * popup, and one of them then asks the game module to leave.
 */
#include "Table/VSNGResult.h"

#include <cstdio>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VDataTable.h"
#include "Core/VHelper.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {
constexpr const char* kFile = VSNGResult::kSceneFile;

std::string ItemPicture(int item) {
    // Room for any int: 12 characters before the number, at most 11 for it, 4 after it and the
    // terminator make 28.
    char path[32];
    std::snprintf(path, sizeof(path), "Images/item_%d.png", item);
    return path;
}
}  // namespace

VSNGResult* VSNGResult::create() {
    auto* view = new (std::nothrow) VSNGResult();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // A popup whose init failed was never given to the autorelease pool, so it is deleted
    // directly; deleting null does nothing.
    delete view;
    return nullptr;
}

VSNGResult::~VSNGResult() = default;

bool VSNGResult::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    // The frame holds a second "Image_1": every lookup goes through its parent.
    Node* frame = VFindWidget(VFindWidget(root, "Panel_1", kFile), "Image_1", kFile);
    mTitle = VFindWidget<ui::TextBMFont>(VFindWidget(frame, "Image_1", kFile), "BitmapFontLabel_2", kFile);
    Node* rewards = VFindWidget(frame, "Image_6", kFile);
    mNoReward = VFindWidget<ui::Text>(rewards, "Text_9", kFile);
    mFirstSlot = VFindWidget<ui::Widget>(rewards, "Image_90", kFile);
    mFirstPicture = VFindWidget<ui::ImageView>(mFirstSlot, "Image_57", kFile);
    mFirstAmount = VFindWidget<ui::TextBMFont>(mFirstSlot, "BitmapFontLabel_49", kFile);
    mSecondSlot = VFindWidget<ui::Widget>(rewards, "Image_90_0", kFile);
    mSecondPicture = VFindWidget<ui::ImageView>(mSecondSlot, "Image_57_0", kFile);
    mSecondAmount = VFindWidget<ui::TextBMFont>(mSecondSlot, "BitmapFontLabel_49_0", kFile);
    mAgain = VFindWidget<ui::Button>(frame, "again", kFile);
    auto* exit = VFindWidget<ui::Button>(frame, "exit", kFile);
    // The slots are not tested themselves: the picture and amount looked up inside them stand for
    // them, which relies on VFindWidget giving null for a null parent.
    if (!mTitle || !mNoReward || !mFirstPicture || !mFirstAmount || !mSecondPicture || !mSecondAmount ||
        !mAgain || !exit)
        return false;
    // SetResult moves the first slot, so its original x is kept here. The second slot is never
    // moved, and its x can be read at the time of use.
    mFirstSlotX = mFirstSlot->getPositionX();
    mAgain->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();  // may destroy the popup: nothing of it is touched afterwards
        VGameModule::Inst()->MsgLeaveGame();
    });
    exit->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    });
    return true;
}

void VSNGResult::FillSlot(ui::Widget* slot, ui::ImageView* picture, ui::TextBMFont* amount, int item,
                          const std::string& text) {
    slot->setVisible(true);
    picture->loadTexture(ItemPicture(item));
    amount->setString(text);
}

void VSNGResult::SetResult(int rank, int gold, int diamonds) {
    // Rank 2 takes "sng_ranking_name_2"; rank 7, and also 0 or a negative rank, takes the shared
    // "sng_ranking_name_n". The rank is passed to the pattern in both cases.
    const std::string key = rank >= 1 && rank <= 3 ? "sng_ranking_name_" + std::to_string(rank)
                                                   : std::string("sng_ranking_name_n");
    mTitle->setString(VDataTable::FillPattern(VLocalize::Inst()->GetText(key), rank));

    const std::string goldText = "X " + VHelper::GetChipNumShow(gold);
    const std::string diamondText = "X " + std::to_string(diamonds);
    // With the first slot at 100 and the second at 300 this gives 200. It starts from the saved x,
    // so a second call does not drift towards the second slot.
    const float middle = (mFirstSlotX + mSecondSlot->getPositionX()) / 2;
    if (gold >= 1 && diamonds >= 1) {
        mNoReward->setVisible(false);
        // Undoes the centring that an earlier call with a single reward may have left.
        mFirstSlot->setPositionX(mFirstSlotX);
        FillSlot(mFirstSlot, mFirstPicture, mFirstAmount, kGoldItem, goldText);
        FillSlot(mSecondSlot, mSecondPicture, mSecondAmount, kDiamondItem, diamondText);
    } else if (gold >= 1 || diamonds >= 1) {
        // Exactly one amount is 1 or more here; the other, zero or negative, counts as no reward.
        // The first slot serves for either kind.
        mNoReward->setVisible(false);
        if (gold >= 1)
            FillSlot(mFirstSlot, mFirstPicture, mFirstAmount, kGoldItem, goldText);
        else
            FillSlot(mFirstSlot, mFirstPicture, mFirstAmount, kDiamondItem, diamondText);
        mFirstSlot->setPositionX(middle);
        mSecondSlot->setVisible(false);
    } else {
        mNoReward->setVisible(true);
        mFirstSlot->setVisible(false);
        mSecondSlot->setVisible(false);
    }
}
