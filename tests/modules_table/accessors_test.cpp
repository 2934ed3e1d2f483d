// The table module's seat entries, the local seat, the all-in test, the table state, the table
// screen's open and close, the registered handlers and the lobby's template lookup.
#include "TableFixture.h"

namespace {

using TableAccessors = TableFixture;

// Starts from seats 0, 3 and 5 and follows the number of entries: replacing keeps 3, adding seat 6
// makes 4, removing seat 0 brings it back to 3.
TEST_F(TableAccessors, SeatEntriesAreFoundReplacedAndRemovedBySeat) {
    EnterTable();
    ASSERT_NE(M()->GetPlayerData(0), nullptr);
    EXPECT_EQ(M()->GetPlayerName(0), "Ann");
    // A free seat gives an empty name and a null entry, so callers can ask for the name without
    // checking first.
    EXPECT_EQ(M()->GetPlayerName(8), "");
    EXPECT_EQ(M()->GetPlayerData(8), nullptr);

    // A new player on an occupied seat replaces its entry instead of hiding behind it.
    M()->AddPlayerData(0, Seat(0, 11, "Cy", 50));
    EXPECT_EQ(M()->GetSnapshot().Players.size(), 3u);
    EXPECT_EQ(M()->GetPlayerName(0), "Cy");
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, 50);

    // The entry is stored under the seat it was added for.
    VTexasGamePlayerData stray = Seat(2, 12, "Dee", 10);
    M()->AddPlayerData(6, stray);
    ASSERT_NE(M()->GetPlayerData(6), nullptr);
    EXPECT_EQ(M()->GetPlayerName(6), "Dee");
    EXPECT_EQ(M()->GetPlayerData(2), nullptr);

    M()->DelPlayerData(0);
    EXPECT_EQ(M()->GetPlayerData(0), nullptr);
    EXPECT_EQ(M()->GetSnapshot().Players.size(), 3u);
    // Removing a seat that is already free changes nothing; the local seat also stays at 3 through
    // all of this.
    M()->DelPlayerData(0);
    EXPECT_EQ(M()->GetSnapshot().Players.size(), 3u);
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, 3);
}

// LocalSlot is not set by hand after the table arrives: adding an entry with the local player's
// account sets it, and losing that entry sets it back to -1.
TEST_F(TableAccessors, TheLocalSeatFollowsTheLocalPlayersOwnEntry) {
    VTexasGameTableSnapshot table = BaseTable();
    // The second entry is the local player's. Removing it and clearing LocalSlot go together, or
    // the snapshot would name a seat that nobody holds.
    table.Players.erase(table.Players.begin() + 1);  // the local player watches
    table.LocalSlot = -1;
    EnterTable(table);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_None);

    M()->AddPlayerData(6, Seat(6, kLocalId, "Me", 500));
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, 6);
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_Seated);
    EXPECT_TRUE(M()->GetSnapshot().IsLocalPlayer(6));

    // Leaving the seat: the next occupant of seat 6 is not taken for the local player.
    M()->DelPlayerData(6);
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, -1);
    M()->AddPlayerData(6, Seat(6, 11, "Cy", 500));
    // Had LocalSlot stayed at 6 after the removal, the newcomer on that seat would pass as the
    // local player.
    EXPECT_FALSE(M()->GetSnapshot().IsLocalPlayer(6));

    // Someone else taking the local seat (without a stand-up first) also ends the local seat.
    M()->AddPlayerData(7, Seat(7, kLocalId, "Me", 500));
    // Makes sure the seat really was the local one, so that the -1 checked below comes from the
    // replacement and not from an earlier state.
    ASSERT_EQ(M()->GetSnapshot().LocalSlot, 7);
    M()->AddPlayerData(7, Seat(7, 12, "Dee", 500));
    EXPECT_EQ(M()->GetSnapshot().LocalSlot, -1);
}

