#pragma once
// The one list of every packet class of the protocol, gathered from the lists of the packet headers.
// Each list is an X-macro: V_ALL_PACKETS(P) expands P(ClassName) once per class.
//
//   VForEachPacketType(f)    calls f(VPacketType<X>{}) for every class X, in list order;
//   VPacketCatalogue()       one VPacketInfo per class (opcode, name, direction, makers);
//   VFindPacketInfo(opcode)  the class of an opcode, or null;
//   VRegisterReceivedPackets registers one handler for every class the client receives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "PacketBase/VPacket.h"
#include "PacketBase/VPacketFactory.h"
#include "Packets/VHandPackets.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VMatchPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Packets/VTablePackets.h"

#define V_ALL_PACKETS(P)   \
    V_LOGIN_PACKETS(P)     \
    V_TABLE_PACKETS(P)     \
    V_HAND_PACKETS(P)      \
    V_PLAYER_PACKETS(P)    \
    V_MAIL_RANK_PACKETS(P) \
    V_SHOP_PACKETS(P)      \
    V_MATCH_PACKETS(P)

template <class X>
struct VPacketType {
    using type = X;
};

// Only the classes the client receives and registers have a creator.
template <class X, class = void>
struct VHasCreatePacket : std::false_type {};
template <class X>
struct VHasCreatePacket<X, std::void_t<decltype(&X::CreatePacket)>> : std::true_type {};
template <class X>
inline constexpr bool VHasCreatePacketV = VHasCreatePacket<X>::value;

// Client-to-server classes are named CSP..., server-to-client classes SCP...
template <class X>
constexpr bool VIsClientToServer() {
    return X::mName[0] == 'C' && X::mName[1] == 'S' && X::mName[2] == 'P';
}

struct VPacketInfo {
    uint16_t opcode;
    const char* name;
    bool clientToServer;
    VPacket* (*make)();    // any class: for peers and tools that decode both directions
    VPacket* (*create)();  // X::CreatePacket, or null for a class the client does not register
};

template <class X>
VPacket* VMakePacket() {
    return new X();
}

template <class X>
constexpr VPacketInfo VPacketInfoOf() {
    if constexpr (VHasCreatePacketV<X>) {
        return VPacketInfo{X::mOpcode, X::mName, VIsClientToServer<X>(), &VMakePacket<X>, &X::CreatePacket};
    } else {
        return VPacketInfo{X::mOpcode, X::mName, VIsClientToServer<X>(), &VMakePacket<X>, nullptr};
    }
}

#define V_PACKET_INFO_ENTRY(X) VPacketInfoOf<X>(),
inline constexpr VPacketInfo kVPacketCatalogue[] = {V_ALL_PACKETS(V_PACKET_INFO_ENTRY)};
#undef V_PACKET_INFO_ENTRY

inline constexpr size_t kVPacketCount = sizeof(kVPacketCatalogue) / sizeof(kVPacketCatalogue[0]);

template <class F>
void VForEachPacketType(F&& f) {
#define V_PACKET_VISIT(X) f(VPacketType<X>{});
    V_ALL_PACKETS(V_PACKET_VISIT)
#undef V_PACKET_VISIT
}

inline const VPacketInfo* VFindPacketInfo(uint16_t opcode) {
    for (const VPacketInfo& info : kVPacketCatalogue) {
        if (info.opcode == opcode) return &info;
    }
    return nullptr;
}

inline const VPacketInfo* VFindPacketInfo(const char* name) {
    for (const VPacketInfo& info : kVPacketCatalogue) {
        if (std::strcmp(info.name, name) == 0) return &info;
    }
    return nullptr;
}

// Registers handler (with owner) for every class that has a creator, in catalogue order.
template <class Factory, class Handler>
void VRegisterReceivedPackets(Factory& factory, const Handler& handler, void* owner) {
    VForEachPacketType([&](auto tag) {
        using X = typename decltype(tag)::type;
        if constexpr (VHasCreatePacketV<X>) factory.template RegisterPacket<X>(handler, owner);
    });
}
