#pragma once
// The poker table's controller: the one place that holds the state of the table the player sits at
// and sends every table request. Screens read its state, call its requests and listen to its signals;
// they never build table packets. Main thread only.
//
// Pointers and references it hands out point into data that the next packet may replace: read them
// during the call or the signal, never keep them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/VTimer.h"
#include "VCard.h"
#include "VEvent.h"
#include "VPlayerRecords.h"
#include "VSingleton.h"

class VPacket;

// One chat history entry: a text (quick or typed) or a received voice clip.
struct MessageData {
    enum EType { TextEntry = 0, VoiceEntry = 1 };

    int Type = TextEntry;
    int TextIndex = -1;  // a quick text's index, -1 for a typed text
    std::string Text;
    std::string Name;  // the sender's name when the entry was added
    int Slot = -1;
    int Sex = 0;
    std::string VoiceFile;  // bare name of the saved clip in the writable folder
    int VoiceSeconds = 0;
};

// What the packets of the running hand have told the client beyond the snapshot's seats: the blinds,
// the turn, the street bets, the pots, the board and the own hole cards. A snapshot sets it from its
// own fields; a pre-flop starts it afresh with the blinds in front of their seats (at most a seat's
// chips). The pots end a betting round (nobody is to act, the bets are swept into them); the result
// pays them out. Together with the seats' chips it holds every chip on the table.
struct VTableHand {
    static constexpr int kMaxSeats = 9;  // the largest table layout

    int DealerSlot = -1;
    int SmallBlindSlot = -1;
    int BigBlindSlot = -1;
    int BigBlind = 0;
    int TurnSlot = -1;
    int TurnTimeLeft = 0;
    std::vector<int> DealtSlots;
    std::vector<VCard> HoleCards;    // the local player's
    std::vector<VCard> CommonCards;  // flop, turn, river in board order
    std::vector<long long> Pots;     // the main pot, then the side pots
    std::vector<VTexasGamePlayerHand> ShownHands;
    // Chips in front of each seat on this street, not yet in the pots.
    std::array<long long, kMaxSeats> StreetBets{};

    long long GetStreetBet(int slot) const {
        return slot >= 0 && slot < kMaxSeats ? StreetBets[static_cast<size_t>(slot)] : 0;
    }
    void SetStreetBet(int slot, long long bet) {
        if (slot >= 0 && slot < kMaxSeats) StreetBets[static_cast<size_t>(slot)] = bet;
    }
    void ClearStreetBets() { StreetBets.fill(0); }
};

class VGameModule {
    V_SINGLETON(VGameModule)

public:
    // ---- accessors ----
    const VTexasGameTableSnapshot& GetSnapshot() const { return mSnapshot; }
    const std::vector<MessageData>& GetMessage() const { return mMessages; }
    const VTableHand& GetHand() const { return mHand; }

    Table_PlayerState GetPlayerState() const { return mPlayerState; }
    void SetPlayerState(Table_PlayerState state) { mPlayerState = state; }
    Table_PlayerBetState GetPlayerBetState() const { return mPlayerBetState; }
    void SetPlayerBetState(Table_PlayerBetState state) { mPlayerBetState = state; }
    int GetMaxPlayerNum() const { return mMaxPlayerNum; }
    void SetMaxPlayerNum(int count) { mMaxPlayerNum = count; }
    int GetLodSlotSelf() const { return mLodSlotSelf; }
    void SetLodSlotSelf(int slot) { mLodSlotSelf = slot; }

    int GetGameTableType() const { return mSnapshot.GameTableType; }
    int GetStateType() const { return mSnapshot.StateType; }
    int GetTableStateType() const { return mSnapshot.StateType; }
    // Values outside 0..7 are ignored.
    void SetTableStateType(int state);

