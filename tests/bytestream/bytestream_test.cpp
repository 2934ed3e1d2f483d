/*
 * Tests the byte stream that packets are encoded to and decoded from. A stream either owns a
 * growing buffer or is a read-only view over bytes held elsewhere; most decode tests write with
 * the first kind and read back through the second. A short read marks the stream failed, and later
 * good reads leave that mark set, so a caller can decode a whole packet and check once at the end.
 * Many cases use lengths near the 32-bit limit, where adding a position or rounding up would wrap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VPacket.h"
#include "VCard.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Copies only the written bytes, not the spare capacity behind them.
Bytes BytesOf(const VByteStream& s) {
    return Bytes(s.Contents(), s.Contents() + s.Size());
}
}  // namespace

// Global, like the system's records, so that vectors of them compare through the field-wise ==.
struct VScore {
    // The field order in V_FIELDS is the byte order in the stream: four bytes of Points, one of
    // Won, then Name with its four-byte length. An empty record thus takes 9 bytes.
    int32_t Points = 0;
    bool Won = false;
    std::string Name;
    V_FIELDS(Points, Won, Name)
};

// Covers one scalar of each integer width used here, a string and two vectors of records, so that
// a round trip or a truncation passes through the different kinds of field.
struct ScorePacket : VPacketT<ScorePacket> {
    V_PACKET(ScorePacket, 0x0101)
    int32_t Id = 0;
    int64_t Chips = 0;
    std::string Note;
    std::vector<VScore> Scores;
    std::vector<VCard> Cards;
    V_FIELDS(Id, Chips, Note, Scores, Cards)
};

static ScorePacket SamplePacket() {
    ScorePacket p;
    p.Id = 42;
    // This value needs more than 32 bits, so a field cut to 32 bits would fail the round trip.
    p.Chips = -5000000000LL;
    p.Note = "table 7";
    p.Scores = {{10, true, "ann"}, {-3, false, ""}};
    p.Cards = {VCard(ECardColor_Heart, ECardNumber_A), VCard(ECardColor_Spade, ECardNumber_10)};
    return p;
}

// ---- growth ----

TEST(ByteStreamGrowth, DefaultWriterHas576AndGrowsByTheRule) {
    VByteStream s;
    EXPECT_EQ(s.Capacity(), 576u);
    EXPECT_EQ(s.Size(), 0u);
    const Bytes block(576, 0xab);
    s.Write(block.data(), 576);
    EXPECT_EQ(s.Capacity(), 576u);
    s << uint8_t{1};
    // The needed 577 bytes round up to 640. The spare is an eighth of the old capacity, 576 / 8 =
    // 72, rounded up to 128 and kept between 64 and 256, giving 768.
    EXPECT_EQ(s.Capacity(), 640u + 128u);
    EXPECT_EQ(s.Size(), 577u);
    EXPECT_EQ(s.Contents()[575], 0xab);  // written bytes survive the move
    EXPECT_EQ(s.Contents()[576], 1);
}

TEST(ByteStreamGrowth, SpareFollowsTheCapacityBetween64And256) {
    struct Step {
        unsigned int total;     // size after the write
        unsigned int capacity;  // expected capacity after it
    };
    // Each row writes up to `total` bytes on the stream left by the row before.
    const Step steps[] = {
        {600, 640 + 128},    // spare = Align(576 / 8, 64) = 128
        {768, 768},          // fits exactly
        {769, 832 + 128},    // 768 / 8 = 96 -> 128
        {3000, 3008 + 128},  // 960 / 8 = 120 -> 128
        {3137, 3200 + 256},  // 3136 / 8 = 392 -> 448, capped at 256
    };
    VByteStream s;
    for (const Step& step : steps) {
        // Writes only the difference to the row's total, so the rows depend on their order: each
        // expected capacity is computed from the one before, such as 768 for the third row.
        const Bytes block(step.total - s.Size(), 0x5a);
        s.Write(block.data(), static_cast<unsigned int>(block.size()));
        EXPECT_EQ(s.Size(), step.total);
        EXPECT_EQ(s.Capacity(), step.capacity) << "at " << step.total;
    }
    for (unsigned int i = 0; i < s.Size(); ++i) ASSERT_EQ(s.Contents()[i], 0x5a);
}

TEST(ByteStreamGrowth, AlignAndClamp) {
    EXPECT_EQ(VByteStream::Align(0, 64), 0u);
    EXPECT_EQ(VByteStream::Align(1, 64), 64u);
    EXPECT_EQ(VByteStream::Align(64, 64), 64u);
    EXPECT_EQ(VByteStream::Align(65, 64), 128u);
    EXPECT_EQ(VByteStream::Clamp(10, 64, 256), 64u);
    EXPECT_EQ(VByteStream::Clamp(100, 64, 256), 100u);
    EXPECT_EQ(VByteStream::Clamp(300, 64, 256), 256u);
}

TEST(ByteStreamGrowth, ALengthThatWouldWrapIsRefused) {
    VByteStream s;
    s << uint8_t{7};
    const unsigned char byte = 0;
    // The length must be refused before any copying, since only one byte lies behind the pointer.
    // A check on the wrapped sum, 1 + 4294967295 = 0, would seem to fit.
    s.Write(&byte, UINT32_MAX);  // size + length wraps to 0
    EXPECT_EQ(s.Size(), 1u);
    s.Resize(UINT32_MAX);  // rounding up to 64 would wrap
    EXPECT_EQ(s.Capacity(), 576u);
    // A refused call leaves the stream usable: the next write goes straight behind the first byte.
    s << uint8_t{8};
    EXPECT_EQ(BytesOf(s), (Bytes{7, 8}));
}

// ---- encoding ----

TEST(ByteStreamEncoding, EachValueHasItsLittleEndianBytes) {
    struct Case {
        const char* what;
        std::function<void(VByteStream&)> write;
        Bytes bytes;
    };
    // The prefixes differ: a string has a four-byte length, a vector a two-byte count. A record
    // has no prefix of its own, and its fields follow one another without padding.
    const Case cases[] = {
        {"int8", [](VByteStream& s) { s << int8_t{-1}; }, {0xff}},
        {"bool true", [](VByteStream& s) { s << true; }, {0x01}},
        {"bool false", [](VByteStream& s) { s << false; }, {0x00}},
        {"uint16", [](VByteStream& s) { s << uint16_t{0x1234}; }, {0x34, 0x12}},
        {"int32", [](VByteStream& s) { s << int32_t{-2}; }, {0xfe, 0xff, 0xff, 0xff}},
        {"uint32", [](VByteStream& s) { s << uint32_t{0xa1b2c3d4}; }, {0xd4, 0xc3, 0xb2, 0xa1}},
        {"int64",
         [](VByteStream& s) { s << int64_t{0x0102030405060708}; },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"card", [](VByteStream& s) { s << VCard(ECardColor_Heart, ECardNumber_A); }, {0x02, 0x0c}},
        {"string", [](VByteStream& s) { s << std::string("ab"); }, {0x02, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"empty string", [](VByteStream& s) { s << std::string(); }, {0x00, 0x00, 0x00, 0x00}},
        {"vector of int32",
         [](VByteStream& s) {
             s << std::vector<int32_t>{1, 2, 3};
         },
         {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"empty vector", [](VByteStream& s) { s << std::vector<int32_t>{}; }, {0x00, 0x00}},
        {"record",
         [](VByteStream& s) {
             s << VScore{5, true, "x"};
         },
         {0x05, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 'x'}},
    };
    for (const Case& c : cases) {
        VByteStream s;
        c.write(s);
        EXPECT_EQ(BytesOf(s), c.bytes) << c.what;
    }
}

TEST(ByteStreamEncoding, PacketRoundTripsThroughAView) {
    VByteStream out;
    const ScorePacket sent = SamplePacket();
    sent.toStream(out);
    // A packet starts with its own total size as a 16-bit little-endian number, and that size
    // includes these two bytes.
    EXPECT_EQ(out.Contents()[0] | out.Contents()[1] << 8, static_cast<int>(out.Size()));

    // The view reads straight from the writer's buffer, so the writer must stay alive and
    // unchanged while the packet is decoded.
    VByteStream in(out.Contents(), out.Size());
    ScorePacket got;
    ASSERT_TRUE(got.FromStream(in));
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(in.Remaining(), 0u);
}

// ---- reading into existing values ----

TEST(ByteStreamRead, EmptyStringKeepsTheTargetAndVectorsAppend) {
    VByteStream s;
    // Decoding does not reset its target: an empty string leaves the old text and a vector adds
    // behind the existing elements. A packet object reused for a second decode would therefore mix
    // old and new data.
    s << std::string() << std::vector<int32_t>{1, 2, 3};
    VByteStream view(s.Contents(), s.Size());
    std::string text = "kept";
    std::vector<int32_t> values = {9};
    view >> text >> values;
    EXPECT_FALSE(view.Failed());
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(values, (std::vector<int32_t>{9, 1, 2, 3}));
}

TEST(ByteStreamRead, ShortScalarReadIsZeroKeepsPositionAndSticks) {
    const unsigned char bytes[] = {0x11, 0x22, 0x33};
    VByteStream view(bytes, sizeof(bytes));
    int32_t value = 99;
    // A scalar is read whole or not at all. On failure the target becomes 0 and the position
    // stays, so the three bytes can still be read as 0x11 and then 0x3322.
    EXPECT_FALSE(view.Read(value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(view.ReadPosition(), 0u);
    EXPECT_TRUE(view.Failed());

    int8_t small = 0;
    EXPECT_TRUE(view.Read(small));
    EXPECT_EQ(small, 0x11);
    EXPECT_TRUE(view.Failed()) << "a later good read does not clear the failure";

    uint16_t rest = 0;
    EXPECT_TRUE(view.Read(rest));
    EXPECT_EQ(rest, 0x3322);

    VByteStream empty(bytes, 0);
    ECardColor color = ECardColor_Spade;
    EXPECT_FALSE(empty.Read(color));
    EXPECT_EQ(color, ECardColor_Diamond) << "a short enum read is 0 too";
}

TEST(ByteStreamRead, ShortRawReadCopiesNothing) {
    const unsigned char bytes[] = {1, 2, 3};
    VByteStream view(bytes, sizeof(bytes));
    unsigned char out[4] = {9, 9, 9, 9};
    // Unlike the scalar read, a failed raw read leaves the target as it was instead of zeroing it.
    EXPECT_FALSE(view.Read(out, 4));
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(view.Read(out, 3));
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(view.Remaining(), 0u);
}

TEST(ByteStreamRead, StringLongerThanItsBytesFailsAfterTheLength) {
    struct Case {
        uint32_t length;
        unsigned int behind;
    };
    // The last two lengths catch a check that adds position and length: after the length, the
    // position is 4, and 4 + 4294967293 wraps to 1, which looks smaller than the 7 bytes present.
    const Case cases[] = {{10, 5}, {1, 0}, {UINT32_MAX, 3}, {UINT32_MAX - 2, 3}};
    for (const Case& c : cases) {
        VByteStream s;
        s << c.length;
        for (unsigned int i = 0; i < c.behind; ++i) s << uint8_t{'z'};
        VByteStream view(s.Contents(), s.Size());
        std::string text = "old";
        EXPECT_FALSE(view.Read(text)) << c.length;
        // The four length bytes stay consumed after the failure, while a short scalar read does
        // not move the position.
        EXPECT_EQ(view.ReadPosition(), 4u);
        EXPECT_TRUE(view.Failed());
        EXPECT_EQ(text, "old");
    }
}

TEST(ByteStreamRead, MissingLengthOrCountFails) {
    const unsigned char bytes[] = {0x01};
    // One byte is too short for both the four-byte string length and the two-byte vector count.
    VByteStream a(bytes, 1);
    std::string text;
    EXPECT_FALSE(a.Read(text));
    EXPECT_TRUE(a.Failed());
    VByteStream b(bytes, 1);
    std::vector<int8_t> values;
    EXPECT_FALSE(b.Read(values));
    EXPECT_TRUE(b.Failed());
    EXPECT_TRUE(values.empty());
}

TEST(ByteStreamRead, BoolIsAnyNonZeroByte) {
    const unsigned char bytes[] = {0, 1, 2, 0xff};
    VByteStream view(bytes, sizeof(bytes));
    // The start values are the opposite of the expected ones, so a read that leaves its target
    // alone cannot pass.
    bool values[4] = {true, false, false, false};
    for (bool& v : values) view >> v;
    EXPECT_FALSE(view.Failed());
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
    EXPECT_TRUE(values[3]);
    // The decoded bool holds a real bool, not the raw byte.
    unsigned char raw = 0;
    // Reads the stored byte itself, because a bool test alone would not tell a raw 2 from a proper
    // 1.
    std::memcpy(&raw, &values[2], 1);
    EXPECT_EQ(raw, 1);

    // Four bytes of Points, the flag byte 2 and an empty name. The flag must decode to true inside
    // a record too, and compare equal to a plain true.
    const unsigned char record[] = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    VByteStream rv(record, sizeof(record));
    VScore score;
    rv >> score;
    EXPECT_FALSE(rv.Failed());
    EXPECT_TRUE(score.Won);
    EXPECT_TRUE(score == (VScore{0, true, ""}));
}

TEST(ByteStreamRead, HugeVectorCountOverFewBytesFailsWithoutAllocating) {
    // The count says 65535; only a few bytes follow.
    VByteStream s;
    s << uint16_t{65535};
    for (int i = 0; i < 7; ++i) s << uint8_t{1};
    // Each element takes at least one byte, so the bytes left bound how many elements can follow.
    // The vector may reserve room for 7 elements at most, not for the 65535 claimed.
    const unsigned int left = 7;

    {
        VByteStream view(s.Contents(), s.Size());
        std::vector<int64_t> values;
        EXPECT_FALSE(view.Read(values));
        EXPECT_TRUE(view.Failed());
        EXPECT_LE(values.capacity(), left);
    }
    {
        VByteStream view(s.Contents(), s.Size());
        std::vector<std::string> values;
        EXPECT_FALSE(view.Read(values));
        EXPECT_LE(values.capacity(), left);
    }
    {
        VByteStream view(s.Contents(), s.Size());
        // The seven bytes hold Points and Won, but only two of the four length bytes of Name, so
        // the first record already fails.
        std::vector<VScore> values;
        EXPECT_FALSE(view.Read(values));
        EXPECT_LE(values.capacity(), left);
    }
    {
        VByteStream view(s.Contents(), s.Size());
        std::vector<uint8_t> values;  // one byte each: the seven are decoded, then it runs dry
        EXPECT_FALSE(view.Read(values));
        EXPECT_EQ(values.size(), 7u);
        // This also rules out growth by doubling, which would end at a capacity of 8 for seven
        // elements.
        EXPECT_LE(values.capacity(), left);
    }
}

TEST(ByteStreamRead, VectorAfterAnEarlierFailureStillDecodes) {
    const unsigned char bytes[] = {0x01, 0x00, 0x07};
    VByteStream view(bytes, sizeof(bytes));
    int32_t big = 0;
    // The failed read leaves the position at 0, so the same bytes then decode as a count of 1 and
    // the element 7.
    view >> big;  // fails: three bytes
    std::vector<uint8_t> values;
    // The vector read reports its own result, not the sticky mark. A loop that stopped whenever
    // Failed is set would wrongly give up here.
    EXPECT_TRUE(view.Read(values));
    EXPECT_EQ(values, (std::vector<uint8_t>{7}));
    EXPECT_TRUE(view.Failed());
}

TEST(ByteStreamRead, NestedVectorsAndRecordsRoundTrip) {
    VByteStream s;
    // The empty middle vector checks that a zero count consumes only its own two bytes and leaves
    // the next vector aligned.
    const std::vector<std::vector<VScore>> sent = {{{1, true, "a"}}, {}, {{2, false, "bb"}, {3, true, ""}}};
    s << sent;
    VByteStream view(s.Contents(), s.Size());
    std::vector<std::vector<VScore>> got;
    view >> got;
    EXPECT_FALSE(view.Failed());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[2][0] == sent[2][0]);
    EXPECT_TRUE(got[2][1] == sent[2][1]);
    EXPECT_TRUE(got[1].empty());
}

// ---- sticky failure through a whole decode ----

TEST(ByteStreamFailure, ChainAfterAShortReadReportsFailure) {
    const unsigned char bytes[] = {0x05, 0x00, 0x00, 0x00, 0x02};
    VByteStream view(bytes, sizeof(bytes));
    int32_t a = 0;
    int64_t b = 7;
    std::string c = "c";
    uint16_t d = 9;
    // The first value takes four bytes and leaves one, which is too few for each of the other
    // three. The chain runs on without stopping, so only the final Failed check tells that the
    // later values are not real.
    view >> a >> b >> c >> d;
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(view.Failed());
}

TEST(ByteStreamFailure, EveryTruncationOfAPacketFailsFromStream) {
    VByteStream out;
    SamplePacket().toStream(out);
    const Bytes full = BytesOf(out);
    // Tries each shorter length, from no bytes up to one missing byte. The view is given the cut
    // as its size, and a fresh packet is used each time so nothing carries over between attempts.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        VByteStream view(full.data(), static_cast<unsigned int>(cut));
        ScorePacket p;
        EXPECT_FALSE(p.FromStream(view)) << "cut at " << cut;
    }
    VByteStream view(full.data(), static_cast<unsigned int>(full.size()));
    ScorePacket p;
    EXPECT_TRUE(p.FromStream(view));
}

// ---- Put, views, Remaining ----

TEST(ByteStreamPut, OverwritesOnlyInsideTheWrittenBytes) {
    VByteStream s;
    s << uint8_t{0xaa};
    const uint16_t len = 0x0201;
    // Put can patch bytes already written, such as a length known only later, but cannot extend
    // the stream: two bytes at position 0 do not fit in a size of 1.
    EXPECT_FALSE(s.Put(0, &len, 2));
    EXPECT_EQ(BytesOf(s), (Bytes{0xaa}));

    s << uint8_t{0xbb} << uint8_t{0xcc};
    EXPECT_TRUE(s.Put(1, &len, 2));
    // Put copies raw memory, so 0x0201 lands as 01 02 on a little-endian machine.
    EXPECT_EQ(BytesOf(s), (Bytes{0xaa, 0x01, 0x02}));
    // A zero-length Put is accepted at the very end, position 3, but not beyond it.
    EXPECT_TRUE(s.Put(3, &len, 0));
    EXPECT_FALSE(s.Put(4, &len, 0));
    EXPECT_FALSE(s.Put(UINT32_MAX, &len, 2));  // pos + length wraps
    EXPECT_FALSE(s.Put(1, &len, UINT32_MAX));
    EXPECT_EQ(s.Size(), 3u);
}

TEST(ByteStreamView, NeverWritesGrowsOrFrees) {
    unsigned char bytes[] = {1, 2, 3, 4};
    VByteStream view(bytes, sizeof(bytes));
    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_EQ(view.Capacity(), 4u);
    EXPECT_EQ(view.Size(), 4u);
    EXPECT_EQ(view.Contents(), bytes);
    // Writing, resizing and patching a view have no effect; the first byte is checked below to
    // prove that the foreign memory stays untouched.
    view << int32_t{-1};
    view.Resize(4096);
    const uint8_t nine = 9;
    EXPECT_FALSE(view.Put(0, &nine, 1));
    EXPECT_EQ(view.Size(), 4u);
    EXPECT_EQ(view.Capacity(), 4u);
    EXPECT_EQ(bytes[0], 1);

    view.FreeBuffer();  // must not free the foreign bytes (the sanitizer build would catch it)
    EXPECT_EQ(view.Contents(), nullptr);
    EXPECT_EQ(view.Size(), 0u);
    EXPECT_EQ(view.Capacity(), 0u);
    // Freeing detaches the view from its bytes and also drops the read-only state.
    EXPECT_FALSE(view.IsReadOnly());
    EXPECT_EQ(bytes[3], 4);
}

TEST(ByteStreamView, FreedWriterStartsOverCleanly) {
    VByteStream s;
    s << int32_t{1};
    s.FreeBuffer();
    EXPECT_EQ(s.Contents(), nullptr);
    EXPECT_EQ(s.Capacity(), 0u);
    s << int32_t{0x01020304};
    // From a capacity of 0 the four bytes round up to 64, and the spare of 0 / 8 is raised to its
    // minimum of 64.
    EXPECT_EQ(s.Capacity(), 64u + 64u);
    EXPECT_EQ(BytesOf(s), (Bytes{4, 3, 2, 1}));
}

TEST(ByteStreamView, RemainingCountsWhatIsLeftToRead) {
    VByteStream s;
    EXPECT_EQ(s.Remaining(), 0u);
    s << int32_t{3} << uint8_t{1} << uint8_t{2} << uint8_t{3};
    EXPECT_EQ(s.Remaining(), 7u);
    int32_t count = 0;
    // A writer can also be read directly: reading has its own position, so Remaining drops from 7
    // to 3 while the written bytes stay in place.
    s >> count;
    EXPECT_EQ(s.Remaining(), 3u);
    unsigned char clip[3];
    EXPECT_TRUE(s.Read(clip, s.Remaining()));
    EXPECT_EQ(s.Remaining(), 0u);
    int8_t more = 0;
    s >> more;
    // The failed read must leave the position alone; moving it past the end would make this
    // unsigned difference wrap to a huge number.
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_TRUE(s.Failed());
}
