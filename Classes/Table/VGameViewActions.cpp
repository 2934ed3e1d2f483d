// The table screen's bottom panel: fold, check or call, raise or all-in, the quick bets, the three
// pre-action boxes that act by themselves when the local turn comes, and the raise panel with its
// slider. Every decision goes to the table module as a request; the screen's own amounts change only
// when the module's signals report the bets.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Core/VAudio.h"
#include "Core/VChipMath.h"
#include "Core/VHelper.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

VGameModule* M() {
    return VGameModule::Inst();
}

// A single-precision amount back to chips, truncated towards zero.
long long ToChips(float amount) {
    // Casting a float outside the range of long long is undefined, so NaN and both ends are dealt
    // with before the cast. The limit is 2^63 because a float holds it exactly, while LLONG_MAX
    // would round up to it; hence the test is >= and not >.
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63
    if (std::isnan(amount)) return 0;
    if (amount >= kLimit) return LLONG_MAX;
    if (amount <= -kLimit) return LLONG_MIN;
    return static_cast<long long>(amount);
}

constexpr const char* kQuickPotNames[] = {"btn_quick_bet_half", "btn_quick_bet_one", "btn_quick_bet_two"};
constexpr const char* kQuickBlindNames[] = {"btn_quick_blind_bet_3", "btn_quick_blind_bet_4",
                                            "btn_quick_blind_bet_5"};
// Entry i belongs to blind button i, so this list and kQuickBlindNames must keep the same order.
// The handler and the affordability test in ChooseQuickBets both read it.
constexpr long long kBlindMultiples[] = {3, 4, 5};
constexpr const char* kAllinText = "PlayerBetState_4";

// The quick bet of pot button i: about a third of the pot, half of it, all of it.
long long PotBet(size_t i, long long pot) {
    // Dividing before multiplying rounds down to a multiple of 10: a pot of 100 gives 30 here and
    // 50 for the half. A pot below 30 gives 0 here, and one below 20 gives 0 for the half. The
    // whole pot is not rounded.
    if (i == 0) return (pot / 30) * 10;
    if (i == 1) return (pot / 20) * 10;
    return pot;
}

}  // namespace

