// Each table packet from the server, decoded by the real factory: its state change, its signals with
// their arguments, its toasts, boxes and overlay, and its log lines.
#include "TableFixture.h"

namespace {

// Builds a packet of type X, lets the callback set its fields and returns it as the base type, so
// that packets of different types fit in one table of cases. The callback runs while the type is
// still X; fields it does not set keep their defaults.
template <class X, class F>
std::shared_ptr<VPacket> Make(F fill) {
    auto packet = std::make_shared<X>();
    fill(*packet);
    return packet;
}

// Returns a copy of the entry for the slot, or a default entry when nobody holds it. A missing
// seat therefore does not crash a check, but it can satisfy one that expects a default value;
// compare a field such as the name or the slot as well.
VTexasGamePlayerData Entry(const VTexasGameTableSnapshot& s, int slot) {
    for (const VTexasGamePlayerData& p : s.Players)
        if (p.Slot == slot) return p;
    return VTexasGamePlayerData();
}

using TableHandlers = TableFixture;

// Table driven: for each case the loop enters the base table, delivers one packet and compares the
// recorded signals, toasts and log lines exactly, so an extra message fails as much as a missing
// one. The base table seats players at slots 0, 3 and 5, with the local player at 3.
TEST_F(TableHandlers, EachPacketChangesItsStateRaisesItsSignalsAndShowsItsMessages) {
    const struct Case {
        const char* what;
        std::shared_ptr<VPacket> packet;
        // Signals in the order raised, written as a name with its arguments. An empty list means
        // that no signal may be raised.
        std::vector<std::string> events;
        std::vector<std::string> toasts;  // localisation keys, or texts written out
        std::vector<std::string> logs;    // the table's own lines, in order
        // Optional look at the module's state after delivery. Cases without it pin just the
        // signals and messages.
        std::function<void(const VGameModule&)> check = nullptr;
    } cases[] = {
        {"an accepted entry",
         Make<SCPPlayerGameEnterResponse>([](auto& p) { p.Result = 0; }),
         {},
         {},
         {"Send========== SCPPlayerGameEnterResponse"}},
        {"a refused entry goes to the lobby",
         Make<SCPPlayerGameEnterResponse>([](auto& p) { p.Result = 4; }),
         {"GameEnterRefused(4)"},
         {},
         {"Send========== SCPPlayerGameEnterResponse"}},
        {"a created table",
         Make<SCPPlayerCreateGameResponse>([](auto& p) { p.Result = 0; }),
         {},
         {},
         {"Send========== SCPPlayerCreateGameResponse"}},
        {"no room to create",
         Make<SCPPlayerCreateGameResponse>([](auto& p) { p.Result = 2; }),
         {},
         {"game_enter_no_room"},
         {"Send========== SCPPlayerCreateGameResponse"}},
        {"creating failed",
         Make<SCPPlayerCreateGameResponse>([](auto& p) { p.Result = 3; }),
         {},
         {"game_enter_fail"},
         {"Send========== SCPPlayerCreateGameResponse"}},
        {"creating failed, negative code",
         Make<SCPPlayerCreateGameResponse>([](auto& p) { p.Result = -1; }),
         {},
         {"game_enter_fail"},
         {"Send========== SCPPlayerCreateGameResponse"}},
        {"a typed text from a seat",
         Make<SCPChatText>([](auto& p) {
             p.Slot = 0;
             // The index -1 goes with a typed text. The packet carries no name: "Ann" in the
             // signal and in the stored message is looked up from slot 0.
             p.TextIndex = -1;
             p.Text = "hi all";
             p.Sex = 2;
         }),
         {"ChatText(0,Ann,-1,hi all,2)"},
         {},
         {"Send========== SCPChatText"},
         [](const VGameModule& m) {
             // back() on an empty list is undefined, hence the ASSERT. It leaves this lambda
             // alone, so the loop goes on with the following cases.
             ASSERT_FALSE(m.GetMessage().empty());
             const MessageData& e = m.GetMessage().back();
             EXPECT_EQ(e.Type, MessageData::TextEntry);
             EXPECT_EQ(e.TextIndex, -1);
             EXPECT_EQ(e.Text, "hi all");
             EXPECT_EQ(e.Name, "Ann");
             EXPECT_EQ(e.Slot, 0);
             EXPECT_EQ(e.Sex, 2);
         }},
        {"a quick text from an empty seat",
         Make<SCPChatText>([](auto& p) {
             // Nobody sits at slot 8. The message is still stored and signalled, with an empty
             // name in place of a player's.
             p.Slot = 8;
             p.TextIndex = 3;
             p.Sex = 1;
         }),
         {"ChatText(8,,3,,1)"},
         {},
         {"Send========== SCPChatText"},
         [](const VGameModule& m) {
             ASSERT_FALSE(m.GetMessage().empty());
             EXPECT_EQ(m.GetMessage().back().Name, "");
             EXPECT_EQ(m.GetMessage().back().TextIndex, 3);
             EXPECT_EQ(m.GetMessage().back().Slot, 8);
         }},
        {"a face",
         Make<SCPChatFace>([](auto& p) {
             p.Slot = 3;
             p.FaceId = "face_12";
         }),
         {"ChatFace(3,face_12)"},
         {},
         {"Send========== SCPChatFace"}},
        {"a thrown emoji",
         Make<SCPEmoji>([](auto& p) {
             p.Slot = 0;
             // The thrower comes first and the target second in the signal, so distinct slots are
             // used to show a swap.
             p.TargetSlot = 5;
             p.EmojiId = 7;
         }),
         {"Emoji(0,5,7)"},
         {},
         {"Send========== SCPEmoji"}},
        {"chat switched to true",
         Make<SCPEnableChatResponse>([](auto& p) { p.ChatFlag = true; }),
         {"EnableChat(1)"},
         {"unenablechat"},
         {"Get========== SCPEnableChatResponse ErrorCode = 0"},
         [](const VGameModule& m) { EXPECT_TRUE(m.GetSnapshot().ChatFlag); }},
        {"chat switch refused",
         Make<SCPEnableChatResponse>([](auto& p) {
             p.Result = 1;
             // The packet carries true on purpose. The table's flag is false, so a handler that
             // applied the value without looking at Result would be caught by the check below.
             p.ChatFlag = true;
         }),
         {},
         {},
         {"Get========== SCPEnableChatResponse ErrorCode = 1"},
         [](const VGameModule& m) { EXPECT_FALSE(m.GetSnapshot().ChatFlag); }},
        {"table locked",
         Make<SCPLockRoomResponse>([](auto& p) { p.Locked = true; }),
         {"RoomLock(1)"},
         {"lockroom"},
         {"Get========== SCPLockRoomResponse Locked = 1"},
         [](const VGameModule& m) { EXPECT_TRUE(m.GetSnapshot().Locked); }},
        {"lock refused",
         Make<SCPLockRoomResponse>([](auto& p) {
             // A negative code refuses just as a positive one does. The log line shows the value
             // in the packet, 1, although the table stays open.
             p.Result = -2;
             p.Locked = true;
         }),
         {},
         {},
         {"Get========== SCPLockRoomResponse Locked = 1"},
         [](const VGameModule& m) { EXPECT_FALSE(m.GetSnapshot().Locked); }},
        {"a seat's chips",
         Make<SCPGamePlayerChipUpdate>([](auto& p) {
             p.Slot = 0;
             // Too large for 32 bits: cut to an unsigned 32-bit value it would read 705032704, so
             // a narrow field anywhere on the way shows up.
             p.Chip = 5000000000LL;
         }),
         // The listener still sees the old chips.
         {"ChipUpdate(0,5000000000,1000)"},
         {},
         {"Get========== SCPGamePlayerChipUpdate Slot = 0 Chip = 5000000000"},
         [](const VGameModule& m) { EXPECT_EQ(Entry(m.GetSnapshot(), 0).SeatChip, 5000000000LL); }},
        {"chips of an empty seat",
         Make<SCPGamePlayerChipUpdate>([](auto& p) {
             // For a seat nobody holds the signal still goes out, with -1 where the old chips
             // would stand. The snapshot must stay equal to the base table, so no entry may be
             // created for the slot.
             p.Slot = 4;
             p.Chip = 10;
         }),
         {"ChipUpdate(4,10,-1)"},
         {},
         {"Get========== SCPGamePlayerChipUpdate Slot = 4 Chip = 10"},
         [](const VGameModule& m) { EXPECT_TRUE(m.GetSnapshot() == BaseTable()); }},
        {"the next blinds",
         Make<SCPGameNextBlindsNotify>([](auto& p) {
             p.BigBlind = 40;
             p.SecondsLeft = 120;
         }),
         {"NextBlinds(40,120)"},
         {},
         {"Get========== SCPGameNextBlindsNotify"}},
        {"the blinds go up",
         Make<SCPGameBlindsUpdate>([](auto& p) { p.BigBlind = 101; }),
         {"BlindsUpdate(101)"},
         {"=game_blind_up 50/101"},
         {"Get========== SCPGameBlindsUpdate"}},
        {"the settings answer",
         Make<SCPTexasUpdateSettingResponse>([](auto& p) { p.Result = 3; }),
         {},
         {},
         {"Get========== SCPTexasUpdateSettingResponse"}},
        {"another player sits down",
         Make<SCPTexasPlayerSitDown>([](auto& p) {
             p.Player.Base.AccountId = 11;
             p.Player.Base.Name = "Cy";
             // The seat's chips are taken from the player's data in this packet: 300 here becomes
             // the entry's SeatChip.
             p.Player.Chip = 300;
             p.Slot = 4;
         }),
         {"SitDown(player11,4,0.5)"},
         {},
         {"Get========== SCPTexasPlayerSitDown", "Get========== SCPTexasPlayerSitDown Slot = 4"},
         [](const VGameModule& m) {
             const VTexasGamePlayerData e = Entry(m.GetSnapshot(), 4);
             EXPECT_EQ(e.Player.Base.Name, "Cy");
             EXPECT_EQ(e.Slot, 4);
             EXPECT_EQ(e.SeatChip, 300);
             EXPECT_FALSE(e.Playing);
             // The account id 11 is not the local player's, so neither the local slot nor the
             // local state may move.
             EXPECT_EQ(m.GetSnapshot().LocalSlot, 3);
             EXPECT_EQ(m.GetPlayerState(), Table_PlayerState_None);
         }},
        {"a player sits on an occupied seat",
         Make<SCPTexasPlayerSitDown>([](auto& p) {
             p.Player.Base.AccountId = 12;
             p.Player.Base.Name = "Dee";
             p.Slot = 0;
         }),
         {"SitDown(player12,0,0.5)"},
         {},
         {"Get========== SCPTexasPlayerSitDown", "Get========== SCPTexasPlayerSitDown Slot = 0"},
         [](const VGameModule& m) {
             // The newcomer replaces the entry of slot 0. Appending would leave four entries, two
             // of them for the same slot, and a lookup by slot could still find Ann.
             EXPECT_EQ(m.GetSnapshot().Players.size(), 3u);
             EXPECT_EQ(m.GetPlayerName(0), "Dee");
         }},
        {"the local player sits down",
         Make<SCPTexasPlayerSitDown>([](auto& p) {
             // The local player is recognised by the account id, not by the slot. That is what
             // moves LocalSlot from 3 to 6 and sets the state to seated.
             p.Player.Base.AccountId = kLocalId;
             p.Slot = 6;
         }),
         {"SitDown(player42,6,0.5)"},
         {},
         {"Get========== SCPTexasPlayerSitDown", "Get========== SCPTexasPlayerSitDown Slot = 6"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetSnapshot().LocalSlot, 6);
             EXPECT_EQ(m.GetPlayerState(), Table_PlayerState_Seated);
         }},
        {"another player stands up",
         Make<SCPTexasPlayerStandUp>([](auto& p) { p.Slot = 0; }),
         {"StandUp(0,0,1)"},
         {},
         {"Get========== SCPTexasPlayerStandUp", "Get========== SCPTexasPlayerStandUp Slot = 0"},
         [](const VGameModule& m) {
             // The entry is removed, not just marked, so a lookup by slot gives null afterwards.
             // Callers have to check for that.
             EXPECT_EQ(m.GetPlayerData(0), nullptr);
             EXPECT_EQ(m.GetSnapshot().LocalSlot, 3);
         }},
        {"the local player stands up out of chips",
         Make<SCPTexasPlayerStandUp>([](auto& p) {
             // Slot 3 is the local player's, so LocalSlot goes back to -1, the value for having no
             // seat. The reason is passed on in the signal and shows no toast.
             p.Slot = 3;
             p.Reason = 2;
         }),
         {"StandUp(3,2,1)"},
         {},
         {"Get========== SCPTexasPlayerStandUp", "Get========== SCPTexasPlayerStandUp Slot = 3"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetSnapshot().LocalSlot, -1); }},
        {"the count-down",
         Make<SCPTexasRoundCountDown>([](auto& p) { p.CountDown = 5; }),
         {"CountDown(5)"},
         {},
         {"Get========== SCPTexasRoundCountDown"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetTableStateType(), 1); }},
        {"the deal",
         Make<SCPTexasPreFlop>([](auto& p) {
             // The dealer, small blind and big blind are three different slots, so that a mix-up
             // between them changes the result.
             p.DealerSlot = 0;
             p.SmallBlindSlot = 3;
             p.BigBlindSlot = 5;
             p.BigBlind = 20;
             p.HandCards = {Card(3, 12), Card(0, 11)};
             p.PlayingSlots = {0, 3, 5};
         }),
         {"PreFlop([3:12,0:11],[0,3,5],[0,3,5],20)"},
         {},
         {"Get========== SCPTexasPreFlop", "Get========== SCPTexasPreFlop HandColor = 3 HandNumber = 12",
          "Get========== SCPTexasPreFlop HandColor = 0 HandNumber = 11"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetTableStateType(), 2);
             const VTableHand& h = m.GetHand();
             EXPECT_EQ(h.DealerSlot, 0);
             EXPECT_EQ(h.SmallBlindSlot, 3);
             EXPECT_EQ(h.BigBlindSlot, 5);
             EXPECT_EQ(h.HoleCards.size(), 2u);
             EXPECT_EQ(h.DealtSlots, (std::vector<int>{0, 3, 5}));
             // The packet gives the big blind alone; the small one is half of it. With 20 that
             // puts 10 in front of slot 3 and 20 in front of slot 5, while the dealer at slot 0
             // has bet nothing.
             EXPECT_EQ(h.GetStreetBet(3), 10);
             EXPECT_EQ(h.GetStreetBet(5), 20);
             EXPECT_EQ(h.GetStreetBet(0), 0);
         }},
        {"the flop",
         Make<SCPTexasFlopRound>([](auto& p) {
             // The flop logs one line for each card. That is why the empty flop in the next case
             // logs nothing, though it still raises its signal and moves the state to 3.
             p.Cards = {Card(1, 0), Card(2, 5), Card(3, 9)};
         }),
         {"Flop([1:0,2:5,3:9])"},
         {},
         {"Get========== SCPTexasFlopRound HandColor = 1 HandNumber = 0",
          "Get========== SCPTexasFlopRound HandColor = 2 HandNumber = 5",
          "Get========== SCPTexasFlopRound HandColor = 3 HandNumber = 9"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetTableStateType(), 3);
             EXPECT_EQ(m.GetHand().CommonCards.size(), 3u);
         }},
        {"an empty flop",
         Make<SCPTexasFlopRound>([](auto&) {}),
         {"Flop([])"},
         {},
         {},
         [](const VGameModule& m) { EXPECT_EQ(m.GetTableStateType(), 3); }},
        {"the turn",
         Make<SCPTexasTurnRound>([](auto& p) { p.Card = Card(2, 11); }),
         {"Turn(2:11)"},
         {},
         {"Get========== SCPTexasTurnRound HandColor = 2 HandNumber = 11"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetTableStateType(), 4);
             // The case sends a turn with no flop packet before it, and the card must still land
             // at index 3 of four. The size is asserted first because the next line indexes the
             // list.
             ASSERT_EQ(m.GetHand().CommonCards.size(), 4u);
             // Card numbers are indices, not face values: 11 is the king and, in the next case, 12
             // is the ace.
             EXPECT_EQ(m.GetHand().CommonCards[3].mNumber, ECardNumber_K);
         }},
        {"the river",
         Make<SCPTexasRiverRound>([](auto& p) { p.Card = Card(0, 12); }),
         {"River(0:12)"},
         {},
         {"Get========== HandleRiverRound HandColor = 0 HandNumber = 12"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetTableStateType(), 5);
             // As with the turn, the river has a fixed place: index 4 of five, even when the case
             // delivers no earlier street.
             ASSERT_EQ(m.GetHand().CommonCards.size(), 5u);
             EXPECT_EQ(m.GetHand().CommonCards[4].mNumber, ECardNumber_A);
         }},
        {"the seat to act",
         Make<SCPTexasPollingMenu>([](auto& p) {
             p.Slot = 3;
             p.TimeLeft = 15;
         }),
         {"Polling(3,15)"},
         {},
         {"Get========== SCPTexasPollingMenu Slot= 3 TimeLeft = 15"},
         [](const VGameModule& m) {
             // Both the slot and the time left are kept in the hand as well as signalled, so a
             // view that opens later can still read whose turn it is.
             EXPECT_EQ(m.GetHand().TurnSlot, 3);
             EXPECT_EQ(m.GetHand().TurnTimeLeft, 15);
         }},
        {"a call",
         Make<SCPTexasCall>([](auto& p) {
             p.Slot = 5;
             // Bet is the amount of this action and BetTotal what the seat has in front of it on
             // this street. The mirror takes the total as it is: 40, not 20, and without adding
             // the two to 60.
             p.Bet = 20;
             p.BetTotal = 40;
         }),
         {"Call(5,20,40)"},
         {},
         {"Get========== SCPTexasCall Slot= 5"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetHand().GetStreetBet(5), 40); }},
        {"a fold",
         Make<SCPTexasFold>([](auto& p) { p.Slot = 5; }),
         {"Fold(5,1)"},
         {},
         {"Get========== SCPTexasFold Slot= 5"},
         [](const VGameModule& m) { EXPECT_TRUE(Entry(m.GetSnapshot(), 5).Folded); }},
        {"a fold of an empty seat",
         Make<SCPTexasFold>([](auto& p) { p.Slot = 7; }),
         {"Fold(7,0)"},
         {},
         {"Get========== SCPTexasFold Slot= 7"},
         [](const VGameModule& m) { EXPECT_TRUE(m.GetSnapshot() == BaseTable()); }},
        {"a check",
         Make<SCPTexasCheck>([](auto& p) { p.Slot = 3; }),
         {"Check(3)"},
         {},
         {"Get========== SCPTexasCheck Slot = 3"}},
        {"a raise beyond 32 bits",
         Make<SCPTexasRaise>([](auto& p) {
             p.Slot = 3;
             // Both amounts exceed 32 bits and differ by 20, so the check tells a truncated value
             // from one read out of the wrong field.
             p.Bet = 5000000000LL;
             p.BetTotal = 5000000020LL;
         }),
         {"Raise(3,5000000000,5000000020)"},
         {},
         {"Get========== SCPTexasRaise Slot = 3 Bet = 5000000000 BetTotal = 5000000020"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetHand().GetStreetBet(3), 5000000020LL); }},
        {"the pots",
         Make<SCPTexasUpdatePots>([](auto& p) {
             // The second pot needs 64 bits. The list replaces the stored pots in the order given,
             // and the log line holds their number, not their amounts.
             p.Pots = {100, 5000000000LL};
         }),
         {"Pots([100,5000000000])"},
         {},
         {"Get========== SCPTexasUpdatePots num = 2"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetHand().Pots, (std::vector<long long>{100, 5000000000LL}));
         }},
        {"the shown hands",
         Make<SCPTexasPlayerHands>([](auto& p) {
             VTexasGamePlayerHand h;
             h.Slot = 0;
             // Other players' cards go to ShownHands by slot, apart from the local player's
             // HoleCards.
             h.HandCards = {Card(1, 1), Card(2, 2)};
             p.Hands = {h};
         }),
         {"Hands([0=[1:1,2:2]])"},
         {},
         {"Get========== SCPTexasPlayerHands Slot = 0 HandColor = 1 HandNumber = 1",
          "Get========== SCPTexasPlayerHands Slot = 0 HandColor = 2 HandNumber = 2"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetHand().ShownHands.size(), 1u); }},
        {"the result",
         Make<SCPTexasRoundResult>([](auto& p) {
             VTexasRoundResultItem a, b;
             a.Slot = 0;
             // WinChip is a net figure and can be negative, while the pot below lists the gross
             // share: slot 0 takes the pot of 600 and gains 300, and slot 3 loses 300.
             a.WinChip = 300;
             b.Slot = 3;
             b.WinChip = -300;
             VTexasPotResult pot;
             pot.Chip = 600;
             VPotItem share;
             share.Slot = 0;
             share.Chip = 600;
             pot.Winners = {share};
             p.Items = {a, b};
             p.PotResults = {pot};
         }),
         {"Result([0=300,3=-300],[600>0:600;])"},
         {},
         {"Get========== SCPTexasRoundResult"},
         [](const VGameModule& m) { EXPECT_EQ(m.GetTableStateType(), 6); }},
        {"another seat vacated",
         Make<SCPPlayerLeave>([](auto& p) {
             p.Slot = 0;
             // The same reason at the local seat shows a toast in the next case. For another
             // player's seat the signal goes out alone, and LocalSlot stays 3.
             p.Reason = 3;
         }),
         {"Leave(0)"},
         {},
         {"Get========== SCPPlayerLeave Slot = 0"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetPlayerData(0), nullptr);
             EXPECT_EQ(m.GetSnapshot().LocalSlot, 3);
         }},
        {"the local seat lost its connection",
         Make<SCPPlayerLeave>([](auto& p) {
             p.Slot = 3;
             // For the local seat the reason picks the toast: 1 gives "leave_no_chip", 3
             // "leave_disconnect" and 4 "leave_room_destory". Reason 2 shows none, as the last of
             // these cases checks.
             p.Reason = 3;
         }),
         {"Leave(3)"},
         {"leave_disconnect"},
         {"Get========== SCPPlayerLeave Slot = 3"},
         [](const VGameModule& m) {
             EXPECT_EQ(m.GetPlayerData(3), nullptr);
             EXPECT_EQ(m.GetSnapshot().LocalSlot, -1);
         }},
        {"the local seat's table closed",
         Make<SCPPlayerLeave>([](auto& p) {
             p.Slot = 3;
             p.Reason = 4;
         }),
         {"Leave(3)"},
         {"leave_room_destory"},
         {"Get========== SCPPlayerLeave Slot = 3"}},
        {"the local seat ran out of chips",
         Make<SCPPlayerLeave>([](auto& p) {
             p.Slot = 3;
             p.Reason = 1;
         }),
         {"Leave(3)"},
         {"leave_no_chip"},
         {"Get========== SCPPlayerLeave Slot = 3"}},
        {"the local seat left for another reason",
         Make<SCPPlayerLeave>([](auto& p) {
             p.Slot = 3;
             p.Reason = 2;
         }),
         {"Leave(3)"},
         {},
         {"Get========== SCPPlayerLeave Slot = 3"}},
        {"the tournament result",
         Make<SCPSNGResult>([](auto& p) {
             // The rank reaches the signal but not the log line, which names the two awards.
             p.Rank = 2;
             p.GoldAward = 500;
             p.DiamondAward = 3;
         }),
         {"SNG(2,500,3)"},
         {},
         {"Get========== SCPSNGResult GoldAward = 500, DiamondAward = 3"}},
        {"relief offered",
         Make<SCPBrokeSupplyNotify>([](auto& p) {
             p.SupplyGold = 2000;
             p.BrokeSupplyNum = 1;
             p.BrokeSupplyMaxNum = 3;
         }),
         {"BrokeSupplyNotify(2000,1,3)"},
         {},
         {"Get========== SCPBrokeSupplyNotify",
          "Get========== SCPBrokeSupplyNotify SupplyGold = 2000 BrokeSupplyNum = 1 BrokeSupplyMaxNum = 3"}},
        {"changing tables too often",
         Make<SCPPlayerChangeGameResponse>([](auto& p) { p.Result = 2; }),
         {},
         {"switch_too_frequently"},
         {}},
        {"a table change", Make<SCPPlayerChangeGameResponse>([](auto& p) { p.Result = 0; }), {}, {}, {}},
        {"a table change refused otherwise",
         Make<SCPPlayerChangeGameResponse>([](auto& p) { p.Result = 1; }),
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entering the table again undoes what the previous case changed and leaves the records
        // empty, so the cases do not depend on their order.
        EnterTable();
        // A packet that cannot be delivered stops the whole test, because the comparisons after it
        // would mean nothing.
        ASSERT_TRUE(peer.Deliver(*c.packet));
        EXPECT_EQ(events, c.events);
        std::vector<std::string> toasts;
        // Turns the expected keys into shown texts. A leading '=' marks a key followed by literal
        // text: "=game_blind_up 50/101" becomes the text of "game_blind_up" plus " 50/101", the
        // space included. Such an entry must contain a space, or substr throws. The 50 is the
        // small blind, half of 101 rounded down.
        for (const std::string& t : c.toasts)
            toasts.push_back(t[0] == '=' ? Text(t.substr(1, t.find(' ') - 1).c_str()) + t.substr(t.find(' '))
                                         : Text(t.c_str()));
        EXPECT_EQ(Toasts(), toasts);
        EXPECT_TRUE(Prompts().empty());
        EXPECT_EQ(TableLogs(), c.logs);
        if (c.check) c.check(*M());
    }
}

