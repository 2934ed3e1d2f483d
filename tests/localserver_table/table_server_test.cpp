// The table server in-process over loopback: a small client logs in, enters a room, sits, plays hands
// against the bots, asks for the table mid-hand, chats and uses the owner's switches.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Packets/VHandPackets.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerTables.h"
#include "table_client.h"
#include "table_test_support.h"

namespace {

// Runs a real server on its own thread while the test body plays the client side through
// TableClient. The server's log lines and table views arrive through callbacks, and the test reads
// them back with Logged and LastView. Call Start once at the top of a test; TearDown stops the
// thread. Waiting for a client's answer before looking at the log or a view is what makes the
// check reliable, because the server has then handled the request.
class TableServerTest : public ::testing::Test {
protected:
    void Start(VServerConfig config = Config()) {
        // The callback is called while Run works on mThread and the test thread reads mLog, so
        // both sides take mMutex.
        mServer = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLog.push_back(line);
        });
        // The tables, the seed and the recorder are all set before the thread starts, so the
        // server thread never sees them half set up.
        mTables = std::make_unique<VServerTables>(*mServer, std::move(config));
        mTables->SetSeed(5);
        // Stores a copy of the view beside the opcode of the packet, so a test can compare what
        // the client received with what the server held.
        mTables->SetRecorder([this](int client, const VPacket& packet, const VTableView& view) {
            std::lock_guard<std::mutex> lock(mMutex);
            mViews.push_back({client, packet.Opcode(), view});
        });
        std::string error;
        // Port 0 lets the system pick a free port, which Port() reports afterwards. If listening
        // fails, the assertion returns before mThread is created.
        ASSERT_TRUE(mServer->Listen(0, &error)) << error;
        mThread = std::thread([this] { mServer->Run(); });
    }
    void TearDown() override {
        // The thread is not joinable when Start failed or was not called. Otherwise Stop must come
        // first, since join waits for Run to return, and a thread still joinable at its
        // destruction would end the whole program.
        if (mThread.joinable()) {
            mServer->Stop();
            mThread.join();
        }
    }
    // The default rooms and accounts with short pauses, so that few steps of the fake clock carry
    // a table from one hand to the next. A test may change the result before passing it to Start.
    static VServerConfig Config() {
        VServerConfig c = VDefaultServerConfig();
        // Comes back to the clients as TimeLeft in the polling menu, where the first test checks
        // it.
        c.timing.turnSeconds = 30;
        c.timing.countDownSeconds = 1;
        c.timing.resultSeconds = 1;
        c.timing.botSeconds = 0;
        return c;
    }
    // Looks for part anywhere in a line. The log is not emptied during a test, so a match may also
    // stem from an earlier step.
    bool Logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLog) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // The table as the server saw it when it sent its latest packet to that client.
    VTableView LastView(int client) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Searches from the newest entry backwards and returns a copy, so the caller can use it
        // without the lock. With nothing recorded for the client the result is a default view.
        for (auto it = mViews.rbegin(); it != mViews.rend(); ++it) {
            if (it->client == client) return it->view;
        }
        return VTableView();
    }
    uint16_t Port() const { return mServer->Port(); }

    struct Seen {
        // The server's number for the connection, not the account id: the first client is 1 here
        // and #1 in the log, while its account is 10001.
        int client;
        uint16_t opcode;
        VTableView view;
    };
    // Declared ahead of the server, so the fake time is in place before the server is built and
    // stays until after it is destroyed.
    VFakeClockScope mClock{1700000000};
    std::unique_ptr<VLocalServer> mServer;
    // Refers to *mServer, so it is declared after it and thus destroyed before it.
    std::unique_ptr<VServerTables> mTables;
    std::thread mThread;
    // Guards mLog and mViews, which the server's callbacks fill and the test thread reads.
    std::mutex mMutex;
    std::vector<std::string> mLog;
    std::vector<Seen> mViews;
};

const Bytes kHeartbeat = {4, 0, 0, 0};

