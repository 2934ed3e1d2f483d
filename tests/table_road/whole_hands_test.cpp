// Whole hands: the app logs in, quick-starts into a cash table of the local server and plays one seat
// through the table module against the bots for a seeded run of hands. After every table packet the
// module's mirror agrees with the server's own table as recorded with that packet, and on every pass
// of the server's loop the chips on the table plus the players' gold are what the players were given.
#include <iostream>
#include <random>

#include "TableRoadFixture.h"

#ifndef VT_TABLE_ROAD_HANDS
#define VT_TABLE_ROAD_HANDS 200
#endif

namespace {

class WholeHands : public TableRoadFixture {
protected:
    static constexpr int kHands = VT_TABLE_ROAD_HANDS;

    static VGameModule* M() { return VGameModule::Inst(); }
    static int Local() { return M()->GetSnapshot().LocalSlot; }

    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    bool MyTurn() const {
        return Local() >= 0 && M()->GetHand().TurnSlot == Local() && ownPolls > answeredPolls;
    }

    // The quick-start button's road: the room list, then the room the gold suits.
    void EnterRoom() {
        VHallModule::Inst()->mQuickStart = true;
        VHallModule::Inst()->RequestRoomTemplates();
        ASSERT_TRUE(PumpUntil([] { return M()->GetSnapshot().RoomId != 0; }));
        Drained();
    }

    // A seeded free seat; a seat the server still holds for a player who left mid-hand is refused,
    // and the player tries again after the next step.
    void SitDown() {
        std::vector<int> free;
        for (int slot = 0; slot < M()->GetSnapshot().MaxPlayerNum; ++slot)
            if (M()->GetPlayerData(slot) == nullptr) free.push_back(slot);
        ASSERT_FALSE(free.empty());
        const int slot = free[static_cast<size_t>(Pick(static_cast<int>(free.size())))];
        const int answers = SitAnswers();
        M()->MsgPlayerSitDown(slot);
        ASSERT_TRUE(PumpUntil([&] { return SitAnswers() > answers; }));
        if (LastSitResult() == 0) {
            ASSERT_TRUE(PumpUntil([&] { return Local() == slot; }));
            ++sitDowns;
            Drained();
        } else {
            ++sitRefused;
            Step(kBotSeconds);
        }
    }

    // A request the server must refuse: nothing comes back and the table stays as it was.
    template <class F>
    void ExpectRefused(F request) {
        const int refusals = Refusals();
        const int compared = packetsCompared;
        const std::string before = DescribeMirror();
        request();
        ASSERT_TRUE(PumpUntil([&] { return Refusals() > refusals; })) << "not refused: " << before;
        Sync();
        EXPECT_EQ(packetsCompared, compared);
        EXPECT_EQ(DescribeMirror(), before);
        ++refusedAsExpected;
    }

    // The local seat's turn: a seeded choice of check, call, raise or fold from what the client knows,
    // now and then an impossible request first, or no answer at all until the turn clock runs out.
    void Act() {
        const int local = Local();
        const VTableHand& hand = M()->GetHand();
        const VTexasGamePlayerData* me = M()->GetPlayerData(local);
        ASSERT_NE(me, nullptr);
        long long highest = 0;
        for (int slot = 0; slot < VTableHand::kMaxSeats; ++slot)
            highest = std::max(highest, hand.GetStreetBet(slot));
        const long long toCall = highest - hand.GetStreetBet(local);
        const long long chips = me->SeatChip;
        const long long most = chips - toCall;  // the raise that puts every chip in
        const long long bigBlind = hand.BigBlind > 0 ? hand.BigBlind : M()->GetSnapshot().BigBlind;
        answeredPolls = ownPolls;

        // A player who let the clock run out once is likely to do it again (and be stood up).
        const int r = Pick(100);
        if (r < (lastTimedOut ? 50 : 4)) {
            lastTimedOut = true;
            const int actions = ownActions;
            Step(kTurnSeconds);
            ASSERT_TRUE(PumpUntil([&] { return ownActions > actions; }));
            Drained();
            ++timeouts;
            return;
        }
        lastTimedOut = false;
        if (r < 10) {
            if (toCall > 0 && Pick(2) == 0)
                ExpectRefused([] { M()->MsgTexasCheck(); });
            else if (most > 0)
                ExpectRefused([&] { M()->MsgTexasRaise(most + 1 + Pick(1000)); });
            else
                ExpectRefused([&] { M()->MsgTexasRaise(-Pick(50)); });
            if (HasFatalFailure()) return;
        }

        enum { Fold, Check, Call, Raise } choice;
        if (toCall <= 0) {
            choice = Pick(100) < 60 ? Check : Raise;
        } else {
            const int q = Pick(100);
            choice = q < 25 ? Fold : q < 80 ? Call : Raise;
        }
        if (choice == Raise && most <= 0) choice = Call;
        const int actions = ownActions;
        const int refusals = Refusals();
        switch (choice) {
            case Fold:
                M()->MsgTexasFold();
                break;
            case Check:
                M()->MsgTexasCheck();
                break;
            case Call:
                M()->MsgTexasCall();
                break;
            case Raise: {
                // Odd amounts leave odd stacks; all but a few chips leaves a stack too short for a blind.
                long long by = std::min(most, bigBlind * (1 + Pick(4)) + Pick(static_cast<int>(bigBlind)));
                const long long keep = 1 + Pick(static_cast<int>(bigBlind) - 1);
                if (Pick(3) == 0 && most - keep >= bigBlind) by = most - keep;
                M()->MsgTexasRaise(by);
                break;
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return ownActions > actions || Refusals() > refusals; }));
        if (ownActions == actions) {
            // Only a raise may be refused: the client does not know the smallest raise, nor whether
            // an all-in below a full raise closed the raising.
            ASSERT_EQ(choice, Raise) << DescribeMirror();
            ++raisesRefused;
            Sync();
            M()->MsgTexasCall();
            ASSERT_TRUE(PumpUntil([&] { return ownActions > actions; }));
        }
        ++actionsTaken;
        Drained();
    }

