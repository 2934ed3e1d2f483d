// The session's receive path from untrusted bytes: an arbitrary byte stream, arriving in reads of
// arbitrary sizes, goes through the receive ring and the framing into the packet factory, as the
// receive thread and Update hand it on. Input: a 1-byte count k of read sizes, k 2-byte little-endian
// read sizes (used in turn, over and over; 0 stands for "as much as fits"), then the stream.
//
// Checked besides the sanitizers: every packet handed over is a whole packet of an accepted length,
// the packets are exactly the stream's bytes in order, the ring never fills (any accepted packet
// fits behind any unfinished one), and the stream stops being read only at a length field outside
// the accepted range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PacketBase/VPacketFactory.h"
#include "VNetwork/VClientSession.h"
#include "VNetwork/VPacketFramer.h"
#include "VPacketCatalogue.h"

namespace {

VPacketFactory& Factory() {
    static VPacketFactory* factory = [] {
        auto* f = new VPacketFactory();
        VRegisterReceivedPackets(
            *f, [](const VPacket*) {}, f);
        return f;
    }();
    return *factory;
}

// As the session's main thread takes a received packet.
void Handle(const VPacketFramer::Packet& packet) {
    const uint16_t opcode = VPeekU16(packet.data() + 2);
    if (opcode == kVHeartBeatOpcode) return;
    Factory().Dispatch(opcode, packet.data(), VPeekU16(packet.data()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t reads = data[0];
    if (size < 1 + 2 * reads) return 0;
    std::vector<unsigned int> readSizes;
    for (size_t i = 0; i < reads; ++i) readSizes.push_back(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    if (readSizes.empty()) readSizes.push_back(0);
    const uint8_t* stream = data + 1 + 2 * reads;
    const size_t length = size - 1 - 2 * reads;

    // One framer as a connection has it, reused as the session reuses it for the next connection.
    static VPacketFramer* framer = new VPacketFramer(VClientSession::kReceiveRingSize);
    framer->Reset();

    size_t fed = 0, handed = 0, next = 0;
    bool badLength = false;
    while (fed < length) {
        unsigned char* at = nullptr;
        const unsigned int space = framer->GetWriteSpace(at);
        if (space == 0) std::abort();  // a full ring would drop a connection the framing accepts
        const unsigned int wanted = readSizes[next++ % readSizes.size()];
        size_t n = wanted == 0 ? space : (wanted < space ? wanted : space);
        if (n > length - fed) n = length - fed;
        std::memcpy(at, stream + fed, n);
        fed += n;
        const bool framed =
            framer->Written(static_cast<unsigned int>(n), [&](VPacketFramer::Packet&& packet) {
                if (packet.size() < 4 || !VIsPacketLength(VPeekU16(packet.data())) ||
                    VPeekU16(packet.data()) != packet.size() || handed + packet.size() > fed ||
                    std::memcmp(packet.data(), stream + handed, packet.size()) != 0) {
                    std::abort();
                }
                handed += packet.size();
                Handle(packet);
            });
        if (!framed) {
            badLength = true;
            break;
        }
    }
    // Without a bad length, what is left unhanded is one unfinished packet: the ring holds it all
    // while its length field is incomplete, and the rest once the length field has been taken.
    const size_t left = fed - handed, buffered = framer->GetBuffered();
    if (!badLength && (left < 2 ? buffered != left : buffered + 2 != left)) std::abort();
    if (badLength) {
        if (fed - handed < 2) std::abort();
        const uint16_t bad = static_cast<uint16_t>(stream[handed] | (stream[handed + 1] << 8));
        if (VIsPacketLength(bad)) std::abort();
    }
    return 0;
}