// One client goes from login to leaving. The middle part is a loop that answers each of its own
// turns with a call or check until four hands have ended, and compares the packets with the
// server's view on the way.
TEST_F(TableServerTest, AClientEntersARoomSitsPlaysHandsAndGetsTheTableMidHand) {
    Start();
    TableClient c(Port());
    ASSERT_TRUE(c.Connected());
    c.Login("player-1");
    EXPECT_EQ(c.Id(), 10001);

    c.Send(CSPRoomTemplateList());
    const auto list = c.Wait<SCPRoomTemplateList>();
    ASSERT_EQ(list.Templates.size(), 2u);
    EXPECT_EQ(list.Templates[1].MaxPlayerNum, 5);

    CSPPlayerGameEnter enter;
    enter.RoomTplId = 2;  // 5 seats, big blind 100, buy-in 2000..20000, 3 bots
    enter.AutoRebuy = true;
    enter.Buyin = 20000;
    c.Send(enter);
    EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    const VTexasGameTableSnapshot entry = c.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    EXPECT_EQ(entry.MaxPlayerNum, 5);
    EXPECT_EQ(entry.BigBlind, 100);
    // Entering only shows the table: -1 means the client has no seat yet, and the three players
    // listed are the bots.
    EXPECT_EQ(entry.LocalSlot, -1);
    EXPECT_EQ(entry.Players.size(), 3u);
    EXPECT_TRUE(Logged("table 1001 opened: room 2, 5 seats, 3 bots"));

    CSPTexasPlayerSitDown sit;
    sit.Slot = 3;
    c.Send(sit);
    // The buy-in leaves the account at sitting down, not at entry: 200000 - 20000 = 180000. The
    // waits below then follow the seat, its chips and at last the answer to the request.
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 200000 - 20000);
    const auto sat = c.Wait<SCPTexasPlayerSitDown>();
    EXPECT_EQ(sat.Player.Base.AccountId, c.Id());
    EXPECT_EQ(sat.Slot, 3);
    EXPECT_EQ(sat.Player.Chip, 20000);
    const auto chips = c.Wait<SCPGamePlayerChipUpdate>();
    EXPECT_EQ(chips.Slot, 3);
    EXPECT_EQ(chips.Chip, 20000);
    EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);
    // A second seat is refused and changes nothing.
    sit.Slot = 4;
    c.Send(sit);
    EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, VServerTable::kSitRefused);

    // Play: the clock moves only while the client waits for the table.
    int results = 0;
    bool askedMidHand = false;
    std::vector<VCard> own;
    // Without the failure check a failed expectation would let the loop go on playing. A failed
    // ASSERT leaves the test at once.
    while (results < 4 && !HasFailure()) {
        const Bytes p = c.Next(100);
        // Time moves by one second only when no packet came. The countdown and result pauses pass
        // this way without real waiting, and the 30 seconds of a turn do not run out while packets
        // are still being read.
        if (p.empty()) {
            VClock::AdvanceSeconds(1);
            continue;
        }
        const uint16_t op = TableClient::Opcode(p);
        if (op == SCPTexasPreFlop::mOpcode) {
            const auto deal = TableClient::Decode<SCPTexasPreFlop>(p);
            own = deal.HandCards;
            // The cards are kept in own, because the snapshot asked for later in the hand must
            // show the same two.
            ASSERT_EQ(own.size(), 2u);
            const VTableView v = LastView(1);
            ASSERT_NE(v.Seat(3), nullptr);
            EXPECT_EQ(Text(own), Text(v.Seat(3)->holeCards));
        } else if (op == SCPTexasRoundResult::mOpcode) {
            ++results;
            const VTableView v = LastView(1);
            // No chip may appear or vanish: what was brought to the table less what was taken away
            // must equal what lies on it, checked after every hand the loop sees.
            EXPECT_EQ(v.ChipsOnTable(), v.chipsIn - v.chipsOut);
        } else if (op == SCPTexasPollingMenu::mOpcode) {
            const auto poll = TableClient::Decode<SCPTexasPollingMenu>(p);
            // Stands before the slot test, so it holds for the bots' turns as well.
            EXPECT_EQ(poll.TimeLeft, 30);
            if (poll.Slot != 3) continue;
            // Done once, and only after a full hand, so the table has already gone through a
            // result and a new deal.
            if (!askedMidHand && results >= 1) {
                askedMidHand = true;
                // Out of turn and impossible requests first: refused, nothing sent back.
                CSPTexasRaise silly;
                silly.Bet = -5;
                // The refused raise does not use up the turn. The snapshot below still has turn
                // slot 3, and the call or check after this block is the real answer to the poll.
                c.Send(silly);
                // One request brings three packets: the player's data, the game status and, as the
                // player is at a table, the snapshot.
                c.Send(CSPUpdatePlayerStatus());
                EXPECT_EQ(c.Wait<SCPPlayerData>().Data.Base.AccountId, c.Id());
                EXPECT_EQ(c.Wait<SCPGameStatus>().Status, 1);
                const VTexasGameTableSnapshot mid = c.Wait<SCPTexasGameTableSnapshot>().Snapshot;
                // The table is waiting for seat 3 and the clock stands still inside this block, so
                // the view cannot run ahead of the snapshot it is compared with.
                const VTableView v = LastView(1);
                // The range check relies on the street states being numbered in playing order,
                // from pre-flop to river.
                EXPECT_GE(mid.StateType, VTableState_PreFlop);
                EXPECT_LE(mid.StateType, VTableState_River);
                EXPECT_EQ(mid.LocalSlot, 3);
                EXPECT_EQ(mid.TurnSlot, 3);
                EXPECT_EQ(mid.Pots, v.pots);
                EXPECT_EQ(Text(mid.CommonCards), Text(v.board));
                for (const VTexasGamePlayerData& d : mid.Players) {
                    SCOPED_TRACE(d.Slot);
                    const VTableSeatView* s = v.Seat(d.Slot);
                    // Each player in the snapshot must have a seat in the view; the assertion also
                    // protects the reads through s below.
                    ASSERT_NE(s, nullptr);
                    EXPECT_EQ(d.SeatChip, s->chips);
                    EXPECT_EQ(d.StreetBet, s->streetBet);
                    EXPECT_EQ(d.Folded, s->folded);
                    if (d.Slot == 3) {
                        EXPECT_EQ(Text(d.HandCards), Text(own));
                    } else {
                        // Other players' cards must not reach this client. Cards may be listed as
                        // placeholders, but none may be valid, and an empty list passes too.
                        for (const VCard& card : d.HandCards) EXPECT_FALSE(card.IsValid());
                    }
                }
                // The raise was sent before the status request on the same connection, so its log
                // line is there once the snapshot has arrived.
                EXPECT_TRUE(Logged("raise of #1 refused: a raise must be above 0"));
            }
            const VTableView now = LastView(1);
            const VTableSeatView* me = now.Seat(3);
            ASSERT_NE(me, nullptr);
            // Calls when the seat has put in less than the highest bet of the street, otherwise
            // checks. With a highest bet of 100, a seat at 0 calls and a seat already at 100
            // checks.
            if (me->streetBet < now.highestBet) {
                c.Send(CSPTexasCall());
            } else {
                c.Send(CSPTexasCheck());
            }
        }
    }
    // The block above runs only if seat 3 gets a turn after the first result; this makes sure that
    // it did.
    EXPECT_TRUE(askedMidHand);
    // Standing up gives the chips back to the account.
    c.Send(CSPTexasPlayerStandUp());
    const auto stood = c.Wait<SCPTexasPlayerStandUp>();
    EXPECT_EQ(stood.Slot, 3);
    const VTableView v = LastView(1);
    EXPECT_EQ(v.Seat(3), nullptr);
    c.Send(CSPPlayerGameLeave());
    EXPECT_EQ(c.Wait<SCPPlayerGameLeaveResponse>().Result, 0);
}

