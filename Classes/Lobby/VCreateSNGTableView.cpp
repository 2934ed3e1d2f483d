/*
 * Runs the dialog in which a player picks a table template by seat count, fee kind and slider
 * step, then signs up or opens the shop. The slider position, mSeats and mDiamondKind together are
 * the selection, and Current() turns them into a template. A change to any of them ends in
 * OnUpdateSNGRoomTemplate(), which redraws labels, buttons and slider range. Widgets are bound
 * once in init(), before anything uses them, and a missing one makes create() return null.
 */
#include "Lobby/VCreateSNGTableView.h"

#include <functional>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Lobby/VCreateTableView.h"
#include "Lobby/VMallView.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* f = VCreateSNGTableView::kSceneFile;

template <class T = Node>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, f);
}

// The handler is copied into the listener and so outlives this call. It runs last because it may
// remove the dialog, and the clicked widget with it.
void OnClick(ui::Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler](Ref*) {
        VAudio::PlayClickedEffect();
        handler();
    });
}

// The n-th prize of a list; a prize the template does not have shows nothing.
std::string Prize(const std::vector<int32_t>& prizes, size_t n, bool chips) {
    if (n >= prizes.size()) return std::string();
    return chips ? VHelper::GetChipNumShow(prizes[n]) : std::to_string(prizes[n]);
}

}  // namespace

// On success the view is autoreleased, so the caller must give it a parent or retain it to keep
// it. A failed init() is deleted here, before autorelease, so it is freed once.
VCreateSNGTableView* VCreateSNGTableView::create() {
    auto* view = new (std::nothrow) VCreateSNGTableView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VCreateSNGTableView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    if (!BindWidgets(root)) return false;
    // In the kind pair, mKindNum9 is the picture for diamonds and mKindNum5 the one for chips, as
    // ToggleKind() uses them.
    mSeatNum9->setVisible(false);
    mKindNum9->setVisible(false);
    mBuy->setVisible(false);
    // A provisional range: the update below replaces it with the real one once step 0 finds a
    // template.
    mSlider->setMaxPercent(VCreateTableView::kSliderStartMaximum);
    mSlider->setPercent(0);
    OnUpdateSNGRoomTemplate();
    return true;
}

