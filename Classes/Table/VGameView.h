#pragma once
// The poker table screen: the desk, the seats turned so that the local player sits at the bottom, the
// dealer button, the turn pointer, the community cards, the pots and the table's controls. It mirrors
// the table module (VGameModule): every server event arrives as one of its signals, and every player
// decision goes back through its requests. The screen holds no game rules and handles no packets.
//
// Opened and closed by the table module's open and close signals (mControl); the tutorial builds one
// of its own with create() and drives it through the public operations below.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Core/VViewControl.h"
#include "Stage/Ref.h"
#include "Stage/Scene.h"
#include "Stage/Types.h"
#include "VCard.h"
#include "VPlayerRecords.h"

namespace stage {
class Node;
class Sprite;
namespace ui {
class Button;
class CheckBox;
class ListView;
class Slider;
class Text;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace stage

class VChipView;
class VGamePlayerInfoView;
class VHandView;
class VPlayerView;

class VGameView : public stage::Layer {
public:
    static constexpr const char* kTableSceneFile = "csb/table_node_2.csb";
    static constexpr const char* kControlsSceneFile = "csb/table_ui_2.csb";
    static constexpr const char* kName = "VGameView";
    static constexpr int kPotCount = 8;
    static constexpr int kMaxSeats = 9;
    static constexpr int kSmallTableSeats = 5;
    static constexpr int kBoardCards = 5;
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";

    // Sounds.
    static constexpr const char* kFlipSound = "sound/flip_poker.mp3";
    static constexpr const char* kCheckSound = "sound/card_check.mp3";
    static constexpr const char* kBetSound = "sound/bet.mp3";
    static constexpr const char* kAllinSound = "sound/allin.mp3";
    static constexpr const char* kFoldSound = "sound/foldpai.mp3";
    static constexpr const char* kChipsFlySound = "sound/chips_fly.mp3";
    static constexpr const char* kChipsSplitSound = "sound/chips_split.mp3";
    static constexpr const char* kWinSound = "sound/win.mp3";
    static constexpr const char* kLoseSound = "sound/lose.mp3";
    static constexpr const char* kPointerSound = "sound/chair.mp3";

    // Timing of the hand's animations, in seconds.
    static constexpr float kBankerMove = 0.4f;
    static constexpr float kBetMove = 0.3f;
    static constexpr float kDealStep = 0.1f;
    static constexpr float kBoardDelay = 0.3f;
    static constexpr float kPointerTurn = 0.3f;
    static constexpr float kSweepMove = 0.5f;
    static constexpr float kPayoutMove = 0.3f;
    static constexpr float kSitDownSettle = 0.3f;
    static constexpr float kBestHandAfter = 2.0f;
    static constexpr float kPayoutAfter = 2.0f;
    static constexpr float kResultAfter = 3.0f;
    static constexpr float kResetAfter = 5.0f;

    // ---- creation and lifetime ----
    // The engine's create pattern; null when the set-up fails (a scene file or widget is missing).
    static VGameView* create();
    // Adds a new screen to the running scene, marks the local player at a table and restarts the
    // music; null when no scene runs or the set-up failed.
    static VGameView* Open();
    // Deletes the seats and the pot stacks, takes the notice banner off the scene and removes the
    // screen (which usually destroys it: touch nothing of it afterwards).
    void Close();
    bool init() override;
    ~VGameView() override;
    void update(float dt) override;

    static VViewControl<VGameView> mControl;

    // ---- operations the tutorial and the action panel use ----
    stage::Node* GetRootPanel() const { return mControls; }
    void ShowRoomInfoPanle(bool show);
    void SetRoomInfo(int roomId, int tableType, int bigBlind, int seatCount);
    stage::ui::Widget* GetPlayerInfoNode() const { return mPlayerInfoNode; }
    int GetDownPlayerNum() const;
    void UpdateFriendList(int accountId);

    // Seat spots of the layout in use for a seat seen from `referenceSeat` (a negative reference: the
    // seat the seats were last turned for); null for a seat outside the layout.
    stage::Node* GetPlayerViewRoot(int seat, int referenceSeat) const;
    stage::Node* GetNodeBanker(int seat, int referenceSeat) const;
    stage::Node* GetNodeBet(int seat, int referenceSeat) const;
    // The seat's view, or null.
    VPlayerView* GetPlayerView(int seat) const;
    const std::vector<VPlayerView*>& GetPlayerViews() const { return mPlayerViews; }
    // The pot stack of that index, or null.
    VChipView* GetPotsViews(int index) const;
    void HideAllPotsViews();
    void HideCardType();
    VHandView* GetCommonCards() const { return mCommonCards; }