    // The seat's entry replaces any entry of that seat; the local player's own entry also makes the
    // seat the local one and the local player seated.
    void AddPlayerData(int slot, const VTexasGamePlayerData& data);
    // Removes the seat's entry; the local seat becomes "not seated" (-1).
    void DelPlayerData(int slot);
    // The seat's entry, or null.
    VTexasGamePlayerData* GetPlayerData(int slot);
    const VTexasGamePlayerData* GetPlayerData(int slot) const;
    bool GetPlayerPlaying(int slot) const;
    // Nothing happens for an empty seat.
    void SetPlayerPlaying(int slot, bool playing);
    void SetPlayerFolded(int slot, bool folded);
    void SetPlayerChips(int slot, long long chips);
    // True when no other seat is still in the hand with chips behind (every other player left in
    // the hand is all-in).
    bool GetAllOtherPayerAllin(int slot) const;
    // Empty for an empty seat.
    std::string GetPlayerName(int slot) const;

    // ---- the table screen ----
    void OpenGameView();
    // Deletes the saved voice clips of the chat history (the entries stay).
    void CloseGameView();
    void OpenInviteView() { mOpenInviteViewEvent(); }
    void OpenGameInfoView(int slot) { mOpenGameInfoViewEvent(slot); }

    // ---- requests ----
    void MsgEnterGame(int templateId);
    void MsgCreateGame(int templateId);
    void MsgEnterGameEX(int roomId);
    void MsgPlayerSitDown(int slot);
    void MsgPlayerStandUp();
    void MsgTexasCall();
    void MsgTexasFold();
    void MsgTexasCheck();
    void MsgTexasRaise(long long bet);
    void MsgLeaveGame();
    void MsgChangeGame();
    void MsgTexasUpdateSetting();
    void RequestBrokeSupply();

    // Chat, at most one packet every 3 seconds (ChatMessageManager).
    void ChatText(int index);
    void ChatText(const std::string& text);
    void ChatFace(const std::string& faceId);
    void Emoji(int targetSlot, int emojiId);
    // Sends the recorded file of that name in the writable folder; nothing when it cannot be read
    // or is too large for the server to relay.
    void ChatVoice(const std::string& fileName, int seconds);

    // The table owner's switches: each asks for the inverse of the table's current value. Turning
    // one on needs a ticket.
    void SetEnableChat();
    void SetRoomLock();

    // ---- packet handlers, in registration order ----
    void RegisterPacketHandlers();
    void HandleGameEnterResponse(VPacket const* packet);
    void HandleCreateGameResponse(VPacket const* packet);
    void HandleGameLeaveResponse(VPacket const* packet);
    void HandleChatText(VPacket const* packet);
    void HandleChatFace(VPacket const* packet);
    void HandleEmoji(VPacket const* packet);
    void HandleChatVoice(VPacket const* packet);
    void HandleEnableChat(VPacket const* packet);
    void HandleRoomLock(VPacket const* packet);
    void HandlePlayerChipUpdate(VPacket const* packet);
    void HandleGameNextBlindsNotify(VPacket const* packet);
    void HandleGameBlindsUpdate(VPacket const* packet);
    void HandleTexasUpdateSetting(VPacket const* packet);
    void HandleGameTableSnapshot(VPacket const* packet);
    void HandlePlayerSitDown(VPacket const* packet);
    void HandlePlayerStandUp(VPacket const* packet);
    void HandleRoundCountDown(VPacket const* packet);
    void HandlePreFlop(VPacket const* packet);
    void HandleFlopRound(VPacket const* packet);
    void HandleTurnRound(VPacket const* packet);
    void HandleRiverRound(VPacket const* packet);
    void HandlePollingMenu(VPacket const* packet);
    void HandleTexasCall(VPacket const* packet);
    void HandleTexasFold(VPacket const* packet);
    void HandleTexasCheck(VPacket const* packet);
    void HandleTexasRaise(VPacket const* packet);
    void HandleUpdatePots(VPacket const* packet);
    void HandleTexasPlayerHands(VPacket const* packet);
    void HandleRoundResult(VPacket const* packet);
    void HandlePlayerLeave(VPacket const* packet);
    void HandleSNGResult(VPacket const* packet);
    void HandleBrokeSupplyResponse(VPacket const* packet);
    void HandleBrokeSupplyNotify(VPacket const* packet);
    void HandleChangeTableResponse(VPacket const* packet);

    // The history keeps this many entries, oldest first.
    static constexpr size_t kMaxMessages = 10;
    // Seconds that must lie between two chat packets.
    static constexpr long long kChatIntervalSeconds = 3;
    // Received clips are saved as this prefix followed by a number of this process.
    static constexpr const char* kVoiceFilePrefix = "VoiceRecv_";

private:
    VGameModule();

