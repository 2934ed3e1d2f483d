// The table engine over time: the turn clock, button and blinds, leaving and sitting mid-hand, rebuys
// and busts, snapshots, and many seeded bot hands with every chip accounted for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"
#include "VServerTable.h"
#include "table_test_support.h"

namespace {

// The fixture tests drive one table by hand: they seat players, move a fake clock, call Advance so
// that due timers take effect, and then compare queued messages, the table view and the bank. Turn
// order and state carry over from step to step, so the helpers assert both before they act. A
// watcher account that takes no seat serves as the neutral recipient whose messages are counted.
// The bot tests instead loop over clock steps until a target hand number and check totals at each
// step.
constexpr int32_t kWatcher = 1;
// Seat numbers map to accounts from 100 up, so no seat shares an account with the watcher, which
// is 1.
int32_t Acct(int slot) {
    return 100 + slot;
}
using A = VTableAction;

// The helpers use ASSERT macros, which return from the helper alone: after a failed helper the
// test body still runs on, so the first reported failure is the one to read.
class FlowTest : public ::testing::Test {
protected:
    // Must run before the other helpers, since it creates the table. The wide buy-in range lets
    // tests seat stacks as small as 100 next to 1000. The watcher joins here, before anyone sits,
    // so it receives the messages of the whole test.
    void Make(int seats, int timeoutsToStand = 2, uint64_t seed = 42) {
        room.seats = seats;
        room.bigBlind = 20;
        room.minBuyin = 20;
        room.maxBuyin = 1000000;
        timing.turnSeconds = 10;
        timing.countDownSeconds = 1;
        timing.resultSeconds = 2;
        timing.botSeconds = 0;
        timing.timeoutsToStand = timeoutsToStand;
        table = std::make_unique<VServerTable>(1001, room, timing, seed, &bank);
        table->Join(kWatcher);
    }
    // Seats a player with chips out of nowhere: the bank is not charged. The rebuy test relies on
    // this, as an account holding 300 still has 300 after sitting down with 100. A person joins
    // the table before sitting, while a bot is seated without joining.
    void Sit(int slot, int64_t chips, bool bot = false, bool rebuy = false, int64_t rebuyTo = 0) {
        VTablePlayer p;
        p.accountId = Acct(slot);
        p.name = "P" + std::to_string(slot);
        p.bot = bot;
        if (!bot) table->Join(p.accountId);
        ASSERT_EQ(table->SitDown(p, slot, chips, rebuy, rebuyTo), VServerTable::kSitOk);
    }
    // Needs a running countdown, so at least two seats must be ready and a previous hand's pause
    // must be over. Moving the clock does nothing to the table by itself; the hand starts in the
    // Advance call.
    void Deal() {
        ASSERT_EQ(table->State(), VTableState_CountDown) << Describe(table->View());
        VClock::AdvanceSeconds(timing.countDownSeconds);
        table->Advance();
        ASSERT_GE(table->State(), VTableState_PreFlop);
    }
    // One Advance after the pause settles the seats, with rebuys and stand-ups, and starts the
    // next countdown if enough players remain. Call it between two hands, before Deal.
    void EndPause() {
        ASSERT_EQ(table->State(), VTableState_Result);
        VClock::AdvanceSeconds(timing.resultSeconds);
        table->Advance();
    }
    // Checks whose turn it is first, so that a wrong turn order fails here with the table's
    // description instead of as a refused action. For a raise, the amount is what is added on top
    // of the bet to match: 40 over a big blind of 20 makes a street bet of 60.
    void Act(int slot, A action, int64_t amount = 0) {
        ASSERT_EQ(table->View().turnSlot, slot) << Describe(table->View());
        std::string why;
        ASSERT_TRUE(table->Act(Acct(slot), action, amount, &why)) << "seat " << slot << ": " << why;
    }
    // Folds whoever has the turn until one player is left and the hand leaves the betting states.
    // The range test relies on the states being ordered from PreFlop to River. The assertions
    // return on a missing turn or a refused fold, which would otherwise loop forever.
    void FoldToTheEnd() {
        while (table->State() >= VTableState_PreFlop && table->State() <= VTableState_River) {
            const int turn = table->View().turnSlot;
            ASSERT_GE(turn, 0);
            ASSERT_TRUE(table->Act(Acct(turn), A::Fold, 0));
        }
    }