    // ---- the table module's signals ----
    void AddNotifyMessages(const std::string& text);
    void OnGameTableSnapshot(const VTexasGameTableSnapshot& snapshot);
    void OnTexasPlayerSitDown(const VGamePlayerData& player, int seat, float duration);
    void OnTexasPlayerStandUp(int seat, signed char reason);
    void OnRoundCountDownEvent(int countDown);
    void OnTexasPreFlop(const std::vector<VCard>& ownCards, const std::vector<int>& dealtSeats,
                        const std::vector<int>& blindSeats, int bigBlind);
    void OnTexasFlopRound(const std::vector<VCard>& cards);
    void OnTexasTurnRound(const VCard& card);
    void OnTexasRiverRound(const VCard& card);
    // timeLeft in seconds, as the server sends it.
    void OnTexasPollingMenu(int seat, int timeLeft);
    void OnTexasCall(int seat, long long bet, long long total);
    void OnTexasFold(int seat);
    void OnTexasCheck(int seat);
    void OnTexasRaise(int seat, long long bet, long long total);
    void OnTexasUpdatePots(const std::vector<long long>& pots);
    void OnTexasPlayerHands(const std::vector<VTexasGamePlayerHand>& hands);
    void OnRoundResult(const std::vector<VTexasRoundResultItem>& results,
                       const std::vector<VTexasPotResult>& pots);
    void OnPlayerChipUpdate(int seat, long long chips);
    void OnTexasUpdateSetting(bool unused);
    void OnOpenInviteView();
    void OnPlayerLeave(int seat);
    void OpenGamePlayerView(int seat);
    void OpenMallView(int tab);
    void OnPlayerData(const VPlayerData& player, bool isFriend);

    // Table messages, the clock, blinds, chat and the owner's switches (VGameViewMenu.cpp).
    void OnSNGResult(int rank, int goldAward, int diamondAward);
    void OnGameNextBlindsNotify(int nextBigBlind, int seconds);
    void OnGameBlindsUpdate(int bigBlind);
    void OnChatFace(int seat, const std::string& faceId);
    void OnChatText(int seat, const std::string& name, int textIndex, const std::string& text, int sex);
    void OnEmoji(int fromSeat, int toSeat, int emojiId);
    void OnChatVoice(int seat, const std::string& path, int seconds);
    void OnEnableChat(bool chatFlag);
    void OnRoomLock(bool locked);

    // ---- the hand's building blocks ----
    void Bet(long long bet, long long total, int seat, int referenceSeat, float duration,
             Table_PlayerBetState state);
    void Fold(int seat, int referenceSeat);
    // timeLeft in milliseconds (the countdown ring's unit).
    void WaitPlayerBet(int seat, int referenceSeat, int timeLeft);
    void ShowPointer(bool show);
    void SteBanker(int seat, int referenceSeat, float duration);
    void ChipInpot(long long amount);
    void UpdatePotNum(long long amount);
    void SetPotNum(long long amount);
    void ResetTableData();
    void SteHandCard(const std::vector<VCard>& cards, int seat);
    void OnDealCards(const std::vector<VCard>& ownCards, const std::vector<int>& seats, int localSeat);
    void OnSetHandType(int seat, int handType, const std::vector<VCard>& cards, int localSeat);

    // ---- the action panel and the raise controls (VGameViewActions.cpp) ----
    // Sets the bottom panel for the seat whose turn starts; on the local turn a selected pre-action
    // box fires here.
    void UpdateBottomPanle(int turnSeat);
    void ShowRisePanle(bool show);
    void ShowSlider(int);
    // The raise panel's confirm: the slider's amount, or every chip at the slider's end.
    void OnButtonAllinCallback(stage::Ref* sender);

private:
    void BindActionControls();
    // The local seat's chips as its seat view shows them; false when there is no such view.
    bool SelfChips(long long& chips) const;
    bool FirePreAction();
    void ChooseQuickBets(long long chips);
    void OnRiseClicked();
    void OnRiseSlider(stage::Ref* sender, int eventType);
    float SliderRatio() const;
    // What the slider's ratio puts in now, rounded down to whole big blinds.
    long long SliderAmount(long long chips, float ratio) const;

