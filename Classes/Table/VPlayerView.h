#pragma once
// One seat of the poker table: avatar, name, chips, last action, turn countdown, hole cards and
// best hand with its name, the street bet and its flight, the hand's result, the all-in and VIP
// effects, the chat bubble, the voice-clip indicator, faces, and on an empty seat the sit-down and
// invite buttons.
//
// A plain object, not a node: it loads "csb/seat_node_2.csb" under the seat spot the table screen
// gives and keeps pointers to widgets of that tree (owned by the scene graph). The table screen
// owns one per seat and deletes them while the table's tree is still alive. The seat decides
// nothing: the table screen tells it what to show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"
#include "VCard.h"
#include "VPlayerRecords.h"

namespace stage {
class ClippingNode;
class Node;
class ProgressTimer;
class Sprite;
namespace ui {
class Text;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace stage

class VChipView;
class VHandView;
class VUrlSprite;

// ---- The table module's part in a seat -------------------------------------------------------
// What a seat reads of the table module and asks of it. The table screen fills it from the table
// module (VGameModule) when it opens; each member left empty reads as "not seated" / 0 or does
// nothing, so a seat works without a module (tests, the tutorial).
struct VSeatModuleLink {
    std::function<int()> localSeatState;        // Table_PlayerState of the local player
    std::function<long long()> minBuyin;        // the snapshot's smallest buy-in
    std::function<void()> openInviteView;       // VGameModule::OpenInviteView()
    std::function<void(int)> openGameInfoView;  // VGameModule::OpenGameInfoView(seat)
    std::function<void()> openMallExchange;     // mOpenMallViewEvent with 2 (the exchange tab)
    std::function<void(int)> sitDown;           // VGameModule::MsgPlayerSitDown(seat)
};
// ---------------------------------------------------------------------------------------------

class VPlayerView {
public:
    static constexpr const char* kSceneFile = "csb/seat_node_2.csb";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    static constexpr const char* kCooldownPicture = "Images/sp_cooldown.png";
    static constexpr const char* kTimesUpSound = "sound/card_times_up.mp3";
    static constexpr float kOwnScale = 1.0f, kOtherScale = 0.9f, kFoldedScale = 0.8f;
    static constexpr int kHandNames = 10;

    static void SetModuleLink(VSeatModuleLink link);
    static const VSeatModuleLink& GetModuleLink();

    // Null when the allocation fails, the seat spot is null, or the scene file or one of the widgets
    // every seat needs is missing (logged).
    static VPlayerView* create(stage::Node* seatSpot, int seat, stage::Node* betSpot);
    // Hides the seat spot; the seat's tree stays under it. Deletes the bet stack.
    virtual ~VPlayerView();
    VPlayerView(const VPlayerView&) = delete;
    VPlayerView& operator=(const VPlayerView&) = delete;

    // ---- filling the seat: ResetData, SetPlayerDown(true), SetName, SetVipLevel, SetIcon, SetChip,
    // UpdatePlayerState ----
    // That whole sequence for a seat's record, showing the chips the player brought to the table.
    void ShowPlayer(const VTexasGamePlayerData& seat, int selfSeat);
    void SetPlayerDown(bool down) { mOccupied = down; }
    bool GetPlayerDown() const { return mOccupied; }
    // The name cut to the label's own width.
    void SetName(const std::string& name);
    void SetVipLevel(int level);
    // The avatar at the address, through the cache; an empty address shows the default avatar.
    void SetIcon(const std::string& url, int accountId);
    // The default avatar, with no address and no cache (a vacated seat).
    void SetDefaultIcon();
    void SetChip(long long chips);
    // Empty or occupied, own or other, by whether the local player is seated.
    void UpdatePlayerState(int selfSeat);
    // Clears the hand's marks: cards, countdown, fold mark, result, hand name, bet, all-in effect.
    void ResetData(int selfSeat);

    // ---- turn and actions ----
    // The ring fills in `milliseconds`; three seconds before the end the own seat warns with a
    // sound and a vibration, unless the ring was hidden or restarted meanwhile.
    void BeginCooldown(int milliseconds, int selfSeat);
    // Hides the ring and stops it (its progress and its pending warning).
    void HideCooldown();
    void ShowBetState(Table_PlayerBetState state);
    void Fold(int unused);
    // The stack shows `amount`, a copy flies from the seat to the stack in `duration` seconds, then
    // the stack shows `total`.
    void Bet(long long amount, long long total, float duration);
    void ShowAllinEffect(bool unused);
    void RemoveAllinEffect();
    void RoundResult(long long amount);

