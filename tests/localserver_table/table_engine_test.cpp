// The table engine on its own: seeded and stacked hands, refusals, the clocks, chips conserved.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"
#include "VServerTable.h"
#include "table_test_support.h"

namespace {

constexpr int32_t kWatcher = 1;  // a member who only listens: every broadcast reaches it once
// Seat i is played by account 100 + i.
int32_t Acct(int slot) {
    return 100 + slot;
}

// The fixture for a table without a server. A test calls Make, then Sit for each seat, then Deal,
// and plays with Act. Time stands still unless a helper moves the fake clock, and the table
// notices the new time in Advance. Packets pile up in the table until Take empties them.
class TableTest : public ::testing::Test {
protected:
    // May be called again within a test: the new table has no seats or members of the old one. The
    // limits on buy-ins are wide so that tests can choose uneven stacks.
    void Make(int seats, int32_t bigBlind = 20, int timeoutsToStand = 2) {
        room.seats = seats;
        room.bigBlind = bigBlind;
        room.minBuyin = bigBlind;
        room.maxBuyin = 1000000;
        timing.turnSeconds = 10;
        timing.countDownSeconds = 1;
        timing.resultSeconds = 2;
        timing.botSeconds = 0;
        timing.timeoutsToStand = timeoutsToStand;
        table = std::make_unique<VServerTable>(1001, room, timing, 42, &bank);
        table->Join(kWatcher);
    }
    void Sit(int slot, int64_t chips, bool bot = false) {
        VTablePlayer p;
        p.accountId = Acct(slot);
        p.name = "P" + std::to_string(slot);
        p.bot = bot;
        // A bot gets a seat without joining, so it is no member that packets go to.
        if (!bot) table->Join(p.accountId);
        ASSERT_EQ(table->SitDown(p, slot, chips, bot, chips), VServerTable::kSitOk);
    }
    // Runs the count-down; the hand is dealt.
    void Deal() {
        // Needs seats filled before it, since that is what starts the count-down.
        ASSERT_EQ(table->State(), VTableState_CountDown);
        VClock::AdvanceSeconds(timing.countDownSeconds);
        table->Advance();
        // At least PreFlop, not exactly: when the blinds already put players all-in, a deal may
        // run on to a later state.
        ASSERT_GE(table->State(), VTableState_PreFlop);
    }
    // From the result to the next deal.
    void NextHand() {
        // Goes through the count-down again, so enough players must still have chips.
        ASSERT_EQ(table->State(), VTableState_Result);
        VClock::AdvanceSeconds(timing.resultSeconds);
        table->Advance();
        Deal();
    }
    // For a raise the amount is what goes on top of the call, not the new total: 40 over a bet of
    // 20 makes it 60. The turn is checked first, so a wrong script stops with the table's
    // description.
    void Act(int slot, VTableAction action, int64_t amount = 0) {
        ASSERT_EQ(table->View().turnSlot, slot) << Describe(table->View());
        std::string why;
        ASSERT_TRUE(table->Act(Acct(slot), action, amount, &why)) << "seat " << slot << ": " << why;
    }
    int64_t Chips(int slot) { return SeatView(slot).chips; }
    std::vector<VTableMessage> Take() { return table->TakeMessages(); }

    // A copy of the seat as the table has it; slot -1 and no chips when empty.
    VTableSeatView SeatView(int slot) {
        const VTableView v = table->View();
        const VTableSeatView* s = v.Seat(slot);
        // The pointer from Seat leads into the local view, so the seat is returned by value. The
        // -1 tells an empty seat from one that has lost all its chips.
        VTableSeatView none;
        none.chips = -1;
        return s ? *s : none;
    }

