#pragma once
// Maps the opcodes of received packets to a creator and the handlers registered for them, in
// registration order. Lives in the client session; registration happens on the main thread at start.
#include <functional>
#include <map>
#include <memory>

#include "PacketBase/VPacket.h"
#include "VEvent.h"

template <class Creator, class Handler>
class VPacketFactoryEx {
public:
    struct VPacketItem {
        unsigned short opcode = 0;
        Creator creator;
        VEvent<Handler> handlers;

        VPacketItem() = default;
        VPacketItem(unsigned short op, Creator c, const Handler& handler, void* owner)
            : opcode(op), creator(std::move(c)) {
            handlers.Add(handler, owner);
        }
        VPacketItem(VPacketItem&&) = default;
        VPacketItem& operator=(VPacketItem&&) = default;
    };

    // No duplicate check: the same handler registered twice runs twice.
    template <class X>
    void RegisterPacket(const Handler& handler, void* owner) {
        auto it = mItems.find(X::mOpcode);
        if (it != mItems.end()) {
            it->second.handlers.Add(handler, owner);
            return;
        }
        mItems[X::mOpcode] = VPacketItem(X::mOpcode, Creator(&X::CreatePacket), handler, owner);
    }

    VPacketItem* GetPacketItem(unsigned short opcode) {
        auto it = mItems.find(opcode);
        return it == mItems.end() ? nullptr : &it->second;
    }

    // One received message of an opcode, head included: a packet of the registered class is made and
    // decoded, and only a packet that decoded whole reaches the handlers. False when no class is
    // registered for the opcode or the bytes do not decode.
    bool Dispatch(unsigned short opcode, const unsigned char* bytes, unsigned int length) {
        VPacketItem* item = GetPacketItem(opcode);
        if (!item || !item->creator) return false;
        std::unique_ptr<VPacket, void (*)(VPacket*)> packet(item->creator(),
                                                            [](VPacket* p) { p->Release(); });
        if (!packet) return false;
        VByteStream stream(bytes, length);
        if (!packet->FromStream(stream)) return false;
        item->handlers(static_cast<const VPacket*>(packet.get()));
        return true;
    }

    size_t ItemCount() const { return mItems.size(); }
    const std::map<unsigned short, VPacketItem>& Items() const { return mItems; }

private:
    std::map<unsigned short, VPacketItem> mItems;
};

using VPacketFactory = VPacketFactoryEx<std::function<VPacket*()>, std::function<void(VPacket const*)>>;
