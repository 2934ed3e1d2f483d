/*
 * Drives VRingBuffer through hand-worked layouts, then against a std::deque, and finally as the
 * receive buffer for length-prefixed frames. The ring keeps its bytes in up to two regions of one
 * block: A, which is read first, and B, which grows from the front of the block while A still
 * holds data. Code that fills the ring directly keeps one order: GetSpace() picks the region,
 * GetBuffer() gives its address, and IncrementWritten() counts the copied bytes. StreamFrames()
 * puts a frame cutter behind that order to show which ring sizes can stall.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "VNetwork/VRingBuffer.h"

namespace {

std::vector<unsigned char> Bytes(unsigned int n, unsigned char first) {
    std::vector<unsigned char> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// A refused read is recorded as a failure but does not end the test; the caller still gets n bytes
// to compare.
std::vector<unsigned char> ReadAll(VRingBuffer& ring, unsigned int n) {
    std::vector<unsigned char> out(n);
    EXPECT_TRUE(ring.Read(out.data(), n));
    return out;
}

// Region layout must always satisfy the bip buffer's invariants.
void ExpectInvariants(const VRingBuffer& ring) {
    // A fatal assertion in here leaves only this helper, so the calling test runs on after a
    // broken layout has been recorded.
    const unsigned char* block = ring.GetBlock();
    const unsigned char* end = block + ring.GetCapacity();
    ASSERT_GE(ring.GetAStart(), block);
    ASSERT_LE(ring.GetAStart() + ring.GetASize(), end);
    // The start pointer, not the size, tells whether B exists: GetSpace() can open B before a byte
    // is in it. B begins at the front of the block and may grow only up to the start of A.
    if (ring.GetBStart()) {
        ASSERT_EQ(ring.GetBStart(), block);
        ASSERT_LE(ring.GetBStart() + ring.GetBSize(), ring.GetAStart());
    } else {
        ASSERT_EQ(ring.GetBSize(), 0u);
    }
    // B takes over as soon as A runs empty, so an empty A means an empty ring, with A back at the
    // front and the whole block free behind it.
    if (ring.GetASize() == 0) {
        ASSERT_EQ(ring.GetAStart(), block);
        ASSERT_EQ(ring.GetBStart(), nullptr);
    }
}

class TenByteRing : public ::testing::Test {
protected:
    // Leaves bytes 6 and 7 as A at offsets 6 and 7, with 2 bytes free behind A and 6 before it.
    // The larger gap is in front, so the next write opens B there.
    void SetUp() override {
        ring.Allocate(10);
        ASSERT_TRUE(ring.Write(Bytes(8, 0).data(), 8));
        ASSERT_EQ(ReadAll(ring, 6), Bytes(6, 0));
    }
    VRingBuffer ring;
};

}  // namespace

TEST_F(TenByteRing, SpaceOpensRegionBWhenMoreRoomLiesBeforeA) {
    EXPECT_EQ(ring.GetAStart(), ring.GetBlock() + 6);
    EXPECT_EQ(ring.GetASize(), 2u);
    EXPECT_EQ(ring.GetBStart(), nullptr);
    // This call changes the ring: it compares 2 free bytes after A with 6 before it and opens B.
    // That is why B's start is null on the line above and the block start on the line below.
    EXPECT_EQ(ring.GetSpace(), 6u);
    EXPECT_EQ(ring.GetBStart(), ring.GetBlock());
    EXPECT_EQ(ring.GetBuffer(), ring.GetBlock());
}

TEST_F(TenByteRing, EmptyingABringsBInPlaceAsA) {
    ASSERT_TRUE(ring.Write(Bytes(5, 100).data(), 5));
    EXPECT_EQ(ring.GetBStart(), ring.GetBlock());
    EXPECT_EQ(ring.GetBSize(), 5u);
    EXPECT_EQ(ReadAll(ring, 2), Bytes(2, 6));
    EXPECT_EQ(ring.GetAStart(), ring.GetBlock());
    EXPECT_EQ(ring.GetASize(), 5u);
    EXPECT_EQ(ring.GetBStart(), nullptr);
    EXPECT_EQ(ReadAll(ring, 5), Bytes(5, 100));
}

TEST_F(TenByteRing, ReadAcrossBothRegionsMovesTheRestOfBToTheFront) {
    ASSERT_TRUE(ring.Write(Bytes(5, 100).data(), 5));
    // The read takes 2 bytes from A and 2 from B. The 3 left in B sit at offsets 2 to 4 and have
    // to move to offset 0, because they become A and A is expected at the front.
    EXPECT_EQ(ReadAll(ring, 4), (std::vector<unsigned char>{6, 7, 100, 101}));
    EXPECT_EQ(ring.GetAStart(), ring.GetBlock());
    EXPECT_EQ(ring.GetASize(), 3u);
    EXPECT_EQ(ring.GetBStart(), nullptr);
    EXPECT_EQ(ReadAll(ring, 3), Bytes(3, 102));
}

TEST_F(TenByteRing, WriteThatDoesNotFitChangesNothing) {
    EXPECT_FALSE(ring.Write(Bytes(7, 50).data(), 7));  // B can take 6
    EXPECT_EQ(ring.GetSize(), 2u);
    EXPECT_TRUE(ring.Write(Bytes(6, 50).data(), 6));
    // B now fills offsets 0 to 5 and touches A. Offsets 8 and 9 are still free, but while B exists
    // new bytes go only to B, since bytes put behind A would be read before the older ones in B.
    // The ring is therefore full at 8 of 10 bytes.
    EXPECT_FALSE(ring.Write(Bytes(1, 90).data(), 1));
    EXPECT_EQ(ring.GetSpace(), 0u);
    EXPECT_EQ(ReadAll(ring, 8), (std::vector<unsigned char>{6, 7, 50, 51, 52, 53, 54, 55}));
}

TEST_F(TenByteRing, OverlongReadConsumesNothing) {
    unsigned char out[3] = {0xee, 0xee, 0xee};
    EXPECT_FALSE(ring.Read(out, 3));
    EXPECT_EQ(out[0], 0xee);
    EXPECT_EQ(ring.GetSize(), 2u);
    EXPECT_EQ(ReadAll(ring, 2), Bytes(2, 6));
}

TEST_F(TenByteRing, RemoveDiscardsAcrossRegionsAndStopsAtTheEnd) {
    ASSERT_TRUE(ring.Write(Bytes(5, 100).data(), 5));
    // Removes 6 and 7 from A and 100 from B, so the remaining bytes start at 101.
    ring.Remove(3);
    EXPECT_EQ(ring.GetSize(), 4u);
    EXPECT_EQ(ReadAll(ring, 4), Bytes(4, 101));
    ASSERT_TRUE(ring.Write(Bytes(2, 1).data(), 2));
    // Only 2 bytes are stored; a count beyond that empties the ring instead of being refused,
    // unlike an overlong Read().
    ring.Remove(50);
    EXPECT_EQ(ring.GetSize(), 0u);
    EXPECT_EQ(ring.GetAStart(), ring.GetBlock());
}

TEST_F(TenByteRing, ResetGivesBackTheWholeBlock) {
    ASSERT_TRUE(ring.Write(Bytes(5, 100).data(), 5));
    ring.Reset();
    EXPECT_EQ(ring.GetSize(), 0u);
    EXPECT_EQ(ring.GetContiguiousBytes(), 0u);
    EXPECT_EQ(ring.GetSpace(), 10u);
    EXPECT_EQ(ring.GetBuffer(), ring.GetBlock());
}

TEST(RingBuffer, WithoutABlockEverythingFails) {
    VRingBuffer ring;
    unsigned char byte = 1;
    EXPECT_FALSE(ring.Write(&byte, 1));
    EXPECT_FALSE(ring.Read(&byte, 1));
    EXPECT_EQ(ring.GetSpace(), 0u);
    EXPECT_EQ(ring.GetContiguiousBytes(), 0u);
    ring.Remove(4);
    EXPECT_EQ(ring.GetSize(), 0u);
}

TEST(RingBuffer, ContiguousBytesAreAFirstThenB) {
    VRingBuffer ring;
    ring.Allocate(10);
    EXPECT_EQ(ring.GetContiguiousBytes(), 0u);
    ASSERT_TRUE(ring.Write(Bytes(8, 0).data(), 8));
    ring.Remove(7);
    ASSERT_TRUE(ring.Write(Bytes(4, 20).data(), 4));  // lands in B
    // The ring holds 5 bytes, but only the one at offset 7 can be read in one piece. B's 4 bytes
    // count once A is empty.
    EXPECT_EQ(ring.GetContiguiousBytes(), 1u);
    EXPECT_EQ(ring.GetBufferStart(), ring.GetBlock() + 7);
    ring.Remove(1);
    EXPECT_EQ(ring.GetContiguiousBytes(), 4u);
    EXPECT_EQ(ring.GetBufferStart(), ring.GetBlock());
}

// A frame whose first bytes sit at the end of A and whose rest arrived in B reads back whole.
TEST(RingBuffer, FrameStraddlingTheTwoRegionsReadsBackWhole) {
    VRingBuffer ring;
    ring.Allocate(64);
    const std::vector<unsigned char> frame = Bytes(30, 200);
    ASSERT_TRUE(ring.Write(Bytes(40, 0).data(), 40));
    ring.Remove(20);  // A: 20 bytes at 20..39; 24 free after A >= 20 before it
    ASSERT_EQ(ring.GetSpace(), 24u);
    std::memcpy(ring.GetBuffer(), frame.data(), 10);
    ring.IncrementWritten(10);  // A: 30 bytes at 20..49; 14 after A < 20 before it
    ASSERT_EQ(ring.GetSpace(), 20u);
    ASSERT_EQ(ring.GetBStart(), ring.GetBlock());
    ASSERT_EQ(ring.GetBuffer(), ring.GetBlock());
    std::memcpy(ring.GetBuffer(), frame.data() + 10, 20);
    ring.IncrementWritten(20);
    EXPECT_EQ(ring.GetASize(), 30u);
    EXPECT_EQ(ring.GetBSize(), 20u);
    // These are the older bytes in front of the frame. Reading them leaves 10 frame bytes in A, so
    // the next read must join those to the 20 in B.
    EXPECT_EQ(ReadAll(ring, 20), Bytes(20, 20));
    EXPECT_EQ(ReadAll(ring, 30), frame);
    EXPECT_EQ(ring.GetSize(), 0u);
    ExpectInvariants(ring);
}

// Random writes, socket-style writes, reads and removes against a plain byte queue.
TEST(RingBuffer, MatchesAByteQueueUnderRandomUse) {
    for (unsigned int seed : {1u, 2u, 3u, 42u, 977u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const unsigned int capacity = 1 + rng() % 200;
        VRingBuffer ring;
        ring.Allocate(capacity);
        std::deque<unsigned char> model;
        unsigned char next = 0;
        // The counter also moves on for writes that the ring refuses; that does no harm, as only
        // accepted bytes enter the model.
        auto fresh = [&](unsigned int n) {
            std::vector<unsigned char> v(n);
            for (auto& b : v) b = next++;
            return v;
        };
        for (int step = 0; step < 20000; ++step) {
            // Runs from 0 to capacity + 1, so empty requests and ones larger than the whole ring
            // both occur.
            const unsigned int n = rng() % (capacity + 2);
            switch (rng() % 4) {
                case 0: {  // Write: succeeds exactly when it fits the space GetSpace() would give
                    const bool noB = ring.GetBStart() == nullptr;
                    // The room is worked out from the plain getters before the write, since
                    // GetSpace() could open B itself and the write may change the layout. Without
                    // B the gap behind A wins a tie; with B only B's own gap counts.
                    const unsigned int room = noB && ring.GetAFreeSpace() >= ring.GetSpaceBeforeA()
                                                  ? ring.GetAFreeSpace()
                                                  : (noB ? ring.GetSpaceBeforeA() : ring.GetBFreeSpace());
                    const std::vector<unsigned char> v = fresh(n);
                    const bool ok = ring.Write(v.data(), n);
                    ASSERT_EQ(ok, n <= room);
                    if (ok) model.insert(model.end(), v.begin(), v.end());
                    break;
                }
                case 1: {  // the socket's order
                    const unsigned int space = ring.GetSpace();
                    unsigned char* at = ring.GetBuffer();
                    const unsigned int k = space == 0 ? 0 : rng() % (space + 1);
                    const std::vector<unsigned char> v = fresh(k);
                    if (k > 0) std::memcpy(at, v.data(), k);
                    // A count of 0 is passed on as well, which can leave B open but empty; the
                    // layout checks must hold then too.
                    ring.IncrementWritten(k);
                    model.insert(model.end(), v.begin(), v.end());
                    break;
                }
                case 2: {
                    std::vector<unsigned char> out(n, 0xee);
                    const bool ok = ring.Read(out.data(), n);
                    ASSERT_EQ(ok, n <= model.size());
                    if (ok) {
                        ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin()));
                        model.erase(model.begin(), model.begin() + n);
                    }
                    break;
                }
                case 3: {
                    ring.Remove(n);
                    model.erase(model.begin(), model.begin() + std::min<size_t>(n, model.size()));
                    break;
                }
            }
            ASSERT_EQ(ring.GetSize(), model.size());
            ExpectInvariants(ring);
            if (!model.empty()) {
                ASSERT_EQ(*ring.GetBufferStart(), model.front());
            }
        }
    }
}

namespace {

// Streams frames (2-byte little-endian length first) through a ring the way the session's receive
// thread does: socket-style writes of random sizes, then every whole frame is cut out. Returns false
// when the ring runs out of space before a frame could complete.
bool StreamFrames(unsigned int capacity, const std::vector<unsigned int>& lengths,
                  const std::function<size_t()>& chunkSize) {
    // Each length counts its own 2 bytes and must lie between 2 and 65535 to fit the prefix. Body
    // bytes follow their offset in the stream, so bytes lost or repeated show up in the
    // comparison.
    std::vector<unsigned char> wire;
    for (unsigned int length : lengths) {
        const size_t at = wire.size();
        wire.resize(at + length);
        wire[at] = length & 0xff;
        wire[at + 1] = length >> 8;
        for (unsigned int i = 2; i < length; ++i) wire[at + i] = static_cast<unsigned char>(at + i);
    }
    VRingBuffer ring;
    ring.Allocate(capacity);
    size_t sent = 0, cut = 0, frame = 0;
    unsigned int missing = 0;
    uint16_t length = 0;
    while (frame < lengths.size()) {
        const unsigned int space = ring.GetSpace();
        if (space == 0) return false;
        unsigned char* at = ring.GetBuffer();
        const size_t chunk = std::min<size_t>({space, wire.size() - sent, chunkSize()});
        std::memcpy(at, wire.data() + sent, chunk);
        ring.IncrementWritten(static_cast<unsigned int>(chunk));
        sent += chunk;
        for (;;) {
            // Zero means that the next length has not been read yet. Otherwise the length is
            // already out of the ring and the count of body bytes carries over to later reads, so
            // a partly received frame does not have its length read twice.
            if (missing == 0) {
                if (ring.GetSize() < 2) break;
                ring.Read(&length, 2);
                missing = length - 2u;
            }
            if (ring.GetSize() < missing) break;
            std::vector<unsigned char> body(missing);
            ring.Read(body.data(), missing);
            EXPECT_TRUE(std::equal(body.begin(), body.end(), wire.begin() + cut + 2)) << "frame " << frame;
            cut += length;
            missing = 0;
            ++frame;
        }
    }
    return cut == wire.size();
}

}  // namespace

TEST(RingBuffer, TwiceTheFrameLimitHoldsAnyFrameUpToTheLimit) {
    std::mt19937 rng(7);
    std::vector<unsigned int> lengths = {25000, 30000, 40960, 40960, 4, 40959, 20481, 40960};
    // Gives lengths from 4 to 40960, both ends included.
    for (int i = 0; i < 300; ++i) lengths.push_back(4 + rng() % (40960 - 3));
    EXPECT_TRUE(StreamFrames(81920, lengths, [&rng] { return 1 + rng() % 30000; }));
    // The worst chunking for the pair below still fits.
    size_t first = 25100;
    // After the first cut, 98 bytes of the second frame sit at offset 25002. The 56820 bytes free
    // behind them take the remaining 29900 in one piece.
    EXPECT_TRUE(StreamFrames(81920, {25000, 30000}, [&first] { return std::exchange(first, 65536); }));
}

TEST(RingBuffer, FrameLimitSizedRingStallsOnALargeFrameAfterAnother) {
    // The first read brings the 25000-byte frame and 100 bytes of the next: once it is cut, the rest
    // of the next frame can only go before A, where it does not fit.
    size_t first = 25100;
    // Here 15860 bytes are free behind the 98 and 25002 before them, so B opens at the front. It
    // fills up 4898 bytes short of the 29900 still to come, although the two gaps together would
    // have been enough.
    EXPECT_FALSE(StreamFrames(40960, {25000, 30000}, [&first] { return std::exchange(first, 65536); }));
}