    // Members are destroyed in reverse order: the table goes first, while the bank it points to
    // and the fake clock still exist.
    VFakeClockScope clock{1700000000};
    CountingBank bank;
    VRoomRules room;
    VTableTiming timing;
    std::unique_ptr<VServerTable> table;
};

// Deal order from the seat left of the button, two rounds, then the board.
std::vector<VCard> Stacked(const std::vector<std::string>& holesInDealOrder, const std::string& board) {
    // For the holes "Ac Qd", "9h 3c", "9c 2d" the deck begins Ac 9h 9c Qd 3c 2d. The board follows
    // at once, as no card is burned between the streets.
    std::vector<std::vector<VCard>> holes;
    for (const std::string& h : holesInDealOrder) holes.push_back(Cards(h));
    std::vector<VCard> deck;
    for (int round = 0; round < 2; ++round) {
        for (const auto& h : holes) deck.push_back(h[static_cast<size_t>(round)]);
    }
    for (const VCard& c : Cards(board)) deck.push_back(c);
    return deck;
}

using A = VTableAction;
// One call of Act; the amount is 0 for anything but a raise.
struct Step {
    int slot;
    A action;
    int64_t amount;
};
// The winners are compared in order, so they must be listed from the left of the button.
struct PotWant {
    int64_t chip;
    std::vector<std::pair<int, int64_t>> winners;  // slot, share
};
// With button 0 and three or more seats, seat 1 posts the small blind and seat 2 the big one.
// Cards and chips are listed by seat, not in the order of the deal.
struct HandCase {
    const char* name;
    int32_t bigBlind;
    std::vector<int64_t> stacks;     // seat i; the first hand: button 0
    std::vector<std::string> holes;  // by seat
    std::string board;
    std::vector<Step> steps;
    std::vector<PotWant> pots;
    std::vector<int64_t> finalChips;  // by seat
};

TEST_F(TableTest, StackedHandsPayEveryPotByTheRules) {
    // The small blind is half the big one, rounded down: 14 for 29. There three callers of 29 and
    // the folded 14 make 101, which is 33 each and two chips over, for seats 2 and 3. When
    // everyone folds to the big blind, the pot is 20, the small blind's 10 and the 10 that match
    // it; the other 10 go back, for 1010 at the end.
    const HandCase cases[] = {
        {"everyone folds to the big blind, who gets the small blind and the own bet back",
         20,
         {1000, 1000, 1000},
         {"2c 7d", "3c 8d", "4c 9d"},
         "Ah Kh Qh Jh 2s",
         {{0, A::Fold, 0}, {1, A::Fold, 0}},
         {{20, {{2, 20}}}},
         {1000, 990, 1010}},
        {"two straights split the pot, the third hand loses",
         20,
         {1000, 1000, 1000},
         {"9c 2d", "9h 3c", "Ac Qd"},
         "5c 6d 7h 8s Kd",
         {{0, A::Call, 0},
          {1, A::Call, 0},
          {2, A::Check, 0},
          {1, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0},
          {1, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0},
          {1, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0}},
         {{60, {{1, 30}, {0, 30}}}},
         {1010, 1010, 980}},
        {"the odd chip of a split goes to the first winner left of the button",
         30,
         {1000, 1000, 1000},
         {"2c 3d", "4c 5c", "2h 3s"},
         "9c Td Jh Qs Kd",
         {{0, A::Call, 0},
          {1, A::Fold, 0},
          {2, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0},
          {2, A::Check, 0},
          {0, A::Check, 0}},
         {{75, {{2, 38}, {0, 37}}}},
         {1007, 985, 1008}},
        {"a three-way split hands its two odd chips to the first two winners left of the button",
         29,
         {1000, 1000, 1000, 1000},
         {"2c 3d", "6c 7c", "2h 3s", "4d 5h"},
         "9c Td Jh Qs Kd",
         {{3, A::Call, 0},
          {0, A::Call, 0},
          {1, A::Fold, 0},
          {2, A::Check, 0},
          {2, A::Check, 0},
          {3, A::Check, 0},
          {0, A::Check, 0},
          {2, A::Check, 0},
          {3, A::Check, 0},
          {0, A::Check, 0},
          {2, A::Check, 0},
          {3, A::Check, 0},
          {0, A::Check, 0}},
         {{101, {{2, 34}, {3, 34}, {0, 33}}}},
         {1004, 986, 1005, 1005}},
        {"two all-ins for less make a main pot and two side pots",
         20,
         {100, 300, 1000, 1000},
         {"Kh Kc", "Jh Jc", "9d 9c", "3c 4c"},
         "2c 7d 9h Js Kd",
         {{3, A::Raise, 980}, {0, A::Call, 0}, {1, A::Call, 0}, {2, A::Call, 0}},
         {{400, {{0, 400}}}, {600, {{1, 600}}}, {1400, {{2, 1400}}}},
         {400, 600, 1400, 0}},
        {"three all-ins for less: the unmatched part goes back, each side pot to its best hand",
         20,
         {100, 250, 600, 1000, 1000},
         {"Kh Kc", "9s 9c", "Jh Jc", "3c 4c", "5h 6s"},
         "2c 7d 9h Js Kd",
         {{3, A::Raise, 980}, {4, A::Fold, 0}, {0, A::Call, 0}, {1, A::Call, 0}, {2, A::Call, 0}},
         {{400, {{0, 400}}}, {450, {{2, 450}}}, {700, {{2, 700}}}},
         {400, 0, 1150, 400, 1000}},
    };
    for (const HandCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Make(static_cast<int>(tc.stacks.size()), tc.bigBlind);
        int64_t total = 0;
        for (size_t i = 0; i < tc.stacks.size(); ++i) {
            Sit(static_cast<int>(i), tc.stacks[i]);
            total += tc.stacks[i];
        }
        // Button 0; the deal starts at seat 1.
        std::vector<std::string> order;
        // Turns the list by one seat, since the deal starts left of the button: seats 1, 2, 0 for
        // three players.
        for (size_t i = 1; i <= tc.holes.size(); ++i) order.push_back(tc.holes[i % tc.holes.size()]);
        table->StackDeck(Stacked(order, tc.board));
        Deal();
        for (const Step& s : tc.steps) {
            Act(s.slot, s.action, s.amount);
            // A failed ASSERT inside Act leaves only Act, so without this check the remaining
            // steps would run against the wrong table.
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(table->State(), VTableState_Result) << Describe(table->View());
        const auto messages = Take();
        const auto results = Of<SCPTexasRoundResult>(messages, kWatcher);
        ASSERT_EQ(results.size(), 1u);
        const SCPTexasRoundResult& r = results[0];
        // All-ins are cut into layers by stack size. For 100, 250, 600 and 1000 the layers are 4 x
        // 100 = 400, 3 x 150 = 450 and 2 x 350 = 700. The last 400 have no match: they return to
        // seat 3 and are not a pot.
        ASSERT_EQ(r.PotResults.size(), tc.pots.size());
        for (size_t p = 0; p < tc.pots.size(); ++p) {
            EXPECT_EQ(r.PotResults[p].Chip, tc.pots[p].chip) << "pot " << p;
            ASSERT_EQ(r.PotResults[p].Winners.size(), tc.pots[p].winners.size()) << "pot " << p;
            for (size_t w = 0; w < tc.pots[p].winners.size(); ++w) {
                EXPECT_EQ(r.PotResults[p].Winners[w].Slot, tc.pots[p].winners[w].first) << "pot " << p;
                EXPECT_EQ(r.PotResults[p].Winners[w].Chip, tc.pots[p].winners[w].second) << "pot " << p;
            }
        }
        int64_t net = 0;
        // WinChip is a seat's gain less what it put in, so one seat's win is the others' loss and
        // the sum is 0.
        for (const VTexasRoundResultItem& item : r.Items) net += item.WinChip;
        EXPECT_EQ(net, 0) << "the results must net to nothing";
        for (size_t i = 0; i < tc.finalChips.size(); ++i)
            EXPECT_EQ(Chips(static_cast<int>(i)), tc.finalChips[i]) << i;
        EXPECT_EQ(table->View().ChipsOnTable(), total);
    }
}

TEST_F(TableTest, AShowdownShowsTheLiveHandsAndItsBestFiveButNotTheFoldedOnes) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    // The first pair goes to seat 1, which folds it; seats 2 and 0 get the nines that complete a
    // straight.
    table->StackDeck(Stacked({"Ac Qd", "9h 3c", "9c 2d"}, "5c 6d 7h 8s Kd"));
    Deal();
    Act(0, A::Call);
    Act(1, A::Fold);
    Act(2, A::Check);
    for (int street = 0; street < 3; ++street) {
        // After the flop the first live seat left of the button begins. Seat 1 has folded, so that
        // is seat 2.
        Act(2, A::Check);
        Act(0, A::Check);
    }
    const auto messages = Take();
    const auto shown = Of<SCPTexasPlayerHands>(messages, kWatcher);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].Hands.size(), 2u);
    EXPECT_EQ(shown[0].Hands[0].Slot, 0);
    EXPECT_EQ(shown[0].Hands[1].Slot, 2);
    const auto result = Of<SCPTexasRoundResult>(messages, kWatcher);
    ASSERT_EQ(result.size(), 1u);
    for (const VTexasRoundResultItem& item : result[0].Items) {
        SCOPED_TRACE(item.Slot);
        if (item.Slot == 1) {
            EXPECT_TRUE(item.HandCards.empty());
            EXPECT_TRUE(item.BestCards.empty());
            EXPECT_EQ(item.WinChip, -10);
        } else {
            EXPECT_EQ(item.BestCards.size(), 5u);
            EXPECT_EQ(item.HandCards.size(), 2u);
        }
    }
    // Both straights are nine-high: a split of 50 is 25 each.
    EXPECT_EQ(Chips(0), 1005);
    EXPECT_EQ(Chips(2), 1005);
}