    bool HandRunning() const {
        return lastView.state >= VTableState_PreFlop && lastView.state <= VTableState_River;
    }
    bool DeadMoneyOnAnEmptySeat() const {
        return std::any_of(lastView.seats.begin(), lastView.seats.end(),
                           [](const VTableSeatView& s) { return s.left && s.streetBet > 0; });
    }

    // What the run goes through, counted from the server's views.
    void Count(uint16_t op, const VPacket& packet) {
        const VTableView& v = lastView;
        if (op == SCPTexasPreFlop::mOpcode) {
            const VTableSeatView* small = v.Seat(v.smallBlindSlot);
            const VTableSeatView* big = v.Seat(v.bigBlindSlot);
            if ((small && small->streetBet < v.bigBlind / 2) || (big && big->streetBet < v.bigBlind))
                ++seen["short blind"];
        }
        if (op == SCPTexasUpdatePots::mOpcode && v.pots.size() > 1) ++seen["side pots"];
        if (op == SCPTexasPlayerHands::mOpcode && v.board.size() < 5) ++seen["all-in before the river"];
        if (op == SCPTexasRoundResult::mOpcode) {
            unpaid.clear();
            for (const VTexasPotResult& pot : static_cast<const SCPTexasRoundResult&>(packet).PotResults) {
                if (pot.Winners.size() > 1) ++seen["split pot"];
                for (const VPotItem& winner : pot.Winners) unpaid.insert(winner.Slot);
            }
        }
        if (op == SCPTexasPlayerStandUp::mOpcode) {
            const auto& up = static_cast<const SCPTexasPlayerStandUp&>(packet);
            if (up.Reason == VServerTable::kStandOutOfChips) ++seen["out of chips"];
            if (up.Reason == VServerTable::kStandTooSlow) ++seen["too slow"];
        }
        if (op == SCPGamePlayerChipUpdate::mOpcode) {
            const auto& update = static_cast<const SCPGamePlayerChipUpdate&>(packet);
            const auto before = chipsBefore.find(update.Slot);
            const bool betting = v.state >= VTableState_PreFlop && v.state <= VTableState_River;
            if (betting && before != chipsBefore.end() && update.Chip > before->second)
                ++seen["unmatched bet back"];
            // After the result each winner is paid; then a seat below a big blind with auto-rebuy is
            // topped up from the gold.
            const bool paid = unpaid.erase(update.Slot) > 0;
            if (v.state == VTableState_Result && !paid && before != chipsBefore.end() &&
                before->second < v.bigBlind && update.Chip > before->second) {
                ++seen[v.Seat(update.Slot)->player.accountId == localAccount ? "own rebuy" : "rebuy"];
            }
        }
        chipsBefore.clear();
        for (const VTableSeatView& seat : v.seats) chipsBefore[seat.slot] = seat.chips;
    }

