/*
 * Compares MD5 digests with known hex texts, both through the one-call MD5Encrypt and through a
 * VMD5 context. A context is used in a fixed order: Begin, any number of Update calls, Final, and
 * then GetDigest or ToString. The later tests vary the input length and how it is cut into
 * updates, since the digest may depend only on the bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VMD5.h"

namespace {

std::string Digest(const std::string& text) {
    return MD5Encrypt(text.data(), static_cast<unsigned>(text.size()));
}

TEST(MD5, TestSuiteOfTheStandard) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(c.text), c.digest) << '"' << c.text << '"';
    // A null pointer is accepted with length 0 and gives the digest of the empty text.
    EXPECT_EQ(MD5Encrypt(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5, DigestBytesMatchTheText) {
    VMD5 md5;
    md5.Begin();
    md5.Update("", 0);
    md5.Final();
    const unsigned char* d = md5.GetDigest();
    // d41d8cd9 8f00b204 ...: bytes below 0x10 keep their leading zero.
    EXPECT_EQ(d[0], 0xd4);
    EXPECT_EQ(d[5], 0x00);
    EXPECT_EQ(d[6], 0xb2);
    EXPECT_EQ(d[7], 0x04);
    EXPECT_EQ(md5.ToString(), "d41d8cd98f00b204e9800998ecf8427e");
}

// 130 bytes: more than two blocks, every padding case on the way.
std::vector<unsigned char> Pattern() {
    // 7 is odd, so i * 7 + 3 does not repeat modulo 256 within 130 bytes; a lost or swapped byte
    // changes the input.
    std::vector<unsigned char> bytes(130);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

// Padding adds one byte and an 8-byte length. 55 + 9 = 64 just fills a block, while 56 needs a
// second one; 119 and 120 repeat this one block later.
TEST(MD5, LengthsAroundTheBlockAndPaddingEdges) {
    const std::vector<unsigned char> bytes = Pattern();
    const struct {
        unsigned length;
        const char* digest;
    } cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"}, {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
        {130, "4298951876af905376a025f7279651c2"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5Encrypt(bytes.data(), c.length), c.digest) << c.length;
}

TEST(MD5, SplitAcrossUpdatesAtEveryPoint) {
    const std::vector<unsigned char> bytes = Pattern();
    const unsigned n = static_cast<unsigned>(bytes.size());
    // Both ends are included, so the first or the second update is also tried with length 0.
    for (unsigned split = 0; split <= n; ++split) {
        VMD5 md5;
        md5.Begin();
        md5.Update(bytes.data(), split);
        md5.Update(bytes.data() + split, n - split);
        md5.Final();
        EXPECT_EQ(md5.ToString(), "4298951876af905376a025f7279651c2") << "split at " << split;
    }
    VMD5 md5;  // and one byte at a time
    md5.Begin();
    for (unsigned i = 0; i < n; ++i) md5.Update(&bytes[i], 1);
    md5.Final();
    EXPECT_EQ(md5.ToString(), "4298951876af905376a025f7279651c2");
}

TEST(MD5, MillionBytesInUnevenChunksAndContextReusedAfterBegin) {
    const std::string chunk(997, 'a');
    VMD5 md5;
    md5.Begin();
    md5.Update("abc", 3);
    md5.Final();
    EXPECT_EQ(md5.ToString(), "900150983cd24fb0d6963f7d28e17f72");

    md5.Begin();
    unsigned left = 1000000;
    while (left > 0) {
        // 997 is not a multiple of 64, so chunks start at shifting places within a block. 1003
        // chunks make 999991 bytes, and the last update takes the remaining 9.
        const unsigned take = left < chunk.size() ? left : static_cast<unsigned>(chunk.size());
        md5.Update(chunk.data(), take);
        left -= take;
    }
    md5.Final();
    EXPECT_EQ(md5.ToString(), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
