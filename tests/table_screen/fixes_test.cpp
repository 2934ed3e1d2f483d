// The table screen's decided fixes (turn time in seconds, no stale countdown warning, seats only
// where the layout has spots, a big blind of 0, amounts above 2^31, an unset dealer, one all-in effect,
// owned objects freed without Close) and hostile server input, which must never crash it.
#include <climits>

#include "ScreenFixture.h"
#include "Stage/ActionManager.h"
#include "Stage/Ref.h"

using namespace stage;

namespace {

constexpr const char* kTimesUp = "sound/card_times_up.mp3";

class Fixes : public ScreenFixture {
protected:
    void Open(int seats = 9) {
        Snapshot(Table(seats, 3, {0, 5, 7}));
        ASSERT_NE(View(), nullptr);
    }
};

TEST_F(Fixes, TheTurnTimeComesInSeconds) {
    Open();
    Polling(0, 10);
    Seconds(5);
    EXPECT_NEAR(RingPercent(0), 50, 1);
    // The own turn warns three seconds before its end, not at its start.
    Polling(3, 10);
    Frames(2);
    EXPECT_EQ(Played(kTimesUp), 0);
    Seconds(6.9);
    EXPECT_EQ(Played(kTimesUp), 0);
    Seconds(0.2);
    EXPECT_EQ(Played(kTimesUp), 1);
}

TEST_F(Fixes, AnEarlierTurnsWarningNeverFiresInALaterTurn) {
    Open();
    Polling(3, 10);
    Seconds(2);
    Polling(3, 10);  // the turn starts again (a new street)
    Seconds(5.1);    // the first turn's warning would be due now
    EXPECT_EQ(Played(kTimesUp), 0);
    Seconds(2);
    EXPECT_EQ(Played(kTimesUp), 1);
    EXPECT_NEAR(RingPercent(3), 71, 1);  // 7.1 s of the second turn's 10
}

TEST_F(Fixes, ABigBlindOfZeroPostsNothing) {
    VTexasGameTableSnapshot s = Table(9, 3, {0, 5});
    s.BigBlind = 0;
    Snapshot(s);
    EXPECT_EQ(test::find<ui::Text>(View()->getChildren()[0], "sp_desk/sp_tableInfo/lb_roomBet")->getString(),
              "Stakes: 0/0");
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5}, 0, 3, 5, 0);
    Seconds(0.5);
    EXPECT_EQ(View()->GetBigBlind(), 0);
    EXPECT_EQ(View()->GetMaxBet(), 0);
    EXPECT_EQ(View()->GetPotNum(), 0);
    EXPECT_EQ(BetShown(3), "");
    EXPECT_EQ(BetShown(5), "");
    Polling(3, 10);
    Check(3);
    EXPECT_EQ(Badge(3), VLocalize::Inst()->GetText("PlayerBetState_1"));
}

TEST_F(Fixes, AmountsAboveTwoToThe31ShowWhole) {
    Open();
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5, 7}, 0, 5, 7, 20);
    const long long big = 3000000000LL;
    Raise(0, big, big);
    Seconds(0.3);
    EXPECT_EQ(BetShown(0), "3B");
    auto* picture =
        dynamic_cast<ui::ImageView*>(SeatView(0)->GetBackgroundBet()->getChildByName("Image_chips"));
    EXPECT_EQ(picture->getRenderFile(), "Images/chip17.png");
    EXPECT_EQ(View()->GetMaxBet(), big);
    EXPECT_EQ(View()->GetPotNum(), 30 + big);
    Pots({big + 30, 5000000000LL});
    EXPECT_EQ(PotShown(0), "3B");
    EXPECT_EQ(PotShown(1), "5B");
    Chips(0, 4294967296LL + 7);
    EXPECT_EQ(ChipsShown(0), "4.29B");
    // A mid-hand table with such pots shows their sum.
    VGameView::mControl.CloseView();
    VTexasGameTableSnapshot s = Table(9, 3, {0});
    s.Pots = {4000000000LL, 2500000000LL};
    Snapshot(s);
    EXPECT_EQ(View()->GetPotNum(), 6500000000LL);
    EXPECT_EQ(PotLabel(), "POT 6.5B");
}

