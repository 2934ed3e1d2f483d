#pragma once
// The table's state and every step of a hand: the snapshot on joining, seats taken and left, the
// count-down, the deal, the later streets, whose turn it is, each action, the pots, the cards shown and
// the result. Seats are 0-based; chips are 64-bit, blinds 32-bit.
#include <cstdint>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VCard.h"
#include "VPlayerRecords.h"

// ---- seats and settings ----

class SCPTexasGameTableSnapshot : public VPacketT<SCPTexasGameTableSnapshot> {
    V_RECEIVED_PACKET(SCPTexasGameTableSnapshot, 0xf2e6)
    VTexasGameTableSnapshot Snapshot;
    V_FIELDS(Snapshot)
};

// ChipCarriedSetting: the chips brought on a rebuy.
class CSPTexasUpdateSetting : public VPacketT<CSPTexasUpdateSetting> {
    V_PACKET(CSPTexasUpdateSetting, 0x2b8f)
    bool AutoRebuy = false;
    int32_t ChipCarriedSetting = 0;
    V_FIELDS(AutoRebuy, ChipCarriedSetting)
};

class SCPTexasUpdateSettingResponse : public VPacketT<SCPTexasUpdateSettingResponse> {
    V_RECEIVED_PACKET(SCPTexasUpdateSettingResponse, 0x6e80)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class CSPTexasPlayerSitDown : public VPacketT<CSPTexasPlayerSitDown> {
    V_PACKET(CSPTexasPlayerSitDown, 0xe2a7)
    int32_t Slot = 0;
    V_FIELDS(Slot)
};

class SCPTexasPlayerSitDown : public VPacketT<SCPTexasPlayerSitDown> {
    V_RECEIVED_PACKET(SCPTexasPlayerSitDown, 0x0739)
    VGamePlayerData Player;
    int32_t Slot = 0;
    V_FIELDS(Player, Slot)
};

class SCPTexasPlayerSitDownResponse : public VPacketT<SCPTexasPlayerSitDownResponse> {
    V_PACKET(SCPTexasPlayerSitDownResponse, 0xc183)
    int8_t Result = 0;
    int32_t Slot = 0;
    V_FIELDS(Result, Slot)
};

class CSPTexasPlayerStandUp : public VPacketT<CSPTexasPlayerStandUp> {
    V_PACKET(CSPTexasPlayerStandUp, 0xad02)
    V_FIELDS()
};

// Reason, for the local seat: 2 out of chips, 5 stood up for acting too late.
class SCPTexasPlayerStandUp : public VPacketT<SCPTexasPlayerStandUp> {
    V_RECEIVED_PACKET(SCPTexasPlayerStandUp, 0x489c)
    int32_t Slot = 0;
    int8_t Reason = 0;
    V_FIELDS(Slot, Reason)
};

// ---- the hand ----

class SCPTexasRoundCountDown : public VPacketT<SCPTexasRoundCountDown> {
    V_RECEIVED_PACKET(SCPTexasRoundCountDown, 0x13e3)
    int32_t CountDown = 0;
    V_FIELDS(CountDown)
};

// HandCards: the local player's hole cards; PlayingSlots: the seats dealt into the hand.
class SCPTexasPreFlop : public VPacketT<SCPTexasPreFlop> {
    V_RECEIVED_PACKET(SCPTexasPreFlop, 0x8181)
    int32_t DealerSlot = 0;
    int32_t SmallBlindSlot = 0;
    int32_t BigBlindSlot = 0;
    int32_t BigBlind = 0;
    std::vector<VCard> HandCards;
    std::vector<int32_t> PlayingSlots;
    V_FIELDS(DealerSlot, SmallBlindSlot, BigBlindSlot, BigBlind, HandCards, PlayingSlots)
};

class SCPTexasFlopRound : public VPacketT<SCPTexasFlopRound> {
    V_RECEIVED_PACKET(SCPTexasFlopRound, 0x7e41)
    std::vector<VCard> Cards;
    V_FIELDS(Cards)
};

class SCPTexasTurnRound : public VPacketT<SCPTexasTurnRound> {
    V_RECEIVED_PACKET(SCPTexasTurnRound, 0xc833)
    VCard Card;
    V_FIELDS(Card)
};

class SCPTexasRiverRound : public VPacketT<SCPTexasRiverRound> {
    V_RECEIVED_PACKET(SCPTexasRiverRound, 0xa1bc)
    VCard Card;
    V_FIELDS(Card)
};

// The seat to act and its seconds to act.
class SCPTexasPollingMenu : public VPacketT<SCPTexasPollingMenu> {
    V_RECEIVED_PACKET(SCPTexasPollingMenu, 0xed9c)
    int32_t Slot = 0;
    int32_t TimeLeft = 0;
    V_FIELDS(Slot, TimeLeft)
};

class CSPTexasCall : public VPacketT<CSPTexasCall> {
    V_PACKET(CSPTexasCall, 0xc220)
    V_FIELDS()
};

// Bet: what this action put in; BetTotal: the seat's total on this street.
class SCPTexasCall : public VPacketT<SCPTexasCall> {
    V_RECEIVED_PACKET(SCPTexasCall, 0xa04d)
    int32_t Slot = 0;
    int64_t Bet = 0;
    int64_t BetTotal = 0;
    V_FIELDS(Slot, Bet, BetTotal)
};

class CSPTexasCheck : public VPacketT<CSPTexasCheck> {
    V_PACKET(CSPTexasCheck, 0x791b)
    V_FIELDS()
};

class SCPTexasCheck : public VPacketT<SCPTexasCheck> {
    V_RECEIVED_PACKET(SCPTexasCheck, 0x58ff)
    int32_t Slot = 0;
    V_FIELDS(Slot)
};

class CSPTexasFold : public VPacketT<CSPTexasFold> {
    V_PACKET(CSPTexasFold, 0xe46c)
    V_FIELDS()
};

class SCPTexasFold : public VPacketT<SCPTexasFold> {
    V_RECEIVED_PACKET(SCPTexasFold, 0x8601)
    int32_t Slot = 0;
    V_FIELDS(Slot)
};

class CSPTexasRaise : public VPacketT<CSPTexasRaise> {
    V_PACKET(CSPTexasRaise, 0xb3bb)
    int64_t Bet = 0;
    V_FIELDS(Bet)
};

// BetTotal is the new highest bet of the street.
class SCPTexasRaise : public VPacketT<SCPTexasRaise> {
    V_RECEIVED_PACKET(SCPTexasRaise, 0x925f)
    int32_t Slot = 0;
    int64_t Bet = 0;
    int64_t BetTotal = 0;
    V_FIELDS(Slot, Bet, BetTotal)
};

// The main pot, then the side pots.
class SCPTexasUpdatePots : public VPacketT<SCPTexasUpdatePots> {
    V_RECEIVED_PACKET(SCPTexasUpdatePots, 0x4ba0)
    std::vector<int64_t> Pots;
    V_FIELDS(Pots)
};

class SCPTexasPlayerHands : public VPacketT<SCPTexasPlayerHands> {
    V_RECEIVED_PACKET(SCPTexasPlayerHands, 0x5eab)
    std::vector<VTexasGamePlayerHand> Hands;
    V_FIELDS(Hands)
};

class SCPTexasRoundResult : public VPacketT<SCPTexasRoundResult> {
    V_RECEIVED_PACKET(SCPTexasRoundResult, 0x62de)
    std::vector<VTexasPotResult> PotResults;
    std::vector<VTexasRoundResultItem> Items;
    V_FIELDS(PotResults, Items)
};

#define V_HAND_PACKETS(P)            \
    P(SCPTexasGameTableSnapshot)     \
    P(CSPTexasUpdateSetting)         \
    P(SCPTexasUpdateSettingResponse) \
    P(CSPTexasPlayerSitDown)         \
    P(SCPTexasPlayerSitDown)         \
    P(SCPTexasPlayerSitDownResponse) \
    P(CSPTexasPlayerStandUp)         \
    P(SCPTexasPlayerStandUp)         \
    P(SCPTexasRoundCountDown)        \
    P(SCPTexasPreFlop)               \
    P(SCPTexasFlopRound)             \
    P(SCPTexasTurnRound)             \
    P(SCPTexasRiverRound)            \
    P(SCPTexasPollingMenu)           \
    P(CSPTexasCall)                  \
    P(SCPTexasCall)                  \
    P(CSPTexasCheck)                 \
    P(SCPTexasCheck)                 \
    P(CSPTexasFold)                  \
    P(SCPTexasFold)                  \
    P(CSPTexasRaise)                 \
    P(SCPTexasRaise)                 \
    P(SCPTexasUpdatePots)            \
    P(SCPTexasPlayerHands)           \
    P(SCPTexasRoundResult)
