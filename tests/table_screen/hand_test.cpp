// A whole hand on the table screen: the count-down, the blinds and the deal, the turn pointer and
// ring, each action's badge, chips and sound, the pots gathered after each street, the board, the
// showdown with the best-hand rows, the pay-out to the winners and the reset for the next hand.
#include "ScreenFixture.h"

using namespace stage;

namespace {

class Hand : public ScreenFixture {
protected:
    // Nine seats: the local player at 3, others at 0, 5 and 7; seat 3 ends at the bottom.
    void SetUp() override {
        ScreenFixture::SetUp();
        Snapshot(Table(9, 3, {0, 5, 7}));
        ASSERT_NE(View(), nullptr);
    }
    static std::string Text(const char* key) { return VLocalize::Inst()->GetText(key); }
    static std::string State(int s) { return Text(("PlayerBetState_" + std::to_string(s)).c_str()); }
    // Copies of chip stacks in flight under a node.
    static int Flights(Node* parent, const std::string& name = "Panel_9") {
        int n = 0;
        for (Node* c : parent->getChildren()) n += c->getName() == name;
        return n;
    }
};

TEST_F(Hand, TheBlindsPostAndTheCardsAreDealtInTurn) {
    CountDown();
    EXPECT_TRUE(test::find(View()->getChildren()[0], "sp_desk/Waiting")->isVisible());

    const std::vector<VCard> own = {Card(0, 12), Card(3, 12)};
    // Seat 1 has no player but a view; seat 40 has no view: neither is dealt, nor counts.
    PreFlop(own, {5, 40, 7, 0, 3}, 0, 5, 7, 25);
    EXPECT_FALSE(test::find(View()->getChildren()[0], "sp_desk/Waiting")->isVisible());
    EXPECT_EQ(View()->GetBigBlind(), 25);
    EXPECT_EQ(View()->GetMaxBet(), 25);
    EXPECT_EQ(View()->GetSelfBet(), 0);
    EXPECT_EQ(View()->GetBankerSlot(), 0);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Playing);
    EXPECT_EQ(M()->GetPlayerBetState(), Table_PlayerBetState_None);
    EXPECT_TRUE(M()->GetPlayerPlaying(7));
    Seconds(0.3);
    EXPECT_EQ(BetShown(5), "12");  // the small blind is half, rounded down
    EXPECT_EQ(BetShown(7), "25");
    EXPECT_EQ(Badge(5), "");  // a blind is no action
    EXPECT_EQ(View()->GetPotNum(), 37);
    EXPECT_EQ(PotLabel(), "POT 37");
    EXPECT_EQ(Played(VGameView::kBetSound), 2);
    // The dealer button stands at the dealer's turned spot.
    Seconds(0.2);
    EXPECT_TRUE(Near(View()->GetDesk()->convertToWorldSpace(View()->GetBanker()->getPosition()),
                     World(View()->GetNodeBanker(0, 3))));

    // Four dealt seats, 0.1 s apart: the last lands after 0.3 s plus its flight, then the own cards
    // turn over.
    Seconds(1.0);
    EXPECT_EQ(Shown(SeatView(3)->GetHoleCards()), (std::vector<std::string>{Face(own[0]), Face(own[1])}));
    EXPECT_EQ(Shown(SeatView(5)->GetHoleCards()), (std::vector<std::string>{kBack, kBack}));
    EXPECT_EQ(Shown(SeatView(0)->GetHoleCards()), (std::vector<std::string>{kBack, kBack}));
    EXPECT_EQ(Shown(SeatView(1)->GetHoleCards()), (std::vector<std::string>{"-", "-"}));
}

