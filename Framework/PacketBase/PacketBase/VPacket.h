#pragma once
// Every message is a packet: a 4-byte head {uint16 length of the whole packet, uint16 opcode} and a
// body. VPacketT<X> derives encoding and decoding of X from its V_FIELDS declaration; a class with a
// body that is not a plain field list defines WriteBody/ReadBody itself.
#include <cstdint>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VFields.h"

struct VPacketHead {
    uint16_t length = 0;
    uint16_t opcode = 0;
    V_FIELDS(length, opcode)
};

// Framing, the same at both ends of a connection: a length field below a head's or above this is not
// a packet, and the receiver drops the connection.
inline constexpr unsigned int kVMaxPacketLength = 40960;
inline bool VIsPacketLength(unsigned int length) {
    return length >= sizeof(VPacketHead) && length <= kVMaxPacketLength;
}

// A head field straight from received bytes: the length at offset 0, the opcode at offset 2.
inline uint16_t VPeekU16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The heartbeat is a bare head of opcode 0: the client sends it, the server echoes it.
inline constexpr uint16_t kVHeartBeatOpcode = 0;
inline constexpr unsigned char kVHeartBeat[sizeof(VPacketHead)] = {sizeof(VPacketHead), 0, 0, 0};

class VPacket {
public:
    virtual ~VPacket() {}
    virtual void toStream(VByteStream& s) const = 0;
    virtual bool FromStream(VByteStream& s) = 0;
    virtual uint16_t Opcode() const = 0;
    virtual const char* Name() const = 0;
    void Release() { delete this; }
};

template <class X>
class VPacketT : public VPacket {
public:
    // The length is that of this packet alone, so packets may also be written one after another into
    // one stream. A packet above 65535 bytes cannot be framed: its length wraps, and the sender checks
    // the stream's size before it sends.
    void toStream(VByteStream& s) const override {
        const unsigned int start = s.Size();
        VPacketHead head;
        head.opcode = X::mOpcode;
        s << head;
        static_cast<const X*>(this)->WriteBody(s);
        const uint16_t length = static_cast<uint16_t>(s.Size() - start);
        s.Put(start, &length, sizeof(length));
    }
    bool FromStream(VByteStream& s) override {
        VPacketHead head;  // already used by the session to cut and route the bytes
        s >> head;
        if (s.Failed()) return false;
        return static_cast<X*>(this)->ReadBody(s) && !s.Failed();
    }
    uint16_t Opcode() const override { return X::mOpcode; }
    const char* Name() const override { return X::mName; }

    void WriteBody(VByteStream& s) const { VWriteFields(s, static_cast<const X&>(*this)); }
    bool ReadBody(VByteStream& s) { return VReadFields(s, static_cast<X&>(*this)); }
};

// Inside a packet class: its opcode and name. V_RECEIVED_PACKET adds the creator the factory needs,
// which only the packets the client registers have.
#define V_PACKET(X, OPCODE)                                \
public:                                                    \
    static constexpr unsigned short mOpcode = (OPCODE);    \
    static constexpr const char* mName = #X;

#define V_RECEIVED_PACKET(X, OPCODE) \
    V_PACKET(X, OPCODE)              \
    static VPacket* CreatePacket() { return new X(); }
