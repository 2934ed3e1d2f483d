/*
 * Plays one scripted poker hand on an embedded table view, calling the table's methods with fixed
 * cards and chips. mStep is the next step: NextStep runs it, then adds one. A step either starts a
 * delay that calls NextStep again or leaves that to a button the player must press, and such
 * buttons stay disabled until the script reaches them, so the two never compete. init creates the
 * table first, then finds and rebinds its widgets, and runs step 0 last. Stacks, bets and pots are
 * written by hand and must agree across the steps.
 */
#include "Table/VTutorialView.h"

#include <functional>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VHallModule.h"
#include "Stage/Actions.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VGameView.h"
#include "UI/VWidget.h"
#include "VPlayerRecords.h"

using namespace stage;

namespace {

constexpr const char* f = VGameView::kControlsSceneFile;

// The pointer's bounce: a hop up and back, 0.6 s each way.
constexpr float kPointerHop = 0.6f;
// The climb of 20 comes from kPointerHopBy; this height only adds a slight arc to it.
constexpr float kPointerHopHeight = 1.0f;
const Vec2 kPointerHopBy(0, 20);

// Draw and touch order among the table's controls: the mask over them, and what the tutorial uses
// (its tip box and the raise panel) over the mask.
constexpr int kMaskZ = 1;
constexpr int kOverMaskZ = 2;

// A number is the card's value less 2: 7 is the nine, and 11 is the king counted as 13. The casts
// check nothing, so values outside the ranges below pass through.
VCard C(int colour, int number) {
    return VCard(static_cast<ECardColor>(colour), static_cast<ECardNumber>(number));
}

// The script's cards (colours 0 diamonds, 1 clubs, 2 hearts, 3 spades; numbers 0..12 for 2..A).
const std::vector<VCard>& OwnCards() {
    static const std::vector<VCard> cards{C(1, 11), C(3, 7)};  // K of clubs, 9 of spades
    return cards;
}
const std::vector<VCard>& JoyCards() {
    static const std::vector<VCard> cards{C(1, 10), C(1, 9)};  // Q and J of clubs
    return cards;
}
// The script relies on these cards: the king pairs the player's king and the nine pairs the
// player's nine, while king and nine also give Joy both ends of a straight.
const std::vector<VCard>& FlopCards() {
    static const std::vector<VCard> cards{C(3, 11), C(1, 2), C(2, 7)};  // K spades, 4 clubs, 9 hearts
    return cards;
}
const VCard kTurnCard = C(3, 8);    // 10 of spades
const VCard kRiverCard = C(2, 11);  // K of hearts
// Kings full of nines, and Joy's straight to the king.
const std::vector<VCard>& OwnBestFive() {
    // Written out, not computed: king of clubs and nine of spades from the hand, king of spades
    // and nine of hearts from the flop, king of hearts from the river. Changing a dealt card means
    // changing this list and the next one too.
    static const std::vector<VCard> cards{C(1, 11), C(3, 11), C(2, 11), C(3, 7), C(2, 7)};
    return cards;
}
const std::vector<VCard>& JoyBestFive() {
    static const std::vector<VCard> cards{C(3, 11), C(1, 10), C(1, 9), C(3, 8), C(2, 7)};
    return cards;
}

// A seat record with only the name, account and starting stack set; the other fields keep their
// defaults.
VGamePlayerData Player(const std::string& name, int accountId) {
    VGamePlayerData player;
    player.Base.Name = name;
    player.Base.AccountId = accountId;
    player.Chip = VTutorialView::kStartChips;
    return player;
}

// Adapts a handler without arguments to the listener's signature. The handler is moved into the
// listener, which then owns it together with whatever it captured.
void OnClick(ui::Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler = std::move(handler)](Ref*) { handler(); });
}

}  // namespace