// The bets go 20, 60, 100, 120. The raise to 60 lifts the minimum from 20 to 40, and the raise to
// 100 is another full 40. The last step is only 20, so seat 1, who made the full raise, may just
// call it. Three times 120 gives the pot of 360.
TEST_F(TableTest, TheMinimumRaiseIsTheLastFullRaiseAndAShortAllInDoesNotReopenIt) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 120);  // big blind: 20 posted, 100 behind
    Deal();
    // Empties the outbox, so that the next Take holds nothing but what the raise sends.
    Take();
    std::string why;
    EXPECT_FALSE(table->Act(Acct(0), A::Raise, 19, &why)) << "below the big blind";
    Act(0, A::Raise, 40);  // to 60
    auto raises = Of<SCPTexasRaise>(Take(), kWatcher);
    ASSERT_EQ(raises.size(), 1u);
    EXPECT_EQ(raises[0].Slot, 0);
    // Bet is what leaves the stack with this action, BetTotal what the seat has in on this street.
    // They are equal here, but for the small blind below they are 90 and 100, as 10 were posted
    // before.
    EXPECT_EQ(raises[0].Bet, 60);
    EXPECT_EQ(raises[0].BetTotal, 60);
    EXPECT_FALSE(table->Act(Acct(1), A::Raise, 39, &why)) << "below the last raise of 40";
    Act(1, A::Raise, 40);  // to 100: the small blind puts in 90
    raises = Of<SCPTexasRaise>(Take(), kWatcher);
    ASSERT_EQ(raises.size(), 1u);
    EXPECT_EQ(raises[0].Bet, 90);
    EXPECT_EQ(raises[0].BetTotal, 100);
    // All in for 120: a raise of 20, below the minimum but allowed all-in.
    Act(2, A::Raise, 20);
    EXPECT_TRUE(SeatView(2).allIn);
    // Seat 0 has not acted since the last full raise: it may raise again. It calls.
    Act(0, A::Call);
    // Seat 1 made the last full raise; the short all-in does not give it another one.
    const std::string before = Describe(table->View());
    EXPECT_FALSE(table->Act(Acct(1), A::Raise, 200, &why));
    EXPECT_EQ(Describe(table->View()), before);
    Act(1, A::Call);
    EXPECT_EQ(table->State(), VTableState_Flop);
    EXPECT_EQ(table->View().pots, std::vector<int64_t>{360});
    // A new street starts again from the big blind; the 40 of the last street is forgotten.
    EXPECT_EQ(table->View().minRaise, 20);
}

