#pragma once
// Helpers shared by the packet tests: byte strings written as the hex the protocol notes use, and
// encoding and decoding of one packet.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PacketBase/VPacketFactory.h"
#include "VPacketCatalogue.h"

using Bytes = std::vector<unsigned char>;

// "0C 00 45 B1, 03 00 00 00" -> bytes; spaces and commas are ignored.
inline Bytes Hex(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<unsigned char>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string ToHex(const Bytes& bytes) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof(buf), "%02X", bytes[i]);
        if (i > 0) out += ' ';
        out += buf;
    }
    return out;
}

inline Bytes Encode(const VPacket& packet) {
    VByteStream s;
    packet.toStream(s);
    return Bytes(s.Contents(), s.Contents() + s.Size());
}

// Decodes bytes into a fresh X; false when decoding fails.
template <class X>
bool DecodeInto(const Bytes& bytes, X& packet, size_t length = size_t(-1)) {
    if (length > bytes.size()) length = bytes.size();
    VByteStream view(bytes.data(), static_cast<unsigned int>(length));
    return packet.FromStream(view);
}