TEST_F(Hand, AWholeHandFromTheBlindsToTheResetShowsEachStep) {
    const std::vector<VCard> own = {Card(0, 12), Card(3, 12)};
    PreFlop(own, {5, 7, 0, 3}, 0, 5, 7, 20);
    Seconds(1.5);

    // Seat 0 acts first: pointer and ring; it raises.
    Polling(0, 15);
    EXPECT_TRUE(View()->GetPointer()->isVisible());
    EXPECT_TRUE(RingShown(0));
    EXPECT_EQ(Played(VGameView::kPointerSound), 1);
    Raise(0, 60, 60);
    EXPECT_FALSE(RingShown(0));
    EXPECT_EQ(Badge(0), State(3));
    EXPECT_EQ(View()->GetMaxBet(), 60);
    Seconds(0.3);
    EXPECT_EQ(BetShown(0), "60");
    // The own turn: the bottom panel is the action panel's; the own call hides it.
    Polling(3, 15);
    View()->GetBottomPanel()->setVisible(true);
    Call(3, 60, 60);
    EXPECT_FALSE(View()->GetBottomPanel()->isVisible());
    EXPECT_EQ(Badge(3), State(2));
    EXPECT_EQ(View()->GetSelfBet(), 60);
    EXPECT_EQ(M()->GetPlayerBetState(), Table_PlayerBetState_Call);
    FoldAt(5);
    EXPECT_EQ(Badge(5), State(0));
    EXPECT_TRUE(SeatNode(5, "Image_fold")->isVisible());
    EXPECT_FALSE(M()->GetPlayerPlaying(5));
    EXPECT_EQ(Played(VGameView::kFoldSound), 1);
    Call(7, 40, 60);
    Seconds(0.3);
    EXPECT_EQ(View()->GetPotNum(), 10 + 20 + 60 + 60 + 40);

    // The street's end: the bets are gathered into the pot, with one sound.
    const int flyBefore = Played(VGameView::kChipsFlySound);
    Pots({190});
    EXPECT_EQ(PotShown(0), "190");
    for (int seat : {0, 3, 5, 7}) EXPECT_EQ(BetShown(seat), "") << seat;
    EXPECT_EQ(Flights(SeatView(0)->GetPlayerInfo()), 1);
    EXPECT_EQ(Played(VGameView::kChipsFlySound), flyBefore + 1);
    Seconds(0.5);
    EXPECT_EQ(Flights(SeatView(0)->GetPlayerInfo()), 0);

    // The flop: badges cleared, three cards fly in and turn.
    Flop({Card(1, 12), Card(2, 3), Card(0, 5)});
    EXPECT_EQ(Badge(0), "");
    EXPECT_EQ(View()->GetMaxBet(), 0);
    EXPECT_EQ(View()->GetSelfBet(), 0);
    EXPECT_FALSE(View()->GetPointer()->isVisible());
    EXPECT_EQ(Played(VGameView::kFlipSound), 1);
    Seconds(1.5);
    EXPECT_EQ(Board(), (std::vector<std::string>{Face(Card(1, 12)), Face(Card(2, 3)), Face(Card(0, 5))}));

    // Checks on the flop change no pot.
    Check(0);
    EXPECT_EQ(Badge(0), State(1));
    EXPECT_EQ(View()->GetPotNum(), 190);
    EXPECT_EQ(Played(VGameView::kCheckSound), 1);
    Check(3);
    Check(7);
    Pots({190});
    Turn(Card(3, 9));
    Seconds(1.5);
    EXPECT_EQ(VisibleBoardCards(), 4);
    Raise(0, 100, 100);
    Call(3, 100, 100);
    Call(7, 100, 100);
    Pots({490});
    EXPECT_EQ(PotShown(0), "490");
    River(Card(2, 1));
    Seconds(1.5);
    EXPECT_EQ(VisibleBoardCards(), 5);

    // Showdown: the others' cards turn face up once.
    const std::vector<VCard> zero = {Card(1, 11), Card(1, 10)};
    const std::vector<VCard> seven = {Card(0, 0), Card(2, 0)};
    Hands({Shown(0, zero), Shown(7, seven), Shown(3, own)});
    Seconds(0.5);
    EXPECT_EQ(Shown(SeatView(0)->GetHoleCards()), (std::vector<std::string>{Face(zero[0]), Face(zero[1])}));
    EXPECT_EQ(Shown(SeatView(7)->GetHoleCards()), (std::vector<std::string>{Face(seven[0]), Face(seven[1])}));
    EXPECT_TRUE(View()->GetShowHands());

    // The result: seat 3 wins 490 with three aces, seat 0 and seat 7 lose.
    const auto win = Item(3, 310, own, {Card(0, 12), Card(3, 12), Card(1, 12), Card(1, 11), Card(2, 3)});
    const auto lose0 = Item(0, -180, zero, {Card(1, 12), Card(1, 11), Card(1, 10), Card(0, 5), Card(2, 3)});
    const auto lose7 = Item(7, -180, seven, {Card(0, 0), Card(2, 0)});  // no five: no hand name
    VTexasPotResult pot;
    pot.Chip = 490;
    pot.Winners = {Share(490, 3)};
    Result({win, lose0, lose7}, {pot});
    EXPECT_FALSE(View()->GetShowHands());
    EXPECT_FALSE(View()->GetPointer()->isVisible());
    EXPECT_FALSE(M()->GetPlayerPlaying(3));

    // At 2 s: the best-hand rows with their names, and the pot flies to the winner.
    Seconds(2.0);
    EXPECT_EQ(Shown(SeatView(3)->GetBestHand()).size(), 5u);
    auto* names3 = test::find(SeatView(3)->GetSeatRoot(), "Panel_2/Panel_card_type");
    EXPECT_TRUE(names3->isVisible());
    EXPECT_TRUE(test::find(names3, "Panel_4/cardtype_3")->isVisible());  // three of a kind
    EXPECT_FALSE(test::find(names3, "Panel_4/cardtype_0")->isVisible());
    EXPECT_TRUE(
        test::find(SeatView(0)->GetSeatRoot(), "Panel_2/Panel_card_type/Panel_4/cardtype_0")->isVisible());
    EXPECT_FALSE(test::find(SeatView(7)->GetSeatRoot(), "Panel_2/Panel_card_type")->isVisible());
    Node* pool = test::find(View()->getChildren()[0], "sp_desk/nodePools/nd_pool1");
    EXPECT_EQ(Flights(pool), 1);
    EXPECT_EQ(Played(VGameView::kChipsSplitSound), 1);
    EXPECT_EQ(PotShown(0), "");
    Seconds(0.3);
    EXPECT_EQ(Flights(pool), 0);

    // At 3 s: the results, and the own win's sound.
    Seconds(0.7);
    auto* result3 = dynamic_cast<ui::TextBMFont*>(SeatNode(3, "nd_RoundResult/BitmapFontLabel_RoundResult"));
    EXPECT_TRUE(SeatNode(3, "nd_RoundResult")->isVisible());
    EXPECT_EQ(result3->getString(), "+310");
    EXPECT_EQ(
        dynamic_cast<ui::TextBMFont*>(SeatNode(0, "nd_RoundResult/BitmapFontLabel_RoundResult"))->getString(),
        "-180");
    EXPECT_EQ(Played(VGameView::kWinSound), 1);
    EXPECT_EQ(Played(VGameView::kLoseSound), 0);

    // At 5 s: the table is cleared for the next hand.
    Seconds(2.0);
    EXPECT_EQ(VisibleBoardCards(), 0);
    EXPECT_EQ(PotLabel(), "POT 0");
    EXPECT_EQ(View()->GetPotNum(), 0);
    for (int seat : {0, 3, 5, 7}) {
        EXPECT_EQ(Badge(seat), "") << seat;
        EXPECT_FALSE(SeatNode(seat, "nd_RoundResult")->isVisible()) << seat;
        EXPECT_FALSE(SeatNode(seat, "Image_fold")->isVisible()) << seat;
        EXPECT_FALSE(test::find(SeatView(seat)->GetSeatRoot(), "Panel_2/Panel_card_type")->isVisible())
            << seat;
        EXPECT_EQ(Shown(SeatView(seat)->GetHoleCards()), (std::vector<std::string>{"-", "-"})) << seat;
    }
    for (int i = 0; i < VGameView::kPotCount; ++i) EXPECT_EQ(PotShown(i), "") << i;
}

