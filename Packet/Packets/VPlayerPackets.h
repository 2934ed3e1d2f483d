/*
 * Traffic takes two forms here: the server pushes new values for the local player, and the client
 * sends requests that are answered by separate SCP packets. Pushed updates carry complete new
 * values in small packets, so one number can change without resending the whole player record.
 * Most answers start with a Result byte whose codes belong to that packet alone; the same number
 * can mean something else in another class. V_FIELDS sets the wire order, and a member's declared
 * type sets how it is encoded, so changing either one breaks agreement with the server. The
 * classes hold data only and leave its use to their handlers.
 */
#pragma once
// The local player's record and its single-value updates, profile edits and feedback, friends,
// requests, search, other players' profiles, table invitations, the VIP templates and the relief chips
// of a broke player. Fields named Reserved<position> travel and are kept but mean nothing to the client.
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

// ---- the local player ----

class CSPUpdatePlayerStatus : public VPacketT<CSPUpdatePlayerStatus> {
    V_PACKET(CSPUpdatePlayerStatus, 0xa259)
    V_FIELDS()
};

// The full record; the single-value packets below refresh parts of it. The same record type also
// carries other players' profiles in SCPPlayerDataResPonse.
class SCPPlayerData : public VPacketT<SCPPlayerData> {
    V_RECEIVED_PACKET(SCPPlayerData, 0x59b5)
    VPlayerData Data;
    V_FIELDS(Data)
};

// Carries the new balance, not a difference, so a handler assigns it rather than adding it.
class SCPPlayerGoldUpdate : public VPacketT<SCPPlayerGoldUpdate> {
    V_RECEIVED_PACKET(SCPPlayerGoldUpdate, 0x449b)
    int64_t Gold = 0;
    V_FIELDS(Gold)
};

class SCPPlayerDiamondUpdate : public VPacketT<SCPPlayerDiamondUpdate> {
    V_RECEIVED_PACKET(SCPPlayerDiamondUpdate, 0xf50c)
    int64_t Diamond = 0;
    V_FIELDS(Diamond)
};

// The ticket count is 32-bit while gold and diamonds are 64-bit; making the three alike would
// change what is read from the wire.
class SCPPlayerTicketUpdate : public VPacketT<SCPPlayerTicketUpdate> {
    V_RECEIVED_PACKET(SCPPlayerTicketUpdate, 0x82c0)
    int32_t Ticket = 0;
    V_FIELDS(Ticket)
};

class SCPPlayerLevelUpdate : public VPacketT<SCPPlayerLevelUpdate> {
    V_RECEIVED_PACKET(SCPPlayerLevelUpdate, 0xb7c3)
    int32_t Level = 0;
    int32_t Exp = 0;
    int32_t ExpUpgrade = 0;
    // Level and both experience numbers arrive together, so a progress display never has to
    // combine a new level with an old threshold.
    V_FIELDS(Level, Exp, ExpUpgrade)
};

class SCPPlayerVipLevelUpdate : public VPacketT<SCPPlayerVipLevelUpdate> {
    V_RECEIVED_PACKET(SCPPlayerVipLevelUpdate, 0xfd09)
    int32_t VipLevel = 0;
    int32_t VipExp = 0;
    int32_t VipExpUpgrade = 0;
    // The number in a Reserved name is the field's position counted from 1: after VipLevel, VipExp
    // and VipExpUpgrade this is the fourth. It has to stay in V_FIELDS, and as 64-bit, or
    // Reserved5 and Reserved6 would be read from the wrong bytes.
    int64_t Reserved4 = 0;
    int32_t Reserved5 = 0;
    int32_t Reserved6 = 0;
    V_FIELDS(VipLevel, VipExp, VipExpUpgrade, Reserved4, Reserved5, Reserved6)
};

// Sends the statistics as one nested record, so its fields and their order are defined by
// VGameStatistics and not here.
class SCPPlayerGameStatisticsUpdate : public VPacketT<SCPPlayerGameStatisticsUpdate> {
    V_RECEIVED_PACKET(SCPPlayerGameStatisticsUpdate, 0x1684)
    VGameStatistics Statistics;
    V_FIELDS(Statistics)
};