VTutorialView* VTutorialView::create() {
    auto* view = new (std::nothrow) VTutorialView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

VTutorialView::~VTutorialView() = default;

bool VTutorialView::init() {
    // 1.
    if (!Layer::init()) return false;
    mStep = 0;
    mTable = VGameView::create();
    if (!mTable) return false;
    addChild(mTable);
    // The table's own raise panel state is settled before FindWidgets and BindWidgets take that
    // panel over.
    mTable->ShowRisePanle(false);
    // 2-5.
    if (!FindWidgets()) return false;
    BindWidgets();
    // 6.
    mTable->ShowRoomInfoPanle(false);
    mTable->SetPotNum(0);
    mTable->ShowPointer(false);
    // 7.
    mPointer = Sprite::create(kPointerImage);
    if (!mPointer) return false;
    mPointer->setVisible(false);
    // The pointer is a child of the mask, so its positions are in the mask's coordinates, as
    // PointAt expects.
    mMask->addChild(mPointer);
    StartPointer();
    // 8.
    NextStep();
    return true;
}

// Does all the lookups before changing anything, so a missing widget makes init fail with the
// table's controls still untouched.
bool VTutorialView::FindWidgets() {
    Node* root = mTable->GetRootPanel();
    Node* network = VFindWidget(root, "Panel_wifi_and_time", f);
    mMask = VFindWidget<ui::Widget>(root, "nd_toturial_mask", f);
    auto* returnButton = VFindWidget<ui::Button>(root, "btn_return", f);
    auto* shop = VFindWidget<ui::Button>(root, "btn_shop", f);
    auto* chat = VFindWidget<ui::Button>(root, "btn_chat", f);
    mBottomPanel = VFindWidget<ui::Widget>(root, "nd_bottom_button", f);
    Node* operators = VFindWidget(mBottomPanel, "nd_operator_btns", f);
    Node* follow = VFindWidget(operators, "btn_follow", f);
    mFollowLabel = VFindWidget<ui::TextBMFont>(follow, "BitmapLabel_follow", f);
    mSeeLabel = VFindWidget<ui::TextBMFont>(follow, "BitmapLabel_see", f);
    mFollowNumber = VFindWidget<ui::Widget>(operators, "nd_follow_num", f);
    mFollowAmount =
        VFindWidget<ui::TextBMFont>(VFindWidget(mFollowNumber, "Image_111", f), "lb_follow_rise", f);

    mExitButton = VFindWidget<ui::Button>(mMask, "Button_exit", f);
    mCallButton = VFindWidget<ui::Button>(mMask, "Button_call", f);
    mRaiseButton = VFindWidget<ui::Button>(mMask, "Button_raise", f);

    mRisePanel = VFindWidget<ui::Widget>(root, "nd_rise_ex", f);
    mConfirmButton = VFindWidget<ui::Button>(mRisePanel, "btn_rise_sure", f);
    mSlider = VFindWidget<ui::Slider>(mRisePanel, "Slider_rise", f);
    mBetButton = VFindWidget<ui::Button>(mRisePanel, "Button_23", f);
    mBetLabel = VFindWidget<ui::Text>(mBetButton, "lb_bet", f);
    mAllInMark = VFindWidget<ui::Widget>(mRisePanel, "ALL-IN", f);

    mTips = VFindWidget<ui::Widget>(root, "nd_toturial_tips", f);
    mTipText = VFindWidget<ui::Text>(mTips, "Text_tips", f);
    mNextButton = VFindWidget<ui::Button>(mTips, "Button_next", f);
    mNextLabel = VFindWidget<ui::TextBMFont>(mTips, "BitmapLabel_next", f);
    mPlayButton = VFindWidget<ui::Button>(mTips, "Button_1", f);

    // The tree was loaded by the table view, so these pointers are only borrowed from it and hold
    // as long as mTable's tree does.
    if (!(network && mMask && returnButton && shop && chat && mBottomPanel && operators && follow &&
          mFollowLabel && mSeeLabel && mFollowNumber && mFollowAmount && mExitButton && mCallButton &&
          mRaiseButton && mRisePanel && mConfirmButton && mSlider && mBetButton && mBetLabel && mAllInMark &&
          mTips && mTipText && mNextButton && mNextLabel && mPlayButton))
        return false;

    network->setVisible(false);
    mMask->setVisible(true);
    mMask->setEnabled(true);
    returnButton->setVisible(true);
    shop->setVisible(false);
    chat->setVisible(false);
    mMask->setLocalZOrder(kMaskZ);
    mTips->setLocalZOrder(kOverMaskZ);
    mRisePanel->setLocalZOrder(kOverMaskZ);
    return true;
}

void VTutorialView::BindWidgets() {
    // 3: the mask's buttons.
    OnClick(mExitButton, [this] { Exit(); });
    // Disabled until PointAt enables it in a step that waits for a call. The handler disables it
    // again before NextStep, so a second tap cannot skip a step.
    mCallButton->setEnabled(false);
    OnClick(mCallButton, [this] {
        VAudio::PlayClickedEffect();
        mCallButton->setEnabled(false);
        mPointer->setVisible(false);
        NextStep();
    });
    mRaiseButton->setEnabled(false);
    OnClick(mRaiseButton, [this] {
        VAudio::PlayClickedEffect();
        mRaiseButton->setEnabled(false);
        mPointer->setVisible(false);
        NextStep();
    });

    // 4: the raise panel, with the tutorial's own bindings in place of the table's. Its background
    // takes no touch, so that the mask's exit button stays reachable while the panel is open.
    mRisePanel->setVisible(false);
    OnClick(mRisePanel, [] {});
    mRisePanel->setTouchEnabled(false);
    // Opens only when the slider reaches its end, see OnSliderChanged. The player therefore cannot
    // confirm a smaller raise, which would not fit the 690 that the script bets next.
    mConfirmButton->setEnabled(false);
    OnClick(mConfirmButton, [this] {
        VAudio::PlayClickedEffect();
        mRisePanel->setVisible(false);
        mPointer->setVisible(false);
        NextStep();
    });
    mSlider->addEventListener([this](Ref*, ui::Slider::EventType type) {
        if (type == ui::Slider::EventType::ON_PERCENTAGE_CHANGED) OnSliderChanged();
    });
    mBetButton->setVisible(true);
    OnClick(mBetButton, [] {});
    mBetLabel->setVisible(false);
    mAllInMark->setVisible(false);
    OnClick(mAllInMark, [] {});

    // 5: the tip box.
    mTips->setVisible(true);
    OnClick(mNextButton, [this] {
        VAudio::PlayClickedEffect();
        // ShowTips enables it again. Between two tips the script is moved by delays or by the
        // other buttons, and a tap here would run a step too early.
        mNextButton->setEnabled(false);
        NextStep();
    });
    mPlayButton->setVisible(false);
    OnClick(mPlayButton, [] {
        VAudio::PlayClickedEffect();
        // The lobby module enters a fitting room; the table module removes this layer when it opens.
        VHallModule::Inst()->mQuickStart = true;
        VHallModule::Inst()->RequestRoomTemplates();
    });
}

// A hop followed by its reverse ends where it began, so the endless repeat does not carry the
// pointer away. Callers stop an earlier bounce first, or two would move the pointer at once.
void VTutorialView::StartPointer() {
    auto* hop = JumpBy::create(kPointerHop, kPointerHopBy, kPointerHopHeight, 1);
    mPointer->runAction(RepeatForever::create(Sequence::create(hop, hop->reverse())));
}

void VTutorialView::Exit() {
    VAudio::PlayClickedEffect();
    // The layer goes with its table and any pending step: nothing of it is touched afterwards.
    removeFromParent();
    // The lobby reads the state as it opens.
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    VHallModule::Inst()->mOpenHallViewEvent();
}

void VTutorialView::OnSliderChanged() {
    // The slider's range is the stack itself: with a maximum of 690, 689 changes nothing and 690
    // goes on.
    if (mSlider->getPercent() < mSlider->getMaxPercent()) return;
    mBetLabel->setVisible(false);
    mAllInMark->setVisible(true);
    mConfirmButton->setEnabled(true);
    // Locked at the end, so the player cannot pull back after the all-in mark and the confirm
    // button have appeared.
    mSlider->setEnabled(false);
}

// The wait is an action of this layer. Each call adds one NextStep, so a step may start at most
// one wait; two would make the script run ahead of the animations.
void VTutorialView::NextStepAfter(float seconds) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { NextStep(); })));
}

