#include "VPacketSender.h"

namespace {
VSendPacketFunction gSend = nullptr;
}

void VSetPacketSender(VSendPacketFunction send) {
    gSend = send;
}

VSendPacketFunction VGetPacketSender() {
    return gSend;
}

void VSendToServer(const VPacket* packet) {
    if (gSend != nullptr && packet != nullptr) gSend(packet);
}
