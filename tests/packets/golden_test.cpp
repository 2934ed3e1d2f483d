/*
 * Runs the golden cases through encoding, decoding and the fuzz corpus. Each test calls
 * GoldenCases() for its own list and names the current case with SCOPED_TRACE. Encoding is
 * compared as hex text, so a failure shows readable bytes, while decoding passes when the list of
 * differing fields is empty. The corpus test either compares the seed files with the cases or, in
 * write mode, creates them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "VGoldenPackets.h"

namespace {

TEST(PacketHead, IsLengthThenOpcodeLittleEndian) {
    VPacketHead head;
    EXPECT_EQ(head.length, 0);
    EXPECT_EQ(head.opcode, 0);
    head.length = 8;
    head.opcode = 0xb8f9;
    VByteStream s;
    s << head;
    EXPECT_EQ(Bytes(s.Contents(), s.Contents() + s.Size()), Hex("08 00 F9 B8"));
}

TEST(GoldenBytes, EncodingGivesExactlyTheBytes) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToHex(c.encode()), ToHex(c.bytes));
    }
}

TEST(GoldenBytes, DecodingTheBytesGivesBackEveryField) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decodeDiff(c.bytes), std::vector<std::string>{});
    }
}

// Checks the table itself. Names must be unique because each one also names a seed file, and two
// equal names would share it.
TEST(GoldenBytes, LengthFieldAndOpcodeMatchTheBytes) {
    std::set<std::string> names;
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate case name";
        ASSERT_GE(c.bytes.size(), 4u);
        // Low byte first: A5 01 gives 0xA5 | 0x100 = 421, the size of the whole packet.
        EXPECT_EQ(c.bytes[0] | (c.bytes[1] << 8), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(c.bytes[2] | (c.bytes[3] << 8), c.opcode);
    }
}

TEST(GoldenBytes, TrailingBytesAfterTheLastFieldAreIgnored) {
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        Bytes longer = c.bytes;
        // The length field keeps its old value, so the extra byte lies beyond the packet's stated
        // end.
        longer.push_back(0x5A);
        EXPECT_EQ(c.decodeDiff(longer), std::vector<std::string>{});
    }
}

TEST(GoldenBytes, LoginRequestIsFortyTwoBytesAfterTheHead) {
    CSPLogin login;
    EXPECT_EQ(Encode(login).size(), 4u + 42u);
    // Index 25 is the 4-byte head, one byte, then 20 more. The login_default case sets this field
    // to 1, so its bytes have 01 here.
    EXPECT_EQ(Encode(login)[4 + 1 + 4 * 5], 0xFF) << "an unset seventh field goes out as FF";
}

TEST(GoldenBytes, DefaultSnapshotPacketSize) {
    // 19 int32, three empty vectors, one int32 owner, two bools and the clock.
    EXPECT_EQ(Encode(SCPTexasGameTableSnapshot()).size(), 4u + 19 * 4 + 3 * 2 + 4 + 2 + 4);
}

// The fuzz corpus holds one seed per golden case: the opcode (2 bytes, little-endian), then the packet.
// With VT_WRITE_PACKET_CORPUS=1 the test (re)writes the seeds, plus one filled encoding per received
// class, instead of checking them.
std::string CorpusDir() {
    return std::string(VT_SOURCE_DIR) + "/fuzz/corpus/packets/";
}

Bytes Seed(uint16_t opcode, const Bytes& bytes) {
    Bytes seed{static_cast<unsigned char>(opcode & 0xFF), static_cast<unsigned char>(opcode >> 8)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FuzzCorpus, HoldsEveryGoldenSeed) {
    // Only the variable's presence counts, so setting it to 0 also turns on writing.
    const bool write = std::getenv("VT_WRITE_PACKET_CORPUS") != nullptr;
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = CorpusDir() + "golden_" + c.name;
        if (write) {
            WriteFile(path, Seed(c.opcode, c.bytes));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        // The extra parentheses keep this from being parsed as a function declaration.
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ToHex(stored), ToHex(Seed(c.opcode, c.bytes)));
    }
    if (write) {
        VForEachPacketType([](auto tag) {
            using X = typename decltype(tag)::type;
            // if constexpr drops the body for classes without a creator, so no seed is written for
            // them.
            if constexpr (VHasCreatePacketV<X>) {
                WriteFile(CorpusDir() + "filled_" + X::mName,
                          Seed(X::mOpcode, Encode(VFieldFiller::Filled<X>())));
            }
        });
    }
}

}  // namespace