// Each refusal must give a reason, send no packet and leave the described table as it was. Seat 0
// is first to act, as the seat left of the big blind.
TEST_F(TableTest, RequestsOutOfTurnOrWithImpossibleAmountsAreRefusedAndChangeNothing) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    table->Join(555);  // a watcher
    Deal();
    Take();
    // Account 555 has joined but has no seat, and 777 has not even joined. Seat 0 needs 20 of its
    // 1000 to call, so 980 is the largest raise and 981 one too many. In the last row, adding the
    // call to the amount would overflow an int64_t.
    const struct {
        const char* name;
        int32_t account;
        A action;
        int64_t amount;
    } cases[] = {
        {"a watcher", 555, A::Call, 0},
        {"not at the table", 777, A::Fold, 0},
        {"the small blind before its turn", Acct(1), A::Call, 0},
        {"the big blind folding out of turn", Acct(2), A::Fold, 0},
        {"a check facing the big blind", Acct(0), A::Check, 0},
        {"a raise of nothing", Acct(0), A::Raise, 0},
        {"a negative raise", Acct(0), A::Raise, -500},
        {"a raise past the seat's chips", Acct(0), A::Raise, 981},
        {"the largest raise the wire can carry", Acct(0), A::Raise, INT64_MAX},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::string before = Describe(table->View());
        std::string why;
        EXPECT_FALSE(table->Act(tc.account, tc.action, tc.amount, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Describe(table->View()), before);
        EXPECT_FALSE(table->HasMessages());
    }
    // The whole stack is the largest raise.
    Act(0, A::Raise, 980);
    EXPECT_TRUE(SeatView(0).allIn);
    // Between hands nothing is accepted either.
    Act(1, A::Fold);
    Act(2, A::Fold);
    ASSERT_EQ(table->State(), VTableState_Result);
    // The reason is an optional argument; Act can be called without a place for it.
    EXPECT_FALSE(table->Act(Acct(0), A::Check, 0));
}