TEST_F(Hand, ACallThatLeavesNoChipsIsAnAllIn) {
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5, 7}, 0, 5, 7, 20);
    Chips(5, 0);
    const int bets = Played(VGameView::kBetSound);
    Call(5, 990, 1000);
    EXPECT_EQ(Badge(5), State(4));
    EXPECT_EQ(Played(VGameView::kAllinSound), 1);
    EXPECT_EQ(Played(VGameView::kBetSound), bets);
    EXPECT_NE(SeatView(5)->GetAllinEffect(), nullptr);
    // The own all-in: the module's bet state says so.
    Chips(3, 0);
    Call(3, 800, 1000);
    EXPECT_EQ(M()->GetPlayerBetState(), Table_PlayerBetState_AllIn);
}

TEST_F(Hand, TwoPotsShowTwoStacksAndSweepTheBetsOnce) {
    PreFlop({Card(0, 1), Card(1, 1)}, {0, 3, 5, 7}, 0, 5, 7, 20);
    Seconds(0.3);
    const int fly = Played(VGameView::kChipsFlySound);
    Pots({100, 50});
    EXPECT_EQ(PotShown(0), "100");
    EXPECT_EQ(PotShown(1), "50");
    EXPECT_EQ(Played(VGameView::kChipsFlySound), fly + 1);
    // Pots of nothing gather nothing.
    Pots({0});
    EXPECT_EQ(Played(VGameView::kChipsFlySound), fly + 1);
}

// The pointer turns forward to the seat and settles at the angle, narrowed on the seats straight
// to the side.
TEST_F(Hand, ThePointerAlwaysTurnsForward) {
    Sprite* pointer = View()->GetPointer();
    pointer->setRotation(600);
    // Seat 3 stands at the bottom spot: angle 180 + 270 = 450 (90 on the circle).
    View()->WaitPlayerBet(3, 3, 10000);
    Seconds(0.15);
    EXPECT_GT(pointer->getRotation(), 600);  // towards 810, not back to 450
    Seconds(0.2);
    EXPECT_FLOAT_EQ(pointer->getRotation(), 450);
    EXPECT_FLOAT_EQ(pointer->getScaleX(), 0.5f);
    // Seat 5 is at position 2, left of the table: not narrowed.
    View()->WaitPlayerBet(5, 3, 10000);
    Seconds(0.35);
    EXPECT_NEAR(pointer->getRotation(), 534.98, 0.05);
    EXPECT_FLOAT_EQ(pointer->getScaleX(), 1.0f);
}

}  // namespace
