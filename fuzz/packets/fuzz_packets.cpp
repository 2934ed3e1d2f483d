// Packet decoding from untrusted bytes. Input: a 2-byte little-endian opcode, then one message as the
// session hands it to a packet (head included). Received classes are created and dispatched through a
// factory as the session does; the other classes of the catalogue (which peers and tools decode) are
// made directly. A decoded packet is re-encoded, and that encoding must decode again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PacketBase/VPacketFactory.h"
#include "VPacketCatalogue.h"

namespace {

void CheckReencoding(const VPacket& packet, const VPacketInfo& info) {
    VByteStream first;
    packet.toStream(first);
    if (first.Size() > 65535) return;  // cannot be framed; the sender refuses it
    VPacket* again = info.make();
    VByteStream view(first.Contents(), first.Size());
    if (!again->FromStream(view)) std::abort();
    VByteStream second;
    again->toStream(second);
    if (second.Size() != first.Size() ||
        std::memcmp(first.Contents(), second.Contents(), first.Size()) != 0) {
        std::abort();
    }
    again->Release();
}

VPacketFactory& Factory() {
    static VPacketFactory* factory = [] {
        auto* f = new VPacketFactory();
        VRegisterReceivedPackets(
            *f,
            [](const VPacket* p) {
                const VPacketInfo* info = VFindPacketInfo(p->Opcode());
                if (info == nullptr) std::abort();
                CheckReencoding(*p, *info);
            },
            f);
        return f;
    }();
    return *factory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t opcode = static_cast<uint16_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
    if (size > 65535) return 0;  // no message is longer
    const VPacketInfo* info = VFindPacketInfo(opcode);
    if (info == nullptr) return 0;

    if (Factory().GetPacketItem(opcode) != nullptr) {
        Factory().Dispatch(opcode, data, static_cast<unsigned int>(size));
        return 0;
    }
    VPacket* packet = info->make();
    VByteStream view(data, static_cast<unsigned int>(size));
    if (packet->FromStream(view)) CheckReencoding(*packet, *info);
    packet->Release();
    return 0;
}