// Both opponents are all-in for 100, so no chip above that could be matched. The request succeeds
// as a call of 80, and the watcher sees a call and no raise.
TEST_F(TableTest, ARaiseNobodyCanAnswerIsTakenAsACall) {
    Make(3);
    Sit(0, 1000);
    Sit(1, 100);
    Sit(2, 100);
    Deal();
    Act(0, A::Call);
    Act(1, A::Raise, 80);  // all in for 100
    Act(2, A::Call);       // all in too
    Take();
    std::string why;
    ASSERT_TRUE(table->Act(Acct(0), A::Raise, 500, &why));
    // The text is filled in although Act returned true: it also explains an action that was
    // changed, not only a refused one.
    EXPECT_NE(why.find("call"), std::string::npos) << why;
    const auto messages = Take();
    EXPECT_TRUE(Of<SCPTexasRaise>(messages, kWatcher).empty());
    const auto calls = Of<SCPTexasCall>(messages, kWatcher);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Slot, 0);
    EXPECT_EQ(calls[0].Bet, 80);
    EXPECT_EQ(calls[0].BetTotal, 100);
    // Nobody can bet any more: the hands are shown and the board runs out to a result.
    EXPECT_EQ(Of<SCPTexasPlayerHands>(messages, kWatcher).size(), 1u);
    EXPECT_EQ(Of<SCPTexasFlopRound>(messages, kWatcher).size(), 1u);
    EXPECT_EQ(Of<SCPTexasRiverRound>(messages, kWatcher).size(), 1u);
    EXPECT_EQ(table->State(), VTableState_Result);
    // No chip is lost on the run-out: 1000 + 100 + 100.
    EXPECT_EQ(table->View().ChipsOnTable(), 1200);
}

// The packets to the watcher, in order, with the view recorded with each (pointers into `messages`).
struct Seen {
    std::string name;
    const VPacket* packet;
    const VTableView* view;
};
// The result points into the messages, so the caller must keep them in a variable for as long as
// it uses the list. Tests that read a view call RecordViews(true) first.
std::vector<Seen> ToWatcher(const std::vector<VTableMessage>& messages) {
    std::vector<Seen> out;
    for (const VTableMessage& m : messages)
        if (m.account == kWatcher) out.push_back({m.packet->Name(), m.packet.get(), m.view.get()});
    return out;
}
// Returns the size of the list when the name is missing, so check the index with ASSERT_LT before
// using it.
size_t IndexOf(const std::vector<Seen>& seen, const std::string& name, size_t from = 0) {
    for (size_t i = from; i < seen.size(); ++i)
        if (seen[i].name == name) return i;
    return seen.size();
}

