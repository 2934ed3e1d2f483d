#pragma once
// Value records of the lobby, the shop, the bank, mail, rankings, friends, rewards, the login request and
// the match feature. Same rules as the player records: one field list in wire order per record, fields
// named ReservedN (N = position on the wire) carried and copied without a meaning here.
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VFields.h"

// The server's item kinds (1 to 4); the kind selects the reward pictures.
enum EItemType : int32_t {
    EItemType_Gold = 1,
    EItemType_Diamond = 2,
    EItemType_Kind3 = 3,
    EItemType_Kind4 = 4,
};

// Leaderboard kind; one byte on the wire.
enum ERankType : int8_t {
    ERankType_TotalGold = 0,
    ERankType_MaxWin = 1,
    ERankType_TodayWin = 2,
    ERankType_TotalWin = 3,
};

// Outcome of a friend request.
enum EPlayerCode : int32_t {
    EPlayerCode_AlreadyFriend = 3,
    EPlayerCode_FriendListFull = 4,
    EPlayerCode_Self = 5,
    EPlayerCode_RequestSent = 10,
};

struct VRoomTemplate {
    uint32_t RoomTplId = 0;
    int32_t Reserved2 = 0;
    int32_t BigBlind = 0;
    int32_t Reserved4 = 0;
    int32_t MinBuyin = 0;
    int32_t MaxBuyin = 0;
    int32_t Reserved7 = 0;
    int32_t Reserved8 = 0;
    int32_t MaxPlayerNum = 0;  // 5 or 9
    int32_t Reserved10 = 0;
    int32_t Reserved11 = 0;

    V_FIELDS(RoomTplId, Reserved2, BigBlind, Reserved4, MinBuyin, MaxBuyin, Reserved7, Reserved8,
             MaxPlayerNum, Reserved10, Reserved11)
};

struct VSNGTemplate {
    int32_t SngTplId = 0;
    int32_t GoldFee = 0;
    int32_t DiamondFee = 0;  // above 0: a diamond tournament
    std::vector<int32_t> GoldAwards;
    std::vector<int32_t> DiamondAwards;
    int32_t Reserved6 = -1;
    int32_t Reserved7 = 0;
    int32_t Reserved8 = 0;
    int32_t Reserved9 = 0;
    int32_t MaxPlayerNum = 0;
    int32_t Reserved11 = 0;

    V_FIELDS(SngTplId, GoldFee, DiamondFee, GoldAwards, DiamondAwards, Reserved6, Reserved7, Reserved8,
             Reserved9, MaxPlayerNum, Reserved11)
};

struct VVipLevelTemplate {
    int32_t Level = 0;
    int32_t Reserved2 = 0;
    int32_t Price = 0;
    int32_t StayCost = 0;
    int32_t RotateNum = 0;
    int32_t ExchangeRate = 0;
    int32_t ExchangeBonus = 0;
    int32_t Days = 0;
    bool EmojiEnabled = false;
    bool Reserved10 = false;  // a second privilege, shown as yes or no

    V_FIELDS(Level, Reserved2, Price, StayCost, RotateNum, ExchangeRate, ExchangeBonus, Days, EmojiEnabled,
             Reserved10)
};

struct VMallGoods {
    std::string ProductId;
    int32_t Reserved2 = -1;
    std::string Title;
    std::string IconName;
    std::string Reserved5;
    int32_t Reserved6 = -1;
    int32_t Amount = 0;
    int32_t Reserved8 = 0;
    std::string PriceText;

    V_FIELDS(ProductId, Reserved2, Title, IconName, Reserved5, Reserved6, Amount, Reserved8, PriceText)
};

struct VItem {
    int32_t Kind = 0;  // EItemType
    int64_t Count = 0;

    V_FIELDS(Kind, Count)
};

struct VMail {
    int64_t MailId = 0;
    std::string Title;
    std::string Content;
    bool Read = false;
    bool Taken = false;
    std::vector<VItem> Items;
    int32_t Time = 0;  // Unix seconds

    V_FIELDS(MailId, Title, Content, Read, Taken, Items, Time)
};

// Members in the record's own order; LastRank travels last.
struct VRankData {
    int32_t Rank = 0;  // below 1: not ranked
    int32_t LastRank = 0;
    int32_t AccountId = 0;
    std::string Name;
    std::string Icon;
    int64_t Amount = 0;