// Follows the ticket count of an owner: 2 after creating the table, 1 after locking it, 0 after
// switching chat back on. In between, chat is sent that must be relayed and chat that must be
// dropped.
TEST_F(TableServerTest, ChatIsRelayedToTheTableAndTheOwnersSwitchesCostTickets) {
    Start();
    TableClient c(Port());
    c.Login("owner");
    CSPPlayerCreateGame create;
    create.RoomTplId = 1;
    create.AutoRebuy = false;
    create.Buyin = 1000;
    c.Send(create);
    EXPECT_EQ(c.Wait<SCPPlayerTicketUpdate>().Ticket, 2);
    EXPECT_EQ(c.Wait<SCPPlayerCreateGameResponse>().Result, 0);
    const VTexasGameTableSnapshot s = c.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    EXPECT_EQ(s.OwnerId, c.Id());
    EXPECT_TRUE(s.ChatFlag);
    EXPECT_FALSE(s.Locked);

    // Chat needs a seat.
    CSPChatText quick;
    quick.TextIndex = 2;
    c.Send(quick);
    CSPTexasPlayerSitDown sit;
    sit.Slot = 8;
    c.Send(sit);
    EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);
    // The sit-down answer was awaited first. Requests of one connection are handled in order, so
    // the earlier quick text has been judged by now.
    EXPECT_TRUE(Logged("chat text of #1 dropped: not seated"));

    c.Send(quick);
    const auto text = c.Wait<SCPChatText>();
    EXPECT_EQ(text.Slot, 8);
    EXPECT_EQ(text.TextIndex, 2);
    // A quick text travels as its index; the text field stays empty.
    EXPECT_EQ(text.Text, "");
    CSPEmoji emoji;
    emoji.TargetSlot = 0;
    emoji.EmojiId = 7;
    c.Send(emoji);
    const auto thrown = c.Wait<SCPEmoji>();
    EXPECT_EQ(thrown.Slot, 8);
    EXPECT_EQ(thrown.TargetSlot, 0);
    EXPECT_EQ(thrown.EmojiId, 7);
    CSPChatVoice voice;
    voice.Content.assign(300, 0x5a);
    voice.FileName = "clip.amr";
    voice.Seconds = 2;
    c.Send(voice);
    const auto relayed = c.Wait<SCPChatVoice>();
    EXPECT_EQ(relayed.Content, voice.Content);
    EXPECT_EQ(relayed.Slot, 8);
    EXPECT_EQ(relayed.Seconds, 2);

    // A clip whose relay would not fit one packet, an emoji at no seat, a quick text that does not
    // exist: dropped. The heartbeat behind them comes back first.
    voice.Content.assign(40935, 1);
    voice.FileName = "big-clip";
    c.Send(voice);
    // Seats count from 0 and the player sits on 8, the last one, so 9 is the first slot that does
    // not exist.
    emoji.TargetSlot = 9;
    c.Send(emoji);
    quick.TextIndex = 8;
    c.Send(quick);
    CSPLockRoom lockIt;
    lockIt.Locked = true;
    c.Send(lockIt);
    EXPECT_EQ(c.Wait<SCPPlayerTicketUpdate>().Ticket, 1);
    c.Skipped().clear();
    const auto locked = c.Wait<SCPLockRoomResponse>();
    EXPECT_TRUE(c.Skipped().empty()) << "nothing of the dropped chat was relayed";
    EXPECT_EQ(locked.Result, 0);
    EXPECT_TRUE(locked.Locked);
    EXPECT_TRUE(Logged("voice clip of #1 dropped: 40943 bytes"));
    EXPECT_TRUE(Logged("emoji of #1 dropped: no seat 9"));
    EXPECT_TRUE(Logged("chat text of #1 dropped: no quick text 8"));

    // Switching chat off is free; chat is then not relayed; switching it on costs the last ticket.
    CSPEnableChat chat;
    chat.ChatFlag = false;
    c.Send(chat);
    auto answer = c.Wait<SCPEnableChatResponse>();
    EXPECT_EQ(answer.Result, 0);
    EXPECT_FALSE(answer.ChatFlag);
    // Index 1 is an existing quick text and the player is seated, so the switched-off chat is the
    // only reason left to drop it. It is sent between the two switches to be judged while chat is
    // off.
    quick.TextIndex = 1;
    c.Send(quick);
    chat.ChatFlag = true;
    c.Send(chat);
    EXPECT_EQ(c.Wait<SCPPlayerTicketUpdate>().Ticket, 0);
    c.Skipped().clear();
    answer = c.Wait<SCPEnableChatResponse>();
    EXPECT_TRUE(c.Skipped().empty());
    EXPECT_TRUE(answer.ChatFlag);
    EXPECT_TRUE(Logged("chat text of #1 dropped: the table's chat is switched off"));

    // Unlocking is free; locking again without a ticket is refused and changes nothing.
    CSPLockRoom lock;
    lock.Locked = false;
    c.Send(lock);
    EXPECT_FALSE(c.Wait<SCPLockRoomResponse>().Locked);
    lock.Locked = true;
    c.Send(lock);
    const auto refused = c.Wait<SCPLockRoomResponse>();
    EXPECT_NE(refused.Result, 0);
    // The answer to a refused request carries the value that still holds, here the unlocked state
    // from the step before.
    EXPECT_FALSE(refused.Locked);
    // And without a ticket no private table either.
    c.Send(create);
    EXPECT_NE(c.Wait<SCPPlayerCreateGameResponse>().Result, 0);
}