    // A copy of the seat as the table has it; slot -1 and no chips when empty.
    VTableSeatView SeatView(int slot) {
        const VTableView v = table->View();
        const VTableSeatView* s = v.Seat(slot);
        VTableSeatView none;
        none.chips = -1;
        return s ? *s : none;
    }

    // Members are destroyed in reverse order, so the table goes first, while the bank it points to
    // and the fake clock still exist. Keep the table declared last.
    VFakeClockScope clock{1700000000};
    CountingBank bank;
    VRoomRules room;
    VTableTiming timing;
    std::unique_ptr<VServerTable> table;
};

TEST_F(FlowTest, TheTimeOutChecksWhenItCanFoldsOtherwiseAndTwoInARowStandTheSeatUp) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    Deal();
    // Empties the queue of deal messages, so that HasMessages below can reveal anything sent too
    // early.
    table->TakeMessages();
    // One nanosecond short of the 10 second turn, to pin the exact edge. The LL suffix matters:
    // 10,000,000,000 does not fit in 32 bits.
    VClock::AdvanceNanos(10LL * 1000000000 - 1);
    table->Advance();
    EXPECT_FALSE(table->HasMessages()) << "the clock has not run out yet";
    VClock::AdvanceNanos(1);
    table->Advance();
    auto folds = Of<SCPTexasFold>(table->TakeMessages(), kWatcher);
    ASSERT_EQ(folds.size(), 1u);
    EXPECT_EQ(folds[0].Slot, 0);
    // The small blind completes its 10 to 20, which leaves the big blind with nothing to pay and
    // the option to check.
    Act(1, A::Call);
    // The big blind may check: its time-out checks.
    VClock::AdvanceSeconds(10);
    table->Advance();
    auto messages = table->TakeMessages();
    ASSERT_EQ(Of<SCPTexasCheck>(messages, kWatcher).size(), 1u);
    EXPECT_EQ(Of<SCPTexasCheck>(messages, kWatcher)[0].Slot, 2);
    EXPECT_EQ(table->State(), VTableState_Flop);
    // An action of its own clears seat 2's count; seat 0 keeps its one time-out.
    for (int street = 0; street < 3; ++street) {
        Act(1, A::Check);
        Act(2, A::Check);
    }
    EndPause();
    Deal();  // button 1, small blind 2, big blind 0
    // With button 1 and three seats, seat 1 is also first to act. Both calls match the big blind
    // of seat 0, so that seat could check for free.
    Act(1, A::Call);
    Act(2, A::Call);
    table->TakeMessages();
    VClock::AdvanceSeconds(10);
    table->Advance();
    messages = table->TakeMessages();
    // Its second time-out in a row: the seat folds (though it could check) and is stood up.
    ASSERT_EQ(Of<SCPTexasFold>(messages, kWatcher).size(), 1u);
    const auto stood = Of<SCPTexasPlayerStandUp>(messages, kWatcher);
    ASSERT_EQ(stood.size(), 1u);
    EXPECT_EQ(stood[0].Slot, 0);
    EXPECT_EQ(stood[0].Reason, VServerTable::kStandTooSlow);
    // Seat 0 folded the first hand on the button without paying and then lost its big blind: 1000
    // - 20 = 980 goes back to the bank.
    EXPECT_EQ(bank.gold[Acct(0)], 980);
    EXPECT_EQ(table->SeatOf(Acct(0)), -1);
    // The others play on.
    EXPECT_EQ(table->State(), VTableState_Flop);
    // Three bets of 20 make 60; the blind of the seat that left stays in the pot.
    EXPECT_EQ(table->View().pots, std::vector<int64_t>{60});
}

