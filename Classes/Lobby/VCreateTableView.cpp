/*
 * Runs the cash-table dialog: it shows the blinds and buy-in of the template under the slider and
 * asks the game module to enter or create a table of it. create() and init() load the scene and
 * bind the widgets, then SetRoomTemplate() fills them for the current seat count. Drags and the
 * step buttons both end in OnSliderCallback(), which refreshes the stakes, the arrow and the
 * choice between buying chips and playing. The slider's position and mSeats are the whole
 * selection; Current() turns them into a template whenever one is needed.
 */
#include "Lobby/VCreateTableView.h"

#include <functional>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VMallView.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Settings.h"
#include "Stage/UI/UI.h"
#include "UI/VMessage.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* f = VCreateTableView::kSceneFile;

template <class T = Node>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, f);
}

// The click sound comes before the handler because a handler may remove the dialog that owns the
// clicked widget.
void OnClick(ui::Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler](Ref*) {
        VAudio::PlayClickedEffect();
        handler();
    });
}

std::string Pair(long long a, long long b) {
    return VHelper::GetChipNumShow(a) + "/" + VHelper::GetChipNumShow(b);
}

}  // namespace

float VCreateTableView::ArrowX(float sliderX, float sliderWidth, int percent, int maximum) {
    // One template leaves no range to spread over: the arrow stays at the slider's position.
    if (maximum <= 0) return sliderX;
    // The slider's x counts as its middle, so half the range lies on each side. With x 400, width
    // 300 and maximum 4, percent 0 gives 250, percent 2 gives 400 and percent 4 gives 550.
    // Dividing by 2.0 keeps the half step of an odd maximum: percent 1 of 3 gives 350.
    return static_cast<float>(sliderX + sliderWidth * (percent - maximum / 2.0) / maximum);
}

VCreateTableView* VCreateTableView::create() {
    auto* view = new (std::nothrow) VCreateTableView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Reached when allocation or init() failed; deleting a null pointer does nothing, so both
    // cases share this path.
    delete view;
    return nullptr;
}

bool VCreateTableView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    if (!BindWidgets(root)) return false;
    mNum9->setVisible(false);
    mBuy->setVisible(false);
    // A starting range only; SetRoomTemplate() replaces it as soon as a template is found.
    mSlider->setMaxPercent(kSliderStartMaximum);
    mSlider->setPercent(0);
    SetRoomTemplate();
    return true;
}

bool VCreateTableView::BindWidgets(Node* root) {
    auto* panelRoot = Child<ui::Layout>(root, "Panel_root");
    Node* center = Child(panelRoot, "Panel_center");
    auto* close = Child<ui::Button>(center, "Button_1");
    auto* seats = Child<ui::ImageView>(center, "Image_player_count_bg");
    mNum5 = Child<ui::ImageView>(center, "Image_num5");
    mNum9 = Child<ui::ImageView>(center, "Image_num9");
    mAutoRebuy = Child<ui::CheckBox>(center, "CheckBox_auto");
    mMaxBuyin = Child<ui::CheckBox>(center, "CheckBox_max");
    mBuy = Child<ui::Button>(center, "Button_buy");
    mEnter = Child<ui::Button>(center, "Button_enter");
    mCreate = Child<ui::Button>(center, "Button_create");
    mBlind = Child<ui::Text>(center, "Label_blind");
    mChips = Child<ui::Text>(center, "Label_cur_chips");
    mBuyin = Child<ui::Text>(center, "Label_min_max");
    mSlider = Child<ui::Slider>(center, "Slider_table");
    mArrow = Child<ui::ImageView>(center, "Image_arrow");
    mPlus = Child<ui::Button>(center, "Button_plus");
    mMinus = Child<ui::Button>(center, "Button_minus");
    auto* first = Child<ui::Button>(center, "Button_2_0");
    auto* last = Child<ui::Button>(center, "Button_2");
    // Checked before any handler is attached, since the handlers use these pointers without
    // testing them. One missing widget makes init() fail and create() return null.
    if (!(panelRoot && close && seats && mNum5 && mNum9 && mAutoRebuy && mMaxBuyin && mBuy && mEnter &&
          mCreate && mBlind && mChips && mBuyin && mSlider && mArrow && mPlus && mMinus && first && last))
        return false;

    auto closeDialog = [this] { removeFromParent(); };
    OnClick(panelRoot, closeDialog);
    OnClick(close, closeDialog);
    OnClick(mMinus, [this] { StepTo(mSlider->getPercent() - 1); });
    OnClick(first, [this] { StepTo(0); });
    OnClick(mPlus, [this] { StepTo(mSlider->getPercent() + 1); });
    OnClick(last, [this] { StepTo(mSlider->getMaxPercent()); });
    OnClick(seats, [this] { ToggleSeats(); });
    OnClick(mBuy, [this] { OnBuy(); });
    OnClick(mEnter, [this] { OnEnter(); });
    OnClick(mCreate, [this] { OnCreate(); });
    mSlider->addEventListener(
        [this](Ref* sender, ui::Slider::EventType event) { OnSliderCallback(sender, event); });
    return true;
}

