/*
 * Hashes a byte stream in 64-byte blocks. Update counts the bits, fills buffer and hands full
 * blocks to Transform, which mixes them into state. Final feeds the padding and the length through
 * the same Update and writes state to digest, which ToString prints. Begin must come first because
 * the constructor sets nothing; MD5Encrypt runs the whole sequence for one buffer.
 */
#include "VMD5.h"

#include <cstring>

namespace {

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
inline uint32_t RotateLeft(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// Writes the low byte first on any host: 0x67452301 becomes 01 23 45 67.
void EncodeWords(unsigned char* out, const uint32_t* in, unsigned words) {
    for (unsigned i = 0; i < words; ++i) {
        out[4 * i] = static_cast<unsigned char>(in[i]);
        out[4 * i + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[4 * i + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[4 * i + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

}  // namespace

void VMD5::Begin() {
    // A zero count makes the next Update write at buffer[0], so old buffer contents need no
    // clearing.
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void VMD5::Transform(const unsigned char block[64]) {
    uint32_t x[16];
    for (unsigned i = 0; i < 16; ++i) {
        // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would
        // overflow a signed int.
        x[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned round = i / 16;
        uint32_t f;
        unsigned k;
        // Each round reads all 16 words once, in its own order: the second starts 1, 6, 11, the
        // third 5, 8, 11 and the fourth 0, 7, 14.
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                k = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) % 16;
                break;
        }
        const uint32_t rotated = b + RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void VMD5::Update(const void* data, unsigned len) {
    const unsigned char* input = static_cast<const unsigned char*>(data);
    unsigned index = (count[0] >> 3) & 0x3F;
    const uint32_t bits = static_cast<uint32_t>(len) << 3;
    count[0] += bits;
    // A sum smaller than its addend has wrapped, so one is carried; the next line adds the three
    // bits that len << 3 pushed out.
    if (count[0] < bits) ++count[1];
    count[1] += static_cast<uint32_t>(len) >> 29;

    const unsigned partLen = 64 - index;
    unsigned i = 0;
    if (len >= partLen) {
        std::memcpy(&buffer[index], input, partLen);
        Transform(buffer);
        // With 3 bytes buffered and len 130, 61 bytes complete the buffer, bytes 61 to 124 are
        // hashed straight from input and the last 5 wait in buffer.
        for (i = partLen; i + 63 < len; i += 64) Transform(&input[i]);
        index = 0;
    }
    if (len > i) std::memcpy(&buffer[index], &input[i], len - i);
}

void VMD5::Final() {
    uint32_t savedState[4];
    uint32_t savedCount[2];
    std::memcpy(savedState, state, sizeof state);
    std::memcpy(savedCount, count, sizeof count);

    unsigned char bitLength[8];
    // Taken before the padding, since Update counts the padding bits too.
    EncodeWords(bitLength, count, 2);
    static const unsigned char kPadding[64] = {0x80};
    const unsigned index = (count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving 8 bytes for the length, and adds at least the 0x80 byte: index
    // 55 takes 1 byte, index 56 takes 64.
    const unsigned padLen = index < 56 ? 56 - index : 120 - index;
    Update(kPadding, padLen);
    Update(bitLength, 8);
    EncodeWords(digest, state, 4);

    std::memcpy(state, savedState, sizeof state);
    std::memcpy(count, savedCount, sizeof count);
}

std::string VMD5::ToString() const {
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (unsigned i = 0; i < 16; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return text;
}

std::string MD5Encrypt(const void* data, unsigned len) {
    VMD5 md5;
    md5.Begin();
    md5.Update(data, len);
    md5.Final();
    return md5.ToString();
}