// A seat blocks the answer only if it is playing, not folded and has more than 0 chips. In the
// third row the folded seat with 500 is skipped and the other has 0, so the result is true.
TEST_F(TableAccessors, EveryOtherPlayerIsAllInOnlyWhenNoneStillInTheHandHasChipsBehind) {
    struct Other {
        bool playing;
        bool folded;
        long long chips;
    };
    const struct {
        const char* what;
        std::vector<Other> others;
        bool allIn;
    } cases[] = {
        {"the only other playing seat has 0 chips", {{true, false, 0}}, true},
        {"the only other playing seat has 1 chip", {{true, false, 1}}, false},
        {"a folded seat with chips does not count", {{true, true, 500}, {true, false, 0}}, true},
        {"a seat out of the hand does not count", {{false, false, 500}}, true},
        {"one of two others still has chips", {{true, false, 0}, {true, false, 9}}, false},
        {"nobody else at the table", {}, true},
        {"negative chips are not chips behind", {{true, false, -5}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VTexasGameTableSnapshot table = BaseTable();
        // The local player is playing with 800 chips in each row. The rows that expect true
        // therefore also show that the seat passed to the call is left out of the test.
        table.Players = {Seat(3, kLocalId, "Me", 800, true)};
        // The others take seats from 4 upwards, which keeps them clear of the local seat 3.
        int slot = 4;
        for (const Other& o : c.others) {
            VTexasGamePlayerData p = Seat(slot, 100 + slot, "p", o.chips, o.playing);
            // Seat has no parameter for this flag, so it is set on the finished entry.
            p.Folded = o.folded;
            table.Players.push_back(p);
            ++slot;
        }
        EnterTable(table);
        EXPECT_EQ(M()->GetAllOtherPayerAllin(3), c.allIn);
    }
}

TEST_F(TableAccessors, ChipsPlayingAndFoldedChangeOnlyAnOccupiedSeat) {
    EnterTable();
    // Taken as a copy: a reference would follow the module's data, and the comparison below would
    // hold even after a change.
    const VTexasGameTableSnapshot before = M()->GetSnapshot();
    M()->SetPlayerChips(8, 5);
    M()->SetPlayerPlaying(8, true);
    M()->SetPlayerFolded(8, true);
    EXPECT_TRUE(M()->GetSnapshot() == before);
    // For a free seat the getter answers false, even after an attempt to set the flag to true.
    EXPECT_FALSE(M()->GetPlayerPlaying(8));

    // More than 32 bits can hold, so a narrowed chip count would show up in the check below.
    M()->SetPlayerChips(0, 5000000000LL);
    M()->SetPlayerPlaying(0, true);
    M()->SetPlayerFolded(0, true);
    EXPECT_EQ(M()->GetPlayerData(0)->SeatChip, 5000000000LL);
    EXPECT_TRUE(M()->GetPlayerPlaying(0));
    EXPECT_TRUE(M()->GetPlayerData(0)->Folded);
}

TEST_F(TableAccessors, TheTableStateTakesOnlyZeroToSeven) {
    EnterTable();
    const struct {
        int set;
        // The rows build on each other: a refused value leaves the state of the row before, so -1
        // and 8 still expect the 3 from the first row and 1000 expects the 0 set just before it.
        // Reordering rows changes what they expect.
        int expected;
    } steps[] = {{3, 3}, {-1, 3}, {8, 3}, {7, 7}, {0, 0}, {1000, 0}, {6, 6}};
    for (const auto& s : steps) {
        M()->SetTableStateType(s.set);
        EXPECT_EQ(M()->GetTableStateType(), s.expected) << s.set;
        EXPECT_EQ(M()->GetStateType(), s.expected) << s.set;
    }
}

TEST_F(TableAccessors, OpeningTheTableScreenResetsTheLocalStateAndRemovesTheTutorial) {
    // These four values differ from what opening the screen sets, so each check below can only
    // pass through a real reset, such as the seat count going from 5 back to 9.
    M()->SetPlayerState(Table_PlayerState_Playing);
    M()->SetPlayerBetState(Table_PlayerBetState_Raise);
    M()->SetMaxPlayerNum(5);
    M()->SetLodSlotSelf(4);
    stage::Node* tutorial = stage::Node::create();
    // The node is a plain one, so its name is all that ties it to the tutorial.
    tutorial->setName("TutorialView");
    scene->addChild(tutorial);

    M()->OpenGameView();
    EXPECT_EQ(M()->GetPlayerState(), Table_PlayerState_None);
    EXPECT_EQ(M()->GetPlayerBetState(), Table_PlayerBetState_None);
    EXPECT_EQ(M()->GetMaxPlayerNum(), 9);
    EXPECT_EQ(M()->GetLodSlotSelf(), 0);
    EXPECT_EQ(scene->getChildByName("TutorialView"), nullptr);

    M()->CloseGameView();
    M()->OpenInviteView();
    M()->OpenGameInfoView(4);
    // Nothing calls Forget in this test, so the list covers everything raised since SetUp; it also
    // shows that the setters at the top raise none of the recorded signals.
    EXPECT_EQ(events, (std::vector<std::string>{"OpenGameView()", "CloseGameView()", "OpenInvite()",
                                                "OpenGameInfo(4)"}));
}

TEST_F(TableAccessors, OpeningTheTableScreenWithoutARunningSceneStillRaisesItsSignal) {
    // Takes the scene away again after SetUp started it, so the fixture's scene pointer is not
    // used after this point.
    stage::test::resetUi();
    M()->OpenGameView();
    EXPECT_EQ(events, std::vector<std::string>{"OpenGameView()"});
}

// Expands to one opcode per packet type, in the order the types are written.
template <class... X>
std::vector<unsigned short> Opcodes() {
    return {X::mOpcode...};
}

// The handlers were registered by the start signal in SetUp. A count of 0 would mean a packet is
// dropped, and 2 that the module reacts to it twice.
TEST_F(TableAccessors, EachTablePacketHasOneHandlerOfTheModule) {
    const std::vector<unsigned short> opcodes =
        Opcodes<SCPPlayerGameEnterResponse, SCPPlayerCreateGameResponse, SCPPlayerGameLeaveResponse,
                SCPChatText, SCPChatFace, SCPEmoji, SCPChatVoice, SCPEnableChatResponse, SCPLockRoomResponse,
                SCPGamePlayerChipUpdate, SCPGameNextBlindsNotify, SCPGameBlindsUpdate,
                SCPTexasUpdateSettingResponse, SCPTexasGameTableSnapshot, SCPTexasPlayerSitDown,
                SCPTexasPlayerStandUp, SCPTexasRoundCountDown, SCPTexasPreFlop, SCPTexasFlopRound,
                SCPTexasTurnRound, SCPTexasRiverRound, SCPTexasPollingMenu, SCPTexasCall, SCPTexasFold,
                SCPTexasCheck, SCPTexasRaise, SCPTexasUpdatePots, SCPTexasPlayerHands, SCPTexasRoundResult,
                SCPPlayerLeave, SCPSNGResult, SCPGetBrokeSupplyResponse, SCPBrokeSupplyNotify,
                SCPPlayerChangeGameResponse>();
    // Ties the list to a fixed count, so adding or dropping a packet type above has to be matched
    // here.
    ASSERT_EQ(opcodes.size(), 34u);
    VPacketFactory& factory = VGame::Inst()->GetSession()->GetPacketFactory();
    for (unsigned short op : opcodes) {
        // An opcode that was not registered gives a null item, so this is checked before the
        // handlers are read. The opcode is printed in hex on failure.
        auto* item = factory.GetPacketItem(op);
        ASSERT_NE(item, nullptr) << std::hex << op;
        EXPECT_EQ(item->handlers.Size(), 1u) << std::hex << op;
    }
    // The two announcements the client ignores stay unregistered.
    EXPECT_EQ(factory.GetPacketItem(SCPOtherPlayerEnter::mOpcode), nullptr);
    EXPECT_EQ(factory.GetPacketItem(SCPTexasPlayerSitDownResponse::mOpcode), nullptr);
}

// Needs neither scene nor session, so it runs without the fixture and writes its templates
// straight into the lobby module.
TEST(LobbyTemplates, ARoomTemplateIsFoundByItsIdTheFirstOneWinning) {
    // The minimum buy-in serves as a marker here: ids may repeat, but these values do not, so they
    // tell which template was found.
    auto tpl = [](uint32_t id, int min) {
        VRoomTemplate t;
        t.RoomTplId = id;
        t.MinBuyin = min;
        return t;
    };
    // Id 7 appears twice with markers 1 and 3, and the lookup has to return the one with 1. The
    // last id needs the unsigned suffix because it lies above the signed 32-bit range.
    VHallModule::Inst()->SetRoomTemplates({tpl(7, 1), tpl(8, 2), tpl(7, 3), tpl(3000000000u, 4)});
    ASSERT_NE(VHallModule::Inst()->GetRoomTplByid(7), nullptr);
    EXPECT_EQ(VHallModule::Inst()->GetRoomTplByid(7)->MinBuyin, 1);
    EXPECT_EQ(VHallModule::Inst()->GetRoomTplByid(8)->MinBuyin, 2);
    EXPECT_EQ(VHallModule::Inst()->GetRoomTplByid(9), nullptr);
    // An id above the signed range is the same 32 bits as the request's negative id.
    ASSERT_NE(VHallModule::Inst()->GetRoomTplByid(static_cast<int>(3000000000u)), nullptr);
    // 3000000000 read as a signed 32-bit number is -1294967296. The lookup has to compare the two
    // as the same bits to find this template.
    EXPECT_EQ(VHallModule::Inst()->GetRoomTplByid(static_cast<int>(3000000000u))->MinBuyin, 4);
}

}  // namespace
