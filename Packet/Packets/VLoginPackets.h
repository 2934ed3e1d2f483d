#pragma once
// Login and session-level messages. Every packet class of the catalogue has this shape: its opcode and
// name, its fields in wire order and one V_FIELDS list from which encoding, decoding and comparison
// come. Number fields start at 0 (or the value noted); the classes the client receives and registers
// also have CreatePacket().
#include <cstdint>
#include <string>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"

class CSPLogin : public VPacketT<CSPLogin> {
    V_PACKET(CSPLogin, 0x7844)
    VLoginRequest Request;
    V_FIELDS(Request)
};

// 0 success; 2 client version refused, 3 server full, 5 name refused, 6 password refused; anything else
// is a general failure.
class SCPLoginResponse : public VPacketT<SCPLoginResponse> {
    V_RECEIVED_PACKET(SCPLoginResponse, 0xaba6)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// The server ends the session; reason 0: the account logged in elsewhere.
class SCPDisconnect : public VPacketT<SCPDisconnect> {
    V_RECEIVED_PACKET(SCPDisconnect, 0x33db)
    int8_t Reason = 0;
    V_FIELDS(Reason)
};

// Whether the server sees the player at a table. The byte is kept as sent because only the value 1
// means "at a table"; every other value, 2 included, means "not at a table".
class SCPGameStatus : public VPacketT<SCPGameStatus> {
    V_RECEIVED_PACKET(SCPGameStatus, 0xb67f)
    uint8_t Status = 0;
    bool IsAtTable() const { return Status == 1; }
    V_FIELDS(Status)
};

// A notice for the lobby ticker.
class SCPNotify : public VPacketT<SCPNotify> {
    V_RECEIVED_PACKET(SCPNotify, 0xb8f9)
    std::string Text;
    V_FIELDS(Text)
};

#define V_LOGIN_PACKETS(P) \
    P(CSPLogin)            \
    P(SCPLoginResponse)    \
    P(SCPDisconnect)       \
    P(SCPGameStatus)       \
    P(SCPNotify)