TEST_F(TableHandlers, TheAnswersToWaitingRequestsAndTheTournamentResultHideTheOverlay) {
    const struct {
        const char* what;
        std::shared_ptr<VPacket> packet;
        // The false cases matter as much as the true ones: a handler that hid the overlay for any
        // packet would pass without them.
        bool hides;
    } cases[] = {
        {"entry answer", Make<SCPPlayerGameEnterResponse>([](auto& p) { p.Result = 4; }), true},
        {"create answer", Make<SCPPlayerCreateGameResponse>([](auto& p) { p.Result = 2; }), true},
        {"settings answer", Make<SCPTexasUpdateSettingResponse>([](auto&) {}), true},
        {"tournament result", Make<SCPSNGResult>([](auto&) {}), true},
        {"refused leave", Make<SCPPlayerGameLeaveResponse>([](auto& p) { p.Result = 1; }), true},
        {"a chip update", Make<SCPGamePlayerChipUpdate>([](auto&) {}), false},
        {"a table change answer", Make<SCPPlayerChangeGameResponse>([](auto& p) { p.Result = 2; }), false},
        {"the relief answer", Make<SCPGetBrokeSupplyResponse>([](auto&) {}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnterTable();
        // Shown after entering the table, so that nothing done on entry can take it away again.
        // The ASSERT makes sure that it is up; otherwise the hiding cases would pass without a
        // handler doing anything.
        VLoading::Show();
        ASSERT_TRUE(Overlay());
        ASSERT_TRUE(peer.Deliver(*c.packet));
        EXPECT_EQ(Overlay(), !c.hides);
    }
}

TEST_F(TableHandlers, ASnapshotInTheLobbyClosesTheLobbyAndOpensTheTable) {
    VTexasGameTableSnapshot table = BaseTable();
    table.StateType = 3;
    table.CommonCards = {Card(0, 1), Card(1, 2), Card(2, 3)};
    table.Pots = {60};
    table.TurnSlot = 5;
    table.TurnTimeLeft = 9;
    table.DealerSlot = 0;
    // Players[1] is the local player at slot 3. The bet and cards set here must turn up in the
    // hand under that slot and as the hole cards.
    table.Players[1].Playing = true;
    table.Players[1].StreetBet = 40;
    table.Players[1].HandCards = {Card(3, 12), Card(3, 11)};
    // Values left over from an earlier table, all different from what is expected afterwards, so
    // the checks below prove that the snapshot resets them.
    M()->SetPlayerState(Table_PlayerState_Playing);
    M()->SetPlayerBetState(Table_PlayerBetState_Call);
    M()->SetMaxPlayerNum(5);
    M()->SetLodSlotSelf(2);
    // Set by the listener below when the snapshot it receives and the one stored in the module
    // both equal the table. This pins the order: store first, then signal, so that a listener may
    // read the module.
    bool storedWhileRaised = false;
    M()->mTableSnapshotEvent.Add(
        [&](const VTexasGameTableSnapshot& s) {
            storedWhileRaised = s == table && M()->GetSnapshot() == table;
        },
        &table);

    SCPTexasGameTableSnapshot packet;
    packet.Snapshot = table;
    ASSERT_TRUE(peer.Deliver(packet));
    // The listener refers to local variables of this test and has to go before they do. The
    // address of the table serves as the key under which it was added.
    M()->mTableSnapshotEvent.Remove(&table);
    // The order matters: the game view has to be open before the snapshot signal, or the new view
    // would miss it.
    EXPECT_EQ(events, (std::vector<std::string>{"CloseHall()", "OpenGameView()", "Snapshot(room77)"}));
    EXPECT_TRUE(storedWhileRaised);
    EXPECT_TRUE(M()->GetSnapshot() == table);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_None);
    EXPECT_EQ(M()->GetPlayerBetState(), Table_PlayerBetState_None);
    EXPECT_EQ(M()->GetMaxPlayerNum(), 9);
    EXPECT_EQ(M()->GetLodSlotSelf(), 0);
    // Just the last line is compared, since this test does not clear the records by entering a
    // table first.
    EXPECT_EQ(TableLogs().back(), "Get========== SCPTexasGameTableSnapshot RoomId = 77 StateType = 3");

    // The running hand as the snapshot gives it.
    const VTableHand& hand = M()->GetHand();
    EXPECT_EQ(hand.CommonCards.size(), 3u);
    EXPECT_EQ(hand.Pots, std::vector<long long>{60});
    EXPECT_EQ(hand.TurnSlot, 5);
    EXPECT_EQ(hand.TurnTimeLeft, 9);
    EXPECT_EQ(hand.DealerSlot, 0);
    EXPECT_EQ(hand.GetStreetBet(3), 40);
    EXPECT_EQ(hand.HoleCards.size(), 2u);
    // Slot 3 counts as dealt in because its entry was set to playing above; slot 0 is seated but
    // not in the hand.
    EXPECT_EQ(hand.DealtSlots, (std::vector<int>{3, 5}));
}

TEST_F(TableHandlers, ASnapshotAtATableClosesTheOldTableScreenFirst) {
    // The player's state alone decides on the extra CloseGameView(). The lobby test above starts
    // without it and gets no such signal.
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    VTexasGameTableSnapshot table = BaseTable();
    table.RoomId = 78;
    SCPTexasGameTableSnapshot packet;
    packet.Snapshot = table;
    ASSERT_TRUE(peer.Deliver(packet));
    EXPECT_EQ(events, (std::vector<std::string>{"CloseGameView()", "CloseHall()", "OpenGameView()",
                                                "Snapshot(room78)"}));
    EXPECT_EQ(M()->GetSnapshot().RoomId, 78);
}

TEST_F(TableHandlers, AnAcceptedLeaveClosesTheTableAndOpensTheLobbyInTheLobbyState) {
    EnterTable();
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    VLoading::Show();
    // Left at its default Result, which counts as accepted.
    SCPPlayerGameLeaveResponse packet;
    ASSERT_TRUE(peer.Deliver(packet));
    // The lobby opens with the state already set: it picks its music by it.
    EXPECT_EQ(events, (std::vector<std::string>{"CloseGameView()", "OpenHall(1)"}));
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    EXPECT_FALSE(Overlay());
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(TableLogs(), std::vector<std::string>{"Send========== SCPPlayerGameLeaveResponse"});
}

TEST_F(TableHandlers, ARefusedLeaveOffersToQuitTheApp) {
    EnterTable();
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    SCPPlayerGameLeaveResponse packet;
    // Any screen change would show in the events. A refusal raises none and leaves the player in
    // the game state; the box is the whole reaction.
    packet.Result = 1;
    ASSERT_TRUE(peer.Deliver(packet));
    EXPECT_TRUE(events.empty());
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(LabelOf(prompts[0]), Text("exit_game_confirm"));
    EXPECT_FALSE(IsSingle(prompts[0]));
    // Cancel closes the box and changes nothing else, so the same refusal can arrive a second time
    // below.
    ASSERT_TRUE(Answer(prompts[0], "Button_cancel"));
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Game);

    ASSERT_TRUE(peer.Deliver(packet));
    // The list has to be fetched again: the earlier box is closed, and this is a new one for the
    // second refusal.
    prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_TRUE(Answer(prompts[0], "Button_sure"));
    // Confirming ends the director, which is what quits the app. This comes last because the test
    // has no way back from it.
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
}

