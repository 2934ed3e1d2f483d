// A server that sends what no table can hold: seats outside the table, negative and extreme amounts,
// tables of 0 and 20 seats, result lists longer than the table, floods and broken packets. Nothing
// crashes, nothing is read out of bounds (the sanitizer build runs these), and nothing grows
// without bound.
#include <dirent.h>

#include <climits>

#include "TableFixture.h"

namespace {

// Each test starts already seated at a table, because SetUp() enters one after the base fixture is
// ready. Tests that need another table call EnterTable() again, and the new snapshot replaces the
// first.
class HostileServer : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        EnterTable();
    }
    // The packet type is named by the caller and the filler's type is deduced. The filler sets
    // just the fields a case is about, so the rest keep the packet's defaults. A failed ASSERT
    // here leaves this helper but not the test that called it.
    template <class X, class F>
    void Send(F fill) {
        X packet;
        fill(packet);
        ASSERT_TRUE(peer.Deliver(packet));
    }
    // Counts the saved clips by testing that a name starts with the voice prefix: rfind() with
    // position 0 can match at the start alone. Other files in the folder, such as settings, are
    // left out, and a folder that can't be opened counts as 0.
    int FilesInFolder() const {
        int n = 0;
        if (DIR* dir = ::opendir(folder.path().c_str())) {
            while (dirent* e = ::readdir(dir))
                n += std::string(e->d_name).rfind(VGameModule::kVoiceFilePrefix, 0) == 0;
            ::closedir(dir);
        }
        return n;
    }
};

// -1 and 9 are the first values past either end of the seats. INT_MIN and INT_MAX are there for
// index arithmetic, where adding or subtracting one would overflow.
const int kOutside[] = {-1, 9, 20, 1000, INT_MIN, INT_MAX};

TEST_F(HostileServer, PacketsForSeatsOutsideTheTableChangeNoSeatAndStillReachTheListeners) {
    // A copy, not a reference, so the comparison inside the loop is with the state before the
    // first packet, and a change made for one slot would also fail for the later ones.
    const VTexasGameTableSnapshot before = M()->GetSnapshot();
    for (int slot : kOutside) {
        SCOPED_TRACE(slot);
        // Cleared for each slot so that the count below covers one round of packets.
        events.clear();
        Send<SCPGamePlayerChipUpdate>([slot](auto& p) {
            p.Slot = slot;
            p.Chip = 77;
        });
        Send<SCPTexasFold>([slot](auto& p) { p.Slot = slot; });
        Send<SCPTexasCall>([slot](auto& p) {
            p.Slot = slot;
            p.Bet = 5;
            p.BetTotal = 5;
        });
        Send<SCPTexasRaise>([slot](auto& p) {
            p.Slot = slot;
            p.Bet = 5;
            p.BetTotal = 5;
        });
        Send<SCPTexasCheck>([slot](auto& p) { p.Slot = slot; });
        Send<SCPTexasPollingMenu>([slot](auto& p) { p.Slot = slot; });
        Send<SCPTexasPlayerStandUp>([slot](auto& p) { p.Slot = slot; });
        Send<SCPPlayerLeave>([slot](auto& p) {
            p.Slot = slot;
            p.Reason = 4;
        });
        Send<SCPChatText>([slot](auto& p) {
            p.Slot = slot;
            p.Text = "x";
        });
        Send<SCPEmoji>([slot](auto& p) {
            p.Slot = slot;
            p.TargetSlot = slot;
        });
        Send<SCPTexasPlayerSitDown>([slot](auto& p) {
            p.Player.Base.AccountId = 11;
            p.Slot = slot;
        });
        // Eleven packets went out since the clear, so eleven events mean that an unknown seat
        // stops the change of state but not the announcement.
        EXPECT_EQ(events.size(), 11u);
        EXPECT_TRUE(M()->GetSnapshot() == before);
        // The call and the raise both carried a total of 5. Reading the bet back for the same slot
        // gives 0, so the getter has to bounds-check its argument as well as the handlers.
        EXPECT_EQ(M()->GetHand().GetStreetBet(slot), 0);
        EXPECT_EQ(M()->GetPlayerName(slot), "");
        EXPECT_TRUE(Toasts().empty());  // none of these seats is the local one
    }
    // The local player's own sit-down outside the table does not make it seated there.
    Send<SCPTexasPlayerSitDown>([](auto& p) {
        p.Player.Base.AccountId = kLocalId;
        p.Slot = 50;
    });
    // 3 is the local seat from before; the packet for seat 50 neither moves it nor clears it.
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, 3);
}

