#pragma once
// Cuts a received byte stream into whole packets. The socket reads straight into the ring's free
// space; every packet that is whole afterwards is copied out (head included) and handed over, in
// arrival order. A length field outside 4..kVMaxPacketLength ends the stream: nothing after it can be
// trusted to start a packet. Not thread-safe: the receive thread owns it while a connection is up.
#include <cstdint>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VNetwork/VRingBuffer.h"

class VPacketFramer {
public:
    using Packet = std::vector<unsigned char>;

    explicit VPacketFramer(unsigned int ringSize) { mRing.Allocate(ringSize); }

    // Empties the ring and waits for a length field again.
    void Reset() {
        mRing.Reset();
        mCurrentLength = 0;
        mMissing = 0;
    }

    // The contiguous free space the next read may fill and where it starts; 0 when the ring is full
    // (no read can make progress).
    unsigned int GetWriteSpace(unsigned char*& at) {
        // GetSpace first: it may move writing to region B, which changes where GetBuffer points.
        const unsigned int space = mRing.GetSpace();
        at = mRing.GetBuffer();
        return space;
    }

    // n bytes were written at the write position: hands every packet now whole to deliver(Packet&&).
    // False on a length field outside the accepted range.
    template <class Deliver>
    bool Written(unsigned int n, Deliver&& deliver) {
        mRing.IncrementWritten(n);
        for (;;) {
            if (mMissing == 0) {
                unsigned char head[2];
                if (!mRing.Read(head, 2)) return true;
                mCurrentLength = VPeekU16(head);
                if (!VIsPacketLength(mCurrentLength)) return false;
                mMissing = static_cast<uint16_t>(mCurrentLength - 2);
            }
            if (mRing.GetSize() < mMissing) return true;
            Packet packet(mCurrentLength);
            packet[0] = static_cast<unsigned char>(mCurrentLength & 0xff);
            packet[1] = static_cast<unsigned char>(mCurrentLength >> 8);
            mRing.Read(packet.data() + 2, mMissing);
            mMissing = 0;
            deliver(std::move(packet));
        }
    }

    // Bytes waiting in the ring (part of a packet).
    unsigned int GetBuffered() const { return mRing.GetSize(); }

private:
    VRingBuffer mRing;
    // Length field of the packet being cut, and its body bytes still awaited (0: waiting for a
    // length field).
    uint16_t mCurrentLength = 0;
    uint16_t mMissing = 0;
};