    bool mActionsBound = false;  // every widget of the two panels was found
    stage::ui::Widget* mQuickBet = nullptr;
    std::array<stage::ui::Button*, 3> mQuickPotButtons{};
    std::array<stage::ui::Button*, 3> mQuickBlindButtons{};
    stage::ui::Button* mFoldButton = nullptr;
    stage::ui::Button* mFollowButton = nullptr;
    stage::Node* mFollowLabel = nullptr;
    stage::Node* mSeeLabel = nullptr;
    stage::Node* mFollowNum = nullptr;
    stage::ui::TextBMFont* mFollowAmount = nullptr;
    stage::ui::Button* mRiseButton = nullptr;
    stage::Node* mRaiseLabel = nullptr;
    stage::Node* mAllinLabel = nullptr;
    stage::Node* mFollowLabel2 = nullptr;
    stage::Node* mSeeLabel2 = nullptr;
    stage::ui::Slider* mRiseSlider = nullptr;
    stage::ui::Widget* mSliderFill = nullptr;
    stage::Node* mSliderFillImage = nullptr;
    stage::ui::Button* mRiseConfirm = nullptr;
    stage::ui::Text* mRiseAmount = nullptr;
    stage::ui::Button* mRiseAllin = nullptr;
    stage::ui::Button* mRiseSure = nullptr;

public:
    // ---- state the action panel reads ----
    int GetSlotSelf() const { return mSlotSelf; }
    int GetBankerSlot() const { return mBankerSlot; }
    int GetBigBlind() const { return mBigBlind; }
    long long GetPotNum() const { return mPotNum; }
    long long GetMaxBet() const { return mMaxBet; }
    long long GetSelfBet() const { return mSelfBet; }
    bool GetShowHands() const { return mShowHands; }
    int GetTimeBase() const { return mTimeBase; }
    const stage::Vec2& GetDealPos() const { return mDealPos; }

    // ---- the seat popup and the profiles (VGameViewPlayers.cpp) ----
    // Opens the profile dialog on `parent`: the local player's own when `other` is null, else that
    // player's. The profile lives in the lobby's layer, which this one cannot include: the app
    // installs the opener; without one no profile opens.
    using ProfileOpener = std::function<void(stage::Node* parent, const VPlayerData* other, bool isFriend)>;
    static void SetProfileOpener(ProfileOpener opener);
    // Hides the seat popup when it exists; the object stays for the next click on a seat.
    void CloseGamePlayerInfoView();
    VGamePlayerInfoView* GetGamePlayerInfoView() const { return mGamePlayerInfoView; }

    // Widgets, for the other halves of the screen and for tests.
    stage::Sprite* GetDesk() const { return mDesk; }
    stage::Sprite* GetBanker() const { return mBanker; }
    stage::Sprite* GetPointer() const { return mPointer; }
    stage::ui::Text* GetPotLabel() const { return mPotLabel; }
    stage::ui::Widget* GetBottomPanel() const { return mBottomPanel; }
    stage::ui::Widget* GetRisePanel() const { return mRisePanel; }