TEST_F(HostileServer, AFloodOfSitDownsKeepsOneEntryPerSeat) {
    // 20 rounds of 14 slots, from -2 to 11, make 280 packets. Seats in the table get a new
    // occupant each round, and the slots on both sides of them must add no entry.
    for (int round = 0; round < 20; ++round)
        for (int slot = -2; slot < 12; ++slot)
            Send<SCPTexasPlayerSitDown>([slot, round](auto& p) {
                p.Player.Base.AccountId = 1000 + round;
                p.Slot = slot;
            });
    // A sit-down on a taken seat replaces that seat's entry. If it were appended, the list would
    // grow with each round.
    EXPECT_EQ(M()->GetSnapshot().Players.size(), static_cast<size_t>(VTableHand::kMaxSeats));
    // The last round is 19, so the account left in each seat is 1000 + 19 = 1019.
    for (int slot = 0; slot < VTableHand::kMaxSeats; ++slot)
        EXPECT_EQ(M()->GetPlayerData(slot)->Player.Base.AccountId, 1019);
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, -1);  // someone else took the local seat
}

TEST_F(HostileServer, NegativeAndExtremeAmountsAreTakenAsSentWithoutOverflow) {
    Send<SCPGamePlayerChipUpdate>([](auto& p) {
        p.Slot = 0;
        p.Chip = -5;
    });
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, -5);
    Send<SCPGamePlayerChipUpdate>([](auto& p) {
        p.Slot = 0;
        p.Chip = LLONG_MIN;
    });
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, LLONG_MIN);

    // Adding the first two pots as 64-bit integers would already overflow. The list is therefore
    // checked by its length, with the negative pots still counted.
    Send<SCPTexasUpdatePots>([](auto& p) { p.Pots = {LLONG_MAX, LLONG_MAX, -1, LLONG_MIN}; });
    EXPECT_EQ(M()->GetHand().Pots.size(), 4u);

    Send<SCPTexasRaise>([](auto& p) {
        p.Slot = 3;
        p.Bet = LLONG_MIN;
        p.BetTotal = -7;
    });
    // The street bet is taken from BetTotal, -7, and not from Bet or from a sum of the two.
    EXPECT_EQ(M()->GetHand().GetStreetBet(3), -7);

    // The small blind in the toast is half the big one, rounded toward zero: -101 gives "-50/-101"
    // and INT_MAX gives 1073741823 before the slash. Halving can't overflow, even for INT_MIN.
    for (int bigBlind : {-101, INT_MIN, INT_MAX, 0}) {
        // Drops the previous blind's toast, so exactly one must come from this packet.
        Forget();
        Send<SCPGameBlindsUpdate>([bigBlind](auto& p) { p.BigBlind = bigBlind; });
        ASSERT_EQ(Toasts().size(), 1u);
        EXPECT_EQ(Toasts()[0], Text("game_blind_up") + " " + std::to_string(bigBlind / 2) + "/" +
                                   std::to_string(bigBlind));
    }
    Send<SCPTexasPreFlop>([](auto& p) {
        p.BigBlind = INT_MIN;
        p.SmallBlindSlot = -4;
        p.BigBlindSlot = 400;
    });
    // The hand still moves on to the pre-flop state, 2, with both blind seats outside the table.
    EXPECT_EQ(M()->GetTableStateType(), 2);
}