    // Logs in, quick-starts into the room and plays until the local seat was dealt into `hands`
    // hands; then stands up and leaves, and the gold the client shows is the server's.
    void Play(uint64_t seed, int hands) {
        onTablePacket = [this](uint16_t op, const VPacket& packet) { Count(op, packet); };
        StartServer(seed);
        LogIn();
        if (HasFatalFailure()) return;
        EnterRoom();
        if (HasFatalFailure()) return;

        const int maxSteps = hands * 60;
        while (handsPlayed < hands) {
            ASSERT_LT(++steps, maxSteps) << handsPlayed << " hands played";
            if (disagreementCount > 0) break;
            if (Local() < 0) {
                SitDown();
            } else if (MyTurn()) {
                Act();
            } else if (HandRunning() && Pick(100) < 2) {
                // Out of turn: refused, nothing changes.
                switch (Pick(4)) {
                    case 0:
                        ExpectRefused([] { M()->MsgTexasCall(); });
                        break;
                    case 1:
                        ExpectRefused([] { M()->MsgTexasFold(); });
                        break;
                    case 2:
                        ExpectRefused([] { M()->MsgTexasCheck(); });
                        break;
                    default:
                        ExpectRefused([] { M()->MsgTexasRaise(20); });
                        break;
                }
            } else if (Pick(100) < 2 && !DeadMoneyOnAnEmptySeat()) {
                // The whole table again, as it stands (a seat left mid-hand cannot show its bet).
                const int snapshots = handled[SCPTexasGameTableSnapshot::mOpcode];
                VHallModule::Inst()->RequestUpdatePlayerStatus();
                ASSERT_TRUE(
                    PumpUntil([&] { return handled[SCPTexasGameTableSnapshot::mOpcode] > snapshots; }));
                Drained();
                ++snapshotsAsked;
            } else {
                Step(kBotSeconds);
            }
            if (HasFatalFailure()) return;
        }
        for (const std::string& d : disagreements) ADD_FAILURE() << d;
        ASSERT_EQ(disagreementCount, 0);

        // Out of the game: the chips go back to the gold, which the client shows as the server has it.
        StopAudit();
        if (Local() >= 0) {
            M()->MsgPlayerStandUp();
            ASSERT_TRUE(PumpUntil([] { return Local() < 0; }));
        }
        Sync();
        M()->MsgLeaveGame();
        ASSERT_TRUE(PumpUntil([] { return VLocalPlayer::Inst()->GetState() == PlayerState_Hall; }));
        Sync();
        EXPECT_EQ(VLocalPlayer::Inst()->GetGold(), ServerGoldOfLocal());

        for (const std::string& f : AuditFailures()) ADD_FAILURE() << f;
        EXPECT_EQ(BotRefusals(), 0);
        EXPECT_GE(HandsAudited(), hands);
        // The run went through what every run is meant to cover.
        EXPECT_GT(actionsTaken, hands);
        EXPECT_GT(timeouts, 0);
        EXPECT_GT(refusedAsExpected, 0);
        EXPECT_GT(snapshotsAsked, 0);
        EXPECT_GT(handled[SCPTexasPlayerHands::mOpcode], 0);
        for (const char* what :
             {"side pots", "all-in before the river", "split pot", "too slow", "unmatched bet back", "rebuy"})
            EXPECT_GT(seen[what], 0) << what;
        std::cout << handsPlayed << " hands, " << packetsCompared << " table packets compared, "
                  << actionsTaken << " actions, " << timeouts << " time-outs, " << refusedAsExpected
                  << " refused as expected, " << raisesRefused << " raises refused, " << sitDowns
                  << " sit-downs (" << sitRefused << " refused), " << ownStandUps << " stand-ups, "
                  << snapshotsAsked << " snapshots asked, " << steps << " steps;";
        for (const auto& what : seen) std::cout << ' ' << what.first << ' ' << what.second << ',';
        std::cout << '\n';
    }

    std::mt19937 rng{20261227};
    int answeredPolls = 0;
    bool lastTimedOut = false;
    int steps = 0;
    int sitDowns = 0;
    int sitRefused = 0;
    int timeouts = 0;
    int refusedAsExpected = 0;
    int raisesRefused = 0;
    int actionsTaken = 0;
    int snapshotsAsked = 0;
    std::map<std::string, int> seen;
    std::map<int, int64_t> chipsBefore;
    std::set<int> unpaid;  // winners of the last result not paid yet
};

TEST_F(WholeHands, ShortStacksWithoutRebuyAtANineSeatTable) {
    // The player brings the smallest buy-in and never rebuys: short blinds and busted seats.
    stage::Settings::getInstance()->setBoolForKey("MaxBuyin", false);
    stage::Settings::getInstance()->setBoolForKey("AutoRebuy", false);
    Play(7, kHands);
    if (HasFatalFailure()) return;
    EXPECT_GT(seen["short blind"], 0);
    EXPECT_GT(seen["out of chips"], 0);
    EXPECT_EQ(seen["own rebuy"], 0);
    EXPECT_GT(sitDowns, 1);  // stood up and back
}

TEST_F(WholeHands, TheLargestBuyInWithRebuysAtAFiveSeatTable) {
    stage::Settings::getInstance()->setBoolForKey("MaxBuyin", true);
    stage::Settings::getInstance()->setBoolForKey("AutoRebuy", true);
    VRoomRules& room = config.rooms[0];
    room.seats = 5;
    room.bigBlind = 100;
    room.minBuyin = 1000;
    room.maxBuyin = 3000;
    room.bots = 3;
    Play(11, kHands);
    if (HasFatalFailure()) return;
    EXPECT_GT(seen["own rebuy"], 0);
}

}  // namespace