    void ChatMessageManager(VPacket const* packet);
    void SendChat(VPacket const* packet);
    // Makes room for one more history entry (and deletes the dropped entry's clip).
    void TrimHistory();
    void ResetHandFromSnapshot();
    int BuyinFor(int templateId) const;

    std::vector<MessageData> mMessages;
    int mChatCount = 0;
    VTimer mChatTimer;

public:
    VEvent<void(int slot)> mPlayerLeaveEvent;
    VEvent<void(int slot, const std::string& name, int textIndex, const std::string& text, int sex)>
        mChatTextEvent;
    VEvent<void(int slot, const std::string& faceId)> mChatFaceEvent;
    VEvent<void(int fromSlot, int toSlot, int emojiId)> mEmojiEvent;
    VEvent<void(int slot, const std::string& path, int seconds)> mChatVoiceEvent;
    VEvent<void()> mOpenGameViewEvent;
    VEvent<void()> mCloseGameViewEvent;

private:
    VTexasGameTableSnapshot mSnapshot;

public:
    VEvent<void(const VTexasGameTableSnapshot&)> mTableSnapshotEvent;
    VEvent<void(const VGamePlayerData& player, int slot, float duration)> mPlayerSitDownEvent;
    VEvent<void(int slot, signed char reason)> mPlayerStandUpEvent;
    VEvent<void(int countDown)> mRoundCountDownEvent;
    // Own hole cards, the seats dealt in, {dealer, small blind, big blind} seats, the big blind.
    VEvent<void(const std::vector<VCard>& cards, const std::vector<int>& slots,
                const std::vector<int>& blindSlots, int bigBlind)>
        mPreFlopEvent;
    VEvent<void(const std::vector<VCard>& cards)> mFlopRoundEvent;
    VEvent<void(const VCard& card)> mTurnRoundEvent;
    VEvent<void(const VCard& card)> mRiverRoundEvent;
    VEvent<void(int slot, int timeLeft)> mPollingMenuEvent;
    VEvent<void(int slot, long long bet, long long betTotal)> mTexasCallEvent;
    VEvent<void(int slot)> mTexasFoldEvent;
    VEvent<void(int slot)> mTexasCheckEvent;
    VEvent<void(int slot, long long bet, long long betTotal)> mTexasRaiseEvent;
    VEvent<void(const std::vector<long long>& pots)> mUpdatePotsEvent;
    VEvent<void(const std::vector<VTexasGamePlayerHand>& hands)> mPlayerHandsEvent;
    VEvent<void(const std::vector<VTexasRoundResultItem>& results, const std::vector<VTexasPotResult>& pots)>
        mRoundResultEvent;
    // Raised before the seat's entry takes the new chips.
    VEvent<void(int slot, long long chips)> mPlayerChipUpdateEvent;
    VEvent<void(bool)> mTexasUpdateSettingEvent;
    VEvent<void()> mBrokeSupplyResponseEvent;
    VEvent<void(int shopTab)> mOpenMallViewEvent;
    VEvent<void()> mOpenInviteViewEvent;
    VEvent<void(int rank, int goldAward, int diamondAward)> mSNGResultEvent;
    VEvent<void(int nextBigBlind, int seconds)> mNextBlindsNotifyEvent;
    VEvent<void(int bigBlind)> mBlindsUpdateEvent;
    VEvent<void(int slot)> mOpenGameInfoViewEvent;
    VEvent<void(bool chatFlag)> mEnableChatEvent;
    VEvent<void(bool locked)> mRoomLockEvent;
    // The server offers relief chips: the relief popup shows the amount and the claims taken of
    // those allowed.
    VEvent<void(int supplyGold, int takenCount, int maxCount)> mBrokeSupplyNotifyEvent;

private:
    Table_PlayerState mPlayerState = Table_PlayerState_None;
    Table_PlayerBetState mPlayerBetState = Table_PlayerBetState_Fold;
    int mMaxPlayerNum = 0;
    int mLodSlotSelf = 0;

    VTableHand mHand;
    int mVoiceCount = 0;  // received clips saved so far
};
