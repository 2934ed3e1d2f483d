// The action panel's amounts: a table arrives in the middle of a hand with the local seat to act, the
// panel shows what the bets allow, the player clicks its buttons (and moves the raise slider), and the
// requests that leave are read back byte for byte.
#include "ActionsFixture.h"

using namespace stage;

namespace {

// One row: the table, what the panel shows once the turn came, what the player does, what is sent.
// A check is "shown PATH", "hidden PATH", "enabled PATH", "disabled PATH", "text PATH=VALUE" or
// "allin-text PATH" (the localised all-in text, read once the texts are loaded); a step
// is a widget path to click or "slider N".
struct AmountCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores; GoogleTest rejects anything else.
    const char* name;
    ActionsFixture::Situation at;
    // Checked before the first step, because the steps may open, move or close what is being
    // checked.
    std::vector<std::string> shows;
    std::vector<std::string> steps;
    // In the order of the steps. A step on a disabled button leaves no entry here, which is how a
    // row proves that the click was ignored.
    std::vector<ActionsFixture::Bytes> sent;
    // Checked only after the requests have been read back, so it shows the state that the last
    // step left behind.
    std::vector<std::string> showsAfter;
};

// GoogleTest prints the parameter of a failed row with this; without it the report would hold a
// dump of the struct's bytes. It has to stay in the namespace of AmountCase to be found by
// argument-dependent lookup.
std::ostream& operator<<(std::ostream& o, const AmountCase& c) {
    return o << c.name;
}

using F = ActionsFixture;

// The constants follow the widget names, not the amounts: in the rows kHalf sends a third of the
// pot, kOne half of it and kTwo the whole pot.
const std::string kHalf = F::Quick("btn_quick_bet_half"), kOne = F::Quick("btn_quick_bet_one"),
                  kTwo = F::Quick("btn_quick_bet_two"), kBB3 = F::Quick("btn_quick_blind_bet_3"),
                  kBB4 = F::Quick("btn_quick_blind_bet_4"), kBB5 = F::Quick("btn_quick_blind_bet_5"),
                  kFold = F::Op("btn_fold"), kFollow = F::Op("btn_follow"), kRise = F::Op("btn_rise"),
                  kCallLabel = F::Op("btn_follow/BitmapLabel_follow"),
                  kCheckLabel = F::Op("btn_follow/BitmapLabel_see"), kToCall = F::Op("nd_follow_num"),
                  kToCallText = F::Op("nd_follow_num/Image_111/lb_follow_rise"),
                  kRaiseLabel = F::Op("btn_rise/BitmapLabel_Raise"),
                  kAllinLabel = F::Op("btn_rise/BitmapLabel_Allin"),
                  kQuickBets = "nd_bottom_button/nd_quick_bet", kRisePanel = "nd_rise_ex",
                  kConfirm = "nd_rise_ex/Button_23", kAmount = "nd_rise_ex/Button_23/lb_bet",
                  kAllinConfirm = "nd_rise_ex/ALL-IN", kSure = "nd_rise_ex/btn_rise_sure",
                  kFill = "nd_rise_ex/Panel_1";

std::string S(const char* what, const std::string& path) {
    return std::string(what) + " " + path;
}
// Verify splits at the first '=', so the path must not contain one; the value may.
std::string Text(const std::string& path, const std::string& value) {
    return "text " + path + "=" + value;
}
// Formats with the game's own helper, so the tests pin down which amount is shown and not how
// chips are written.
std::string ChipText(long long amount) {
    return VHelper::GetChipNumShow(amount);
}

// Chips comes before bet5 and otherChips, unlike the order in Situation, and neighbouring
// arguments share a type, so a swap compiles silently. The turn is left at its default, the local
// seat.
F::Situation At(int bigBlind, int state, std::vector<long long> pots, long long selfBet, long long bet0,
                long long chips, long long bet5 = 0, long long otherChips = 5000) {
    F::Situation s;
    s.bigBlind = bigBlind;
    s.state = state;
    s.pots = std::move(pots);
    s.selfBet = selfBet;
    s.bet0 = bet0;
    s.bet5 = bet5;
    s.chips = chips;
    s.otherChips = otherChips;
    return s;
}