TEST_F(FlowTest, ButtonAndBlindsMoveOneSeatEachHandAndHeadsUpTheButtonPostsTheSmallBlind) {
    Make(5);
    for (int i = 0; i < 4; ++i) Sit(i, 1000);
    struct Blinds {
        int dealer, small, big;
    };
    // Button, small blind and big blind for five hands among four seats. The fifth row equals the
    // first, which proves that the button wraps round from seat 3 to seat 0.
    const Blinds want[] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}, {0, 1, 2}};
    for (int hand = 0; hand < 5; ++hand) {
        SCOPED_TRACE(hand);
        Deal();
        const auto deals = Of<SCPTexasPreFlop>(table->TakeMessages(), kWatcher);
        ASSERT_EQ(deals.size(), 1u);
        EXPECT_EQ(deals[0].DealerSlot, want[hand].dealer);
        EXPECT_EQ(deals[0].SmallBlindSlot, want[hand].small);
        EXPECT_EQ(deals[0].BigBlindSlot, want[hand].big);
        EXPECT_EQ(deals[0].BigBlind, 20);
        EXPECT_TRUE(deals[0].HandCards.empty()) << "a watcher gets no cards";
        if (hand == 0) {
            // Dealt from the seat left of the button; a player sitting down now waits for the next hand.
            EXPECT_EQ(deals[0].PlayingSlots, (std::vector<int32_t>{1, 2, 3, 0}));
            Sit(4, 1000);
            EXPECT_FALSE(SeatView(4).inHand);
        }
        // First to act is left of the big blind.
        EXPECT_EQ(table->View().turnSlot, (want[hand].big + 1) % 4);
        FoldToTheEnd();
        EndPause();
        // Seat 4 must go before the next Deal, or it would join the rotation and break the
        // expected rows.
        if (hand == 0) table->StandUp(Acct(4), VServerTable::kStandAsked);
    }
    // Heads-up: only seats 0 and 3 stay.
    table->StandUp(Acct(1), VServerTable::kStandAsked);
    table->StandUp(Acct(2), VServerTable::kStandAsked);
    Deal();
    const auto deals = Of<SCPTexasPreFlop>(table->TakeMessages(), kWatcher);
    ASSERT_EQ(deals.size(), 1u);
    // The roles are compared with each other and not with fixed seats, so the check holds
    // whichever of the two players has the button.
    EXPECT_EQ(deals[0].SmallBlindSlot, deals[0].DealerSlot);
    EXPECT_NE(deals[0].BigBlindSlot, deals[0].DealerSlot);
    EXPECT_EQ(table->View().turnSlot, deals[0].DealerSlot)
        << "heads-up the button acts first before the flop";
}