TEST_F(HostileServer, TablesOfNoSeatsAndOfTwentySeatsAreHeldAsSent) {
    VTexasGameTableSnapshot empty;
    empty.MaxPlayerNum = 0;
    empty.LocalSlot = 0;
    EnterTable(empty);
    EXPECT_TRUE(M()->GetSnapshot().Players.empty());
    EXPECT_EQ(M()->GetPlayerData(0), nullptr);
    // With nobody else at the table, "all others are all-in" is true for want of a counterexample.
    // The table of twenty below gives the opposite answer.
    EXPECT_TRUE(M()->GetAllOtherPayerAllin(0));
    Send<SCPTexasFold>([](auto& p) { p.Slot = 0; });
    Send<SCPPlayerLeave>([](auto& p) { p.Slot = 0; });
    // The snapshot named seat 0 as the local one; after the leave for that seat there is none.
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, -1);

    VTexasGameTableSnapshot big = BaseTable();
    big.MaxPlayerNum = 20;
    big.Players.clear();
    for (int slot = 0; slot < 20; ++slot) {
        VTexasGamePlayerData p = Seat(slot, 500 + slot, "p" + std::to_string(slot), 100 + slot, true);
        // The bet equals the seat number, so a bet read from the wrong seat shows up in the checks
        // below.
        p.StreetBet = slot;
        p.HandCards = {Card(slot % 4, slot % 13), Card(9, 200)};  // the second card is no card at all
        big.Players.push_back(p);
    }
    big.Players.push_back(Seat(4, 999, "twin", 1));  // a second entry for seat 4
    big.LocalSlot = 19;
    big.CommonCards = std::vector<VCard>(12, Card(1, 1));
    big.Pots = std::vector<int64_t>(30, 5);
    EnterTable(big);
    // 20 seats plus the twin: the snapshot is neither cut to the usual table size nor cleared of
    // duplicates.
    EXPECT_EQ(M()->GetSnapshot().Players.size(), 21u);
    EXPECT_EQ(M()->GetPlayerName(19), "p19");
    // Lookups by seat return the first matching entry, so the twin is kept but never found here.
    EXPECT_EQ(M()->GetPlayerName(4), "p4");
    EXPECT_EQ(M()->GetHand().GetStreetBet(8), 8);
    // The hand keeps street bets for fewer seats than the snapshot holds. Seat 8 still has its
    // bet, while seat 19, sent with a bet of 19, reads 0.
    EXPECT_EQ(M()->GetHand().GetStreetBet(19), 0);
    // Both cards are counted, so the impossible one is held too and not filtered out.
    EXPECT_EQ(M()->GetHand().HoleCards.size(), 2u);
    EXPECT_FALSE(M()->GetAllOtherPayerAllin(19));
    // Seat 19 has an entry in this snapshot, so the update lands, unlike those for missing seats
    // in the first test.
    Send<SCPGamePlayerChipUpdate>([](auto& p) {
        p.Slot = 19;
        p.Chip = 1;
    });
    EXPECT_EQ(M()->GetPlayerData(19)->SeatChip, 1);
    // A turn after a flop of twelve cards is still the fourth card.
    Send<SCPTexasTurnRound>([](auto& p) { p.Card = Card(2, 2); });
    EXPECT_EQ(M()->GetHand().CommonCards.size(), 4u);
}

TEST_F(HostileServer, ResultListsLongerThanTheTableReachTheListenersWhole) {
    Send<SCPTexasRoundResult>([](auto& p) {
        for (int i = 0; i < 40; ++i) {
            VTexasRoundResultItem item;
            // Slots run -5, 995, 1995 and so on up to 38995, so no item names a real seat. The
            // number of best cards cycles from 0 to 8, which covers empty lists and ones longer
            // than a hand of five.
            item.Slot = i * 1000 - 5;
            item.WinChip = -i;
            item.BestCards = std::vector<VCard>(static_cast<size_t>(i % 9), Card(4, 13));
            p.Items.push_back(item);
        }
        for (int i = 0; i < 12; ++i) {
            VTexasPotResult pot;
            pot.Chip = i;
            VPotItem share;
            share.Slot = 100 + i;
            pot.Winners = std::vector<VPotItem>(20, share);
            p.PotResults.push_back(pot);
        }
    });
    ASSERT_EQ(events.size(), 1u);
    // The start of the event shows the first two items unchanged: slot -5 with 0 chips, slot 995
    // with -1.
    EXPECT_EQ(events[0].rfind("Result([-5=0,995=-1,", 0), 0u);
    EXPECT_EQ(M()->GetTableStateType(), 6);

    Send<SCPTexasPlayerHands>([](auto& p) { p.Hands = std::vector<VTexasGamePlayerHand>(50); });
    EXPECT_EQ(M()->GetHand().ShownHands.size(), 50u);
}