TEST_F(TableHandlers, AGrantedReliefClosesThePopupAndEitherAnswerShowsItsBox) {
    const struct {
        // Signed, so that a negative code can be tried too. Zero grants the relief; 1 and -3 both
        // count as failures and share one text.
        int8_t code;
        std::vector<std::string> events;
        const char* key;
    } cases[] = {{0, {"BrokeSupplyResponse()"}, "mail_receive_item_success"},
                 {1, {}, "receive_item_fail"},
                 {-3, {}, "receive_item_fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EnterTable();
        SCPGetBrokeSupplyResponse packet;
        packet.Result = c.code;
        ASSERT_TRUE(peer.Deliver(packet));
        // The signal that closes the popup goes out for a grant alone. After a failure the list is
        // empty and the popup stays.
        EXPECT_EQ(events, c.events);
        auto prompts = Prompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(LabelOf(prompts[0]), Text(c.key));
        EXPECT_TRUE(IsSingle(prompts[0]));
        // The box must be answered before the next round, which expects to find exactly one.
        ASSERT_TRUE(Answer(prompts[0], "Button_sure_single"));
        EXPECT_TRUE(Prompts().empty());
        EXPECT_TRUE(TableLogs().empty());
    }
}

// A hand as a server deals it, with what the mirror must hold after each packet.
TEST_F(TableHandlers, AWholeHandIsFollowedSeatBySeat) {
    EnterTable();
    // The ASSERT inside leaves this lambda and not the test, so a failed delivery is reported
    // while the following steps still run.
    const auto deliver = [this](const VPacket& packet) { ASSERT_TRUE(peer.Deliver(packet)); };
    // Held by reference through the whole hand, so the checks below read the mirror as it changes.
    // This relies on the module updating its hand in place.
    const VTableHand& hand = M()->GetHand();

    SCPTexasRoundCountDown countDown;
    deliver(countDown);
    EXPECT_EQ(M()->GetTableStateType(), 1);

    SCPTexasPreFlop deal;
    deal.DealerSlot = 5;
    deal.SmallBlindSlot = 0;
    deal.BigBlindSlot = 3;
    deal.BigBlind = 20;
    deal.HandCards = {Card(3, 12), Card(2, 12)};
    // Slot 5 is seated and even the dealer here, but is not dealt in; two players play the hand.
    deal.PlayingSlots = {0, 3};
    deliver(deal);
    EXPECT_EQ(hand.GetStreetBet(0), 10);
    EXPECT_EQ(hand.GetStreetBet(3), 20);
    EXPECT_EQ(hand.HoleCards.size(), 2u);
    EXPECT_TRUE(hand.CommonCards.empty());

    SCPGamePlayerChipUpdate chips;
    chips.Slot = 0;
    // The seat's 1000 chips less the small blind of 10. The deal itself does not touch the seat's
    // chips; they follow in this update.
    chips.Chip = 990;
    deliver(chips);
    SCPTexasCall call;
    call.Slot = 0;
    // The small blind adds 10 to the 10 already in front of it, so the total is 20 and equals the
    // big blind. The chips drop to 980 with the next update, not with the call.
    call.Bet = 10;
    call.BetTotal = 20;
    deliver(call);
    chips.Chip = 980;
    deliver(chips);
    SCPTexasCheck check;
    check.Slot = 3;
    deliver(check);
    EXPECT_EQ(hand.GetStreetBet(0), 20);
    EXPECT_EQ(hand.GetStreetBet(3), 20);
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, 980);

    SCPTexasUpdatePots pots;
    // Both bets of 20 go into the pot of 40. The pots packet is also what clears the street bets,
    // so the next street starts from 0.
    pots.Pots = {40};
    deliver(pots);
    EXPECT_EQ(hand.GetStreetBet(0), 0);
    EXPECT_EQ(hand.GetStreetBet(3), 0);
    SCPTexasFlopRound flop;
    flop.Cards = {Card(0, 0), Card(1, 5), Card(2, 9)};
    deliver(flop);

    SCPTexasPollingMenu turnOf;
    turnOf.Slot = 0;
    turnOf.TimeLeft = 15;
    deliver(turnOf);
    EXPECT_EQ(hand.TurnSlot, 0);
    SCPTexasRaise raise;
    raise.Slot = 0;
    // First bet of the new street, so the amount and the total are equal. Had the street bets not
    // been cleared, the two could not agree.
    raise.Bet = 100;
    raise.BetTotal = 100;
    deliver(raise);
    SCPTexasFold fold;
    fold.Slot = 3;
    deliver(fold);
    EXPECT_EQ(hand.GetStreetBet(0), 100);
    EXPECT_TRUE(M()->GetPlayerData(3)->Folded);

    SCPTexasRoundResult result;
    VTexasRoundResultItem won;
    won.Slot = 0;
    // Slot 0 put in 120 and takes the 140 on the table, a net gain of 20: what slot 3 had put in.
    won.WinChip = 20;
    result.Items = {won};
    deliver(result);
    EXPECT_EQ(M()->GetTableStateType(), 6);
    EXPECT_EQ(hand.TurnSlot, -1);
    // The result leaves the common cards in place, so the table can go on showing them until the
    // next deal removes them.
    EXPECT_EQ(hand.CommonCards.size(), 3u);
    // The result pays the pots out; the winner's chips come with its chip update.
    EXPECT_TRUE(hand.Pots.empty());

    // The next hand starts afresh.
    deal.DealerSlot = 0;
    // The blinds change places while the big blind of 20 is reused, so slot 3 now owes 10 and slot
    // 0 owes 20. A bet left from the previous hand, such as slot 0's 100, would show.
    deal.SmallBlindSlot = 3;
    deal.BigBlindSlot = 0;
    deliver(deal);
    EXPECT_TRUE(hand.CommonCards.empty());
    EXPECT_TRUE(hand.Pots.empty());
    EXPECT_EQ(hand.GetStreetBet(3), 10);
    EXPECT_EQ(hand.GetStreetBet(0), 20);
}