class CSPChangePlayerName : public VPacketT<CSPChangePlayerName> {
    V_PACKET(CSPChangePlayerName, 0xd326)
    std::string Name;
    V_FIELDS(Name)
};

// The answer does not repeat the name. A handler that wants to show the accepted name has to keep
// the one it sent or wait for fresh player data.
class SCPChangePlayerNameResponse : public VPacketT<SCPChangePlayerNameResponse> {
    V_RECEIVED_PACKET(SCPChangePlayerNameResponse, 0x6482)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// Icon: the address of the uploaded picture.
class CSPChangePlayerIcon : public VPacketT<CSPChangePlayerIcon> {
    V_PACKET(CSPChangePlayerIcon, 0x3b62)
    std::string Icon;
    V_FIELDS(Icon)
};

// As with the name, the new icon is not echoed, just the result.
class SCPChangePlayerIconResponse : public VPacketT<SCPChangePlayerIconResponse> {
    V_RECEIVED_PACKET(SCPChangePlayerIconResponse, 0x164b)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// Sex: 1 boy, 2 girl.
class CSPChangePlayerSex : public VPacketT<CSPChangePlayerSex> {
    V_PACKET(CSPChangePlayerSex, 0x02cd)
    int8_t Sex = 0;
    // Sent as one signed byte; the default 0 is neither of the two listed values, so the sender
    // must set it.
    V_FIELDS(Sex)
};

class SCPChangePlayerSexResponse : public VPacketT<SCPChangePlayerSexResponse> {
    V_RECEIVED_PACKET(SCPChangePlayerSexResponse, 0x1bfd)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class CSPChangePlayerFieldSign : public VPacketT<CSPChangePlayerFieldSign> {
    V_PACKET(CSPChangePlayerFieldSign, 0x419f)
    std::string FieldSign;
    V_FIELDS(FieldSign)
};

// Shares its layout with the other profile-edit answers, yet each has its own opcode, so a handler
// knows which edit was answered without tracking requests.
class SCPChangePlayerFieldSignResponse : public VPacketT<SCPChangePlayerFieldSignResponse> {
    V_RECEIVED_PACKET(SCPChangePlayerFieldSignResponse, 0x74ef)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// Text is free-form and carries no player id in this packet.
class CSPFeedBack : public VPacketT<CSPFeedBack> {
    V_PACKET(CSPFeedBack, 0x2f3a)
    std::string Text;
    V_FIELDS(Text)
};

class SCPFeedBackResponse : public VPacketT<SCPFeedBackResponse> {
    V_RECEIVED_PACKET(SCPFeedBackResponse, 0xbe11)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// ---- friends, profiles and invitations ----

// AccountId: the local player's own id.
class CSPFriendListUpdate : public VPacketT<CSPFriendListUpdate> {
    V_PACKET(CSPFriendListUpdate, 0xe1fb)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// The list counts only when Result is 0.
class SCPFriendListUpdateResponse : public VPacketT<SCPFriendListUpdateResponse> {
    V_RECEIVED_PACKET(SCPFriendListUpdateResponse, 0x069c)
    int8_t Result = 0;
    std::vector<VFriendList> Friends;
    // Result precedes the list, but the list is part of the body in every case. A failed answer
    // must still be decoded through Friends, and an empty list then must not be taken for a player
    // without friends.
    V_FIELDS(Result, Friends)
};

// AccountId: the local player's own id.
class CSPMessageList : public VPacketT<CSPMessageList> {
    V_PACKET(CSPMessageList, 0x9f97)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// The list counts only when Result is 0.
class SCPMessageListResponse : public VPacketT<SCPMessageListResponse> {
    V_RECEIVED_PACKET(SCPMessageListResponse, 0xdb60)
    int8_t Result = 0;
    std::vector<VMessageList> Messages;
    // Same layout rule as the friend list: Messages is decoded before the handler can act on
    // Result.
    V_FIELDS(Result, Messages)
};

// Only a flag is pushed, not the messages themselves; CSPMessageList is the request that fetches
// them.
class SCPFriendMessageNotify : public VPacketT<SCPFriendMessageNotify> {
    V_RECEIVED_PACKET(SCPFriendMessageNotify, 0x3001)
    bool HasMessages = false;
    V_FIELDS(HasMessages)
};

// The search is by numeric account id, so text typed by the player has to be converted before this
// is filled in.
class CSPSearchFriend : public VPacketT<CSPSearchFriend> {
    V_PACKET(CSPSearchFriend, 0x6f17)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// Result: 0 found, 2 no such player, 5 oneself; the other fields are sent in every case.
class SCPSearchFriend : public VPacketT<SCPSearchFriend> {
    V_RECEIVED_PACKET(SCPSearchFriend, 0xe76a)
    int8_t Result = 0;
    int32_t Id = 0;
    bool IsFriend = false;
    std::string Name;
    std::string Icon;
    // Because the fields after Result are sent even when nobody was found, a handler has to test
    // Result before using Id or Name.
    V_FIELDS(Result, Id, IsFriend, Name, Icon)
};

// The answer is SCPFriendResponse, which also reports requests coming from other players.
class CSPFriendRequest : public VPacketT<CSPFriendRequest> {
    V_PACKET(CSPFriendRequest, 0xebe0)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// Result: 3 already a friend, 4 friend list full, 5 oneself, 10 request sent, 11 a request from that
// player arrived.
class SCPFriendResponse : public VPacketT<SCPFriendResponse> {
    V_RECEIVED_PACKET(SCPFriendResponse, 0xf554)
    int8_t Result = 0;
    int32_t Id = 0;
    std::string Name;
    int64_t Gold = 0;
    int32_t LastOnline = 0;
    // Sixth on the wire, between LastOnline and Online. As a string it has no fixed size, so it
    // must be decoded to find where Online starts.
    std::string Reserved6;
    bool Online = false;
    V_FIELDS(Result, Id, Name, Gold, LastOnline, Reserved6, Online)
};

class CSPDeleteFriend : public VPacketT<CSPDeleteFriend> {
    V_PACKET(CSPDeleteFriend, 0x2ac4)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// AccountId names the friend concerned, so the handler can drop the right entry even when several
// deletions are under way.
class SCPDeleteFriendResponse : public VPacketT<SCPDeleteFriendResponse> {
    V_RECEIVED_PACKET(SCPDeleteFriendResponse, 0xa42d)
    int8_t Result = 0;
    int32_t AccountId = 0;
    V_FIELDS(Result, AccountId)
};

// Messages: "id,type" of each message, joined by "|".
class CSPDeleteMessage : public VPacketT<CSPDeleteMessage> {
    V_PACKET(CSPDeleteMessage, 0xe369)
    std::string Messages;
    V_FIELDS(Messages)
};

// Answered by SCPPlayerDataResPonse with Kind 10.
class CSPRequestPlayerInfo : public VPacketT<CSPRequestPlayerInfo> {
    V_PACKET(CSPRequestPlayerInfo, 0x6dc1)
    int32_t AccountId = 0;
    V_FIELDS(AccountId)
};

// Kind 10 is a profile answer; other kinds are not used.
class SCPPlayerDataResPonse : public VPacketT<SCPPlayerDataResPonse> {
    V_RECEIVED_PACKET(SCPPlayerDataResPonse, 0x65d0)
    int32_t Reserved1 = 0;
    int8_t Kind = 0;
    bool IsFriend = false;
    VPlayerData Data;
    // IsFriend sits outside Data because it describes the relation to the local player, not the
    // profile itself.
    V_FIELDS(Reserved1, Kind, IsFriend, Data)
};

// The big blind is 64-bit here, unlike everywhere else; the wire says so.
class CSPInviteFriend : public VPacketT<CSPInviteFriend> {
    V_PACKET(CSPInviteFriend, 0x50fe)
    int32_t FriendId = 0;
    int32_t RoomId = 0;
    int32_t TableType = 0;
    // A 32-bit blind taken from other table data widens to this type without loss. Narrowing the
    // member to match them would change the encoded body.
    int64_t BigBlind = 0;
    V_FIELDS(FriendId, RoomId, TableType, BigBlind)
};

// Result: 0 invitation sent, 6 friend offline, 8 friend refuses invitations, 9 an invitation for the
// local player is in Message.
class SCPInviteMessage : public VPacketT<SCPInviteMessage> {
    V_RECEIVED_PACKET(SCPInviteMessage, 0x6b34)
    int8_t Result = 0;
    VMessageList Message;
    V_FIELDS(Result, Message)
};

// True when the player accepts table invitations (despite the packet's name).
class CSPSetInviteBlock : public VPacketT<CSPSetInviteBlock> {
    V_PACKET(CSPSetInviteBlock, 0x3493)
    bool AcceptInvites = false;
    V_FIELDS(AcceptInvites)
};

// ---- VIP templates and relief chips ----

class CSPVipTemplateList : public VPacketT<CSPVipTemplateList> {
    V_PACKET(CSPVipTemplateList, 0xf2c4)
    V_FIELDS()
};

// EmojiCost: the price of one thrown emoji.
class SCPVipTemplateList : public VPacketT<SCPVipTemplateList> {
    V_RECEIVED_PACKET(SCPVipTemplateList, 0x1e3a)
    std::vector<VVipLevelTemplate> Templates;
    int32_t EmojiCost = 0;
    // EmojiCost follows the list and applies to no single template; it has to be read from here
    // and not from a VIP level.
    V_FIELDS(Templates, EmojiCost)
};

// Pushed by the server, with the amount on offer and the two counters. CSPGetBrokeSupply is the
// separate request that claims it.
class SCPBrokeSupplyNotify : public VPacketT<SCPBrokeSupplyNotify> {
    V_RECEIVED_PACKET(SCPBrokeSupplyNotify, 0xf4e8)
    int32_t SupplyGold = 0;
    int32_t BrokeSupplyNum = 0;
    int32_t BrokeSupplyMaxNum = 0;
    V_FIELDS(SupplyGold, BrokeSupplyNum, BrokeSupplyMaxNum)
};

class CSPGetBrokeSupply : public VPacketT<CSPGetBrokeSupply> {
    V_PACKET(CSPGetBrokeSupply, 0xe71e)
    V_FIELDS()
};

// Reports just the outcome. The amount was given in SCPBrokeSupplyNotify, so a handler that wants
// to display it has to keep it from there.
class SCPGetBrokeSupplyResponse : public VPacketT<SCPGetBrokeSupplyResponse> {
    V_RECEIVED_PACKET(SCPGetBrokeSupplyResponse, 0x9d9f)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// Expands P once for each class above. P must accept both kinds, since the CSP entries have no
// CreatePacket() and the SCP entries do. A class left out of this list compiles without complaint
// but is absent wherever the list is expanded.
#define V_PLAYER_PACKETS(P)             \
    P(CSPUpdatePlayerStatus)            \
    P(SCPPlayerData)                    \
    P(SCPPlayerGoldUpdate)              \
    P(SCPPlayerDiamondUpdate)           \
    P(SCPPlayerTicketUpdate)            \
    P(SCPPlayerLevelUpdate)             \
    P(SCPPlayerVipLevelUpdate)          \
    P(SCPPlayerGameStatisticsUpdate)    \
    P(CSPChangePlayerName)              \
    P(SCPChangePlayerNameResponse)      \
    P(CSPChangePlayerIcon)              \
    P(SCPChangePlayerIconResponse)      \
    P(CSPChangePlayerSex)               \
    P(SCPChangePlayerSexResponse)       \
    P(CSPChangePlayerFieldSign)         \
    P(SCPChangePlayerFieldSignResponse) \
    P(CSPFeedBack)                      \
    P(SCPFeedBackResponse)              \
    P(CSPFriendListUpdate)              \
    P(SCPFriendListUpdateResponse)      \
    P(CSPMessageList)                   \
    P(SCPMessageListResponse)           \
    P(SCPFriendMessageNotify)           \
    P(CSPSearchFriend)                  \
    P(SCPSearchFriend)                  \
    P(CSPFriendRequest)                 \
    P(SCPFriendResponse)                \
    P(CSPDeleteFriend)                  \
    P(SCPDeleteFriendResponse)          \
    P(CSPDeleteMessage)                 \
    P(CSPRequestPlayerInfo)             \
    P(SCPPlayerDataResPonse)            \
    P(CSPInviteFriend)                  \
    P(SCPInviteMessage)                 \
    P(CSPSetInviteBlock)                \
    P(CSPVipTemplateList)               \
    P(SCPVipTemplateList)               \
    P(SCPBrokeSupplyNotify)             \
    P(CSPGetBrokeSupply)                \
    P(SCPGetBrokeSupplyResponse)
