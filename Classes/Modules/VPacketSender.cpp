/*
 * Forwards packets to one process-wide function and drops them while none is set.
 */
#include "VPacketSender.h"

namespace {
VSendPacketFunction gSend = nullptr;
}

void VSetPacketSender(VSendPacketFunction send) {
    gSend = send;
}

void VSendToServer(const VPacket* packet) {
    if (gSend != nullptr && packet != nullptr) gSend(packet);
}