// ---- the script ----

void VTutorialView::NextStep() {
    VGameView* t = mTable;
    // The cases must not call NextStep directly: mStep grows only after the switch, so a nested
    // call would run the same case again.
    switch (mStep) {
        case 0:
            ShowTips("TutorialTips_0");
            break;
        case 1:
            ShowTips("TutorialTips_1");
            break;
        case 2:
            InitPlayer();
            // These follow InitPlayer, which seats everyone with kStartChips. They show the stacks
            // after the blinds, 5 for Joy and 10 for Lucy, which the first betting round counts
            // on.
            t->OnPlayerChipUpdate(kJoySeat, 995);
            t->OnPlayerChipUpdate(kLucySeat, 990);
            break;
        case 3:
            SendHanders();
            break;
        case 4:
            ShowTips("TutorialTips_2");
            break;
        case 5:
            ShowTips("TutorialTips_3");
            break;
        case 6:
            // The first stop for the player: WaitBet starts no delay for the local seat, so only
            // the call button leads to step 7.
            PointAt(mCallButton);
            WaitBet(kLocalSeat, 10);
            ShowBottomButton(10);
            break;
        case 7:
            Bet(kLocalSeat, 10, 10);
            t->OnPlayerChipUpdate(kLocalSeat, 990);
            break;
        case 8:
            WaitBet(kJoySeat, 2);
            break;
        case 9:
            // Joy adds 5 to the small blind of 5, which makes 10 for the street and takes the
            // stack from 995 to 990.
            Bet(kJoySeat, 5, 10);
            t->OnPlayerChipUpdate(kJoySeat, 990);
            break;
        case 10:
            WaitBet(kLucySeat, 2);
            break;
        case 11:
            // Lucy's big blind already matches the 10, so the amount is 0 and Bet turns it into a
            // check.
            Bet(kLucySeat, 0, 10);
            t->OnPlayerChipUpdate(kLucySeat, 990);
            break;
        case 12:
            // Three seats with 10 each. Each later call passes the whole pot so far, not the
            // street's share.
            ChipInpot(30);
            break;
        case 13:
            FlopRound(FlopCards());
            break;
        case 14:
            ShowTips("TutorialTips_4");
            break;
        case 15:
            WaitBet(kJoySeat, 4);
            break;
        case 16:
            Bet(kJoySeat, 100, 100);
            t->OnPlayerChipUpdate(kJoySeat, 890);
            break;
        case 17:
            WaitBet(kLucySeat, 6);
            break;
        case 18:
            // Lucy leaves with only the 10 from the first street in the pot; the later pots grow
            // by two equal bets.
            Fold(kLucySeat);
            break;
        case 19:
            ShowTips("TutorialTips_5");
            break;
        case 20:
            WaitBet(kLocalSeat, 15);
            ShowBottomButton(100);
            PointAt(mCallButton);
            break;
        case 21:
            Bet(kLocalSeat, 100, 100);
            t->OnPlayerChipUpdate(kLocalSeat, 890);
            break;
        case 22:
            // 30 from before plus 100 each from Joy and the player.
            ChipInpot(230);
            break;
        case 23:
            TurnRound(kTurnCard);
            break;
        case 24:
            WaitBet(kJoySeat, 3);
            break;
        case 25:
            Bet(kJoySeat, 200, 200);
            t->OnPlayerChipUpdate(kJoySeat, 690);
            break;
        case 26:
            ShowTips("TutorialTips_6");
            break;
        case 27:
            WaitBet(kLocalSeat, 15);
            ShowBottomButton(200);
            PointAt(mCallButton);
            break;
        case 28:
            Bet(kLocalSeat, 200, 200);
            t->OnPlayerChipUpdate(kLocalSeat, 690);
            break;
        case 29:
            // 230 plus two bets of 200.
            ChipInpot(630);
            break;
        case 30:
            RiverRound(kRiverCard);
            break;
        case 31:
            ShowTips("TutorialTips_7");
            break;
        case 32:
            WaitBet(kJoySeat, 3);
            break;
        case 33:
            Bet(kJoySeat, 300, 300);
            t->OnPlayerChipUpdate(kJoySeat, 390);
            break;
        case 34:
            ShowTips("TutorialTips_8");
            break;
        case 35:
            WaitBet(kLocalSeat, 15);
            ShowBottomButton(300);
            // This stop uses the raise button in place of the call button; its tap leads to the
            // slider in step 36.
            PointAt(mRaiseButton);
            break;
        case 36:
            // 690 is the player's whole stack after step 28, so the end of the slider is the
            // all-in. No delay starts here: the confirm button moves on.
            ShowSlider(690);
            break;
        case 37:
            Bet(kLocalSeat, 690, 690);
            t->OnPlayerChipUpdate(kLocalSeat, 0);
            break;
        case 38:
            WaitBet(kJoySeat, 3);
            break;
        case 39:
            // Joy has 300 on this street already, so 390 more makes 690 and empties the stack.
            Bet(kJoySeat, 390, 690);
            t->OnPlayerChipUpdate(kJoySeat, 0);
            break;
        case 40:
            // 630 plus two bets of 690.
            ChipInpot(2010);
            break;
        case 41:
            ShowPlayerHands();
            break;
        case 42:
            Settlement();
            // The stack was 0 after the all-in, so the winner's new stack equals the pot.
            t->OnPlayerChipUpdate(kLocalSeat, 2010);
            break;
        case 43:
            // The end: nothing starts the script again, as the next button goes.
            mStep = -1;
            ShowTips("TutorialTips_9");
            mNextButton->setVisible(false);
            mPlayButton->setVisible(true);
            break;
        default:
            return;
    }
    ++mStep;
}