// Looks up every control first and attaches listeners only when all were found. The bottom panel,
// the raise panel and the pre-action boxes are not looked up here, so they must be set before this
// runs.
void VGameView::BindActionControls() {
    const char* c = kControlsSceneFile;
    mQuickBet = VFindWidget<ui::Widget>(mBottomPanel, "nd_quick_bet", c);
    bool ok = mQuickBet != nullptr;
    for (size_t i = 0; i < 3; ++i) {
        mQuickPotButtons[i] = VFindWidget<ui::Button>(mQuickBet, kQuickPotNames[i], c);
        mQuickBlindButtons[i] = VFindWidget<ui::Button>(mQuickBet, kQuickBlindNames[i], c);
        ok = ok && mQuickPotButtons[i] && mQuickBlindButtons[i];
    }
    Node* operators = VFindWidget(mBottomPanel, "nd_operator_btns", c);
    mFoldButton = VFindWidget<ui::Button>(operators, "btn_fold", c);
    mFollowButton = VFindWidget<ui::Button>(operators, "btn_follow", c);
    mFollowLabel = VFindWidget(mFollowButton, "BitmapLabel_follow", c);
    mSeeLabel = VFindWidget(mFollowButton, "BitmapLabel_see", c);
    mFollowNum = VFindWidget(operators, "nd_follow_num", c);
    mFollowAmount = VFindWidget<ui::TextBMFont>(VFindWidget(mFollowNum, "Image_111", c), "lb_follow_rise", c);
    mRiseButton = VFindWidget<ui::Button>(operators, "btn_rise", c);
    mRaiseLabel = VFindWidget(mRiseButton, "BitmapLabel_Raise", c);
    mAllinLabel = VFindWidget(mRiseButton, "BitmapLabel_Allin", c);
    mFollowLabel2 = VFindWidget(mPreActions[1], "BitmapLabel_follow2", c);
    mSeeLabel2 = VFindWidget(mPreActions[1], "BitmapLabel_see2", c);
    ok = ok && operators && mFoldButton && mFollowButton && mFollowLabel && mSeeLabel && mFollowNum &&
         mFollowAmount && mRiseButton && mRaiseLabel && mAllinLabel && mFollowLabel2 && mSeeLabel2;
    for (ui::CheckBox* box : mPreActions) ok = ok && box;

    mRiseConfirm = VFindWidget<ui::Button>(mRisePanel, "Button_23", c);
    mRiseAmount = VFindWidget<ui::Text>(mRiseConfirm, "lb_bet", c);
    mRiseAllin = VFindWidget<ui::Button>(mRisePanel, "ALL-IN", c);
    mSliderFill = VFindWidget<ui::Widget>(mRisePanel, "Panel_1", c);
    mSliderFillImage = VFindWidget(mSliderFill, "Image_133", c);
    mRiseSlider = VFindWidget<ui::Slider>(mRisePanel, "Slider_rise", c);
    mRiseSure = VFindWidget<ui::Button>(mRisePanel, "btn_rise_sure", c);
    ok = ok && mRiseConfirm && mRiseAmount && mRiseAllin && mSliderFill && mSliderFillImage && mRiseSlider &&
         mRiseSure;
    // A broken scene file leaves the panel inert rather than half bound.
    if (!ok) return;
    // UpdateBottomPanle, opening the raise panel and OnButtonAllinCallback test this flag before
    // they touch the widgets found above.
    mActionsBound = true;

    for (size_t i = 0; i < 3; ++i) {
        mQuickPotButtons[i]->addClickEventListener([this, i](Ref*) {
            VAudio::PlayClickedEffect();
            // MsgTexasRaise takes the part above the highest bet, not the new total. The pot share
            // is that part already, so it goes out unchanged. The pot is read at the click, not
            // when the listener is attached.
            M()->MsgTexasRaise(PotBet(i, mPotNum));
        });
        const long long k = kBlindMultiples[i];
        mQuickBlindButtons[i]->addClickEventListener([this, k](Ref*) {
            VAudio::PlayClickedEffect();
            // Here the multiple is the wanted street total, so the highest bet comes off: with a
            // big blind of 20 and a highest bet of 20, the button for 3 sends 60 - 20 = 40. These
            // buttons show only while the highest bet is no more than one big blind, which keeps
            // the result positive.
            M()->MsgTexasRaise(VChipSub(VChipMul(k, mBigBlind), mMaxBet));
        });
    }
    mFoldButton->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        M()->MsgTexasFold();
    });
    mFollowButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        // Equal bets mean there is nothing to pay, so the same button checks; otherwise it calls.
        // The bets are compared at the click.
        if (mMaxBet == mSelfBet)
            M()->MsgTexasCheck();
        else
            M()->MsgTexasCall();
    });
    mRiseButton->addClickEventListener([this](Ref*) { OnRiseClicked(); });
    // At most one pre-action is selected: a box that is clicked clears the other two.
    for (size_t i = 0; i < mPreActions.size(); ++i) {
        mPreActions[i]->addClickEventListener([this, i](Ref*) {
            VAudio::PlayClickedEffect();
            for (size_t j = 0; j < mPreActions.size(); ++j)
                if (j != i) mPreActions[j]->setSelected(false);
        });
    }
    mRisePanel->addClickEventListener([this](Ref*) { ShowRisePanle(false); });
    mRiseSlider->addEventListener(
        [this](Ref* sender, ui::Slider::EventType type) { OnRiseSlider(sender, static_cast<int>(type)); });
    // The confirm button, its amount text, the all-in button and the sure button share one
    // handler. It works out the bet from the slider's position, so it need not know which of them
    // was clicked.
    mRiseConfirm->addClickEventListener([this](Ref* sender) { OnButtonAllinCallback(sender); });
    mRiseAmount->addClickEventListener([this](Ref* sender) { OnButtonAllinCallback(sender); });
    mRiseAllin->addClickEventListener([this](Ref* sender) { OnButtonAllinCallback(sender); });
    mRiseSure->addClickEventListener([this](Ref* sender) { OnButtonAllinCallback(sender); });

    mBottomPanel->setVisible(false);
    mRisePanel->setVisible(false);
    mRiseConfirm->setVisible(false);
    mRiseAllin->setVisible(false);
    mSliderFill->setVisible(false);
    mRiseConfirm->setEnabled(true);
    mRiseAmount->setVisible(true);
    mRiseSure->setVisible(true);
    ShowRisePanle(false);
}