TEST_F(TableHandlers, ADealPutsEachBlindInFrontOfItsSeatButNeverMoreThanTheSeatHas) {
    // The deal comes before the blinds' chip updates: the seats still show what they had.
    const struct {
        long long chips;
        // The smaller of the blind and the seat's chips: with a small blind of 10, a seat with 7
        // puts in 7 and one with exactly 10 puts in all of it.
        long long smallBet;
    } cases[] = {{1000, 10}, {10, 10}, {7, 7}, {1, 1}, {0, 10}};  // 0: no chips known, the blind is taken
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chips);
        VTexasGameTableSnapshot table = BaseTable();
        // A fourth seat is added, so its chips can vary while slot 0 keeps 1000 and pays the full
        // big blind each time.
        table.Players.push_back(Seat(6, 11, "Cid", c.chips));
        EnterTable(table);
        SCPTexasPreFlop deal;
        deal.DealerSlot = 3;
        deal.SmallBlindSlot = 6;
        deal.BigBlindSlot = 0;
        deal.BigBlind = 20;
        deal.PlayingSlots = {0, 3, 6};
        ASSERT_TRUE(peer.Deliver(deal));
        EXPECT_EQ(M()->GetHand().GetStreetBet(6), c.smallBet);
        EXPECT_EQ(M()->GetHand().GetStreetBet(0), 20);
    }
    // A big blind short of it, and a blind on a seat nobody holds.
    VTexasGameTableSnapshot table = BaseTable();
    // The limit holds for the big blind as well: 15 chips against a blind of 20 give a bet of 15.
    table.Players[0].SeatChip = 15;
    EnterTable(table);
    SCPTexasPreFlop deal;
    // No entry exists for slot 8, so there are no chips to compare with and the full half of 20 is
    // taken, as for a seat showing 0.
    deal.SmallBlindSlot = 8;
    deal.BigBlindSlot = 0;
    deal.BigBlind = 20;
    ASSERT_TRUE(peer.Deliver(deal));
    EXPECT_EQ(M()->GetHand().GetStreetBet(0), 15);
    EXPECT_EQ(M()->GetHand().GetStreetBet(8), 10);
}