// An expected raise is what goes in beyond matching the highest street bet, not what leaves the
// stack. Three blinds of 100 against a bet of 100 send 300 - 100 = 200 and cost 300, which a stack
// of 350 allows; four cost 400, so that button is disabled. The rows with huge blinds need 64-bit
// arithmetic: five times 500000000 is 2500000000, which no longer fits a signed 32-bit integer and
// must still compare as more than the 2200000000 chips held.
const std::vector<AmountCase>& Cases() {
    // The pot buttons count the pots plus every street bet: 600 + 300 + 100 + 200 = 1200 gives
    // 400, 600 and 1200. The third and the half are cut down to tens while the whole pot is kept
    // as it is, so 175 gives 50, 80 and 175. A share below the highest street bet disables its
    // button: a third of 300 + 200 is cut to 160, less than the bet of 200.
    static const std::vector<AmountCase> cases = {
        {"BeforeTheFlopTheBlindButtonsOfferWhatTheChipsAllow",
         At(100, 2, {}, 0, 100, 350, 50),
         {S("shown", kBB3), S("shown", kBB4), S("shown", kBB5), S("hidden", kHalf), S("hidden", kTwo),
          S("enabled", kBB3), S("disabled", kBB4), S("disabled", kBB5), S("shown", kRaiseLabel),
          S("hidden", kAllinLabel), S("shown", kCallLabel), Text(kToCallText, "100")},
         {kBB3, kBB4, kBB5},
         {F::RaiseBytes(200)},
         {}},
        {"BeforeTheFlopARaiseTurnsTheQuickBetsToThePot",
         At(100, 2, {}, 100, 300, 5000, 50),
         {S("shown", kHalf), S("hidden", kBB3), S("disabled", kHalf), S("disabled", kOne),
          S("enabled", kTwo)},
         {kHalf, kOne, kTwo},
         {F::RaiseBytes(450)},
         {}},
        {"AfterTheFlopThePotButtonsOfferWhatTheChipsAllow",
         At(100, 3, {1000}, 0, 0, 600),
         {S("shown", kHalf), S("shown", kOne), S("shown", kTwo), S("hidden", kBB3), S("enabled", kHalf),
          S("enabled", kOne), S("disabled", kTwo), S("shown", kCheckLabel), S("hidden", kCallLabel),
          S("hidden", kToCall)},
         {kHalf, kOne, kTwo, kFollow},
         {F::RaiseBytes(330), F::RaiseBytes(500), F::CheckBytes()},
         {}},
        {"PotBetsTruncateTowardsZero",
         At(10, 3, {175}, 0, 0, 5000),
         {S("enabled", kHalf), S("enabled", kOne), S("enabled", kTwo)},
         {kHalf, kOne, kTwo},
         {F::RaiseBytes(50), F::RaiseBytes(80), F::RaiseBytes(175)},
         {}},
        {"APotButtonBelowTheBetToMatchIsDisabled",
         At(100, 3, {300}, 0, 200, 5000),
         {S("disabled", kHalf), S("enabled", kOne), S("enabled", kTwo)},
         {kHalf, kOne},
         {F::RaiseBytes(250)},
         {}},
        {"AfterAMidHandSnapshotThePotHoldsThePotsAndTheStreetBets",
         At(100, 4, {600, 300}, 100, 200, 2000),
         {Text(kToCallText, "100"), S("enabled", kHalf), S("enabled", kOne), S("enabled", kTwo)},
         {kHalf, kOne, kTwo, kFollow},
         {F::RaiseBytes(400), F::RaiseBytes(600), F::RaiseBytes(1200), F::CallBytes()},
         {}},
        {"ACallOfEveryChipReadsAllInAndTheRaiseButtonCalls",
         At(100, 3, {500}, 100, 400, 250),
         {S("allin-text", kToCallText), S("shown", kAllinLabel), S("hidden", kRaiseLabel),
          S("hidden", kQuickBets)},
         {kRise, kFollow, kFold},
         {F::CallBytes(), F::CallBytes(), F::FoldBytes()},
         {}},
        {"ShortOfThreeBetsTheRaiseButtonPutsEveryChipIn",
         At(100, 3, {500}, 100, 400, 800),
         {Text(kToCallText, "300"), S("shown", kAllinLabel), S("hidden", kQuickBets)},
         {kRise},
         {F::RaiseBytes(500)},
         {S("hidden", kRisePanel)}},
        {"TheSliderStepsByBigBlindsAndSendsWhatItShows",
         At(100, 3, {400}, 0, 200, 10000),
         {S("shown", kRaiseLabel)},
         {kRise, "slider 48", kConfirm},
         {F::RaiseBytes(5000)},
         {S("hidden", kRisePanel)}},
        {"TheSliderAmountIsWhatTheLocalSeatAddsToItsBet",
         At(100, 3, {400}, 50, 200, 10000),
         {},
         {kRise, "slider 48", kAmount},
         {F::RaiseBytes(5050)},
         {}},
        {"AtTheSlidersEndTheConfirmPutsEveryChipIn",
         At(100, 3, {400}, 50, 200, 10000),
         {},
         {kRise, "slider 96", kAllinConfirm},
         {F::RaiseBytes(9850)},
         {}},
        {"TheSureButtonConfirmsToo",
         At(100, 3, {400}, 0, 200, 10000),
         {},
         {kRise, "slider 24", kSure},
         {F::RaiseBytes(2400 + 400 - 200)},
         {}},
        {"AtTheSlidersStartTheAmountIsAtLeastOneBigBlind",
         At(100, 3, {400}, 0, 0, 1000),
         {},
         {kRise, "slider 0", kConfirm},
         {F::RaiseBytes(100)},
         {}},
        {"ARangeBelowOneBigBlindOffersOnlyAllIn",
         At(100, 3, {400}, 0, 50, 180),
         {S("shown", kRaiseLabel)},
         {kRise, "slider 0", kSure},
         {F::RaiseBytes(130)},
         {}},
        {"ABigBlindOfZeroSlidesByWholeChips",
         At(0, 3, {400}, 0, 0, 1000),
         {},
         {kRise, "slider 50", kConfirm},
         {F::RaiseBytes(500)},
         {}},
        {"ABigBlindOfZeroWithAShortRangeHasOneStepPerChip",
         At(0, 3, {400}, 0, 0, 50),
         {},
         {kRise, "slider 25", kConfirm, kRise, "slider 50", kAllinConfirm},
         {F::RaiseBytes(25), F::RaiseBytes(50)},
         {}},
        {"ABigBlindOfZeroBeforeTheFlopRaisesByNothing",
         At(0, 2, {}, 0, 0, 1000),
         {S("shown", kBB3), S("enabled", kBB5)},
         {kBB5},
         {F::RaiseBytes(0)},
         {}},
        {"BlindsAboveTheThirtyTwoBitProductAreCountedInSixtyFourBits",
         At(500000000, 2, {}, 0, 500000000, 2200000000LL, 250000000, 5000000000LL),
         {S("shown", kBB3), S("enabled", kBB3), S("enabled", kBB4), S("disabled", kBB5)},
         {kBB4, kBB5},
         {F::RaiseBytes(1500000000)},
         {}},
        {"TheLargestBigBlindRaisesBeyondThirtyTwoBits",
         At(2000000000, 2, {}, 0, 2000000000, 9000000000LL, 1000000000, 50000000000LL),
         {S("enabled", kBB3), S("enabled", kBB4), S("disabled", kBB5), S("shown", kRaiseLabel)},
         {kBB3},
         {F::RaiseBytes(4000000000LL)},
         {}},
    };
    return cases;
}

