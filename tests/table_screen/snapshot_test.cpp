// The table screen opening on a snapshot: the seats turned so that the local player sits at the
// bottom, a table joined mid-hand rebuilt as it stands, players sitting down, standing up and leaving,
// and a closed screen that leaves nothing behind.
#include <climits>

#include "ScreenFixture.h"
#include "Stage/ActionManager.h"
#include "UI/VNotice.h"

using namespace stage;

namespace {

class TableSnapshot : public ScreenFixture {};

TEST_F(TableSnapshot, ANineSeatTableTurnsTheLocalSeatToTheBottom) {
    Snapshot(Table(9, 3, {0, 2, 4, 8}));
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(scene->getChildByName(VGameView::kName), View());
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Game);
    EXPECT_EQ(AudioEngine::getInstance()->getCurrentMusic(), VAudio::kGameMusic);

    ASSERT_EQ(View()->GetPlayerViews().size(), 9u);
    EXPECT_EQ(View()->GetSlotSelf(), 3);
    EXPECT_EQ(M()->GetLodSlotSelf(), 3);
    EXPECT_EQ(PositionOf(3), 0);
    EXPECT_EQ(PositionOf(2), 8);
    EXPECT_EQ(PositionOf(4), 1);
    for (int seat = 0; seat < 9; ++seat) EXPECT_EQ(PositionOf(seat), (9 + seat - 3) % 9) << seat;
    // Lookups with the local seat as reference agree with where the views stand.
    EXPECT_TRUE(
        Near(World(View()->GetPlayerViewRoot(5, View()->GetSlotSelf())), World(SeatView(5)->GetSeatRoot())));
    EXPECT_EQ(View()->GetDownPlayerNum(), 5);
    EXPECT_EQ(ChipsShown(0), "1K");
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Seated);

    auto* info = test::find(View()->getChildren()[0], "sp_desk/sp_tableInfo");
    EXPECT_EQ(test::find<ui::Text>(info, "lb_roomId")->getString(), "1234");
    EXPECT_EQ(test::find<ui::Text>(info, "lb_roomBet")->getString(), "Stakes: 10/20");
    EXPECT_EQ(test::find<ui::Text>(info, "lb_roomType")->getString(),
              VLocalize::Inst()->GetText("table_type_0"));
    EXPECT_EQ(PotLabel(), "POT 0");
    EXPECT_FALSE(View()->GetBottomPanel()->isVisible());
    // The chat button follows the table's chat switch.
    auto* chat = test::find<ui::Button>(View()->GetRootPanel(), "btn_chat");
    EXPECT_TRUE(chat->isEnabled());
    VGameView::mControl.CloseView();
    VTexasGameTableSnapshot quiet = Table(9, 3, {0});
    quiet.ChatFlag = false;
    Snapshot(quiet);
    EXPECT_FALSE(test::find<ui::Button>(View()->GetRootPanel(), "btn_chat")->isEnabled());
}

TEST_F(TableSnapshot, AFiveSeatTableUsesTheFiveSeatSpots) {
    Snapshot(Table(5, 4, {0, 1}));
    ASSERT_EQ(View()->GetPlayerViews().size(), 5u);
    for (int seat = 0; seat < 5; ++seat) EXPECT_EQ(PositionOf(seat), (5 + seat - 4) % 5) << seat;
    EXPECT_EQ(View()->GetPlayerViewRoot(4, 4), PositionSpot(5, 0));
    EXPECT_EQ(View()->GetPlayerView(5), nullptr);  // no sixth seat
}

TEST_F(TableSnapshot, AWatcherSeesTheSeatsUnturned) {
    Snapshot(Table(9, -1, {1, 6}));
    EXPECT_EQ(View()->GetSlotSelf(), -1);
    for (int seat = 0; seat < 9; ++seat) EXPECT_EQ(PositionOf(seat), seat);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_None);
}