// Returns false, leaving chips untouched, when the local player has no seat or the seat has no
// view. Callers must stop then, because there is no stack to measure a bet against.
bool VGameView::SelfChips(long long& chips) const {
    const VPlayerView* self = mSlotSelf >= 0 ? GetPlayerView(mSlotSelf) : nullptr;
    if (!self) return false;
    chips = self->GetChipNum();
    return true;
}

// Redraws the panel for the seat whose turn it is, from the current bets and the local stack. On
// the local turn it can also send a request, through FirePreAction.
void VGameView::UpdateBottomPanle(int turnSeat) {
    long long chips = 0;
    if (!mActionsBound || !SelfChips(chips)) return;
    if (chips < 1) {
        mBottomPanel->setVisible(false);
        mRisePanel->setVisible(false);
        return;
    }
    const Table_PlayerBetState betState = M()->GetPlayerBetState();
    // After a fold or an all-in the panel's visibility is left as it stands, though the controls
    // inside it are still updated below.
    if (betState != Table_PlayerBetState_Fold && betState != Table_PlayerBetState_AllIn)
        mBottomPanel->setVisible(true);

    const bool level = mMaxBet == mSelfBet;
    const long long toCall = VChipSub(mMaxBet, mSelfBet);
    const auto showCallAmount = [&] {
        // A call that needs the whole stack or more is shown as the all-in text instead of a
        // number: with 80 chips, both 80 and 120 to call read as all-in.
        mFollowAmount->setString(toCall >= chips ? VLocalize::Inst()->GetText(kAllinText)
                                                 : VHelper::GetChipNumShow(toCall));
    };

    if (turnSeat == mSlotSelf) {
        mQuickBet->setVisible(true);
        // A waiting pre-action goes first. When one has sent its request, the quick bets are not
        // worked out for this turn.
        if (!FirePreAction()) ChooseQuickBets(chips);
        mFoldButton->setVisible(true);
        mFollowButton->setVisible(true);
        mSeeLabel->setVisible(level);
        mFollowLabel->setVisible(!level);
        mFollowNum->setVisible(!level);
        if (!level) showCallAmount();
        mRiseButton->setVisible(true);
        // The first test asks whether the stack can bring the street total to three times the
        // highest bet. With a highest bet of 100 and 40 already in, that takes 300 - 40 = 260
        // chips, so 259 leaves only all-in. OnRiseClicked uses the same limit and must change with
        // it.
        const bool allinOnly =
            chips < VChipSub(VChipMul(3, mMaxBet), mSelfBet) || M()->GetAllOtherPayerAllin(mSlotSelf);
        mRaiseLabel->setVisible(!allinOnly);
        mAllinLabel->setVisible(allinOnly);
        if (allinOnly) mQuickBet->setVisible(false);
        for (ui::CheckBox* box : mPreActions) box->setVisible(false);
        mFollowLabel2->setVisible(false);
        mSeeLabel2->setVisible(false);
        return;
    }

    // While another seat is to act, the turn's buttons give way to the pre-action boxes. The
    // amount to call stays visible in both states whenever the bets differ.
    for (Node* n :
         {static_cast<Node*>(mQuickBet), static_cast<Node*>(mFoldButton), static_cast<Node*>(mFollowButton),
          mFollowLabel, mSeeLabel, static_cast<Node*>(mRiseButton), mRaiseLabel, mAllinLabel})
        n->setVisible(false);
    mPreActions[0]->setVisible(true);
    mPreActions[1]->setVisible(true);
    mSeeLabel2->setVisible(level);
    mFollowLabel2->setVisible(!level);
    mFollowNum->setVisible(!level);
    if (!level) showCallAmount();
    mPreActions[2]->setVisible(true);
}

