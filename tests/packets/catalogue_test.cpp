/*
 * Checks the packet catalogue and the factory against a separately written list of the server
 * packets the client handles. The Catalogue tests walk kVPacketCatalogue and compare names,
 * opcodes, directions, makers and creators with that list and with fixed totals. The Factory tests
 * then register handlers, look up items by opcode and dispatch encoded packets. The two halves
 * meet in one rule: a packet has a creator exactly when it is in the module lists, and only those
 * get a factory item. Adding or removing a packet therefore means changing the lists and the
 * totals together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "VPacketTestSupport.h"

namespace {

// The server packets the client registers, by the module that handles them.
const std::vector<std::string> kTableModule = {"SCPPlayerGameEnterResponse",
                                               "SCPPlayerCreateGameResponse",
                                               "SCPPlayerGameLeaveResponse",
                                               "SCPChatText",
                                               "SCPChatFace",
                                               "SCPEmoji",
                                               "SCPChatVoice",
                                               "SCPEnableChatResponse",
                                               "SCPLockRoomResponse",
                                               "SCPGamePlayerChipUpdate",
                                               "SCPGameNextBlindsNotify",
                                               "SCPGameBlindsUpdate",
                                               "SCPTexasUpdateSettingResponse",
                                               "SCPTexasGameTableSnapshot",
                                               "SCPTexasPlayerSitDown",
                                               "SCPTexasPlayerStandUp",
                                               "SCPTexasRoundCountDown",
                                               "SCPTexasPreFlop",
                                               "SCPTexasFlopRound",
                                               "SCPTexasTurnRound",
                                               "SCPTexasRiverRound",
                                               "SCPTexasPollingMenu",
                                               "SCPTexasCall",
                                               "SCPTexasFold",
                                               "SCPTexasCheck",
                                               "SCPTexasRaise",
                                               "SCPTexasUpdatePots",
                                               "SCPTexasPlayerHands",
                                               "SCPTexasRoundResult",
                                               "SCPPlayerLeave",
                                               "SCPSNGResult",
                                               "SCPGetBrokeSupplyResponse",
                                               "SCPBrokeSupplyNotify",
                                               "SCPPlayerChangeGameResponse"};
// Names must match the catalogue letter for letter, unusual spellings such as
// SCPPlayerDataResPonse and SCPSignResonse included, because the sets are compared as plain
// strings.
const std::vector<std::string> kLobbyModule = {"SCPPlayerData",
                                               "SCPPlayerGoldUpdate",
                                               "SCPPlayerDiamondUpdate",
                                               "SCPPlayerTicketUpdate",
                                               "SCPPlayerLevelUpdate",
                                               "SCPPlayerVipLevelUpdate",
                                               "SCPChangePlayerNameResponse",
                                               "SCPChangePlayerSexResponse",
                                               "SCPChangePlayerFieldSignResponse",
                                               "SCPChangePlayerIconResponse",
                                               "SCPPlayerGameStatisticsUpdate",
                                               "SCPInviteMessage",
                                               "SCPFriendMessageNotify",
                                               "SCPFriendListUpdateResponse",
                                               "SCPFriendResponse",
                                               "SCPMessageListResponse",
                                               "SCPPlayerDataResPonse",
                                               "SCPSearchFriend",
                                               "SCPDeleteFriendResponse",
                                               "SCPNotify",
                                               "SCPDisconnect",
                                               "SCPFeedBackResponse",
                                               "SCPRoomTemplateList",
                                               "SCPGameStatus",
                                               "SCPMailList",
                                               "SCPMailNew",
                                               "SCPMailReadResponse",
                                               "SCPMailTakeItemResponse",
                                               "SCPSNGTemplates",
                                               "SCPPlayerSNGEnterResponse",
                                               "SCPRankList",
                                               "SCPSignAwardList",
                                               "SCPSignResonse"};
const std::vector<std::string> kLoginModule = {"SCPLoginResponse"};
const std::vector<std::string> kShopModule = {"SCPVipTemplateList",
                                              "SCPExchangeResponse",
                                              "SCPLuckDrawData",
                                              "SCPDoLuckDrawResponse",
                                              "SCPMall",
                                              "SCPMallBuyResponse",
                                              "SCPPaymentResult",
                                              "SCPBankInfo",
                                              "SCPChangeBankAccountInfoResponse",
                                              "SCPBankExchangeResponse",
                                              "SCPCancelBankExchangeResponse"};

// Merges the four lists into one set. A name listed twice would vanish here without a sign, so the
// caller checks the size of the result as well: 34 + 33 + 1 + 11 = 79.
std::set<std::string> RegisteredNames() {
    std::set<std::string> names;
    for (const auto* list : {&kTableModule, &kLobbyModule, &kLoginModule, &kShopModule}) {
        names.insert(list->begin(), list->end());
    }
    return names;
}

// The totals are fixed numbers on purpose of the check: 59 packets to the server and 89 to the
// client make the 148 entries, so a packet added, dropped or given the wrong direction shows up.
TEST(Catalogue, CountsNamesAndOpcodes) {
    EXPECT_EQ(kVPacketCount, 148u);
    std::set<uint16_t> opcodes;
    std::set<std::string> names;
    int toServer = 0, toClient = 0;
    // The loop must bind by reference, since the lookups below are compared with the address of
    // the entry itself.
    for (const VPacketInfo& info : kVPacketCatalogue) {
        SCOPED_TRACE(info.name);
        EXPECT_NE(info.opcode, 0) << "opcode 0 is the heartbeat";
        // insert().second is false when the value was already in the set, which is how a repeated
        // opcode or name is caught.
        EXPECT_TRUE(opcodes.insert(info.opcode).second) << "opcode used twice";
        EXPECT_TRUE(names.insert(info.name).second) << "name used twice";
        const std::string name = info.name;
        // rfind with position 0 can match only at the start, so this is a prefix test. The prefix
        // then decides which direction flag the entry must carry.
        ASSERT_TRUE(name.rfind("CSP", 0) == 0 || name.rfind("SCP", 0) == 0);
        EXPECT_EQ(info.clientToServer, name.rfind("CSP", 0) == 0);
        (info.clientToServer ? toServer : toClient)++;
        // Both lookups have to return a pointer into the catalogue; a copy with equal fields would
        // fail.
        EXPECT_EQ(VFindPacketInfo(info.opcode), &info);
        EXPECT_EQ(VFindPacketInfo(info.name), &info);
    }
    EXPECT_EQ(toServer, 59);
    EXPECT_EQ(toClient, 89);
    // The cast picks the lookup by opcode, as a bare 0 could also be read as a null pointer.
    EXPECT_EQ(VFindPacketInfo(uint16_t(0)), nullptr);
    EXPECT_EQ(VFindPacketInfo("SCPNoSuchPacket"), nullptr);
}

// Comparing whole sets works in both directions: it fails for a listed packet without a creator
// and for a creator whose packet is not listed. Of the 89 server packets, 79 have a creator and 10
// have none.
TEST(Catalogue, CreatorsAreExactlyTheRegisteredServerPackets) {
    const std::set<std::string> registered = RegisteredNames();
    ASSERT_EQ(registered.size(), 79u);
    std::set<std::string> withCreator;
    for (const VPacketInfo& info : kVPacketCatalogue) {
        if (info.create != nullptr) withCreator.insert(info.name);
    }
    EXPECT_EQ(withCreator, registered);
}

// Calls make on every entry and create where there is one, then asks the new object for its opcode
// and name. This catches an entry wired to another packet's class, which the checks on names and
// opcodes alone would miss.
TEST(Catalogue, MakersAndCreatorsBuildTheirOwnClass) {
    for (const VPacketInfo& info : kVPacketCatalogue) {
        SCOPED_TRACE(info.name);
        // Packets are given back through Release() and not through delete, so the unique_ptr needs
        // its own deleter.
        std::unique_ptr<VPacket, void (*)(VPacket*)> made(info.make(), [](VPacket* p) { p->Release(); });
        EXPECT_EQ(made->Opcode(), info.opcode);
        EXPECT_STREQ(made->Name(), info.name);
        if (info.create != nullptr) {
            VPacket* created = info.create();
            // EXPECT lets the test go on after a mismatch, so the Release() below is still
            // reached.
            EXPECT_EQ(created->Opcode(), info.opcode);
            created->Release();
        }
    }
}

// Registers everything through VRegisterReceivedPackets and then looks up each catalogue entry, so
// it checks the packets that must be absent as well as the 79 that must be there.
TEST(Factory, RegistersEveryReceivedPacketOnce) {
    VPacketFactory factory;
    int owner = 0;
    VRegisterReceivedPackets(
        factory, [](const VPacket*) {}, &owner);
    EXPECT_EQ(factory.ItemCount(), 79u);
    EXPECT_EQ(factory.GetPacketItem(0), nullptr);
    for (const VPacketInfo& info : kVPacketCatalogue) {
        SCOPED_TRACE(info.name);
        VPacketFactory::VPacketItem* item = factory.GetPacketItem(info.opcode);
        if (info.create == nullptr) {
            EXPECT_EQ(item, nullptr) << "a class without a creator is never registered";
            continue;
        }
        // ASSERT, because the next lines dereference item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->opcode, info.opcode);
        // One handler per item shows that the registration visited each opcode once; a second
        // visit would add a handler and leave ItemCount at 79.
        EXPECT_EQ(item->handlers.Size(), 1u);
    }
}

// Registers three recording handlers and one that reads the text, then dispatches a single encoded
// packet. The expected order is 1, 2, 1: handlers run as they were registered, not grouped by
// owner.
TEST(Factory, HandlersOfOneOpcodeRunInRegistrationOrderWithTheSamePacket) {
    VPacketFactory factory;
    std::vector<std::pair<int, const VPacket*>> calls;
    int first = 0, second = 0;
    // Makes a handler that records its id and the packet pointer. id is captured by value, since
    // the parameter is gone once the outer lambda returns.
    auto handler = [&](int id) { return [&calls, id](const VPacket* p) { calls.emplace_back(id, p); }; };
    factory.RegisterPacket<SCPNotify>(handler(1), &first);
    factory.RegisterPacket<SCPNotify>(handler(2), &second);
    factory.RegisterPacket<SCPNotify>(handler(1), &first);  // no duplicate check: runs twice
    // Items are counted per opcode, so three registrations of SCPNotify still make one item.
    EXPECT_EQ(factory.ItemCount(), 1u);

    std::string seen;
    // Copies the text while the handler runs. The pointers saved in calls are only compared
    // afterwards, never dereferenced, so the test doesn't depend on how long the packet lives.
    factory.RegisterPacket<SCPNotify>(
        [&](const VPacket* p) { seen = static_cast<const SCPNotify*>(p)->Text; }, &second);
    SCPNotify notify;
    notify.Text = "maintenance at 3";
    const Bytes bytes = Encode(notify);
    ASSERT_TRUE(factory.Dispatch(SCPNotify::mOpcode, bytes.data(), bytes.size()));

    // The size is asserted first because the lines below index calls directly.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[1].first, 2);
    EXPECT_EQ(calls[2].first, 1);
    EXPECT_EQ(calls[0].second, calls[1].second);
    EXPECT_EQ(calls[1].second, calls[2].second);
    EXPECT_EQ(seen, "maintenance at 3");
}

// Tries opcode 0, three server packets that are in none of the module lists, and one client
// packet. For each, Dispatch must return false and run no handler, even though the head is well
// formed.
TEST(Factory, UnregisteredOpcodesAreIgnored) {
    VPacketFactory factory;
    VRegisterReceivedPackets(
        factory, [](const VPacket*) { FAIL() << "no handler should run"; }, nullptr);
    for (uint16_t opcode : {uint16_t(0), SCPOtherPlayerEnter::mOpcode, SCPTexasPlayerSitDownResponse::mOpcode,
                            SCPMatchWait::mOpcode, CSPLogin::mOpcode}) {
        // A packet of only a head: length 4, then the opcode with its low byte first. For
        // CSPLogin, 0x7844, that gives 04 00 44 78.
        const Bytes head = {4, 0, static_cast<unsigned char>(opcode & 0xFF),
                            static_cast<unsigned char>(opcode >> 8)};
        EXPECT_FALSE(factory.Dispatch(opcode, head.data(), head.size()));
    }
}

}  // namespace