// A seat count the layouts have no spots for gives an empty table, and the hand that follows shows
// nothing and breaks nothing.
TEST_F(TableSnapshot, ASeatCountWithoutALayoutGivesNoSeats) {
    for (int seats : {0, -3, 7, 10, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(seats);
        VGameView::mControl.CloseView();
        Snapshot(Table(seats, 1, {0, 2}));
        ASSERT_NE(View(), nullptr);
        EXPECT_TRUE(View()->GetPlayerViews().empty());
        EXPECT_EQ(View()->GetPlayerViewRoot(1, 1), nullptr);
        PreFlop({Card(0, 12), Card(1, 12)}, {0, 1, 2}, 0, 1, 2, 20);
        Polling(1, 10);
        Raise(2, 100, 100);
        Pots({140});
        Result({}, {});
        Seconds(6);
        EXPECT_EQ(PotLabel(), "POT 0");
    }
}

// A table joined mid-hand: pots, board, street bets, hole cards, a folded seat and the seat to act
// with its ring all show as they stand.
TEST_F(TableSnapshot, ATableJoinedMidHandShowsTheHandAsItStands) {
    VTexasGameTableSnapshot s = Table(9, 3, {0, 5, 7});
    s.StateType = 4;
    s.DealerSlot = 0;
    s.Pots = {300, 120};
    s.CommonCards = {Card(0, 12), Card(1, 3), Card(2, 7), Card(3, 0)};
    for (VTexasGamePlayerData& p : s.Players) {
        p.Playing = true;
        p.HandCards = {VCard(), VCard()};
        if (p.Slot == 3) {
            p.StreetBet = 200;
            p.SeatChip = 600;
            p.HandCards = {Card(0, 11), Card(2, 11)};
        }
        if (p.Slot == 5) p.StreetBet = 400;
        if (p.Slot == 7) p.Folded = true;
    }
    s.TurnSlot = 0;
    s.TurnTimeLeft = 12;
    Snapshot(s);

    EXPECT_EQ(View()->GetSelfBet(), 200);
    EXPECT_EQ(View()->GetMaxBet(), 400);
    EXPECT_EQ(View()->GetPotNum(), 300 + 120 + 200 + 400);  // the pots, then the street bets
    EXPECT_EQ(PotLabel(), "POT 1.02K");
    EXPECT_EQ(PotShown(0), "300");
    EXPECT_EQ(PotShown(1), "120");
    EXPECT_EQ(PotShown(2), "");
    EXPECT_EQ(BetShown(3), "200");
    EXPECT_EQ(BetShown(5), "400");
    EXPECT_EQ(Badge(5), "");  // chips in front, no action yet
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Playing);
    EXPECT_EQ(M()->GetPlayerData(3)->SeatChip, 600);

    const std::vector<std::string> board = {Face(s.CommonCards[0]), Face(s.CommonCards[1]),
                                            Face(s.CommonCards[2]), Face(s.CommonCards[3])};
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(Shown(SeatView(3)->GetHoleCards()),
              (std::vector<std::string>{Face(Card(0, 11)), Face(Card(2, 11))}));
    EXPECT_EQ(Shown(SeatView(5)->GetHoleCards()), (std::vector<std::string>{kBack, kBack}));
    EXPECT_TRUE(SeatNode(7, "Image_fold")->isVisible());
    EXPECT_EQ(Badge(7), VLocalize::Inst()->GetText("PlayerBetState_0"));

    // The seat to act: pointer, ring running over the turn's 12 seconds.
    EXPECT_TRUE(View()->GetPointer()->isVisible());
    EXPECT_TRUE(RingShown(0));
    Seconds(6);
    EXPECT_NEAR(RingPercent(0), 50, 1);
    // The dealer button stands at the dealer's turned spot.
    EXPECT_TRUE(View()->GetBanker()->isVisible());
    EXPECT_TRUE(Near(View()->GetDesk()->convertToWorldSpace(View()->GetBanker()->getPosition()),
                     World(View()->GetNodeBanker(0, 3))));
    EXPECT_EQ(View()->GetNodeBanker(0, 3),
              test::find(View()->getChildren()[0], "sp_desk/nodeBanker9/seat_6"));
}

