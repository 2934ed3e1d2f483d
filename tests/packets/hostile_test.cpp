#include <gtest/gtest.h>

#include "VAllocationCounter.h"
#include "VPacketTestSupport.h"

namespace {

struct HostileCase {
    const char* name;
    uint16_t opcode;
    Bytes bytes;
};

Bytes WithLength(Bytes bytes) {
    bytes[0] = static_cast<unsigned char>(bytes.size() & 0xFF);
    bytes[1] = static_cast<unsigned char>(bytes.size() >> 8);
    return bytes;
}

// A default snapshot whose seat list claims 65535 entries.
Bytes SnapshotWithHugeSeatCount(size_t padding) {
    Bytes bytes = Encode(SCPTexasGameTableSnapshot());
    const size_t seats = 4 + 19 * 4 + 2;  // after the head, the 19 numbers and the empty pot list
    bytes[seats] = 0xFF;
    bytes[seats + 1] = 0xFF;
    bytes.insert(bytes.end(), padding, 0);
    return WithLength(bytes);
}

// Counts no bytes could hold and sizes no length could back fail, and reach no handler. Whatever is
// allocated on the way is bounded by the bytes received, not by the count; over a few bytes nothing is.
TEST(HostileInput, ImpossibleCountsFailWithoutLargeAllocations) {
    const std::vector<HostileCase> cases = {
        {"pot count 65535 over six bytes", SCPTexasUpdatePots::mOpcode,
         Hex("0C 00 A0 4B, FF FF, 01 02 03 04 05 06")},
        {"template count 65535 over 40000 bytes", SCPRoomTemplateList::mOpcode,
         WithLength(Concat({Hex("00 00 08 FA, FF FF"), Bytes(40000, 0)}))},
        {"seat count 65535 over a few bytes", SCPTexasGameTableSnapshot::mOpcode,
         SnapshotWithHugeSeatCount(8)},
        {"seat count 65535 over 40000 bytes", SCPTexasGameTableSnapshot::mOpcode,
         SnapshotWithHugeSeatCount(40000)},
        {"clip count 0x7FFFFFFF over eight bytes", SCPChatVoice::mOpcode,
         Hex("10 00 67 2A, FF FF FF 7F, 01 02 03 04 05 06 07 08")},
        {"clip count 0x7FFFFFFF over 60000 bytes", SCPChatVoice::mOpcode,
         WithLength(Concat({Hex("00 00 67 2A, FF FF FF 7F"), Bytes(60000, 0)}))},
        {"text length 0xFFFFFFFF over three bytes", SCPNotify::mOpcode,
         Hex("0B 00 F9 B8, FF FF FF FF, 61 62 63")},
    };
    VPacketFactory factory;
    int calls = 0;
    VRegisterReceivedPackets(
        factory, [&](const VPacket*) { ++calls; }, nullptr);
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        VPacket* packet = factory.GetPacketItem(c.opcode)->creator();
        VByteStream view(c.bytes.data(), static_cast<unsigned int>(c.bytes.size()));
        bool ok = true;
        {
            AllocationScope scope;
            ok = packet->FromStream(view);
            EXPECT_LE(scope.Largest(), 4 * c.bytes.size());
            if (c.bytes.size() < 128 || c.opcode == SCPChatVoice::mOpcode) {
                EXPECT_EQ(scope.Requests(), 0u) << "largest request " << scope.Largest();
            }
        }
        EXPECT_FALSE(ok);
        packet->Release();
        EXPECT_FALSE(factory.Dispatch(c.opcode, c.bytes.data(), c.bytes.size()));
    }
    EXPECT_EQ(calls, 0);
}

// A count the bytes can hold is decoded in full: the early check is a lower bound, not a limit.
TEST(HostileInput, LargestCountThatFitsStillDecodes) {
    Bytes bytes = Concat({Hex("00 00 41 7E, FF FF"), Bytes(65535 * 2 - 10, 0)});
    SCPTexasFlopRound flop;
    EXPECT_FALSE(DecodeInto(bytes, flop)) << "ten bytes short";
    bytes.insert(bytes.end(), 10, 0);
    SCPTexasFlopRound full;
    ASSERT_TRUE(DecodeInto(bytes, full));
    EXPECT_EQ(full.Cards.size(), 65535u);
}

TEST(HostileInput, NegativeClipCountMeansNoClip) {
    SCPChatVoice voice;
    ASSERT_TRUE(DecodeInto(Hex("15 00 67 2A, FB FF FF FF, 01 00 00 00 76, 03 00 00 00, 04 00 00 00"), voice));
    EXPECT_EQ(voice.GetContentSize(), 0);
    EXPECT_EQ(voice.GetContent(), nullptr);
    EXPECT_EQ(voice.FileName, "v");
    EXPECT_EQ(voice.Slot, 3);
    EXPECT_EQ(voice.Seconds, 4);
}

// Any byte other than 0 reads as true and is sent back as 1; the table-status byte is kept as sent,
// and only 1 means "at a table".
TEST(HostileInput, BoolBytesOtherThanZeroAndOne) {
    SCPFriendMessageNotify notify;
    ASSERT_TRUE(DecodeInto(Hex("05 00 01 30 02"), notify));
    EXPECT_TRUE(notify.HasMessages);
    EXPECT_EQ(ToHex(Encode(notify)), "05 00 01 30 01");

    struct StatusCase {
        unsigned char byte;
        bool atTable;
    };
    for (const StatusCase& c :
         {StatusCase{0, false}, StatusCase{1, true}, StatusCase{2, false}, StatusCase{0xFF, false}}) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        SCPGameStatus status;
        ASSERT_TRUE(DecodeInto(Bytes{0x05, 0x00, 0x7F, 0xB6, c.byte}, status));
        EXPECT_EQ(status.Status, c.byte);
        EXPECT_EQ(status.IsAtTable(), c.atTable);
        EXPECT_EQ(Encode(status).back(), c.byte);
    }

    // A bool inside a record inside a list takes the same rule.
    SCPFriendListUpdateResponse list;
    list.Friends.resize(1);
    list.Friends[0].Online = true;
    Bytes bytes = Encode(list);
    const size_t online = bytes.size() - 2;  // Online, then InGame, end the only friend
    bytes[online] = 0x07;
    bytes[online + 1] = 0x02;
    SCPFriendListUpdateResponse decoded;
    ASSERT_TRUE(DecodeInto(bytes, decoded));
    EXPECT_TRUE(decoded.Friends[0].Online);
    EXPECT_TRUE(decoded.Friends[0].InGame);
}

}  // namespace