// Both selector panels hold children of the same names, so each lookup starts from its own panel.
// The null check waits until all lookups are done, which means a failed one can be passed on as a
// parent. Listeners are attached only after the check, so handlers can use the member widgets
// without testing them.
bool VCreateSNGTableView::BindWidgets(Node* root) {
    auto* panelRoot = Child<ui::Layout>(root, "Panel_root");
    Node* center = Child(panelRoot, "Panel_center");
    auto* close = Child<ui::Button>(center, "Button_2");
    Node* seatPanel = Child(center, "Panel_21");
    auto* seats = Child<ui::ImageView>(seatPanel, "Image_player_count_bg");
    mSeatNum5 = Child<ui::ImageView>(seatPanel, "Image_num5");
    mSeatNum9 = Child<ui::ImageView>(seatPanel, "Image_num9");
    mKindPanel = Child<ui::Layout>(center, "Panel_21_0");
    auto* kind = Child<ui::ImageView>(mKindPanel, "Image_player_count_bg");
    mKindNum5 = Child<ui::ImageView>(mKindPanel, "Image_num5");
    mKindNum9 = Child<ui::ImageView>(mKindPanel, "Image_num9");
    mDiamonds = Child<ui::Text>(center, "Text_7");
    mChips = Child<ui::Text>(center, "Label_cur_chips");
    mDiamondPanel = Child<ui::Layout>(center, "Panel_2");
    const char* const diamondNames[4] = {"BitmapFontLabel_15", "BitmapFontLabel_16", "BitmapFontLabel_18",
                                         "BitmapFontLabel_20"};
    const char* const goldNames[4] = {"BitmapLabel_blind", "BitmapLabel_blind_0", "BitmapLabel_blind_0_0",
                                      "BitmapLabel_bring_chips"};
    bool labelsOk = true;
    for (int i = 0; i < 4; ++i) {
        // In both arrays index 0 shows the fee and 1 to 3 the first three prizes.
        mDiamondLabels[i] = Child<ui::TextBMFont>(mDiamondPanel, diamondNames[i]);
        mGoldLabels[i] = Child<ui::TextBMFont>(center, goldNames[i]);
        labelsOk = labelsOk && mDiamondLabels[i] && mGoldLabels[i];
    }
    mLowerPanel = Child<ui::Layout>(center, "Panel_3");
    mArrow = Child<ui::ImageView>(mLowerPanel, "Image_arrow");
    mBuy = Child<ui::Button>(center, "Button_buy");
    mGo = Child<ui::Button>(center, "Button_go");
    mSlider = Child<ui::Slider>(center, "Slider_table");
    mPlus = Child<ui::Button>(center, "Button_plus");
    mMinus = Child<ui::Button>(center, "Button_minus");
    auto* first = Child<ui::Button>(center, "Button_1_0");
    auto* last = Child<ui::Button>(center, "Button_1");
    if (!(panelRoot && close && seats && mSeatNum5 && mSeatNum9 && mKindPanel && kind && mKindNum5 &&
          mKindNum9 && mDiamonds && mChips && mDiamondPanel && labelsOk && mLowerPanel && mArrow && mBuy &&
          mGo && mSlider && mPlus && mMinus && first && last))
        return false;

    // The root panel closes the dialog just as the close button does. Removal may destroy the
    // view, so nothing may touch it afterwards.
    auto closeDialog = [this] { removeFromParent(); };
    OnClick(panelRoot, closeDialog);
    OnClick(close, closeDialog);
    // These lambdas hold a plain `this`, which relies on the widgets being children of this view
    // and going away with it.
    OnClick(mMinus, [this] { StepTo(mSlider->getPercent() - 1); });
    OnClick(first, [this] { StepTo(0); });
    OnClick(mPlus, [this] { StepTo(mSlider->getPercent() + 1); });
    OnClick(last, [this] { StepTo(mSlider->getMaxPercent()); });
    OnClick(seats, [this] { ToggleSeats(); });
    OnClick(kind, [this] { ToggleKind(); });
    OnClick(mBuy, [this] { OnBuy(); });
    OnClick(mGo, [this] { OnSignUp(); });
    mSlider->addEventListener(
        [this](Ref* sender, ui::Slider::EventType event) { OnSliderCallback(sender, event); });
    return true;
}

// The slider's "percent" is a template index, not a percentage. Callers must handle null, when the
// selection has no template.
const VSNGTemplate* VCreateSNGTableView::Current() const {
    return VHallModule::Inst()->GetSNGRoomTpl(mSlider->getPercent(), mSeats, mDiamondKind);
}

void VCreateSNGTableView::MoveArrow() {
    const float x = VCreateTableView::ArrowX(mSlider->getPositionX(), mSlider->getContentSize().width,
                                             mSlider->getPercent(), mSlider->getMaxPercent());
    // Turns x into a position inside the lower panel by subtracting the panel's left edge, taking
    // its anchor to be at mid-width. With a width of 400 and the panel at 300, the left edge is
    // 100, so x = 250 becomes 150.
    mArrow->setPositionX(x + mLowerPanel->getContentSize().width / 2 - mLowerPanel->getPositionX());
}

// Disabling the buttons at the ends keeps their handlers from asking for step -1 or one past the
// maximum.
void VCreateSNGTableView::UpdateStepButtons() {
    mMinus->setEnabled(mSlider->getPercent() != 0);
    mPlus->setEnabled(mSlider->getPercent() != mSlider->getMaxPercent());
}