TEST_F(Fixes, AnOwnSitDownBeforeAnyDealerShowsNoButton) {
    Snapshot(Table(9, -1, {0, 5}));
    EXPECT_EQ(View()->GetBankerSlot(), -1);
    SitDown(2, kLocalId, "Me", 800);
    Seconds(1);
    EXPECT_FALSE(View()->GetBanker()->isVisible());
    EXPECT_EQ(PositionOf(2), 0);
}

TEST_F(Fixes, TheOwnSeatOutsideTheLayoutTurnsNothing) {
    Snapshot(Table(9, -1, {0, 5}));
    SitDown(12, kLocalId, "Me", 800);  // no such seat on the table
    Seconds(1);
    EXPECT_EQ(View()->GetSlotSelf(), 12);
    for (int seat = 0; seat < 9; ++seat) EXPECT_EQ(PositionOf(seat), seat) << seat;
    Polling(12, 10);
    Raise(12, 100, 100);
    Chips(12, 0);
    StandUp(12, 2);
    EXPECT_EQ(View()->GetPotNum(), 0);
}

TEST_F(Fixes, AnAllInKeepsOneEffect) {
    Open();
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5, 7}, 0, 5, 7, 20);
    Chips(3, 0);
    Call(3, 100, 100);
    Sprite* first = SeatView(3)->GetAllinEffect();
    ASSERT_NE(first, nullptr);
    Raise(3, 100, 200);
    int effects = 0;
    for (Node* c : SeatView(3)->GetPlayerInfo()->getChildren())
        effects += c == SeatView(3)->GetAllinEffect() || c == first;
    EXPECT_EQ(effects, 1);
}

// A seat that acted leaves no ring running: nothing moves at a table waiting for the next action.
TEST_F(Fixes, AnActedTurnLeavesNoRingRunning) {
    Open();
    Polling(0, 15);
    EXPECT_GT(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(
                  SeatView(0)->GetCooldownRing()),
              0u);
    Raise(0, 40, 40);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(
                  SeatView(0)->GetCooldownRing()),
              0u);
    Polling(5, 15);
    FoldAt(5);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(
                  SeatView(5)->GetCooldownRing()),
              0u);
}

// The street bets fly from where each seat's stack stands.
TEST_F(Fixes, TheSweepStartsAtTheSeatsStack) {
    Open();
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5, 7}, 0, 5, 7, 20);
    Seconds(0.5);
    ui::Widget* stack = SeatView(7)->GetBackgroundBet();
    const Vec2 at = stack->getParent()->convertToWorldSpace(stack->getPosition());
    Pots({30});
    Node* copy = nullptr;
    for (Node* c : SeatView(7)->GetPlayerInfo()->getChildren())
        if (c->getName() == "Panel_9") copy = c;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Near(copy->getParent()->convertToWorldSpace(copy->getPosition()), at));
}

// A screen that goes without Close (as the tutorial's does) still deletes its seats.
TEST_F(Fixes, AScreenDroppedWithoutCloseFreesItsSeats) {
    VGameView* view = VGameView::create();
    ASSERT_NE(view, nullptr);
    scene->addChild(view);
    M()->SetLodSlotSelf(0);
    view->SetRoomInfo(1, 0, 20, 5);
    ASSERT_EQ(view->GetPlayerViews().size(), 5u);
    RefPtr<Node> spot(view->GetPlayerViewRoot(0, 0));
    ASSERT_TRUE(spot->isVisible());
    view->removeFromParent();
    Frames(1);                        // the create's reference goes with the frame
    EXPECT_FALSE(spot->isVisible());  // the seat view's destructor ran
}