TEST_F(FlowTest, EachPlayerSeesOnlyItsOwnHoleCardsInTheDealAndTheSnapshot) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    Deal();
    const auto messages = table->TakeMessages();
    // Kept in a local because Seat returns a pointer into the view, which must outlive the uses
    // below.
    const VTableView view = table->View();
    for (int slot = 0; slot < 3; ++slot) {
        const auto deal = Of<SCPTexasPreFlop>(messages, Acct(slot));
        ASSERT_EQ(deal.size(), 1u);
        EXPECT_EQ(Text(deal[0].HandCards), Text(view.Seat(slot)->holeCards));
    }
    Act(0, A::Raise, 40);
    // The raise gave seat 1 a fresh 10 second turn. After 3.5 seconds 6.5 are left, and the
    // snapshot reports them rounded up to 7.
    VClock::AdvanceSeconds(3.5);
    const VTexasGameTableSnapshot s = table->Snapshot(Acct(1));
    EXPECT_EQ(s.LocalSlot, 1);
    EXPECT_EQ(s.StateType, VTableState_PreFlop);
    EXPECT_EQ(s.TurnSlot, 1);
    EXPECT_EQ(s.TurnTimeLeft, 7);
    EXPECT_EQ(s.DealerSlot, 0);
    EXPECT_EQ(s.MaxPlayerNum, 3);
    EXPECT_TRUE(s.Pots.empty());
    ASSERT_EQ(s.Players.size(), 3u);
    // Indexed by slot: the button raised to 20 + 40 = 60, and the small and big blinds still have
    // 10 and 20 in front of them. These bets are not yet in a pot, which is why Pots is empty.
    const int64_t bets[] = {60, 10, 20};
    for (const VTexasGamePlayerData& p : s.Players) {
        SCOPED_TRACE(p.Slot);
        EXPECT_EQ(p.StreetBet, bets[p.Slot]);
        EXPECT_EQ(p.SeatChip, 1000 - bets[p.Slot]);
        EXPECT_EQ(p.Player.Chip, p.SeatChip);
        EXPECT_TRUE(p.Playing);
        ASSERT_EQ(p.HandCards.size(), 2u);
        if (p.Slot == 1) {
            EXPECT_EQ(Text(p.HandCards), Text(view.Seat(1)->holeCards));
        } else {
            EXPECT_FALSE(p.HandCards[0].IsValid()) << "another seat's cards are backs";
            EXPECT_FALSE(p.HandCards[1].IsValid());
        }
    }
    const VTexasGameTableSnapshot watcher = table->Snapshot(kWatcher);
    EXPECT_EQ(watcher.LocalSlot, -1);
    // The at call throws if the list is empty, so this also proves that a watcher is sent card
    // backs and not a missing hand.
    for (const VTexasGamePlayerData& p : watcher.Players) EXPECT_FALSE(p.HandCards.at(0).IsValid());

    Act(1, A::Fold);
    Act(2, A::Call);
    const VTexasGameTableSnapshot flop = table->Snapshot(Acct(1));
    EXPECT_EQ(flop.StateType, VTableState_Flop);
    // The street bets move into the pot when the street ends: 60 from seat 0, the folded 10 from
    // seat 1 and 60 from seat 2. Each StreetBet then restarts at 0.
    EXPECT_EQ(flop.Pots, std::vector<int64_t>{130});
    EXPECT_EQ(flop.CommonCards.size(), 3u);
    for (const VTexasGamePlayerData& p : flop.Players) {
        EXPECT_EQ(p.StreetBet, 0);
        if (p.Slot == 1) {
            EXPECT_TRUE(p.Folded);
            EXPECT_FALSE(p.Playing);
        }
    }
}

TEST_F(FlowTest, AStandUpMidHandFoldsKeepsItsBetsInPlayAndFreesTheSeatAfterTheHand) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    Deal();
    Act(0, A::Raise, 40);
    Act(1, A::Call);
    table->TakeMessages();
    // Seat 0 leaves out of turn, since seat 2 is to act. The fold must not move the turn, which
    // Act(2) below confirms.
    ASSERT_TRUE(table->StandUp(Acct(0), VServerTable::kStandAsked));
    auto messages = table->TakeMessages();
    ASSERT_EQ(Of<SCPTexasFold>(messages, kWatcher).size(), 1u);
    ASSERT_EQ(Of<SCPTexasPlayerStandUp>(messages, kWatcher).size(), 1u);
    // It takes home the 940 it had not bet. The other 60 stays, so the table holds 2060 both now
    // and after the hand.
    EXPECT_EQ(bank.gold[Acct(0)], 940);
    EXPECT_FALSE(table->SeatFree(0)) << "taken until the hand is over";
    EXPECT_TRUE(SeatView(0).left);
    EXPECT_EQ(table->View().ChipsOnTable(), 3000 - 940);
    Act(2, A::Call);
    EXPECT_EQ(table->View().pots, std::vector<int64_t>{180});
    for (int street = 0; street < 3; ++street) {
        Act(1, A::Check);
        Act(2, A::Check);
    }
    ASSERT_EQ(table->State(), VTableState_Result);
    EXPECT_TRUE(table->SeatFree(0));
    EXPECT_EQ(table->View().ChipsOnTable(), 3000 - 940);
    const auto results = Of<SCPTexasRoundResult>(table->TakeMessages(), kWatcher);
    ASSERT_EQ(results.size(), 1u);
    for (const VTexasRoundResultItem& item : results[0].Items)
        EXPECT_NE(item.Slot, 0) << "the empty seat has no result";
}