class RaiseAmounts : public ActionsFixture, public ::testing::WithParamInterface<AmountCase> {
protected:
    // Splits the check at its first space into a verb and a path. A fatal assertion in here leaves
    // only this method, so the remaining checks of the row still run.
    void Verify(const std::string& check) {
        SCOPED_TRACE(check);
        const size_t space = check.find(' ');
        const std::string what = check.substr(0, space);
        std::string path = check.substr(space + 1);
        // The expected text is looked up now and not stored in the row, because the rows are built
        // before any test has loaded the texts.
        if (what == "allin-text") {
            EXPECT_EQ(TextOf(path), VLocalize::Inst()->GetText("PlayerBetState_4"));
            return;
        }
        if (what == "text") {
            const size_t eq = path.find('=');
            EXPECT_EQ(TextOf(path.substr(0, eq)), path.substr(eq + 1));
            return;
        }
        // Shown and Enabled return false for a widget that does not exist, so without this a
        // mistyped path would pass every "hidden" and "disabled" check.
        ASSERT_NE(test::find(Root(), path), nullptr);
        bool want = true, got = false;
        if (what == "shown" || what == "hidden")
            got = Shown(path), want = what == "shown";
        else if (what == "enabled" || what == "disabled")
            got = Enabled(path), want = what == "enabled";
        else
            ADD_FAILURE() << "no such check";
        // After an unknown verb this fails as well, since want is still true and got still false.
        EXPECT_EQ(got, want);
    }
};

