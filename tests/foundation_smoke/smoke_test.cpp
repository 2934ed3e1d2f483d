/*
 * Checks that a packet with one 32-bit field is written little-endian: a size of 8 covering head
 * and body, the id, then the value.
 */
#include <gtest/gtest.h>

#include "PacketBase/VPacket.h"
#include "VCard.h"

namespace {
struct OneInt : VPacketT<OneInt> {
    V_PACKET(OneInt, 0x1234)
    int32_t Value = 7;
    V_FIELDS(Value)
};
}  // namespace

TEST(Foundation, PacketWithOneIntEncodesHeadAndBody) {
    VByteStream s;
    OneInt().toStream(s);
    const std::vector<unsigned char> bytes(s.Contents(), s.Contents() + s.Size());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x08, 0x00, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00}));
}