TEST_F(FlowTest, AfterTheResultABrokeSeatRebuysWhenItMayAndIsStoodUpOtherwise) {
    Make(3);
    // Less than the rebuy target of 500, to force a partial rebuy. Seat 1 has no rebuy, so the
    // same loss makes it bust.
    bank.gold[Acct(0)] = 300;
    Sit(0, 100, false, true, 500);
    Sit(1, 100);
    Sit(2, 1000);
    // Deal order 1, 2, 0: seat 2 makes three aces.
    const std::vector<std::string> holes = {"2c 7d", "Ah Ad", "3c 8d"};
    std::vector<VCard> deck;
    // Hole cards go out one at a time round the table, so the deck starts 2c Ah 3c 7d Ad 8d. The
    // five board cards follow directly, with no burn cards between them.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& h : holes) deck.push_back(Cards(h)[static_cast<size_t>(round)]);
    }
    for (const VCard& c : Cards("As Kd 9h 5c Js")) deck.push_back(c);
    table->StackDeck(deck);
    Deal();
    // Raising 80 over the blind of 20 puts in all 100 of seat 0. Seat 1 is all-in by calling, so
    // after seat 2 calls no betting is possible and the board runs out straight to the result.
    Act(0, A::Raise, 80);
    Act(1, A::Call);
    Act(2, A::Call);
    ASSERT_EQ(table->State(), VTableState_Result);
    // Dropping the hand's own messages leaves just those sent when the pause ends, so the counts
    // below cover the rebuy, the bust and the new countdown.
    table->TakeMessages();
    EndPause();
    const auto messages = table->TakeMessages();
    EXPECT_EQ(bank.gold[Acct(0)], 0);
    EXPECT_EQ(SeatView(0).chips, 300) << "the rebuy takes what the account has";
    ASSERT_EQ(bank.busted, std::vector<int32_t>{Acct(1)});
    const auto stood = Of<SCPTexasPlayerStandUp>(messages, kWatcher);
    ASSERT_EQ(stood.size(), 1u);
    EXPECT_EQ(stood[0].Slot, 1);
    EXPECT_EQ(stood[0].Reason, VServerTable::kStandOutOfChips);
    // What the bank says about the bust reaches the player before its seat goes.
    std::vector<uint16_t> order;
    for (const VTableMessage& m : messages) {
        if (m.account == Acct(1)) order.push_back(m.packet->Opcode());
    }
    const auto offer = std::find(order.begin(), order.end(), SCPBrokeSupplyNotify::mOpcode);
    const auto stand = std::find(order.begin(), order.end(), SCPTexasPlayerStandUp::mOpcode);
    // If the offer were never sent, its iterator would be the end of the list, which is not before
    // the stand-up, so the check would fail as it should.
    EXPECT_TRUE(offer < stand);
    // Seat 2 paid 100 and won the pot of three hundreds: 900 + 300 = 1200.
    EXPECT_EQ(SeatView(2).chips, 1200);
    EXPECT_EQ(table->State(), VTableState_CountDown) << "two seats left: the next hand counts down";
    EXPECT_EQ(Of<SCPTexasRoundCountDown>(messages, kWatcher).size(), 1u);
}

// Tallies of one run. sidePots counts hands that paid more than one pot, while splitPots counts
// single pots with several winners, so one hand can add several to the latter.
struct BotRun {
    int hands = 0;
    int sidePots = 0;
    int splitPots = 0;
    int showdowns = 0;
    std::string last;
};