// Null when the cache has no template at this position, so each caller tests the result.
const VRoomTemplate* VCreateTableView::Current() const {
    return VHallModule::Inst()->GetRoomTpl(mSlider->getPercent(), mSeats);
}

void VCreateTableView::ShowStakes(const VRoomTemplate& t) {
    // Only the big blind is stored and the small one is taken as half of it: a BigBlind of 200
    // shows the pair for 100 and 200.
    mBlind->setString(Pair(t.BigBlind / 2, t.BigBlind));
    mBuyin->setString(Pair(t.MinBuyin, t.MaxBuyin));
}

void VCreateTableView::MoveArrow() {
    mArrow->setPositionX(ArrowX(mSlider->getPositionX(), mSlider->getContentSize().width,
                                mSlider->getPercent(), mSlider->getMaxPercent()));
}

void VCreateTableView::UpdateStepButtons() {
    mMinus->setEnabled(mSlider->getPercent() != 0);
    mPlus->setEnabled(mSlider->getPercent() != mSlider->getMaxPercent());
}

void VCreateTableView::SetRoomTemplate() {
    mChips->setString(VHelper::GetChipNumShow(VLocalPlayer::Inst()->GetGold()));
    if (const VRoomTemplate* t = Current()) {
        // Positions start at 0, so five templates give a maximum of 4. The arrow is placed after
        // this because its x depends on the maximum.
        mSlider->setMaxPercent(VHallModule::Inst()->GetRoomTplNum(mSeats) - 1);
        MoveArrow();
        ShowStakes(*t);
    }
    Settings* settings = Settings::getInstance();
    mAutoRebuy->setSelected(settings->getBoolForKey("AutoRebuy", true));
    mMaxBuyin->setSelected(settings->getBoolForKey("MaxBuyin", true));
    UpdateStepButtons();
}

void VCreateTableView::OnSliderCallback(Ref*, ui::Slider::EventType event) {
    if (event != ui::Slider::EventType::ON_PERCENTAGE_CHANGED) return;
    if (const VRoomTemplate* t = Current()) {
        ShowStakes(*t);
        MoveArrow();
        // Gold equal to the minimum buy-in is enough to play. With 500 gold and a minimum of 1000,
        // the buy button takes the place of both enter and create.
        const bool shortOfGold = VLocalPlayer::Inst()->GetGold() < t->MinBuyin;
        mBuy->setVisible(shortOfGold);
        mEnter->setVisible(!shortOfGold);
        mCreate->setVisible(!shortOfGold);
    }
    UpdateStepButtons();
}

// Calls the slider's callback directly, so a step by button refreshes the dialog in the same way
// as a drag.
void VCreateTableView::StepTo(int percent) {
    mSlider->setPercent(percent);
    OnSliderCallback(mSlider, ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
}

void VCreateTableView::ToggleSeats() {
    const bool toNine = mSeats == 5;
    mSeats = toNine ? 9 : 5;
    mNum5->setVisible(!toNine);
    mNum9->setVisible(toNine);
    SetRoomTemplate();
}

void VCreateTableView::OnBuy() {
    VMallView::OpenOn(this, VMallView::kTabExchange);
}

void VCreateTableView::OnEnter() {
    const VRoomTemplate* t = Current();
    // Falls back to template id 1 when the cache offers nothing for the selection.
    VGameModule::Inst()->MsgEnterGame(t ? static_cast<int>(t->RoomTplId) : 1);
}

void VCreateTableView::OnCreate() {
    // A private table needs at least one ticket; without it a tip is shown and no request is sent.
    if (VLocalPlayer::Inst()->GetTicket() < 1) {
        VMessage::Show(VLocalize::Inst()->GetText("TicketTips"), VMessage::kTipColor);
        return;
    }
    const VRoomTemplate* t = Current();
    VGameModule::Inst()->MsgCreateGame(t ? static_cast<int>(t->RoomTplId) : 1);
}