TEST_F(TableServerTest, ALockedTableTakesOnlyItsOwnerAndAnotherPlayerSeesTheOwnersSeatAndLeave) {
    Start();
    // Held by pointer so the test can cut the connection midway with reset. The reference owner
    // dangles after that and must not be used again.
    auto ownerConnection = std::make_unique<TableClient>(Port());
    TableClient& owner = *ownerConnection;
    owner.Login("owner");
    CSPPlayerCreateGame create;
    create.RoomTplId = 1;
    create.Buyin = 1000;
    owner.Send(create);
    EXPECT_EQ(owner.Wait<SCPPlayerCreateGameResponse>().Result, 0);
    // The room number of the new table is what the other players need to join this very table
    // instead of some table of the room type.
    const int32_t room = owner.Wait<SCPTexasGameTableSnapshot>().Snapshot.RoomId;

    TableClient guest(Port());
    guest.Login("guest");
    CSPPlayerGameEnterEx join;
    join.RoomId = room;
    guest.Send(join);
    EXPECT_EQ(guest.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    EXPECT_EQ(guest.Wait<SCPTexasGameTableSnapshot>().Snapshot.RoomId, room);
    // The guest cannot lock somebody else's table.
    CSPLockRoom lock;
    lock.Locked = true;
    guest.Send(lock);
    // Read here so that the next lock answer the guest waits for is the one caused by the owner.
    EXPECT_NE(guest.Wait<SCPLockRoomResponse>().Result, 0);

    CSPTexasPlayerSitDown sit;
    sit.Slot = 7;
    owner.Send(sit);
    // The guest has no seat, yet hears of the owner's: seat changes go to everyone at the table.
    const auto seen = guest.Wait<SCPTexasPlayerSitDown>();
    EXPECT_EQ(seen.Player.Base.AccountId, owner.Id());
    EXPECT_EQ(seen.Slot, 7);
    owner.Send(lock);
    EXPECT_TRUE(guest.Wait<SCPLockRoomResponse>().Locked) << "the new value goes to the whole table";

    TableClient third(Port());
    third.Login("third");
    third.Send(join);
    // The same join let the guest in while the table was open. Now that it is locked the answer is
    // 6, while a room number that does not exist gives 2.
    EXPECT_EQ(third.Wait<SCPPlayerGameEnterResponse>().Result, 6);
    CSPPlayerGameEnterEx nowhere;
    nowhere.RoomId = 4242;
    third.Send(nowhere);
    EXPECT_EQ(third.Wait<SCPPlayerGameEnterResponse>().Result, 2);

    // The owner's connection drops: the table hears the seat go.
    ownerConnection.reset();
    // The seat is given up first and the player leaves after it. Reason 3 is what the others see
    // for a dropped connection.
    const auto stood = guest.Wait<SCPTexasPlayerStandUp>();
    EXPECT_EQ(stood.Slot, 7);
    const auto left = guest.Wait<SCPPlayerLeave>();
    EXPECT_EQ(left.Slot, 7);
    EXPECT_EQ(left.Reason, 3);
}

// Gold goes 300, 700, 1100. The second claim is allowed because 700 is still below 1000; the third
// fails both on the amount and on the count of two.
TEST_F(TableServerTest, ABrokePlayerClaimsReliefChipsUpToTheLimit) {
    VServerConfig config = Config();
    config.startGold = 300;
    config.reliefBelow = 1000;
    config.reliefGold = 400;
    config.reliefCount = 2;
    Start(config);
    TableClient c(Port());
    c.Login("poor");
    CSPPlayerGameEnter enter;
    enter.RoomTplId = 1;  // minimum buy-in 400
    // The account holds 300, less than even the smallest buy-in, so no reduced buy-in is possible
    // and entry is refused.
    enter.Buyin = 4000;
    c.Send(enter);
    EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 4) << "not enough gold";
    c.Send(CSPGetBrokeSupply());
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 700);
    EXPECT_EQ(c.Wait<SCPGetBrokeSupplyResponse>().Result, 0);
    c.Send(CSPGetBrokeSupply());
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 1100);
    EXPECT_EQ(c.Wait<SCPGetBrokeSupplyResponse>().Result, 0);
    // No longer broke, and the claims are used up.
    c.Send(CSPGetBrokeSupply());
    EXPECT_EQ(c.Wait<SCPGetBrokeSupplyResponse>().Result, 1);
}