// Every packet goes out with the table as that packet leaves it, in an order a client can follow.
TEST_F(TableTest, TheDealNamesTheBlindsBeforeTheirChipsLeaveAndAShortBlindPutsInWhatItHas) {
    Make(3);
    // Comes before the deal, because a view is recorded at the time its packet is posted.
    table->RecordViews(true);
    Sit(0, 1000);
    Sit(1, 5);  // the small blind, short of it
    Sit(2, 1000);
    Take();
    Deal();
    const auto messages = Take();
    const auto seen = ToWatcher(messages);
    const size_t deal = IndexOf(seen, "SCPTexasPreFlop");
    ASSERT_LT(deal, seen.size());
    EXPECT_EQ(IndexOf(seen, "SCPGamePlayerChipUpdate"), deal + 1) << "no chip leaves before the deal";
    const VTableView& atDeal = *seen[deal].view;
    // At the deal packet the bet of 5 is already named while the stack still shows 5; the chip
    // update right after it brings the stack to 0. A client can so show the blind first and then
    // move its chips.
    EXPECT_EQ(atDeal.Seat(1)->streetBet, 5);
    EXPECT_EQ(atDeal.Seat(1)->chips, 5);
    EXPECT_EQ(atDeal.Seat(2)->streetBet, 20);
    EXPECT_EQ(atDeal.Seat(2)->chips, 1000);
    ASSERT_GE(seen.size(), deal + 3);
    const auto& small = static_cast<const SCPGamePlayerChipUpdate&>(*seen[deal + 1].packet);
    const auto& big = static_cast<const SCPGamePlayerChipUpdate&>(*seen[deal + 2].packet);
    EXPECT_EQ(small.Slot, 1);
    EXPECT_EQ(small.Chip, 0);
    EXPECT_EQ(big.Slot, 2);
    EXPECT_EQ(big.Chip, 980);
    EXPECT_EQ(seen[deal + 2].view->Seat(2)->chips, 980);
    EXPECT_TRUE(SeatView(1).allIn);
    EXPECT_EQ(table->View().ChipsOnTable(), 2005);
}

// Seat 0 raises to 100 against blinds of 10 and 20. Only 20 of it is matched, so the pot is 20 +
// 20 + 10 = 50 and 80 go back: the stack goes from 900 to 980, and to 1030 with the pot.
TEST_F(TableTest, TheUnmatchedPartOfABetGoesBackAfterThePotsTakeTheStreet) {
    Make(3);
    table->RecordViews(true);
    Sit(0, 1000);
    Sit(1, 1000);
    Sit(2, 1000);
    Deal();
    Act(0, A::Raise, 80);  // to 100
    Act(1, A::Fold);
    Take();
    Act(2, A::Fold);  // nobody matched 80 of the 100
    const auto messages = Take();
    const auto seen = ToWatcher(messages);
    const size_t pots = IndexOf(seen, "SCPTexasUpdatePots");
    ASSERT_LT(pots, seen.size());
    EXPECT_EQ(static_cast<const SCPTexasUpdatePots&>(*seen[pots].packet).Pots, std::vector<int64_t>{50});
    const VTableView& atPots = *seen[pots].view;
    for (const VTableSeatView& s : atPots.seats) EXPECT_EQ(s.streetBet, 0) << s.slot;
    EXPECT_EQ(atPots.Seat(0)->chips, 900);
    EXPECT_EQ(atPots.turnSlot, -1);
    // The search starts at the pots packet, so that an earlier chip update cannot be taken for the
    // returned bet.
    const size_t back = IndexOf(seen, "SCPGamePlayerChipUpdate", pots);
    ASSERT_LT(back, seen.size());
    EXPECT_LT(back, IndexOf(seen, "SCPTexasRoundResult")) << "the bet comes back before the result";
    EXPECT_EQ(static_cast<const SCPGamePlayerChipUpdate&>(*seen[back].packet).Slot, 0);
    EXPECT_EQ(static_cast<const SCPGamePlayerChipUpdate&>(*seen[back].packet).Chip, 980);
    EXPECT_EQ(seen[back].view->Seat(0)->chips, 980);
    EXPECT_EQ(Chips(0), 1030);
}

