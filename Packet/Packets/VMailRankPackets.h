/*
 * Each exchange pairs a client request (CSP) with server messages (SCP), and some SCP classes,
 * such as the new-mail count, have no request of their own. The SCP classes use V_RECEIVED_PACKET,
 * which gives them the CreatePacket() needed for registration; the CSP classes use V_PACKET. A
 * class holds plain data, and its V_FIELDS list fixes the order in which that data is encoded and
 * decoded, so the list has to match the peer exactly. The closing macro gathers the classes for
 * code that must visit each of them.
 */
#pragma once
// The mail box, the leaderboards, the daily sign-in, sit-and-go tournaments and the VIP lucky wheel.
#include <cstdint>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

// ---- mail ----

class CSPMailList : public VPacketT<CSPMailList> {
    // Empty V_FIELDS: the opcode alone is the request.
    V_PACKET(CSPMailList, 0xdacb)
    V_FIELDS()
};

class SCPMailList : public VPacketT<SCPMailList> {
    V_RECEIVED_PACKET(SCPMailList, 0x1b60)
    std::vector<VMail> Mails;
    // Mails replaces nothing by itself; the packet just holds the decoded list, and the handler
    // decides what to do with it.
    V_FIELDS(Mails)
};

// The number of new mails.
class SCPMailNew : public VPacketT<SCPMailNew> {
    V_RECEIVED_PACKET(SCPMailNew, 0x799e)
    int32_t Count = 0;
    V_FIELDS(Count)
};

class CSPMailRead : public VPacketT<CSPMailRead> {
    V_PACKET(CSPMailRead, 0x6177)
    int64_t MailId = 0;
    V_FIELDS(MailId)
};

// The mail's id comes back after the result, so the handler can find the mail concerned without
// remembering which request it sent.
class SCPMailReadResponse : public VPacketT<SCPMailReadResponse> {
    V_RECEIVED_PACKET(SCPMailReadResponse, 0xe136)
    int8_t Result = 0;
    int64_t MailId = 0;
    V_FIELDS(Result, MailId)
};

class CSPMailTakeItem : public VPacketT<CSPMailTakeItem> {
    V_PACKET(CSPMailTakeItem, 0xcf57)
    int64_t MailId = 0;
    V_FIELDS(MailId)
};

// Same fields as SCPMailReadResponse; the opcode is what tells a read answer from a take answer.
class SCPMailTakeItemResponse : public VPacketT<SCPMailTakeItemResponse> {
    V_RECEIVED_PACKET(SCPMailTakeItemResponse, 0xd8aa)
    int8_t Result = 0;
    int64_t MailId = 0;
    V_FIELDS(Result, MailId)
};

// ---- leaderboards and daily sign-in ----

// RankType: 0 total chips, 1 biggest win, 2 today's winnings, 3 total winnings.
class CSPRankList : public VPacketT<CSPRankList> {
    V_PACKET(CSPRankList, 0x9128)
    int8_t RankType = 0;
    V_FIELDS(RankType)
};

// Own: the local player's entry. The list belongs to the RankType carried here.
class SCPRankList : public VPacketT<SCPRankList> {
    V_RECEIVED_PACKET(SCPRankList, 0x5083)
    std::vector<VRankData> Ranks;
    VRankData Own;
    int8_t RankType = 0;
    // RankType comes last on the wire, so both the list and Own are decoded before the board they
    // belong to is known. Handlers should check it before showing the list, since an answer for
    // board 0 can arrive after the player has switched to board 2.
    V_FIELDS(Ranks, Own, RankType)
};

class CSPSignAwardList : public VPacketT<CSPSignAwardList> {
    V_PACKET(CSPSignAwardList, 0x2852)
    V_FIELDS()
};

// Awards in day order; Items come with the last day's award.
class SCPSignAwardList : public VPacketT<SCPSignAwardList> {
    V_RECEIVED_PACKET(SCPSignAwardList, 0x45d2)
    std::vector<VSignAward> Awards;
    std::vector<VItem> Items;
    VSignData Sign;
    // Two counted lists and then one single record: leaving out either list would make the decoder
    // read the next field from the wrong place.
    V_FIELDS(Awards, Items, Sign)
};