// The gold shows where the chips are: 199000 while seated with 1000, 200000 after the move, and
// 199600 after sitting down again with the smallest buy-in.
TEST_F(TableServerTest, ChangingTablesMovesThePlayerAtMostOnceInTheCoolDownAndGivesTheChipsBack) {
    Start();
    TableClient c(Port());
    c.Login("mover");
    CSPPlayerGameEnter enter;
    enter.RoomTplId = 1;
    enter.AutoRebuy = true;
    enter.Buyin = 1000;
    c.Send(enter);
    EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    const int32_t first = c.Wait<SCPTexasGameTableSnapshot>().Snapshot.RoomId;
    CSPTexasPlayerSitDown sit;
    // The request names only a seat; the amount comes from the entry packet, or later from the
    // player's settings.
    sit.Slot = 6;
    c.Send(sit);
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 199000) << "the buy-in named at entry";
    EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);

    c.Send(CSPPlayerChangeGame());
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 200000) << "the seat's chips back (no hand was dealt)";
    EXPECT_EQ(c.Wait<SCPPlayerChangeGameResponse>().Result, 0);
    const VTexasGameTableSnapshot second = c.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    EXPECT_NE(second.RoomId, first);
    // The move does not bring a seat along: the player arrives as an onlooker and must sit down
    // again.
    EXPECT_EQ(second.LocalSlot, -1);
    // Bots do not keep a table open; it closes once the last client has gone.
    EXPECT_TRUE(Logged("table " + std::to_string(first) + " closed: nobody left"));

    // The clock has not moved since the first change, so this one falls in the cool-down. Five
    // seconds later the same request works.
    c.Send(CSPPlayerChangeGame());
    EXPECT_EQ(c.Wait<SCPPlayerChangeGameResponse>().Result, 2) << "too soon";
    VClock::AdvanceSeconds(5);
    c.Send(CSPPlayerChangeGame());
    EXPECT_EQ(c.Wait<SCPPlayerChangeGameResponse>().Result, 0);
    EXPECT_NE(c.Wait<SCPTexasGameTableSnapshot>().Snapshot.RoomId, second.RoomId);

    // The settings change the next buy-in.
    CSPTexasUpdateSetting setting;
    setting.AutoRebuy = false;
    setting.ChipCarriedSetting = 100;  // below the room's smallest: the smallest is taken
    c.Send(setting);
    EXPECT_EQ(c.Wait<SCPTexasUpdateSettingResponse>().Result, 0);
    // Reuses the earlier sit packet at the new table. The setting of 100 is lifted to the room's
    // smallest buy-in of 400, hence 200000 - 400 = 199600.
    c.Send(sit);
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 200000 - 400);
    const auto sat = c.Wait<SCPTexasPlayerSitDown>();
    EXPECT_EQ(sat.Player.Chip, 400);
}