void VTutorialView::InitPlayer() {
    mTable->SetRoomInfo(kRoomId, kTableType, kBigBlind, kSeatCount);
    VLocalPlayer* me = VLocalPlayer::Inst();
    mTable->OnTexasPlayerSitDown(Player(me->GetName(), me->GetAccountId()), kLocalSeat, 0.5f);
    mTable->OnTexasPlayerSitDown(Player("Joy", 548465), kJoySeat, 0.5f);
    mTable->OnTexasPlayerSitDown(Player("Lucy", 654988), kLucySeat, 0.5f);
    mTable->SteBanker(kLocalSeat, 0, 0);
    NextStepAfter(2);
}

void VTutorialView::SendHanders() {
    // The dealer, the small blind and the big blind; the same three seats are dealt.
    const std::vector<int> seats{kLocalSeat, kJoySeat, kLucySeat};
    mTable->OnTexasPreFlop(OwnCards(), seats, seats, kBigBlind);
    NextStepAfter(3);
}

// Gives the turn to a seat. For the local seat `delay` has no effect, whatever the script passes,
// since the button panel is shown and the script stands still until a tap. For another seat the
// panel is hidden and the script goes on after `delay` seconds.
void VTutorialView::WaitBet(int seat, float delay) {
    mTable->ShowPointer(true);
    mTable->WaitPlayerBet(seat, 0, kTurnMillis);
    if (seat == kLocalSeat) {
        mBottomPanel->setVisible(true);
        return;  // the player's button moves on
    }
    mBottomPanel->setVisible(false);
    NextStepAfter(delay);
}