    // ---- the table menu, the clock, the shop and settings buttons (VGameViewMenu.cpp) ----
    // The settings and shop screens belong to the lobby's layer, above this one: the app installs
    // how each is made (a new autoreleased layer, or null).
    using LayerMaker = std::function<stage::Node*()>;
    static void SetSettingViewMaker(LayerMaker maker);
    static void SetMallViewMaker(LayerMaker maker);
    // The frame time gathered towards the next refresh; one for every table screen.
    static float GetClockTimer() { return sClockTimer; }
    static void ResetClockTimer() { sClockTimer = 0; }
    // Seconds before the first refresh, and between two refreshes after it.
    static constexpr float kFirstRefresh = 2.0f;
    static constexpr float kRefreshStep = 1.0f;
    static constexpr float kChartOpenMove = 0.8f;
    static constexpr float kChartCloseMove = 0.3f;
    static constexpr const char* kChatSoundPattern = "Sound/chat/%schat_%02d.ogg";
    // Fills the menu for the table and the seat as they are now.
    void InitMenuButtonList();
    void SetRoomLock();
    void SetEnableChat();
    void UpdateWifi();
    // Shows the icon of a signal level 1 to 4 alone and hides them all for 0; any other level
    // changes nothing.
    void ShowWifiLevel(int level);
    // The shop added over the table and turned to `tab`; null when it could not be made.
    stage::Node* OpenShop(int tab);
    stage::ui::Widget* GetMenu() const { return mMenu; }
    stage::ui::ListView* GetMenuList() const { return mMenuList; }
    stage::ui::Widget* GetHelp() const { return mHelp; }

private:
    void BindMenuControls();
    void HideMenu();
    void OnMenuLeave();
    void OnMenuStandUp();
    void OnMenuChangeRoom();
    void OnMenuSettings();
    void OnMenuChart();
    void OnCloseChart();
    void OnShopButton();
    // While the local seat plays the hand, a box that asks first; otherwise `send` at once.
    void ConfirmWhilePlaying(void (*send)());
    void OfferMenuEntry(stage::ui::Button* entry);
    void ParkMenuEntry(stage::ui::Button* entry);
    void SetLockFaces(bool locked);
    void SetChatFaces(bool chatFlag);
    void RefreshTick();
    static float sClockTimer;

private:
    VGameView();
    void Subscribe();
    void Unsubscribe();
    void BindControls();
    // The chat button, which opens the chat picker (VGameViewChat.cpp).
    void BindChatControls();
    void OnClickChat();
    bool FindWidgets(stage::Node* table, stage::Node* controls);
    // The owned seats, pot stacks and menu entries; safe to run twice.
    void FreeOwned();
    void HidePanels();
    stage::Node* Spot(const std::array<stage::Node*, kMaxSeats>& nine,
                      const std::array<stage::Node*, kSmallTableSeats>& five, int seat,
                      int referenceSeat) const;
    // Runs `step` on the screen after `seconds` (stops with the screen).
    template <class F>
    void After(float seconds, F step);

    stage::Vec2 mDealPos{640, 700};
    int mSlotSelf = 0;
    int mBankerSlot = -1;
    int mBigBlind = 0;
    long long mPotNum = 0;
    long long mMaxBet = 0;
    long long mSelfBet = 0;
    bool mShowHands = false;

    // Widgets (owned by the scene graph).
    stage::Node* mTable = nullptr;
    stage::Node* mControls = nullptr;
    stage::Sprite* mDesk = nullptr;
    stage::Sprite* mBanker = nullptr;
    stage::Sprite* mPointer = nullptr;
    stage::Node* mWaiting = nullptr;
    std::array<stage::Node*, kMaxSeats> mSeatSpots9{}, mBankerSpots9{}, mBetSpots9{};
    std::array<stage::Node*, kSmallTableSeats> mSeatSpots5{}, mBankerSpots5{}, mBetSpots5{};
    stage::Node* mCommonSpot = nullptr;
    std::array<stage::Node*, kPotCount> mPoolSpots{};
    stage::Node* mTableInfo = nullptr;
    stage::ui::Text* mRoomIdLabel = nullptr;
    stage::ui::Text* mRoomBetLabel = nullptr;
    stage::ui::Text* mRoomTypeLabel = nullptr;
    stage::ui::Text* mPotLabel = nullptr;
    stage::ui::Widget* mTutorialTips = nullptr;
    stage::ui::Widget* mHelp = nullptr;
    stage::ui::Widget* mTutorialMask = nullptr;
    stage::ui::Widget* mMenu = nullptr;
    stage::ui::ListView* mMenuList = nullptr;
    stage::ui::Widget* mMenuParking = nullptr;
    // The menu entries move between the list and the parking place, so the screen keeps them.
    std::array<stage::RefPtr<stage::ui::Button>, 7> mMenuEntries;
    stage::ui::Button* mChatButton = nullptr;
    stage::ui::Button* mReturnButton = nullptr;
    std::array<stage::Node*, 4> mWifi{};
    stage::ui::Text* mClockLabel = nullptr;
    stage::Node* mNextBlindsLabel = nullptr;
    stage::ui::Widget* mBottomPanel = nullptr;
    stage::ui::Widget* mRisePanel = nullptr;
    std::array<stage::ui::CheckBox*, 3> mPreActions{};
    stage::ui::Widget* mPlayerInfoNode = nullptr;
    stage::Node* mEmojiLayer = nullptr;
    bool mLinked = false;  // the seats' module link is this screen's

    int mTimeBase = 0;
    int mNextBigBlind = 0;
    int mNextBlindTime = 0;
    VHandView* mCommonCards = nullptr;
    std::vector<VPlayerView*> mPlayerViews;  // owned
    std::vector<VChipView*> mPotsViews;      // owned

    // The seat popup, made on the first click on another player's seat and kept (owned).
    VGamePlayerInfoView* mGamePlayerInfoView = nullptr;
};
