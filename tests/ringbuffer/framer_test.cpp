// Cutting a received byte stream into packets, without sockets: reads of any size, bad length
// fields, a ring too small for a packet.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "VNetwork/VPacketFramer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The length counts the 4 header bytes, so it must be at least 4 or the header writes run past the
// vector. Length and opcode go in low byte first: 25000 (0x61A8) becomes A8 61. The body depends
// on position and opcode, so the two 40960-byte packets with opcodes 0x103 and 0x105 differ in
// content and a swap would show.
Bytes MakePacket(uint16_t length, uint16_t opcode) {
    Bytes p(length);
    p[0] = static_cast<unsigned char>(length & 0xff);
    p[1] = static_cast<unsigned char>(length >> 8);
    p[2] = static_cast<unsigned char>(opcode & 0xff);
    p[3] = static_cast<unsigned char>(opcode >> 8);
    for (size_t i = 4; i < p.size(); ++i) p[i] = static_cast<unsigned char>(i * 31 + opcode);
    return p;
}

// Feeds the stream in reads of the given sizes (cycled); false once the framing refused it.
bool Feed(VPacketFramer& framer, const Bytes& stream, const std::vector<size_t>& reads,
          std::vector<Bytes>& packets) {
    // The read sizes must be nonempty and above zero: the index is taken modulo their count, and a
    // size of zero repeated would never advance the stream. A size is only an upper bound, cut to
    // the free space and to what is left of the stream.
    size_t fed = 0, next = 0;
    while (fed < stream.size()) {
        unsigned char* at = nullptr;
        const unsigned int space = framer.GetWriteSpace(at);
        // A full ring and a refused length both return false, but a full ring also fails the test
        // here, so a test that expects false passes only on a refusal.
        EXPECT_GT(space, 0u) << "ring full after " << fed << " bytes";
        if (space == 0) return false;
        size_t n = std::min<size_t>({reads[next++ % reads.size()], space, stream.size() - fed});
        std::memcpy(at, stream.data() + fed, n);
        fed += n;
        if (!framer.Written(static_cast<unsigned int>(n),
                            [&](Bytes&& p) { packets.push_back(std::move(p)); }))
            return false;
    }
    return true;
}

}  // namespace

TEST(PacketFramer, AnySplitOfTheStreamGivesTheSamePacketsInOrder) {
    std::vector<Bytes> sent = {MakePacket(4, 0),         MakePacket(8, 0x101), MakePacket(25000, 0x102),
                               MakePacket(40960, 0x103), MakePacket(5, 0x104), MakePacket(40960, 0x105),
                               MakePacket(30000, 0x106), MakePacket(4, 0)};
    Bytes stream;
    for (const Bytes& p : sent) stream.insert(stream.end(), p.begin(), p.end());
    std::mt19937 rng(7);
    const std::vector<std::vector<size_t>> splits = {{1},     {2},     {3},        {stream.size()},
                                                     {40960}, {65536}, {1, 40959}, {3, 1, 4, 1, 5, 9, 2, 6}};
    for (int round = 0; round < 40; ++round) {
        std::vector<size_t> reads =
            round < static_cast<int>(splits.size()) ? splits[round] : std::vector<size_t>{};
        // Rounds 0 to 7 use the fixed splits; the other 32 draw 16 sizes from 1 to 50000, which
        // the fixed seed makes repeatable.
        while (reads.size() < 16 && round >= static_cast<int>(splits.size()))
            reads.push_back(1 + rng() % 50000);
        VPacketFramer framer(2 * kVMaxPacketLength);
        std::vector<Bytes> got;
        ASSERT_TRUE(Feed(framer, stream, reads, got)) << "round " << round;
        ASSERT_EQ(got, sent) << "round " << round;
        EXPECT_EQ(framer.GetBuffered(), 0u);
    }
}

TEST(PacketFramer, LengthFieldOutsideTheRangeStopsTheStreamAfterThePacketsBeforeIt) {
    // These are the lengths shorter than the header, the first one above the largest accepted
    // packet, and the largest 16-bit value. The limits themselves, 4 and 40960, pass in the split
    // test.
    for (uint16_t bad : {0, 1, 2, 3, 40961, 65535}) {
        SCOPED_TRACE(bad);
        const Bytes good = MakePacket(6, 0x101);
        Bytes stream = good;
        stream.push_back(static_cast<unsigned char>(bad & 0xff));
        stream.push_back(static_cast<unsigned char>(bad >> 8));
        const Bytes after = MakePacket(8, 0x102);
        stream.insert(stream.end(), after.begin(), after.end());
        VPacketFramer framer(2 * kVMaxPacketLength);
        std::vector<Bytes> got;
        // All 16 bytes arrive in a single read, so the good packet has to be handed on before the
        // bad length behind it ends the stream. The valid packet at the end must not come out.
        EXPECT_FALSE(Feed(framer, stream, {stream.size()}, got));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], good);
    }
}

// A ring smaller than a packet fills up: no read can make progress, which the session treats as a
// lost connection.
TEST(PacketFramer, RingTooSmallForAPacketReportsNoSpace) {
    VPacketFramer framer(16);
    const Bytes big = MakePacket(40, 0x101);
    std::vector<Bytes> got;
    size_t fed = 0;
    unsigned char* at = nullptr;
    while (unsigned int space = framer.GetWriteSpace(at)) {
        // The copy below takes as many bytes as the ring offers, so this stops it from reading
        // past the packet and also proves that the packet never completes.
        ASSERT_LT(fed + space, big.size());
        std::memcpy(at, big.data() + fed, space);
        fed += space;
        EXPECT_TRUE(framer.Written(space, [&](Bytes&& p) { got.push_back(std::move(p)); }));
    }
    EXPECT_EQ(fed, 16u + 2);  // the ring full, the length field already taken out of it
    EXPECT_TRUE(got.empty());
    framer.Reset();
    EXPECT_EQ(framer.GetWriteSpace(at), 16u);
    EXPECT_EQ(framer.GetBuffered(), 0u);
}