TEST_F(TableHandlers, ABettingRoundEndsWithNobodyToActAndTheResultPaysThePotsOut) {
    EnterTable();
    const VTableHand& hand = M()->GetHand();
    SCPTexasPollingMenu turnOf;
    turnOf.Slot = 3;
    turnOf.TimeLeft = 15;
    ASSERT_TRUE(peer.Deliver(turnOf));
    SCPTexasCheck check;
    check.Slot = 3;
    ASSERT_TRUE(peer.Deliver(check));
    EXPECT_EQ(hand.TurnSlot, 3);  // the seat acted; the table has not moved on yet
    SCPTexasUpdatePots pots;
    // The pots packet closes the betting round: it takes the turn away from slot 3, which the
    // check alone did not do.
    pots.Pots = {60, 40};
    ASSERT_TRUE(peer.Deliver(pots));
    EXPECT_EQ(hand.TurnSlot, -1);
    SCPTexasTurnRound turn;
    turn.Card = Card(2, 11);
    ASSERT_TRUE(peer.Deliver(turn));
    // The new street names nobody to act and keeps the pots. TurnSlot stays -1 until a polling
    // packet sets it.
    EXPECT_EQ(hand.TurnSlot, -1);
    EXPECT_EQ(hand.Pots, (std::vector<long long>{60, 40}));

    SCPTexasRoundResult result;
    VTexasPotResult main;
    main.Chip = 60;
    // The amounts differ on purpose from the stored 60 and 40. The mirror drops its pots on any
    // result instead of subtracting what was won.
    result.PotResults = {main, main};
    ASSERT_TRUE(peer.Deliver(result));
    EXPECT_TRUE(hand.Pots.empty());
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, 1000) << "the winners' chips come with their chip updates";
}

}  // namespace