void VCreateSNGTableView::OnUpdateSNGRoomTemplate() {
    VLocalPlayer* me = VLocalPlayer::Inst();
    VHallModule* h = VHallModule::Inst();
    mDiamonds->setString(std::to_string(me->GetDiamond()));
    mChips->setString(VHelper::GetChipNumShow(me->GetGold()));
    // Without diamond templates for this seat count the kind falls back to chips and its selector
    // disappears. This must come before Current(), which reads mDiamondKind.
    if (h->GetSNGTplNum(mSeats, true) == 0) {
        mDiamondKind = false;
        mKindNum5->setVisible(true);
        mKindNum9->setVisible(false);
        mKindPanel->setVisible(false);
    }
    // Without a template the previous labels, fee buttons, range and arrow stay as they were.
    if (const VSNGTemplate* t = Current()) {
        // Steps count from zero: four templates give steps 0 to 3.
        mSlider->setMaxPercent(h->GetSNGTplNum(mSeats, mDiamondKind) - 1);
        mGoldLabels[0]->setString(VHelper::GetChipNumShow(t->GoldFee));
        for (size_t i = 0; i < 3; ++i) mGoldLabels[i + 1]->setString(Prize(t->GoldAwards, i, true));
        if (mDiamondKind) {
            mDiamondPanel->setVisible(true);
            // The lower panel sits under the diamond panel or takes its place: with that panel at
            // y = 300 and 120 high, it goes to 180 for diamonds and 300 for chips.
            mLowerPanel->setPositionY(mDiamondPanel->getPositionY() - mDiamondPanel->getContentSize().height);
            mDiamondLabels[0]->setString(std::to_string(t->DiamondFee));
            for (size_t i = 0; i < 3; ++i)
                mDiamondLabels[i + 1]->setString(Prize(t->DiamondAwards, i, false));
        } else {
            mDiamondPanel->setVisible(false);
            mLowerPanel->setPositionY(mDiamondPanel->getPositionY());
        }
        // Both fees are compared whatever the kind, and a balance equal to the fee is enough.
        // Exactly one of the two buttons shows.
        const bool shortOfFees = me->GetGold() < t->GoldFee || me->GetDiamond() < t->DiamondFee;
        mBuy->setVisible(shortOfFees);
        mGo->setVisible(!shortOfFees);
        // Comes after setMaxPercent(), because the arrow's place depends on the maximum as well as
        // the step.
        MoveArrow();
    }
    UpdateStepButtons();
}

void VCreateSNGTableView::OnSliderCallback(Ref*, ui::Slider::EventType event) {
    if (event == ui::Slider::EventType::ON_PERCENTAGE_CHANGED) OnUpdateSNGRoomTemplate();
}

// Calls the callback itself, so a button step takes the same road as a drag of the slider.
void VCreateSNGTableView::StepTo(int percent) {
    mSlider->setPercent(percent);
    OnSliderCallback(mSlider, ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
}

void VCreateSNGTableView::ToggleSeats() {
    // Read before mSeats changes, since the pictures below need the new choice.
    const bool toNine = mSeats == 5;
    mSeats = toNine ? 9 : 5;
    mSeatNum5->setVisible(!toNine);
    mSeatNum9->setVisible(toNine);
    OnUpdateSNGRoomTemplate();
}

void VCreateSNGTableView::ToggleKind() {
    mDiamondKind = !mDiamondKind;
    // Set before the update, which may switch the kind back to chips and then corrects both
    // pictures.
    mKindNum5->setVisible(!mDiamondKind);
    mKindNum9->setVisible(mDiamondKind);
    OnUpdateSNGRoomTemplate();
}

void VCreateSNGTableView::OnBuy() {
    VMallView* shop = VMallView::create();
    if (!shop) return;
    // The shop is created and attached before the tab event is raised, so that it is there to be
    // switched. Without a template it still opens, on whichever tab it starts with.
    addChild(shop);
    const VSNGTemplate* t = Current();
    if (!t) return;
    // Diamonds are checked first: with 50 against a fee of 100 the goods tab opens. If they
    // suffice, chips are what is short, and the exchange tab opens, even when both had been short
    // at the last update.
    const bool shortOfDiamonds = VLocalPlayer::Inst()->GetDiamond() < t->DiamondFee;
    VMallModule::Inst()->mChangeMallTabEvent(shortOfDiamonds ? VMallView::kTabGoods
                                                             : VMallView::kTabExchange);
}

void VCreateSNGTableView::OnSignUp() {
    // The template is looked up afresh at the click, so the request carries the id of the current
    // selection; without one, nothing is sent.
    if (const VSNGTemplate* t = Current()) VHallModule::Inst()->RequestPlayerSNGEnter(t->SngTplId);
}