// The first selected box, in panel order, is cleared and acts on the bets as they stand now.
bool VGameView::FirePreAction() {
    const bool level = mMaxBet == mSelfBet;
    for (size_t i = 0; i < mPreActions.size(); ++i) {
        if (!mPreActions[i]->isSelected()) continue;
        // Cleared before the request is sent: the panel can be updated again during the same turn,
        // and a box still selected would send a second request.
        mPreActions[i]->setSelected(false);
        if (i == 0) {
            // The first box never pays: it checks when the bets are level and folds when someone
            // has bet more.
            if (level)
                M()->MsgTexasCheck();
            else
                M()->MsgTexasFold();
        } else if (i == 1) {
            // The second box checks for free or calls whatever the difference has become, even if
            // the bet grew after the box was ticked.
            if (level)
                M()->MsgTexasCheck();
            else
                M()->MsgTexasCall();
        } else {
            M()->MsgTexasCall();
        }
        return true;
    }
    return false;
}

void VGameView::ChooseQuickBets(long long chips) {
    // Before the flop, while nobody raised, the quick bets are whole big blinds; else parts of the pot.
    const bool blinds = M()->GetTableStateType() == 2 && mBigBlind >= mMaxBet;
    for (size_t i = 0; i < 3; ++i) {
        mQuickPotButtons[i]->setVisible(!blinds);
        mQuickBlindButtons[i]->setVisible(blinds);
        if (blinds) {
            const long long total = VChipMul(kBlindMultiples[i], mBigBlind);
            // The multiple is a street total, so chips already bet count towards it: with a big
            // blind of 20 and 20 already in, the button for 3 needs 60 - 20 = 40 chips.
            mQuickBlindButtons[i]->setEnabled(chips >= VChipSub(total, mSelfBet));
        } else {
            const long long amount = PotBet(i, mPotNum);
            // The pot share must be at least the highest bet, and the stack must cover the call as
            // well as the raise. With a pot of 300, a highest bet of 100 and nothing in yet, the
            // third is 100 and needs 200 chips; the half is 150 and needs 250.
            mQuickPotButtons[i]->setEnabled(amount >= mMaxBet &&
                                            chips >= VChipSub(VChipAdd(mMaxBet, amount), mSelfBet));
        }
    }
}

void VGameView::OnRiseClicked() {
    VAudio::PlayClickedEffect();
    long long chips = 0;
    if (!SelfChips(chips)) return;
    // Three cases by stack size. With a highest bet of 100 and 40 already in, up to 60 chips can
    // only call, 61 to 259 go all in at once, and from 260 the raise panel opens. An all-in with
    // 150 chips sends 150 + 40 - 100 = 90, the part above the highest bet.
    if (VChipSub(mMaxBet, mSelfBet) >= chips)
        M()->MsgTexasCall();  // the call takes every chip
    else if (chips < VChipSub(VChipMul(3, mMaxBet), mSelfBet))
        M()->MsgTexasRaise(VChipSub(VChipAdd(chips, mSelfBet), mMaxBet));  // all in
    else
        ShowRisePanle(true);
}

void VGameView::ShowRisePanle(bool show) {
    // Hiding comes before the checks, so the panel can be closed even when the player has no seat.
    if (!show) {
        mRisePanel->setVisible(false);
        mRisePanel->setEnabled(false);
        return;
    }
    long long chips = 0;
    if (!mActionsBound || !SelfChips(chips)) return;
    mRisePanel->setVisible(true);
    mRisePanel->setEnabled(true);
    // One slider step per big blind when the range holds fewer than 100 of them. A big blind of 0
    // from the server counts as 1.
    const long long range = VChipSub(chips, VChipMul(2, mMaxBet));
    const long long step = mBigBlind > 0 ? mBigBlind : 1;
    // With 1000 chips, a highest bet of 100 and a big blind of 20, the range is 800 and 800 / 100
    // = 8 is below 20, so there are 800 / 20 = 40 steps. A range of 10000 gives 100 steps.
    const long long steps = range / 100 < step ? range / step : 100;
    // A range that is negative or shorter than one big blind leaves 0 steps. Position 0 is then
    // also the maximum, which OnButtonAllinCallback takes as all-in.
    mRiseSlider->setMaxPercent(static_cast<int>(std::clamp<long long>(steps, 0, 100)));
    mRiseSlider->setPercent(0);
    mRiseConfirm->setVisible(true);
    // The text for position 0 is set here, and OnRiseSlider replaces it as the slider moves.
    // Before any bet twice the highest bet is 0, so one big blind is shown.
    mRiseAmount->setString(
        VHelper::GetChipNumShow(std::max(VChipMul(2, mMaxBet), static_cast<long long>(mBigBlind))));
    mRiseAllin->setVisible(false);
    mSliderFill->setVisible(false);
}