// ---- hostile server input ----

TEST_F(Fixes, SeatsOutsideTheLayoutChangeNothing) {
    VTexasGameTableSnapshot s = Table(9, 3, {0});
    s.Players.push_back(Seat(9, 501, "Nine", 100));
    s.Players.push_back(Seat(100, 502, "Hundred", 100));
    s.Players.push_back(Seat(-4, 503, "Negative", 100));
    s.Players.back().StreetBet = 50;
    s.TurnSlot = 42;
    s.TurnTimeLeft = INT_MAX;
    s.DealerSlot = 77;
    Snapshot(s);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetDownPlayerNum(), 2);
    EXPECT_EQ(View()->GetPotNum(), 0);
    for (int seat : {-1, 9, 12, 40, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(seat);
        SitDown(seat, 600, "Out", 100);
        Polling(seat, 10);
        Raise(seat, 100, 100);
        Call(seat, 100, 100);
        Check(seat);
        FoldAt(seat);
        Chips(seat, 5);
        StandUp(seat, 2);
    }
    Leave(20);
    ASSERT_NE(View(), nullptr);
    PreFlop({Card(0, 1), Card(1, 1), Card(2, 2)}, {-3, 0, 3, 99}, 50, -2, 1000, 20);
    Polling(0, -5);
    Polling(3, INT_MAX);
    Seconds(1);
    EXPECT_EQ(View()->GetPotNum(), 0);
    EXPECT_EQ(View()->GetDownPlayerNum(), 2);
}

TEST_F(Fixes, MoreThanFiveBoardCardsShowFive) {
    VTexasGameTableSnapshot s = Table(9, 3, {0});
    for (int i = 0; i < 7; ++i) s.CommonCards.push_back(Card(i % 4, i));
    Snapshot(s);
    EXPECT_EQ(VisibleBoardCards(), 5);
    EXPECT_EQ(View()->GetCommonCards()->GetCards().size(), 5u);
    View()->ResetTableData();
    Flop({Card(0, 1), Card(1, 2), Card(2, 3), Card(3, 4), Card(0, 5), Card(1, 6)});
    Seconds(2);
    EXPECT_EQ(VisibleBoardCards(), 3);
    Turn(Card(0, 9));
    River(Card(1, 9));
    Seconds(2);
    EXPECT_EQ(VisibleBoardCards(), 5);
}

TEST_F(Fixes, AResultNamingEmptySeatsAndTooManyPotsBreaksNothing) {
    Open();
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3}, 0, 0, 3, 20);
    std::vector<VTexasPotResult> pots(12);
    for (size_t i = 0; i < pots.size(); ++i) {
        pots[i].Chip = 100;
        pots[i].Winners = {Share(60, 1), Share(40, 66), Share(LLONG_MAX, -1), Share(10, 0)};
    }
    const std::vector<VCard> five = {Card(0, 12), Card(1, 12), Card(2, 12), Card(3, 12), Card(0, 11)};
    Result({Item(1, 500, {}, five), Item(66, 500, {Card(0, 1)}, five), Item(-1, LLONG_MIN, {}, {}),
            Item(0, 100, {Card(0, 1), Card(1, 1)}, five)},
           pots);
    Hands({Shown(1, {Card(0, 1)}), Shown(-7, {}), Shown(0, {Card(0, 1), Card(1, 1), Card(2, 2)})});
    Pots(std::vector<long long>(20, LLONG_MAX));
    Pots({-5, -7});
    Seconds(6);
    EXPECT_EQ(Played(VGameView::kChipsSplitSound), 8 * 2);  // the 8 stacks' shares of seats 1 and 0
    EXPECT_EQ(PotLabel(), "POT 0");
    Node* pool = test::find(View()->getChildren()[0], "sp_desk/nodePools/nd_pool8");
    EXPECT_EQ(pool->getChildrenCount(), 1u);  // only its stack; the flights are over
}

}  // namespace