// The steps of a row can follow one another although each may send a request: no server answer
// arrives in between, so the turn stays with the local seat and the panel can be used again.
TEST_P(RaiseAmounts, TheControlsShowAndSendTheBetsAmounts) {
    const AmountCase& c = GetParam();
    Snapshot(MidHand(c.at));
    ASSERT_NE(View(), nullptr);
    // With the whole bottom panel hidden, the "hidden" checks would hold for the wrong reason, so
    // the row stops here.
    ASSERT_TRUE(Shown("nd_bottom_button"));
    for (const std::string& check : c.shows) Verify(check);
    for (const std::string& step : c.steps) {
        SCOPED_TRACE(step);
        // A prefix test: rfind from position 0 can match only at the start. The number begins
        // after the seven characters of "slider ".
        if (step.rfind("slider ", 0) == 0) {
            // The slider is reachable only once a kRise step has opened its panel. N is a step
            // position, not a share of a hundred: with a smallest amount of 400 and a blind of
            // 100, position 48 puts in 400 + 4800 = 5200. With 50 already on the street and 200 to
            // match, 150 of that is the call, so 5050 is sent.
            ASSERT_TRUE(Shown(kSlider));
            ASSERT_TRUE(MoveSlider(std::stoi(step.substr(7))));
        } else {
            // A disabled button takes no click; the requests below say what was sent.
            test::click(Root(), step);
        }
    }
    // Reads everything in one go after the last step, then sends a fence, so a surplus request
    // fails the row just as a missing one does.
    ExpectSent(c.sent);
    for (const std::string& check : c.showsAfter) Verify(check);
}

INSTANTIATE_TEST_SUITE_P(Rows, RaiseAmounts, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<AmountCase>& info) { return info.param.name; });

// ---- the raise panel ----

using RaisePanel = ActionsFixture;