// `amount` is what the seat adds now and `total` what it then has on the street, so 5 and 10 mean
// 5 were there before. An amount of 0 is a check, and `total` is then ignored.
void VTutorialView::Bet(int seat, long long amount, long long total) {
    if (amount != 0)
        mTable->Bet(amount, total, seat, 0, 0.3f, Table_PlayerBetState_Call);
    else
        mTable->OnTexasCheck(seat);
    NextStepAfter(2);
}

void VTutorialView::Fold(int seat) {
    mTable->Fold(seat, 0);
    NextStepAfter(2);
}

void VTutorialView::ChipInpot(long long amount) {
    mTable->ChipInpot(amount);
    NextStepAfter(3);
}

void VTutorialView::FlopRound(const std::vector<VCard>& cards) {
    mTable->OnTexasFlopRound(cards);
    NextStepAfter(3);
}

void VTutorialView::TurnRound(const VCard& card) {
    mTable->OnTexasTurnRound(card);
    NextStepAfter(2);
}

void VTutorialView::RiverRound(const VCard& card) {
    mTable->OnTexasRiverRound(card);
    NextStepAfter(2);
}

// Lucy folded, so only two hands are turned up.
void VTutorialView::ShowPlayerHands() {
    VTexasGamePlayerHand own;
    own.Slot = kLocalSeat;
    own.HandCards = OwnCards();
    VTexasGamePlayerHand joy;
    joy.Slot = kJoySeat;
    joy.HandCards = JoyCards();
    mTable->OnTexasPlayerHands({own, joy});
    NextStepAfter(5);
}