TEST_F(HostileServer, FloodsOfStreetsChatAndClipsStayBounded) {
    for (int i = 0; i < 100; ++i) {
        Send<SCPTexasRiverRound>([](auto& p) { p.Card = Card(200, 99); });  // no such card either
        Send<SCPTexasTurnRound>([](auto& p) { p.Card = Card(0, 0); });
    }
    // Each street sets the length of the board and doesn't just append. The last packet of the
    // flood was a turn, so 4 cards remain after 200 packets, and the river that follows makes 5.
    EXPECT_EQ(M()->GetHand().CommonCards.size(), 4u);
    Send<SCPTexasRiverRound>([](auto& p) { p.Card = Card(0, 1); });
    EXPECT_EQ(M()->GetHand().CommonCards.size(), 5u);

    for (int i = 0; i < 40; ++i) {
        Send<SCPChatVoice>([i](auto& p) {
            const std::vector<unsigned char> clip(100, static_cast<unsigned char>(i));
            p.SetContent(clip.data(), static_cast<int>(clip.size()));
            p.FileName = "../../clip";
            p.Slot = i;
        });
        Send<SCPChatText>([](auto& p) { p.Text = std::string(1000, 'x'); });
    }
    // 80 entries were offered, a clip and a text in turn, and the oldest ones fell out at the cap.
    EXPECT_EQ(M()->GetMessage().size(), VGameModule::kMaxMessages);
    // A history of ten that alternates clips and texts holds five clips, and a clip's file goes
    // when its entry is dropped. Hence 5 files at most, out of 40 received.
    EXPECT_LE(FilesInFolder(), 5);
}

TEST_F(HostileServer, BrokenPacketsNeverReachAHandler) {
    using Bytes = std::vector<unsigned char>;
    // Writes the true size, low byte first, over the first two bytes. With the length right the
    // stream stays in step, and what is broken is the content alone, which is the part under test.
    const auto withLength = [](Bytes b) {
        b[0] = static_cast<unsigned char>(b.size() & 0xFF);
        b[1] = static_cast<unsigned char>(b.size() >> 8);
        return b;
    };
    SCPTexasGameTableSnapshot snapshot;
    snapshot.Snapshot = BaseTable();
    Bytes cut = VSessionPeer::Encode(snapshot);
    // Cut after encoding, so the front half is well formed and the reader runs out of bytes in the
    // middle. withLength() then fits the length to what is left.
    cut.resize(cut.size() / 2);
    const Bytes cases[] = {
        withLength(cut),                                                  // a snapshot cut in half
        withLength({0, 0, 0x67, 0x2A, 0xFF, 0xFF, 0x00, 0x00}),           // a clip of 65535 bytes, none there
        withLength({0, 0, 0x67, 0x2A, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}),  // a clip of 2 GiB
        withLength({0, 0, 0x41, 0x7E, 0xFF, 0xFF, 0xFF, 0x7F}),           // a flop of 2^31 cards
        withLength(
            {0, 0, 0x77, 0x92, 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}),  // a text longer than the packet
        withLength({0, 0, 0xBA, 0x87, 1, 0}),                            // a chip update cut short
    };
    const VTexasGameTableSnapshot before = M()->GetSnapshot();
    const size_t entries = M()->GetMessage().size();
    for (const Bytes& bytes : cases) ASSERT_TRUE(peer.SendBytes(bytes));
    ASSERT_TRUE(peer.Deliver());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(M()->GetSnapshot() == before);
    EXPECT_EQ(M()->GetMessage().size(), entries);
    // A packet that can't be read is dropped by itself; the connection stays up for those after
    // it.
    EXPECT_TRUE(VGame::Inst()->GetSession()->IsConnected());
}

}  // namespace