    V_FIELDS(Rank, AccountId, Name, Icon, Amount, LastRank)
};

struct VFriendList {
    int32_t Id = 0;
    std::string Name;
    std::string Icon;
    int64_t Gold = 0;
    int32_t LastOnline = 0;  // Unix seconds
    bool Online = true;
    bool InGame = false;

    V_FIELDS(Id, Name, Icon, Gold, LastOnline, Online, InGame)
};

// A waiting friend request (Type 1) or table invitation (Type 2); identified by (Id, Type).
struct VMessageList {
    int32_t Id = 0;
    std::string Name;
    int32_t Time = 0;
    int32_t Type = 0;
    int32_t BigBlind = 0;
    int32_t TableType = 0;
    uint32_t RoomId = 0;

    V_FIELDS(Id, Name, Time, Type, BigBlind, TableType, RoomId)
};

struct VBankAccountInfo {
    std::string Account;
    std::string Name;  // account holder
    std::string Email;

    V_FIELDS(Account, Name, Email)
};

struct VBankExchangeRecord {
    std::string OrderId;
    int64_t Amount = 0;  // diamonds
    int32_t Time = 0;
    int32_t Status = 0;  // 0 to 3

    V_FIELDS(OrderId, Amount, Time, Status)
};

struct VLuckDrawAward {
    int32_t AwardId = 0;
    int32_t Kind = 0;
    int32_t Count = 0;
    int32_t Reserved4 = 0;

    V_FIELDS(AwardId, Kind, Count, Reserved4)
};

struct VSignAward {
    int8_t Reserved1 = 0;
    int32_t Kind = 0;
    int32_t Count = 0;

    V_FIELDS(Reserved1, Kind, Count)
};

struct VLoginRequest {
    int8_t Reserved1 = 0;  // always sent as 0
    std::string Account;
    std::string Sign;  // 32 lowercase hex digits
    int32_t Time = 0;  // Unix seconds the signature covers
    std::string Name;
    std::string Token;
    int8_t Reserved7 = -1;  // the login module sends 1
    int32_t VersionCode = 0;
    std::string Channel;
    std::string Platform;
    std::string Imei;
    std::string DeviceName;

    V_FIELDS(Reserved1, Account, Sign, Time, Name, Token, Reserved7, VersionCode, Channel, Platform, Imei,
             DeviceName)
};

// ---- match feature: carried by the protocol, never used by this client ----

struct VMatchEntryData {
    int8_t Reserved1 = 4;
    int32_t Reserved2 = 0;
    int32_t Reserved3 = 0;
    int32_t Reserved4 = 0;
    int32_t Reserved5 = 0;

    V_FIELDS(Reserved1, Reserved2, Reserved3, Reserved4, Reserved5)
};

struct VMatchTemplate {
    int32_t Reserved1 = 0;
    std::string Name;
    VMatchEntryData Entry;
    int32_t Reserved4 = 0;
    int32_t Reserved5 = 0;
    int32_t Reserved6 = 0;
    int32_t Reserved7 = 0;
    int32_t Reserved8 = 0;
    int32_t Reserved9 = 0;
    int32_t Reserved10 = 0;
    std::vector<int32_t> Reserved11;
    int32_t Reserved12 = -1;
    int32_t Reserved13 = 0;
    int32_t Reserved14 = 0;
    int32_t Reserved15 = 0;
    int32_t Reserved16 = 0;

    V_FIELDS(Reserved1, Name, Entry, Reserved4, Reserved5, Reserved6, Reserved7, Reserved8, Reserved9,
             Reserved10, Reserved11, Reserved12, Reserved13, Reserved14, Reserved15, Reserved16)
};

struct VMatchData {
    int32_t Reserved1 = 0;
    std::string Reserved2;
    int32_t Reserved3 = -1;
    int32_t Reserved4 = -1;
    int32_t Reserved5 = 0;
    int32_t Reserved6 = 0;
    int32_t Reserved7 = 0;

    V_FIELDS(Reserved1, Reserved2, Reserved3, Reserved4, Reserved5, Reserved6, Reserved7)
};

// Numbered by member order here: the wire starts with the second member and ends with the first.
struct VMatchResultItem {
    int32_t Member1 = 0;
    int32_t Member2 = 0;
    int64_t Member3 = 0;
    int64_t Member4 = 0;

    V_FIELDS(Member2, Member3, Member4, Member1)
};