// Plays one seeded table of seven bots on its own clock and bank, so two runs share no state. It
// returns a value, and so must use EXPECT here: gtest's ASSERT macros compile only in functions
// returning void.
BotRun RunBots(uint64_t seed, int hands) {
    VFakeClockScope clock(1700000000);
    CountingBank bank;
    VRoomRules room;
    room.seats = 9;
    room.bigBlind = 20;
    room.minBuyin = 200;
    room.maxBuyin = 2000;
    VTableTiming timing;
    timing.countDownSeconds = 1;
    timing.resultSeconds = 1;
    timing.botSeconds = 0;
    VServerTable table(1001, room, timing, seed, &bank);
    table.Join(kWatcher);
    for (int slot = 0; slot < 7; ++slot) {
        VTablePlayer p;
        p.accountId = Acct(slot);
        p.bot = true;
        bank.gold[p.accountId] = 1000000;
        // Short and deep stacks, so that all-ins for less are common.
        const int64_t chips = slot % 3 == 0 ? 200 : 2000;
        // The buy-in is taken from the account by hand, as SitDown does not charge it. Without
        // this, the starting chips would be new money.
        bank.gold[p.accountId] -= chips;
        EXPECT_EQ(table.SitDown(p, slot, chips, true, chips), VServerTable::kSitOk);
    }
    // Measured once, after everyone is seated. Chips then move between seats and, through rebuys,
    // between bank and table, but the sum must not change.
    const int64_t total = bank.Total() + table.View().ChipsOnTable();
    BotRun run;
    // Stopping at the first failure keeps one lost chip from being reported again on each later
    // step.
    while (table.View().handNumber < hands && !::testing::Test::HasFailure()) {
        VClock::AdvanceSeconds(1);
        table.Advance();
        const VTableView v = table.View();
        // Two separate checks: the table's chips against its own record of what came in and went
        // out, then bank and table together, which also catches a rebuy that credits a seat
        // without charging the account.
        EXPECT_EQ(v.ChipsOnTable(), v.chipsIn - v.chipsOut) << Describe(v);
        EXPECT_EQ(bank.Total() + v.ChipsOnTable(), total) << "chips made or lost at hand " << v.handNumber;
        for (const SCPTexasRoundResult& r : Of<SCPTexasRoundResult>(table.TakeMessages(), kWatcher)) {
            int64_t net = 0;
            // WinChip is a net result, negative for those who lost, so a hand sums to zero and
            // nothing is taken out of the pots.
            for (const VTexasRoundResultItem& item : r.Items) net += item.WinChip;
            EXPECT_EQ(net, 0);
            run.sidePots += r.PotResults.size() > 1 ? 1 : 0;
            for (const VTexasPotResult& p : r.PotResults) {
                int64_t paid = 0;
                for (const VPotItem& w : p.Winners) paid += w.Chip;
                // The shares must add up to the pot exactly, including the odd chips of a split
                // that does not divide evenly.
                EXPECT_EQ(paid, p.Chip);
                run.splitPots += p.Winners.size() > 1 ? 1 : 0;
            }
            bool shown = false;
            // A five-card best hand on any seat marks a showdown; a hand won by folds shows none.
            for (const VTexasRoundResultItem& item : r.Items) shown = shown || item.BestCards.size() == 5;
            run.showdowns += shown ? 1 : 0;
        }
    }
    EXPECT_EQ(table.BotRefusals(), 0) << "a bot asked for something the rules refuse";
    run.hands = table.View().handNumber;
    run.last = Describe(table.View());
    return run;
}

TEST(BotHands, SixHundredSeededHandsConserveEveryChipWithSidePotsSplitsShowdownsAndFoldsToOne) {
    const BotRun run = RunBots(7, 600);
    EXPECT_EQ(run.hands, 600);
    // Lower bounds instead of exact counts: they prove that the run reached these cases, so the
    // chip checks inside it covered them.
    EXPECT_GT(run.sidePots, 10);
    EXPECT_GT(run.splitPots, 0);
    EXPECT_GT(run.showdowns, 100);
    EXPECT_GT(run.hands - run.showdowns, 0) << "some hands end with everyone folding to one player";
}

TEST(BotHands, TheSameSeedPlaysTheSameHandsAndAnotherSeedOthers) {
    const BotRun a = RunBots(11, 60);
    const BotRun b = RunBots(11, 60);
    const BotRun c = RunBots(12, 60);
    // Compares the description of the final table. As chips carry over from hand to hand, an early
    // difference tends to show in the end state. The clock starts at the same moment in each run,
    // leaving the seed as the one changed input.
    EXPECT_EQ(a.last, b.last);
    EXPECT_NE(a.last, c.last);
}

}  // namespace