class CSPSign : public VPacketT<CSPSign> {
    V_PACKET(CSPSign, 0xab2e)
    V_FIELDS()
};

// The class name's spelling is also used in V_RECEIVED_PACKET and in the list below; a rename has
// to change them together.
class SCPSignResonse : public VPacketT<SCPSignResonse> {
    V_RECEIVED_PACKET(SCPSignResonse, 0xe2ae)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// ---- sit-and-go tournaments ----

class CSPSNGTemplates : public VPacketT<CSPSNGTemplates> {
    V_PACKET(CSPSNGTemplates, 0x7790)
    V_FIELDS()
};

class SCPSNGTemplates : public VPacketT<SCPSNGTemplates> {
    V_RECEIVED_PACKET(SCPSNGTemplates, 0xffed)
    std::vector<VSNGTemplate> Templates;
    V_FIELDS(Templates)
};

// SngTplId is the only thing sent, so the choice of tournament rests on that id.
class CSPPlayerSNGEnter : public VPacketT<CSPPlayerSNGEnter> {
    V_PACKET(CSPPlayerSNGEnter, 0x856f)
    int32_t SngTplId = 0;
    V_FIELDS(SngTplId)
};

class SCPPlayerSNGEnterResponse : public VPacketT<SCPPlayerSNGEnterResponse> {
    V_RECEIVED_PACKET(SCPPlayerSNGEnterResponse, 0xa381)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class SCPSNGResult : public VPacketT<SCPSNGResult> {
    V_RECEIVED_PACKET(SCPSNGResult, 0x6785)
    int32_t Rank = 0;
    int32_t GoldAward = 0;
    int32_t DiamondAward = 0;
    // Three fields of one type: swapping two of them here still compiles and decodes, but puts the
    // values in the wrong members.
    V_FIELDS(Rank, GoldAward, DiamondAward)
};

// ---- VIP lucky wheel ----

class CSPLuckDrawData : public VPacketT<CSPLuckDrawData> {
    V_PACKET(CSPLuckDrawData, 0x997f)
    V_FIELDS()
};

// A spin needs more gold than GoldThreshold.
class SCPLuckDrawData : public VPacketT<SCPLuckDrawData> {
    V_RECEIVED_PACKET(SCPLuckDrawData, 0x1102)
    std::vector<VLuckDrawAward> Awards;
    int32_t GoldThreshold = 0;
    int32_t SpinsLeft = 0;
    V_FIELDS(Awards, GoldThreshold, SpinsLeft)
};

class CSPDoLuckDraw : public VPacketT<CSPDoLuckDraw> {
    V_PACKET(CSPDoLuckDraw, 0xa654)
    V_FIELDS()
};

// Result: 0 the wheel turns (to AwardId), 1 failure, 2 not enough gold, 3 no spins left.
class SCPDoLuckDrawResponse : public VPacketT<SCPDoLuckDrawResponse> {
    V_RECEIVED_PACKET(SCPDoLuckDrawResponse, 0xbc37)
    int8_t Result = 0;
    int32_t AwardId = 0;
    // AwardId travels whatever the result is, so it must be ignored unless Result is 0.
    V_FIELDS(Result, AwardId)
};

// Applies P to each packet class of this file, which lets one list drive several expansions. A new
// class has to be added here to be included; every entry except the last needs its trailing
// backslash.
#define V_MAIL_RANK_PACKETS(P)   \
    P(CSPMailList)               \
    P(SCPMailList)               \
    P(SCPMailNew)                \
    P(CSPMailRead)               \
    P(SCPMailReadResponse)       \
    P(CSPMailTakeItem)           \
    P(SCPMailTakeItemResponse)   \
    P(CSPRankList)               \
    P(SCPRankList)               \
    P(CSPSignAwardList)          \
    P(SCPSignAwardList)          \
    P(CSPSign)                   \
    P(SCPSignResonse)            \
    P(CSPSNGTemplates)           \
    P(SCPSNGTemplates)           \
    P(CSPPlayerSNGEnter)         \
    P(SCPPlayerSNGEnterResponse) \
    P(SCPSNGResult)              \
    P(CSPLuckDrawData)           \
    P(SCPLuckDrawData)           \
    P(CSPDoLuckDraw)             \
    P(SCPDoLuckDrawResponse)