TEST_F(TableTest, TheHandsAreShownOnTheRiverAndTheWinnersArePaidAfterTheResult) {
    Make(2);
    table->RecordViews(true);
    Sit(0, 1000);
    Sit(1, 1000);
    // Heads-up the button (seat 0) is the small blind and is dealt second.
    table->StackDeck(Stacked({"Ah Ad", "2c 7d"}, "Kc 9s 5h 4d Jc"));
    Deal();
    Act(0, A::Call);
    Act(1, A::Check);
    for (int street = 0; street < 3; ++street) {
        Act(1, A::Check);
        Act(0, A::Check);
    }
    const auto messages = Take();
    const auto seen = ToWatcher(messages);
    const size_t hands = IndexOf(seen, "SCPTexasPlayerHands");
    const size_t result = IndexOf(seen, "SCPTexasRoundResult");
    ASSERT_LT(hands, result);
    ASSERT_LT(result, seen.size());
    EXPECT_EQ(seen[hands].view->state, VTableState_River);
    EXPECT_EQ(seen[hands].view->pots, std::vector<int64_t>{40});
    const VTableView& atResult = *seen[result].view;
    EXPECT_EQ(atResult.state, VTableState_Result);
    // Between the result and the pay-out the 40 chips are in neither a pot nor a stack: the pots
    // are empty and the winner still shows 980.
    EXPECT_TRUE(atResult.pots.empty());
    EXPECT_EQ(atResult.Seat(1)->chips, 980) << "not paid yet";
    // Exactly one packet follows the result, the winner's chip update; the loser's stack does not
    // change and gets none.
    ASSERT_EQ(seen.size(), result + 2);
    const auto& paid = static_cast<const SCPGamePlayerChipUpdate&>(*seen[result + 1].packet);
    EXPECT_EQ(paid.Slot, 1);
    EXPECT_EQ(paid.Chip, 1020);
    EXPECT_EQ(seen[result + 1].view->Seat(1)->chips, 1020);
    EXPECT_EQ(table->View().ChipsOnTable(), 2000);
}

// Once per hand, after the winners' chip updates, the table reports every seat's chips and the pots'
// total: the line the server logs for a client to check the chips it shows against.
TEST_F(TableTest, APaidOutHandReportsEverySeatsChipsAsTheLastChipUpdateLeavesThem) {
    Make(3);
    std::vector<std::string> lines;
    // The table calls the hook once the winners are paid. Taking the messages inside it shows what
    // was posted up to that moment. A failed ASSERT here leaves just the lambda, and the missing
    // line then fails the count below.
    table->SetSettledHook([&](const VServerTable& t, int64_t pots) {
        // Everything the hand posted is in the outbox already.
        const std::vector<VTableMessage> messages = table->TakeMessages();
        const auto seen = ToWatcher(messages);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().name, "SCPGamePlayerChipUpdate");
        lines.push_back(VSettledHandLine(t, pots));
    });
    Sit(0, 1000);
    Sit(1, 500);
    Sit(2, 700);
    // Button 0, blinds 1 and 2; seat 0 raises, both fold.
    Deal();
    Act(0, A::Raise, 40);
    Act(1, A::Fold);
    Act(2, A::Fold);
    ASSERT_EQ(lines.size(), 1u);
    // The raise to 60 is matched up to 20, so 40 go back and the pot is 20 + 20 + 10 = 50. Seat 0
    // ends with 1000 - 20 + 50 = 1030; the others have lost their blinds of 10 and 20. The number
    // after '#' is the account.
    EXPECT_EQ(lines[0],
              "table 1001 hand 1 settled: pots 50, seat 0 #100 chips 1030, seat 1 #101 chips 490, "
              "seat 2 #102 chips 680");
    // The next deal posts blinds and so changes stacks again, yet that must not produce a line.
    NextHand();
    EXPECT_EQ(lines.size(), 1u) << "nothing more until the next hand is paid";
}

}  // namespace
