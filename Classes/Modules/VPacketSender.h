#pragma once
// The way out to the game server for code that sends requests. The game object points it at its
// session's SendPacket when it starts; until then a packet goes nowhere, just as the session drops
// packets while it is not connected. Main thread only.
class VPacket;

using VSendPacketFunction = void (*)(const VPacket* packet);

// Null restores "send nowhere".
void VSetPacketSender(VSendPacketFunction send);

// Hands the packet to the sender, which encodes it at once; the caller keeps ownership.
void VSendToServer(const VPacket* packet);