// The smallest amount is twice the highest street bet, here 2 * 200 = 400; with no bet on the
// street it is one big blind.
TEST_F(RaisePanel, OpensAtTheSmallestRaiseWithOneStepPerBigBlind) {
    Snapshot(MidHand(At(100, 3, {400}, 0, 200, 10000)));
    ASSERT_TRUE(Click(kRise));
    EXPECT_TRUE(Shown(kRisePanel));
    EXPECT_EQ(Slider()->getMaxPercent(), 96);  // (10000 - 400) / 100
    EXPECT_EQ(Slider()->getPercent(), 0);
    EXPECT_TRUE(Shown(kConfirm));
    EXPECT_EQ(TextOf(kAmount), ChipText(400));
    EXPECT_FALSE(Shown(kAllinConfirm));
    // At position 0 the bar has nothing to fill, so the fill is hidden rather than drawn with no
    // height.
    EXPECT_FALSE(Shown(kFill));
    ExpectNothingSent();

    // Half way: the bar fills half, and the amount is half the range over the smallest raise.
    ASSERT_TRUE(MoveSlider(48));
    EXPECT_EQ(TextOf(kAmount), ChipText(5200));
    EXPECT_TRUE(Shown(kFill));
    EXPECT_FLOAT_EQ(W(kFill)->getContentSize().height, 150);
    // At the end: all in.
    ASSERT_TRUE(MoveSlider(96));
    EXPECT_FALSE(Shown(kConfirm));
    EXPECT_TRUE(Shown(kAllinConfirm));
    EXPECT_FLOAT_EQ(W(kFill)->getContentSize().height, 300);
    // One step back from the end must bring the ordinary confirm button back: 400 + 95 * 100 =
    // 9900, still short of the stack.
    ASSERT_TRUE(MoveSlider(95));
    EXPECT_TRUE(Shown(kConfirm));
    EXPECT_FALSE(Shown(kAllinConfirm));
    EXPECT_EQ(TextOf(kAmount), ChipText(9900));
    ExpectNothingSent();
}

TEST_F(RaisePanel, AHundredStepsWhenTheRangeHoldsAHundredBigBlinds) {
    // The range holds (100000 - 20) / 20 = 4999 big blinds, far over a hundred, so the slider is
    // capped at 100 steps and a position stands for a percentage instead of one blind.
    Snapshot(MidHand(At(20, 3, {400}, 0, 0, 100000)));
    ASSERT_TRUE(Click(kRise));
    EXPECT_EQ(Slider()->getMaxPercent(), 100);
    ASSERT_TRUE(MoveSlider(33));
    // 0.33 of 100000 in single precision, down to whole big blinds.
    EXPECT_EQ(TextOf(kAmount), ChipText(33000));
    ASSERT_TRUE(Click(kConfirm));
    // Nobody has bet on this street, so there is no call to subtract and the amount sent equals
    // the amount shown.
    ExpectSent({RaiseBytes(33000)});
}

TEST_F(RaisePanel, WithNoStepTheBarIsFullAndOnlyAllInIsOffered) {
    // The smallest amount is 100 and the stack 180; the 80 between them is less than one blind,
    // which leaves zero steps. All in then sends 180 - 50 = 130.
    Snapshot(MidHand(At(100, 3, {400}, 0, 50, 180)));
    ASSERT_TRUE(Click(kRise));
    EXPECT_EQ(Slider()->getMaxPercent(), 0);
    ASSERT_TRUE(MoveSlider(0));
    EXPECT_TRUE(Shown(kAllinConfirm));
    EXPECT_FALSE(Shown(kConfirm));
    EXPECT_FLOAT_EQ(W(kFill)->getContentSize().height, 300);
    ASSERT_TRUE(Click(kAllinConfirm));
    ExpectSent({RaiseBytes(130)});
    EXPECT_FALSE(Shown(kRisePanel));
}

TEST_F(RaisePanel, ItsBackgroundClosesItSilentlyAndSendsNothing) {
    Snapshot(MidHand(At(100, 3, {400}, 0, 200, 10000)));
    ASSERT_TRUE(Click(kRise));
    ASSERT_TRUE(Shown(kRisePanel));
    // Taken after the panel was opened, so the click sound of the raise button is already counted.
    const int clicks = Played(VAudio::kClickSound);
    ASSERT_TRUE(Click(kRisePanel));
    EXPECT_FALSE(Shown(kRisePanel));
    // The background is the panel widget itself, so closing has to disable it as well as hide it.
    EXPECT_FALSE(W(kRisePanel)->isEnabled());
    EXPECT_EQ(Played(VAudio::kClickSound), clicks);
    ExpectNothingSent();
    // Every button of the panel plays the click.
    ASSERT_TRUE(Click(kRise));
    // Also proves that the counter moves at all; otherwise the unchanged count above would mean
    // little.
    EXPECT_EQ(Played(VAudio::kClickSound), clicks + 1);
}

