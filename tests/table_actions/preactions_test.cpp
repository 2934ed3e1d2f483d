// The three pre-action boxes: shown while another seat acts, at most one selected, each acting once
// on the bets as they stand when the local turn comes, and cleared by the reset after a hand.
#include "ActionsFixture.h"

using namespace stage;

namespace {

class PreActions : public ActionsFixture {
protected:
    enum { CheckFold = 0, CheckCall = 1, CallAny = 2 };

    // The flop with nothing bet; seat 0 is to act, then seat 5, then the local seat.
    void Start() {
        Situation at;
        at.pots = {300};
        at.turn = 0;
        Snapshot(MidHand(at));
        ASSERT_NE(View(), nullptr);
    }
    static std::vector<bool> Selection() { return {Selected(0), Selected(1), Selected(2)}; }
};

TEST_F(PreActions, WhileAnotherSeatActsTheBoxesShowAndTheButtonsHide) {
    Start();
    EXPECT_TRUE(Shown("nd_bottom_button"));
    for (int box = 0; box < 3; ++box) EXPECT_TRUE(Shown(BoxPath(box))) << box;
    for (const char* name : {"btn_fold", "btn_follow", "btn_rise"}) EXPECT_FALSE(Shown(Op(name))) << name;
    EXPECT_FALSE(Shown("nd_bottom_button/nd_quick_bet"));
    // Nothing to call: the middle box reads check.
    EXPECT_TRUE(Shown(Op("CheckBox_follow_see/BitmapLabel_see2")));
    EXPECT_FALSE(Shown(Op("CheckBox_follow_see/BitmapLabel_follow2")));
    EXPECT_FALSE(Shown(Op("nd_follow_num")));

    // Seat 0 bets 200: the middle box reads call, with the amount.
    Chips(0, 4800);
    Raise(0, 200, 200);
    Polling(5, 15);
    EXPECT_FALSE(Shown(Op("CheckBox_follow_see/BitmapLabel_see2")));
    EXPECT_TRUE(Shown(Op("CheckBox_follow_see/BitmapLabel_follow2")));
    EXPECT_TRUE(Shown(Op("nd_follow_num")));
    EXPECT_EQ(TextOf(Op("nd_follow_num/Image_111/lb_follow_rise")), "200");
    ExpectNothingSent();
}

// Which box, whether seat 0 bets before the local turn, and what the box sends then.
struct BoxCase {
    int box;
    bool betBefore;
    ActionsFixture::Bytes sent;
    const char* what;
};

TEST_F(PreActions, EachBoxActsOnceOnTheBetsAsTheyStandWhenTheTurnComes) {
    const std::vector<BoxCase> cases = {
        {CheckFold, false, CheckBytes(), "check or fold, nothing to call: check"},
        {CheckFold, true, FoldBytes(), "check or fold, a bet to call: fold"},
        {CheckCall, false, CheckBytes(), "check or call, nothing to call: check"},
        {CheckCall, true, CallBytes(), "check or call, a bet to call: call"},
        {CallAny, false, CallBytes(), "call any, nothing to call: call all the same"},
        {CallAny, true, CallBytes(), "call any, a bet to call: call"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        ASSERT_TRUE(Click(BoxPath(c.box)));
        EXPECT_TRUE(Selected(c.box));
        if (c.betBefore) {
            Chips(0, 4800);
            Raise(0, 200, 200);
        } else {
            Check(0);
        }
        // Another turn keeps the selection.
        Polling(5, 15);
        EXPECT_TRUE(Selected(c.box));
        Check(5);
        ExpectNothingSent();

        Polling(kLocal, 15);
        ExpectSent({c.sent});
        EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
        // The own turn's panel stands as usual, the boxes hidden.
        EXPECT_TRUE(Shown(Op("btn_fold")));
        EXPECT_TRUE(Shown(Op("btn_follow")));
        for (int box = 0; box < 3; ++box) EXPECT_FALSE(Shown(BoxPath(box)));
        // The same turn announced again sends nothing more.
        Polling(kLocal, 15);
        ExpectNothingSent();
        if (HasFatalFailure()) return;
    }
}

TEST_F(PreActions, ClickingABoxClearsTheOtherTwoAndClickingItAgainClearsIt) {
    Start();
    ASSERT_TRUE(Click(BoxPath(CheckFold)));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
    ASSERT_TRUE(Click(BoxPath(CallAny)));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(Click(BoxPath(CheckCall)));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(Click(BoxPath(CheckFold)));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Played(VAudio::kClickSound), 4);
    ASSERT_TRUE(Click(BoxPath(CheckFold)));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));

    // Nothing selected: the own turn only sets the panel, with the quick bets of the pot.
    Check(0);
    Polling(kLocal, 15);
    ExpectNothingSent();
    EXPECT_TRUE(Shown("nd_bottom_button/nd_quick_bet/btn_quick_bet_half"));
}

TEST_F(PreActions, TheLastBoxClickedIsTheOneThatActs) {
    Start();
    ASSERT_TRUE(Click(BoxPath(CheckFold)));
    Chips(0, 4800);
    Raise(0, 200, 200);
    ASSERT_TRUE(Click(BoxPath(CheckCall)));
    Polling(kLocal, 15);
    ExpectSent({CallBytes()});
}

TEST_F(PreActions, TheResetAfterTheHandClearsTheSelection) {
    Start();
    ASSERT_TRUE(Click(BoxPath(CallAny)));
    Result({Item(0, 500, {}, {}), Item(kLocal, -100, {}, {}), Item(5, -100, {}, {})}, {});
    // The selection lasts until the reset, five seconds after the result.
    Seconds(4.9);
    EXPECT_TRUE(Selected(CallAny));
    Seconds(0.2);
    EXPECT_FALSE(Selected(CallAny));

    // The next hand: the local turn sends nothing of itself.
    PreFlop({Card(0, 12), Card(1, 12)}, {0, kLocal, 5}, 5, 0, kLocal, 100);
    Polling(5, 15);
    Polling(kLocal, 15);
    ExpectNothingSent();
    EXPECT_TRUE(Shown(Op("btn_fold")));
}

TEST_F(PreActions, ABoxLeftSelectedThroughALongHandStillFiresOnlyOnce) {
    Start();
    ASSERT_TRUE(Click(BoxPath(CheckCall)));
    Check(0);
    Polling(kLocal, 15);
    ExpectSent({CheckBytes()});
    Check(kLocal);
    // The next street: nothing is selected any more.
    Flop({Card(0, 2), Card(1, 3), Card(2, 4)});
    Polling(0, 15);
    Check(0);
    Polling(kLocal, 15);
    ExpectNothingSent();
}

}  // namespace