void VGameView::ShowSlider(int) {
    mRisePanel->setVisible(true);
}

float VGameView::SliderRatio() const {
    const int max = mRiseSlider->getMaxPercent();
    // With no step at all the slider stands at its end: the bar is full.
    if (max <= 0) return 1.0f;
    return static_cast<float>(mRiseSlider->getPercent()) / static_cast<float>(max);
}

// Runs in a straight line from twice the highest bet at ratio 0 to the whole stack at 1, then
// rounds down to whole big blinds. With 1030 chips, a highest bet of 100 and a big blind of 20,
// position 20 of 41 gives about 604 and returns 600.
long long VGameView::SliderAmount(long long chips, float ratio) const {
    const long long twice = VChipMul(2, mMaxBet);
    const long long amount =
        ToChips(static_cast<float>(VChipSub(chips, twice)) * ratio + static_cast<float>(twice));
    const long long step = mBigBlind > 0 ? mBigBlind : 1;
    return amount / step * step;
}

void VGameView::OnRiseSlider(Ref*, int eventType) {
    if (eventType != static_cast<int>(ui::Slider::EventType::ON_PERCENTAGE_CHANGED)) return;
    long long chips = 0;
    if (!SelfChips(chips)) return;
    const int percent = mRiseSlider->getPercent();
    log("Slider %d", percent);
    const float ratio = SliderRatio();
    mSliderFill->setVisible(true);
    // The bar's height follows the ratio of the full image height; its width is kept.
    mSliderFill->setContentSize(
        Size(mSliderFill->getContentSize().width, mSliderFillImage->getContentSize().height * ratio));
    mRiseButton->setEnabled(true);
    // At the end of the slider the all-in button takes the place of the confirm button and its
    // amount.
    if (percent == mRiseSlider->getMaxPercent()) {
        mRiseConfirm->setVisible(false);
        mRiseAllin->setVisible(true);
        return;
    }
    long long amount = SliderAmount(chips, ratio);
    if (chips < amount) amount = chips;
    if (amount < mBigBlind) amount = mBigBlind;
    mRiseConfirm->setVisible(true);
    mRiseAmount->setString(VHelper::GetChipNumShow(amount));
    mRiseAllin->setVisible(false);
}

void VGameView::OnButtonAllinCallback(Ref*) {
    VAudio::PlayClickedEffect();
    long long chips = 0;
    if (!mActionsBound || !SelfChips(chips)) return;
    // The end position uses the exact stack instead of SliderAmount, whose rounding would leave
    // chips behind: 1030 chips with a big blind of 20 would become 1020.
    if (mRiseSlider->getPercent() == mRiseSlider->getMaxPercent()) {
        M()->MsgTexasRaise(VChipAdd(VChipSub(chips, mMaxBet), mSelfBet));  // all in
    } else {
        // What the player adds now; the street total becomes mSelfBet plus that.
        long long amount = SliderAmount(chips, SliderRatio());
        if (amount < mBigBlind) amount = mBigBlind;
        // Turns the chips added now into the part above the highest bet: adding 600 with 40
        // already in makes a total of 640, so against a highest bet of 100 the request is 540.
        M()->MsgTexasRaise(VChipAdd(VChipSub(amount, mMaxBet), mSelfBet));
    }
    ShowRisePanle(false);
}
