/*
 * Requests and answers follow the same pattern as the other packet groups: plain data members plus
 * a V_FIELDS list that sets their wire order. The difference is that the SCP classes here use
 * V_PACKET as well. Receiving one would therefore take a change to V_RECEIVED_PACKET in addition
 * to registering it.
 */
#pragma once
// Scheduled matches. The client carries these for a complete protocol but never sends or registers
// them, so none has a creator.
#include <cstdint>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"

class CSPMatchTemplates : public VPacketT<CSPMatchTemplates> {
    V_PACKET(CSPMatchTemplates, 0x8db4)
    V_FIELDS()
};

class SCPMatchTemplates : public VPacketT<SCPMatchTemplates> {
    V_PACKET(SCPMatchTemplates, 0xb0bf)
    std::vector<VMatchTemplate> Templates;
    V_FIELDS(Templates)
};

class CSPMatchList : public VPacketT<CSPMatchList> {
    V_PACKET(CSPMatchList, 0x90da)
    V_FIELDS()
};

class SCPMatchList : public VPacketT<SCPMatchList> {
    V_PACKET(SCPMatchList, 0xf2b7)
    std::vector<VMatchData> Matches;
    int32_t Value = 0;
    // The list comes first and Value after it, so Value's position in the body depends on how many
    // matches were sent.
    V_FIELDS(Matches, Value)
};

class CSPPlayerMatchEnter : public VPacketT<CSPPlayerMatchEnter> {
    V_PACKET(CSPPlayerMatchEnter, 0x877f)
    int32_t MatchId = 0;
    V_FIELDS(MatchId)
};

class SCPPlayerMatchEnterResponse : public VPacketT<SCPPlayerMatchEnterResponse> {
    V_PACKET(SCPPlayerMatchEnterResponse, 0x61d0)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class CSPPlayerMatchLeave : public VPacketT<CSPPlayerMatchLeave> {
    V_PACKET(CSPPlayerMatchLeave, 0xad79)
    V_FIELDS()
};

class SCPPlayerMatchLeaveResponse : public VPacketT<SCPPlayerMatchLeaveResponse> {
    V_PACKET(SCPPlayerMatchLeaveResponse, 0x2ae1)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class SCPMatchUpdateApplyPlayersNum : public VPacketT<SCPMatchUpdateApplyPlayersNum> {
    V_PACKET(SCPMatchUpdateApplyPlayersNum, 0x1537)
    int32_t PlayerNum = 0;
    V_FIELDS(PlayerNum)
};

class SCPMatchWillOpenNotify : public VPacketT<SCPMatchWillOpenNotify> {
    V_PACKET(SCPMatchWillOpenNotify, 0xf225)
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    // Both values have the same type, so only their order in this list tells them apart on the
    // wire.
    V_FIELDS(Value1, Value2)
};

class SCPMatchWait : public VPacketT<SCPMatchWait> {
    V_PACKET(SCPMatchWait, 0xb216)
    V_FIELDS()
};

class SCPMatchResult : public VPacketT<SCPMatchResult> {
    V_PACKET(SCPMatchResult, 0xf4f7)
    std::vector<VMatchResultItem> Items;
    VMatchResultItem Extra;
    // Extra is one record outside the counted list; it is present even when Items is empty.
    V_FIELDS(Items, Extra)
};

// Keep P independent of CreatePacket() when expanding this list, because these classes have none.
#define V_MATCH_PACKETS(P)           \
    P(CSPMatchTemplates)             \
    P(SCPMatchTemplates)             \
    P(CSPMatchList)                  \
    P(SCPMatchList)                  \
    P(CSPPlayerMatchEnter)           \
    P(SCPPlayerMatchEnterResponse)   \
    P(CSPPlayerMatchLeave)           \
    P(SCPPlayerMatchLeaveResponse)   \
    P(SCPMatchUpdateApplyPlayersNum) \
    P(SCPMatchWillOpenNotify)        \
    P(SCPMatchWait)                  \
    P(SCPMatchResult)