// The same name gives the same account id, so the second connection replaces the first and keeps
// its place at the table.
TEST_F(TableServerTest, ASecondLoginOfTheAccountTakesOverItsSeat) {
    Start();
    TableClient first(Port());
    first.Login("same");
    CSPPlayerGameEnter enter;
    enter.RoomTplId = 1;
    enter.Buyin = 400;
    first.Send(enter);
    EXPECT_EQ(first.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    CSPTexasPlayerSitDown sit;
    sit.Slot = 5;
    first.Send(sit);
    EXPECT_EQ(first.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);

    TableClient second(Port());
    second.Login("same");
    EXPECT_EQ(second.Id(), first.Id());
    EXPECT_EQ(first.Wait<SCPDisconnect>().Reason, 0) << "the older connection hears of the new login";
    second.Send(CSPUpdatePlayerStatus());
    EXPECT_EQ(second.Wait<SCPGameStatus>().Status, 1);
    const VTexasGameTableSnapshot s = second.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    // The new connection has neither entered nor sat down, yet the snapshot puts it on seat 5: the
    // seat belongs to the account, not to the connection.
    EXPECT_EQ(s.LocalSlot, 5);
    // The old connection's requests no longer count.
    first.Send(CSPTexasPlayerStandUp());
    second.Send(CSPTexasPlayerStandUp());
    EXPECT_EQ(second.Wait<SCPTexasPlayerStandUp>().Slot, 5);
}

}  // namespace