// The results are net of what each seat put in: the player paid 10 + 100 + 200 + 690 = 1000 and
// takes 2010, which is 1010 won. Joy loses 1000 and Lucy 10, so the three add up to 0.
void VTutorialView::Settlement() {
    VTexasRoundResultItem own;
    own.Slot = kLocalSeat;
    own.WinChip = 1010;
    own.HandCards = OwnCards();
    own.BestCards = OwnBestFive();
    VTexasRoundResultItem joy;
    joy.Slot = kJoySeat;
    joy.WinChip = -1000;
    joy.HandCards = JoyCards();
    joy.BestCards = JoyBestFive();
    VTexasRoundResultItem lucy;
    lucy.Slot = kLucySeat;
    lucy.WinChip = -10;
    // A single pot with a single winner, so the share is the full 2010. The winner's entry in the
    // pot carries the gross amount, unlike WinChip above.
    VPotItem share;
    share.Slot = kLocalSeat;
    share.Chip = 2010;
    VTexasPotResult pot;
    pot.Chip = 2010;
    pot.Winners.push_back(share);
    mTable->OnRoundResult({own, joy, lucy}, {pot});
    NextStepAfter(5);
}

void VTutorialView::Blindbet() {
    mTable->Bet(kBigBlind / 2, kBigBlind / 2, kJoySeat, 0, 0.3f, Table_PlayerBetState_None);
    mTable->OnPlayerChipUpdate(kJoySeat, 995);
    mTable->Bet(kBigBlind, kBigBlind, kLucySeat, 0, 0.3f, Table_PlayerBetState_None);
    mTable->OnPlayerChipUpdate(kLucySeat, 990);
}

// ---- the tutorial's widgets ----

void VTutorialView::ShowTips(const std::string& key) {
    mTipText->setString(VLocalize::Inst()->GetText(key));
    mNextButton->setEnabled(true);
}

void VTutorialView::ShowTipPointer(const Vec2& position) {
    // The bounce moves from where it started, so it starts again at the new place.
    mPointer->stopAllActions();
    mPointer->setPosition(position);
    mPointer->setVisible(true);
    StartPointer();
}

// Puts the pointer one button height above the button's position: a button at (200, 60) of height
// 80 gets it at (200, 140). This needs the button to share the mask's coordinates with the
// pointer. Enabling the button here is what lets the script go on.
void VTutorialView::PointAt(ui::Button* button) {
    const Vec2 at = button->getPosition();
    ShowTipPointer(Vec2(at.x, at.y + button->getCustomSize().height));
    button->setEnabled(true);
}

// There is always a bet to match when the script calls this, so the call label and amount replace
// the check label. It only changes the display; the tap is taken by the mask's button.
void VTutorialView::ShowBottomButton(long long amount) {
    mFollowLabel->setVisible(true);
    mFollowNumber->setVisible(true);
    mSeeLabel->setVisible(false);
    mFollowAmount->setString(VHelper::GetChipNumShow(amount));
}

// Opens the panel with the slider at 0 of `maximum`, so one percent unit stands for one chip and
// the player has to drag it all the way.
void VTutorialView::ShowSlider(int maximum) {
    mRisePanel->setVisible(true);
    mRisePanel->setEnabled(true);
    mSlider->setMaxPercent(maximum);
    mSlider->setPercent(0);
}