TEST_F(TableSnapshot, PlayersSitDownStandUpAndLeave) {
    Snapshot(Table(9, -1, {1}));
    SitDown(4, 204, "Newcomer", 1500);
    EXPECT_TRUE(SeatView(4)->GetPlayerDown());
    EXPECT_EQ(ChipsShown(4), "1.5K");
    EXPECT_EQ(View()->GetSlotSelf(), -1);

    // The local player sits at 6: every seat turns in the sit-down's half second, then the button.
    SitDown(6, kLocalId, "Me", 900);
    EXPECT_EQ(View()->GetSlotSelf(), 6);
    EXPECT_EQ(M()->GetLodSlotSelf(), 6);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Seated);
    Seconds(0.5);
    EXPECT_EQ(PositionOf(6), 0);
    EXPECT_EQ(PositionOf(1), 4);
    EXPECT_EQ(PositionOf(5), 8);

    // Another player stands up: only that seat changes, to the default picture.
    StandUp(4, 0);
    EXPECT_FALSE(SeatView(4)->GetPlayerDown());
    EXPECT_EQ(SeatView(4)->GetAvatar()->getTextureName(), VGameView::kDefaultAvatar);
    EXPECT_EQ(View()->GetSlotSelf(), 6);

    // A leave of another seat is its stand-up.
    Leave(1);
    EXPECT_FALSE(SeatView(1)->GetPlayerDown());
    ASSERT_NE(View(), nullptr);

    // The local player is stood up for being too slow: the box says so.
    StandUp(6, 5);
    EXPECT_EQ(View()->GetSlotSelf(), -1);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_None);
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(LabelOf(Prompts()[0]), VLocalize::Inst()->GetText("bet_overtime_3"));
    // The seats keep their turn after the stand-up.
    EXPECT_EQ(PositionOf(6), 0);
}

TEST_F(TableSnapshot, TheOwnStandUpForNoChipsAsksToBuyUnlessReliefIsOffered) {
    Snapshot(Table(9, 2, {0}));
    VLocalPlayer::Inst()->GetBrokeSupplyFlag() = true;
    StandUp(2, 2);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_FALSE(VLocalPlayer::Inst()->GetBrokeSupplyFlag());

    SitDown(2, kLocalId, "Me", 800);
    int shopTab = -1;
    M()->mOpenMallViewEvent.Add([&](int tab) { shopTab = tab; }, &shopTab);
    StandUp(2, 2);
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(LabelOf(Prompts()[0]), VLocalize::Inst()->GetText("buy_chip_tip"));
    EXPECT_TRUE(test::click(Prompts()[0], "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure"));
    M()->mOpenMallViewEvent.Remove(&shopTab);
    EXPECT_EQ(shopTab, 2);
}

TEST_F(TableSnapshot, TheOwnLeaveClosesTheScreenAndLeavesNothingBehind) {
    const size_t before = scene->getChildrenCount();
    VNotice::Show("a notice");
    Snapshot(Table(9, 3, {0, 5}));
    ASSERT_NE(View(), nullptr);
    PreFlop({Card(0, 12), Card(1, 12)}, {0, 3, 5}, 0, 3, 5, 20);
    Polling(0, 15);
    Result({}, {});  // delayed steps pending on the screen
    Leave(3);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(scene->getChildByName(VGameView::kName), nullptr);
    EXPECT_EQ(scene->getChildByName(VNotice::kName), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), before);
    // The signals reach no screen any more.
    Snapshot(Table(9, 3, {0, 5}));
    VGameView::mControl.CloseView();
    PreFlop({}, {0, 5}, 0, 0, 5, 20);
    Polling(0, 15);
    Seconds(6);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(TableSnapshot, ALeaveOfNoSeatClosesTheTable) {
    Snapshot(Table(9, -1, {0}));
    Leave(-1);
    EXPECT_EQ(View(), nullptr);
}

}  // namespace