TEST_F(RaisePanel, EveryoneElseAllInShowsAllInYetTheRaiseButtonOpensTheSlider) {
    Situation at = At(100, 3, {900}, 0, 300, 5000, 200, 0);  // both others have no chips behind
    Snapshot(MidHand(at));
    EXPECT_TRUE(M()->GetAllOtherPayerAllin(kLocal));
    EXPECT_TRUE(Shown(kAllinLabel));
    EXPECT_FALSE(Shown(kRaiseLabel));
    EXPECT_FALSE(Shown(kQuickBets));
    ASSERT_TRUE(Click(kRise));
    EXPECT_TRUE(Shown(kRisePanel));
    // The last position puts in all 5000 chips, of which 300 match the highest bet, so 4700 is
    // sent.
    ASSERT_TRUE(MoveSlider(Slider()->getMaxPercent()));
    ASSERT_TRUE(Click(kAllinConfirm));
    ExpectSent({RaiseBytes(4700)});
}

TEST_F(RaisePanel, TheLocalSeatsOwnBetClosesIt) {
    Snapshot(MidHand(At(100, 3, {400}, 0, 200, 10000)));
    ASSERT_TRUE(Click(kRise));
    ASSERT_TRUE(Shown(kRisePanel));
    // The stack after paying the 200 to match out of 10000. The bet arrives from the server's side
    // here, without a click on the panel.
    Chips(kLocal, 9800);
    Call(kLocal, 200, 200);
    EXPECT_FALSE(Shown(kRisePanel));
    EXPECT_FALSE(Shown("nd_bottom_button"));
}

// ---- when the panel stays as it is ----

using PanelLeftAlone = ActionsFixture;

TEST_F(PanelLeftAlone, ALocalSeatWithoutAViewConfiguresAndSendsNothing) {
    // A five-seat layout has no seat 7: the server's local seat has no view.
    VTexasGameTableSnapshot s = Table(5, 7, {0, 1});
    s.StateType = 3;
    s.TurnSlot = 7;
    s.TurnTimeLeft = 15;
    for (VTexasGamePlayerData& p : s.Players) p.Playing = true;
    Snapshot(s);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetSlotSelf(), 7);
    // The local player does count as playing, so it is the missing view that keeps the panel
    // hidden and not the lack of a hand.
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Playing);
    EXPECT_FALSE(Shown("nd_bottom_button"));
    // Called directly, since a hidden panel offers no button to click; both calls must cope with a
    // local seat that has no view.
    View()->ShowRisePanle(true);
    EXPECT_FALSE(Shown(kRisePanel));
    View()->OnButtonAllinCallback(nullptr);
    // First another seat's turn, then the local seat's own: neither may bring the panel up.
    Polling(0, 15);
    Polling(7, 15);
    EXPECT_FALSE(Shown("nd_bottom_button"));
    ExpectNothingSent();
}

TEST_F(PanelLeftAlone, NoChipsHideBothPanels) {
    Snapshot(MidHand(At(100, 3, {400}, 0, 200, 10000)));
    ASSERT_TRUE(Click(kRise));
    ASSERT_TRUE(Shown(kRisePanel));
    // The stack is emptied while the raise panel is open, and the turn that follows must close
    // both panels, not just the lower one.
    Chips(kLocal, 0);
    Polling(kLocal, 15);
    EXPECT_FALSE(Shown("nd_bottom_button"));
    EXPECT_FALSE(Shown(kRisePanel));
    ExpectNothingSent();
}

TEST_F(PanelLeftAlone, AfterTheOwnFoldOtherTurnsDoNotShowIt) {
    Snapshot(MidHand(At(100, 3, {400}, 0, 200, 1000, 0, 5000)));
    ASSERT_TRUE(Click(kFold));
    // The click only sends the request; the seat is folded once the server's message arrives,
    // which FoldAt plays next.
    ExpectSent({FoldBytes()});
    FoldAt(kLocal);
    EXPECT_FALSE(Shown("nd_bottom_button"));
    Polling(5, 15);
    EXPECT_FALSE(Shown("nd_bottom_button"));
}

}  // namespace