    // ---- cards ----
    void DealCards(const std::vector<VCard>& cards, const stage::Vec2& from, bool faceUp, float delay,
                   float step);
    void ShowHandCards(const std::vector<VCard>& cards, bool flag);
    void SetCards(const std::vector<VCard>& cards, bool flag);
    void SetHandType(const std::vector<VCard>& cards, bool flag);
    // Shows the hand-name panel with exactly the name of `handType` (none for 10, no hand).
    void SetCardTypeName(int handType);
    void ShowCardTypeName(bool show);

    // ---- chat ----
    void ChatText(const std::string& text, const std::string& soundPath);
    void ChatFace(const std::string& faceId);
    void ChatVoice(int seconds);

    // ---- accessors ----
    long long GetChipNum() const { return mChips; }
    int GetSlot() const { return mSeat; }
    stage::Node* GetEmojiNode() const { return mEmojiNode; }
    stage::Node* GetHandRoot() const { return mCardRoot; }
    stage::ui::Widget* GetBackgroundBet() const;
    stage::Node* GetPlayerInfo() const { return mPlayerInfo; }
    stage::Node* GetSeatRoot() const { return mSeatRoot; }
    VHandView* GetHoleCards() const { return mHoleCards; }
    VHandView* GetBestHand() const { return mBestHand; }
    VChipView* GetBetStack() const { return mBetStack; }
    VUrlSprite* GetAvatar() const { return mAvatar; }
    stage::ProgressTimer* GetCooldownRing() const { return mCooldownRing; }
    stage::Sprite* GetAllinEffect() const { return mAllinEffect.get(); }

    // Moves the seat to another spot (the seats turn so that the local player sits at the bottom).
    void ChangePos(stage::Node* seatSpot, int selfSeat, stage::Node* betSpot, float duration);

    // A bubble's lines for a text of that many bytes (4 stands for 4 or more), and its hold time in
    // seconds.
    static int ChatLines(size_t bytes);
    static float ChatHoldTime(int lines);

private:
    explicit VPlayerView(int seat) : mSeat(seat) {}
    bool Init(stage::Node* seatSpot, stage::Node* betSpot);
    void OnSeatClicked();
    bool LocalSeated() const;
    void PlaceBetStack(stage::Node* betSpot, const char* why);

    int mSeat = -1;
    long long mChips = 0;
    bool mOccupied = false;
    stage::Node* mSeatSpot = nullptr;
    stage::Node* mSeatRoot = nullptr;
    stage::ui::Widget* mPanel = nullptr;
    stage::Node* mPlayerInfo = nullptr;
    stage::ui::Widget* mFoldMark = nullptr;
    stage::ui::Widget* mInvite = nullptr;
    stage::Node* mSitMark = nullptr;
    stage::Node* mEmojiNode = nullptr;
    stage::ui::Text* mNameLabel = nullptr;
    VUrlSprite* mAvatar = nullptr;
    stage::ui::TextBMFont* mBadge = nullptr;
    stage::Node* mVipNode = nullptr;
    stage::Node* mCooldownNode = nullptr;
    stage::ProgressTimer* mCooldownRing = nullptr;
    stage::Node* mCardRoot = nullptr;
    VHandView* mHoleCards = nullptr;
    VHandView* mBestHand = nullptr;
    stage::ui::TextBMFont* mChipsLabel = nullptr;
    stage::ui::Widget* mChatPanel = nullptr;
    stage::ui::Text* mBubbleText = nullptr;
    stage::ui::Text* mVoiceTime = nullptr;
    stage::ui::Widget* mVoiceIcon = nullptr;
    stage::Node* mOwnBackground = nullptr;
    stage::Node* mOtherBackground = nullptr;
    VChipView* mBetStack = nullptr;  // owned
    stage::ui::Widget* mResultNode = nullptr;
    stage::ui::TextBMFont* mResultLabel = nullptr;
    stage::ui::Widget* mHandNamePanel = nullptr;
    stage::ui::Widget* mHandNames[kHandNames] = {};
    stage::RefPtr<stage::Sprite> mAllinEffect;
    // Expires with the seat: listeners and actions left in the tree then do nothing.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
