#pragma once
// MD5 message digest (RFC 1321). One context gives one digest: Begin, any number of Update calls,
// one Final, then GetDigest or ToString.
#include <cstdint>
#include <string>

class VMD5 {
public:
    VMD5() {}
    ~VMD5() {}

    void Begin();
    void Update(const void* data, unsigned len);
    void Final();

    const unsigned char* GetDigest() const { return digest; }
    // 32 lowercase hexadecimal digits.
    std::string ToString() const;

private:
    void Transform(const unsigned char block[64]);

    uint32_t state[4];
    uint32_t count[2];  // bits hashed so far, low word first
    unsigned char buffer[64];
    unsigned char digest[16];
};

// MD5 of a buffer as 32 lowercase hexadecimal digits.
std::string MD5Encrypt(const void* data, unsigned len);
