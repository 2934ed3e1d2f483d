#pragma once
// Value records of players and of a poker table, as the game server sends them. Each declares its wire
// fields once, in wire order; encoding, decoding and comparison come from that list (VFields.h).
// Fields named ReservedN (N = position on the wire) are carried and copied but have no meaning here.
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VFields.h"
#include "VCard.h"

// Where the local player is; decides the music and how table and lobby answers are routed.
enum PlayerState : int32_t {
    PlayerState_Startup = 0,
    PlayerState_Hall = 1,
    PlayerState_Game = 2,
    PlayerState_Guide = 3,
};

// The local player at the current table.
enum Table_PlayerState : int32_t {
    Table_PlayerState_None = 0,     // not seated
    Table_PlayerState_Seated = 1,   // seated, waiting for a hand
    Table_PlayerState_Playing = 2,  // in the current hand
};

// A seat's last action, shown as its badge.
enum Table_PlayerBetState : int32_t {
    Table_PlayerBetState_Fold = 0,
    Table_PlayerBetState_Check = 1,
    Table_PlayerBetState_Call = 2,
    Table_PlayerBetState_Raise = 3,
    Table_PlayerBetState_AllIn = 4,
    Table_PlayerBetState_None = 5,
};

struct VPlayerBaseData {
    int32_t AccountId = 0;
    std::string Name;
    std::string Icon;  // avatar address; empty = default avatar
    int8_t Sex = 0;    // 1 boy, 2 girl
    int64_t Gold = 0;
    int64_t Diamond = 0;
    int32_t Ticket = 0;
    int32_t Level = 1;
    int32_t Exp = 0;
    int32_t ExpUpgrade = 0;
    int32_t VipLevel = 0;
    int32_t VipExp = 0;
    int32_t VipExpUpgrade = 0;
    int64_t Reserved14 = 0;
    int32_t Reserved15 = 0;
    std::string FieldSign;
    int32_t Reserved17 = 0;

    V_FIELDS(AccountId, Name, Icon, Sex, Gold, Diamond, Ticket, Level, Exp, ExpUpgrade, VipLevel, VipExp,
             VipExpUpgrade, Reserved14, Reserved15, FieldSign, Reserved17)
};

struct VGameStatistics {
    std::vector<VCard> BestHand;
    int64_t MaxWin = 0;
    int64_t Reserved3 = 0;
    int32_t WinTimes = 0;
    int32_t LoseTimes = 0;
    int32_t DrawTimes = 0;
    int32_t Vpip = 0;  // whole percent
    int32_t Pfr = 0;   // whole percent
    int32_t Af = 0;
    int32_t Aot = 0;

    V_FIELDS(BestHand, MaxWin, Reserved3, WinTimes, LoseTimes, DrawTimes, Vpip, Pfr, Af, Aot)
};

struct VSetting {
    bool Reserved1 = false;
    int32_t Reserved2 = 0;
    bool VoiceEnabled = false;

    V_FIELDS(Reserved1, Reserved2, VoiceEnabled)
};

struct VSignData {
    int32_t SignDays = 0;  // also the index of the award the next sign-in earns
    int32_t Reserved2 = 0;
    bool SignedToday = false;

    V_FIELDS(SignDays, Reserved2, SignedToday)
};

struct VPlayerData {
    VPlayerBaseData Base;
    VGameStatistics Statistics;
    VSignData Sign;
    VSetting Setting;
    int32_t Reserved5 = 0;
    int32_t Reserved6 = 0;

    V_FIELDS(Base, Statistics, Sign, Setting, Reserved5, Reserved6)
};

struct VGamePlayerData {
    VPlayerBaseData Base;
    int64_t Chip = 0;  // chips brought to the table
    VGameStatistics Statistics;
    VSetting Setting;
    bool Reserved5 = false;

    V_FIELDS(Base, Chip, Statistics, Setting, Reserved5)
};

struct VTexasGamePlayerData {
    VGamePlayerData Player;
    int32_t Slot = -1;  // 0-based seat
    int64_t SeatChip = 0;
    int64_t StreetBet = 0;
    bool Playing = false;
    bool Folded = false;
    std::vector<VCard> HandCards;

    V_FIELDS(Player, Slot, SeatChip, StreetBet, Playing, Folded, HandCards)
};

struct VTexasGameTableSnapshot {
    int32_t GameTableType = 0;  // 0 cash table, 1 sit-and-go
    int32_t Reserved2 = 0;
    int32_t BigBlind = 0;
    int32_t Reserved4 = 0;
    int32_t MinBuyin = 0;
    int32_t MaxBuyin = 0;
    int32_t Reserved7 = 0;
    int32_t Reserved8 = 0;
    int32_t MaxPlayerNum = 0;  // 5 or 9
    int32_t RoomId = 0;
    // 0 no hand, 1 count-down, 2 pre-flop, 3 flop, 4 turn, 5 river, 6 result (7 is accepted too).
    int32_t StateType = 0;
    int32_t Reserved12 = 0;
    int32_t TurnSlot = -1;
    int32_t Reserved14 = 0;
    int32_t TurnTimeLeft = 0;  // seconds
    int32_t LocalSlot = -1;    // -1 while the local player is not seated
    int32_t DealerSlot = -1;
    int32_t Reserved18 = -1;
    int32_t Reserved19 = -1;
    std::vector<int64_t> Pots;
    std::vector<VTexasGamePlayerData> Players;
    std::vector<VCard> CommonCards;
    int32_t OwnerId = 0;
    bool Locked = false;
    bool ChatFlag = false;
    int32_t TableTime = 0;  // seconds

    bool IsGamePlaying() const { return StateType > 0; }
    // LocalSlot is -1 while unseated, so callers must not ask about a "no seat" value.
    bool IsLocalPlayer(int slot) const { return slot == LocalSlot; }

    V_FIELDS(GameTableType, Reserved2, BigBlind, Reserved4, MinBuyin, MaxBuyin, Reserved7, Reserved8,
             MaxPlayerNum, RoomId, StateType, Reserved12, TurnSlot, Reserved14, TurnTimeLeft, LocalSlot,
             DealerSlot, Reserved18, Reserved19, Pots, Players, CommonCards, OwnerId, Locked, ChatFlag,
             TableTime)
};

struct VTexasRoundResultItem {
    int32_t Slot = 0;
    int64_t WinChip = 0;  // net result of the hand: above 0 won
    int64_t Reserved3 = 0;
    std::vector<VCard> HandCards;
    std::vector<VCard> BestCards;  // a hand type is named only for exactly five

    V_FIELDS(Slot, WinChip, Reserved3, HandCards, BestCards)
};

struct VPotItem {
    int64_t Chip = 0;
    int32_t Slot = 0;

    V_FIELDS(Chip, Slot)
};

struct VTexasPotResult {
    int64_t Chip = 0;
    std::vector<VPotItem> Winners;

    V_FIELDS(Chip, Winners)
};

struct VTexasGamePlayerHand {
    int32_t Slot = -1;
    std::vector<VCard> HandCards;

    V_FIELDS(Slot, HandCards)
};
