/*
 * Runs the poker table screen: it loads the table and control scenes, turns the game module's
 * events into seat, board, pot and pointer animations, and keeps the few numbers the betting panel
 * needs. Control enters through Open, then init binds the widgets, and from there the subscribed
 * handlers drive the screen. A table snapshot rebuilds the seat views and must come before the
 * hand events, which look seats up by slot and skip those without a view. The local slot, the
 * street's highest bet, the local bet and the pot sum are shared by the handlers. Delayed steps
 * run as actions of the screen and look their seats up again when they fire.
 */
#include "Table/VGameView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "Core/VAudio.h"
#include "Core/VChipMath.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VChipView.h"
#include "Table/VEmoji.h"
#include "Table/VGamePlayerInfoView.h"
#include "Table/VHandView.h"
#include "Table/VPlayerView.h"
#include "UI/VMessageBox.h"
#include "UI/VNotice.h"
#include "UI/VWidget.h"
#include "VGameDefine.h"
#include "VTexasDefine.h"

using namespace stage;

// This static is built during program start-up, so VGameModule::Inst() has to work before main
// runs.
VViewControl<VGameView> VGameView::mControl(VGameModule::Inst()->mOpenGameViewEvent,
                                            VGameModule::Inst()->mCloseGameViewEvent);

namespace {

VGameModule* M() {
    return VGameModule::Inst();
}

// The server's turn time (seconds) as the countdown ring's milliseconds.
int SecondsToMillis(int seconds) {
    // Zero and negative times give 0, so a late or missing turn time never becomes a negative
    // countdown.
    if (seconds <= 0) return 0;
    // The limit is tested before multiplying, since the product could overflow an int: 15 gives
    // 15000, while 2147483 seconds and more give INT_MAX.
    return seconds >= INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

// Builds numbered widget names, such as "seat_%d" with 3 giving "seat_3". A result longer than 31
// characters would be cut, and the lookup by that name would then fail.
std::string Name(const char* format, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), format, n);
    return buffer;
}

// The world origin of `from` in the coordinates of `to`.
Vec2 OriginIn(Node* from, Node* to) {
    // Goes through world space, so the two nodes need not share a parent.
    return to->convertToNodeSpace(from->convertToWorldSpace(Vec2::ZERO));
}

// The position in this list is the index into mMenuEntries, and FindWidgets walks it by that
// array's size, so names and array must keep the same order and length.
constexpr const char* kMenuEntryNames[] = {"btn_back",      "btn_stand", "btn_chgRoom", "btn_setup",
                                           "btn_card-type", "btn_lock",  "btn_mute"};
// Same rule as above, for mPreActions.
constexpr const char* kPreActionNames[] = {"CheckBox_Check_Fold", "CheckBox_follow_see", "CheckBox_CallAny"};

}  // namespace

// Runs a step once after a delay, as an action of this screen. The callers' lambdas capture this,
// so tying the step to the node rather than to a free timer matters.
template <class F>
void VGameView::After(float seconds, F step) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(step))));
}

// ---- creation and lifetime ----

VGameView::VGameView() {
    // Paired with Unsubscribe in the destructor, so a screen whose init fails also drops its
    // handlers when create deletes it.
    Subscribe();
}

VGameView* VGameView::create() {
    // The nothrow form gives null when memory runs out, which the test below and the final delete
    // both accept.
    auto* view = new (std::nothrow) VGameView();
    if (view && view->init()) {
        // From here the autorelease pool holds the only reference. Open must add the screen to a
        // scene in the same frame to keep it alive.
        view->autorelease();
        return view;
    }
    // Reached with null or with a screen whose init stopped halfway. The destructor therefore has
    // to cope with partly bound members.
    delete view;
    return nullptr;
}

// Returns null without touching the player state or the music when there is no running scene or
// the screen can't be built. The scene owns the result, and the caller only borrows it.
VGameView* VGameView::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VGameView* view = create();
    if (!view) return nullptr;
    scene->addChild(view);
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    VAudio::PlayBkgMusic();
    return view;
}

// Both Close and the destructor come through here. The lists are emptied and the pointer is
// nulled, so the second call finds nothing left to free.
void VGameView::FreeOwned() {
    for (VPlayerView* view : mPlayerViews) delete view;
    mPlayerViews.clear();
    for (VChipView* pot : mPotsViews) delete pot;
    mPotsViews.clear();
    // Drops the references that FindWidgets took on the menu buttons.
    for (auto& entry : mMenuEntries) entry.reset();
    delete mGamePlayerInfoView;
    mGamePlayerInfoView = nullptr;
}

void VGameView::Close() {
    // Comes before the removal below, which may run the destructor.
    FreeOwned();
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->removeChildByName(VNotice::kName, true);
    removeFromParent();  // may destroy the screen
}

VGameView::~VGameView() {
    // Goes first, so no event can reach a handler while the members are being taken down.
    Unsubscribe();
    // A screen that goes without Close() (the tutorial's, or one dropped with the scene) still frees
    // what it owns, while the scene tree its seats point into is alive.
    FreeOwned();
    // The layer is cleared only while it is still this screen's. Another screen may have set its
    // own since, and that one must stay.
    if (VEmoji::Inst()->GetEmojiLayer() == mEmojiLayer) VEmoji::Inst()->SetEmojiLayer(nullptr);
    // mLinked is set at the end of a nearly complete init, so a screen that failed earlier doesn't
    // wipe a link it never installed.
    if (mLinked) VPlayerView::SetModuleLink({});
}

// Each handler is registered with this as its key, and Unsubscribe removes it by the same key. A
// new event needs a line in both methods, or its lambda would keep a dangling this after the
// screen is gone.
void VGameView::Subscribe() {
    VHallModule* hall = VHallModule::Inst();
    VGameModule* m = M();
    hall->mNoticeEvent.Add([this](const std::string& text) { AddNotifyMessages(text); }, this);
    m->mTableSnapshotEvent.Add([this](const VTexasGameTableSnapshot& s) { OnGameTableSnapshot(s); }, this);
    m->mPlayerSitDownEvent.Add([this](const VGamePlayerData& p, int seat,
                                      float duration) { OnTexasPlayerSitDown(p, seat, duration); },
                               this);
    m->mPlayerStandUpEvent.Add([this](int seat, signed char reason) { OnTexasPlayerStandUp(seat, reason); },
                               this);
    m->mRoundCountDownEvent.Add([this](int count) { OnRoundCountDownEvent(count); }, this);
    m->mPreFlopEvent.Add(
        [this](const std::vector<VCard>& cards, const std::vector<int>& seats, const std::vector<int>& blinds,
               int bigBlind) { OnTexasPreFlop(cards, seats, blinds, bigBlind); },
        this);
    m->mFlopRoundEvent.Add([this](const std::vector<VCard>& cards) { OnTexasFlopRound(cards); }, this);
    m->mTurnRoundEvent.Add([this](const VCard& card) { OnTexasTurnRound(card); }, this);
    m->mRiverRoundEvent.Add([this](const VCard& card) { OnTexasRiverRound(card); }, this);
    m->mPollingMenuEvent.Add([this](int seat, int timeLeft) { OnTexasPollingMenu(seat, timeLeft); }, this);
    m->mTexasCallEvent.Add(
        [this](int seat, long long bet, long long total) { OnTexasCall(seat, bet, total); }, this);
    m->mTexasFoldEvent.Add([this](int seat) { OnTexasFold(seat); }, this);
    m->mTexasCheckEvent.Add([this](int seat) { OnTexasCheck(seat); }, this);
    m->mTexasRaiseEvent.Add(
        [this](int seat, long long bet, long long total) { OnTexasRaise(seat, bet, total); }, this);
    m->mUpdatePotsEvent.Add([this](const std::vector<long long>& pots) { OnTexasUpdatePots(pots); }, this);
    m->mPlayerHandsEvent.Add(
        [this](const std::vector<VTexasGamePlayerHand>& hands) { OnTexasPlayerHands(hands); }, this);
    m->mRoundResultEvent.Add(
        [this](const std::vector<VTexasRoundResultItem>& results, const std::vector<VTexasPotResult>& pots) {
            OnRoundResult(results, pots);
        },
        this);
    m->mPlayerChipUpdateEvent.Add([this](int seat, long long chips) { OnPlayerChipUpdate(seat, chips); },
                                  this);
    m->mTexasUpdateSettingEvent.Add([this](bool flag) { OnTexasUpdateSetting(flag); }, this);
    m->mOpenInviteViewEvent.Add([this] { OnOpenInviteView(); }, this);
    m->mPlayerLeaveEvent.Add([this](int seat) { OnPlayerLeave(seat); }, this);
    m->mSNGResultEvent.Add([this](int rank, int gold, int diamond) { OnSNGResult(rank, gold, diamond); },
                           this);
    m->mNextBlindsNotifyEvent.Add(
        [this](int bigBlind, int seconds) { OnGameNextBlindsNotify(bigBlind, seconds); }, this);
    m->mBlindsUpdateEvent.Add([this](int bigBlind) { OnGameBlindsUpdate(bigBlind); }, this);
    m->mChatFaceEvent.Add([this](int seat, const std::string& face) { OnChatFace(seat, face); }, this);
    m->mChatTextEvent.Add([this](int seat, const std::string& name, int index, const std::string& text,
                                 int sex) { OnChatText(seat, name, index, text, sex); },
                          this);
    m->mEmojiEvent.Add([this](int from, int to, int id) { OnEmoji(from, to, id); }, this);
    m->mChatVoiceEvent.Add(
        [this](int seat, const std::string& path, int seconds) { OnChatVoice(seat, path, seconds); }, this);
    m->mEnableChatEvent.Add([this](bool flag) { OnEnableChat(flag); }, this);
    m->mRoomLockEvent.Add([this](bool locked) { OnRoomLock(locked); }, this);
    m->mOpenGameInfoViewEvent.Add([this](int seat) { OpenGamePlayerView(seat); }, this);
    m->mOpenMallViewEvent.Add([this](int tab) { OpenMallView(tab); }, this);
    hall->mPlayerInfoEvent.Add([this](const VPlayerData& p, bool isFriend) { OnPlayerData(p, isFriend); },
                               this);
}

void VGameView::Unsubscribe() {
    VHallModule* hall = VHallModule::Inst();
    VGameModule* m = M();
    hall->mNoticeEvent.Remove(this);
    m->mTableSnapshotEvent.Remove(this);
    m->mPlayerSitDownEvent.Remove(this);
    m->mPlayerStandUpEvent.Remove(this);
    m->mRoundCountDownEvent.Remove(this);
    m->mPreFlopEvent.Remove(this);
    m->mFlopRoundEvent.Remove(this);
    m->mTurnRoundEvent.Remove(this);
    m->mRiverRoundEvent.Remove(this);
    m->mPollingMenuEvent.Remove(this);
    m->mTexasCallEvent.Remove(this);
    m->mTexasFoldEvent.Remove(this);
    m->mTexasCheckEvent.Remove(this);
    m->mTexasRaiseEvent.Remove(this);
    m->mUpdatePotsEvent.Remove(this);
    m->mPlayerHandsEvent.Remove(this);
    m->mRoundResultEvent.Remove(this);
    m->mPlayerChipUpdateEvent.Remove(this);
    m->mTexasUpdateSettingEvent.Remove(this);
    m->mOpenInviteViewEvent.Remove(this);
    m->mPlayerLeaveEvent.Remove(this);
    m->mSNGResultEvent.Remove(this);
    m->mNextBlindsNotifyEvent.Remove(this);
    m->mBlindsUpdateEvent.Remove(this);
    m->mChatFaceEvent.Remove(this);
    m->mChatTextEvent.Remove(this);
    m->mEmojiEvent.Remove(this);
    m->mChatVoiceEvent.Remove(this);
    m->mEnableChatEvent.Remove(this);
    m->mRoomLockEvent.Remove(this);
    m->mOpenGameInfoViewEvent.Remove(this);
    m->mOpenMallViewEvent.Remove(this);
    hall->mPlayerInfoEvent.Remove(this);
}

// Looks up the widgets of both scenes and returns false if a required one is missing. A miss only
// clears ok and the search carries on. The members may then be partly filled, so init must give up
// on false before it uses them.
bool VGameView::FindWidgets(Node* table, Node* controls) {
    const char* t = kTableSceneFile;
    mDesk = VFindWidget<Sprite>(table, "sp_desk", t);
    VFindWidget(table, "Panel_table", t);  // looked up, not used
    mBanker = VFindWidget<Sprite>(mDesk, "sp_Banker", t);
    mPointer = VFindWidget<Sprite>(mDesk, "sp_pointer", t);
    mWaiting = VFindWidget(mDesk, "Waiting", t);
    bool ok = mDesk && mBanker && mPointer && mWaiting;

    // Fills one array of seat spots from a layout node. Indices start at 0, so nine seats are
    // seat_0 to seat_8. The parent test keeps the loop from running when the layout itself is
    // missing.
    auto spots = [&](const char* layout, const char* format, Node** out, int count) {
        Node* parent = VFindWidget(mDesk, layout, t);
        ok = ok && parent;
        for (int i = 0; i < count && parent; ++i) {
            out[i] = VFindWidget(parent, Name(format, i).c_str(), t);
            ok = ok && out[i];
        }
    };
    spots("nodeSeat9", "seat_%d", mSeatSpots9.data(), kMaxSeats);
    spots("nodeBanker9", "seat_%d", mBankerSpots9.data(), kMaxSeats);
    spots("nodeBet9", "seat_%d", mBetSpots9.data(), kMaxSeats);
    // The five-seat layout has its own node names, seat5_0 to seat5_4, and its own arrays. Spot
    // chooses between the two sets by table size.
    spots("nodeSeat5", "seat5_%d", mSeatSpots5.data(), kSmallTableSeats);
    spots("nodeBanker5", "seat5_%d", mBankerSpots5.data(), kSmallTableSeats);
    spots("nodeBet5", "seat5_%d", mBetSpots5.data(), kSmallTableSeats);
    Node* common = VFindWidget(mDesk, "nodeCommon", t);
    // Only the first board place is kept, as the parent of the shared card view. The loop below
    // merely checks that the other places exist.
    mCommonSpot = VFindWidget(common, "nd_common1", t);
    for (int i = 2; i <= kBoardCards && common; ++i)
        ok = ok && VFindWidget(common, Name("nd_common%d", i).c_str(), t);
    Node* pools = VFindWidget(mDesk, "nodePools", t);
    for (int i = 0; i < kPotCount && pools; ++i) {
        // Pool names count from 1 while the array counts from 0: pot 0 stands at nd_pool1.
        mPoolSpots[i] = VFindWidget(pools, Name("nd_pool%d", i + 1).c_str(), t);
        ok = ok && mPoolSpots[i];
    }
    mTableInfo = VFindWidget(mDesk, "sp_tableInfo", t);
    mRoomIdLabel = VFindWidget<ui::Text>(mTableInfo, "lb_roomId", t);
    mRoomBetLabel = VFindWidget<ui::Text>(mTableInfo, "lb_roomBet", t);
    mRoomTypeLabel = VFindWidget<ui::Text>(mTableInfo, "lb_roomType", t);
    mPotLabel = VFindWidget<ui::Text>(VFindWidget(mDesk, "nd_pot", t), "lb_pot", t);
    ok = ok && common && mCommonSpot && pools && mTableInfo && mRoomIdLabel && mRoomBetLabel &&
         mRoomTypeLabel && mPotLabel;

    const char* c = kControlsSceneFile;
    mControls = VFindWidget(controls, "Panel_29", c);
    mTutorialTips = VFindWidget<ui::Widget>(mControls, "nd_toturial_tips", c);
    mHelp = VFindWidget<ui::Widget>(mControls, "nd_help", c);
    // The chart is checked for presence but not stored, like the menu and shop buttons further
    // down.
    Node* chart = VFindWidget(mHelp, "sp_instruct", c);
    mTutorialMask = VFindWidget<ui::Widget>(mControls, "nd_toturial_mask", c);
    mMenu = VFindWidget<ui::Widget>(mControls, "nd_menu", c);
    mMenuList = VFindWidget<ui::ListView>(mMenu, "ListView_1", c);
    mMenuParking = VFindWidget<ui::Widget>(mMenu, "Panel_3", c);
    ok = ok && mControls && mTutorialTips && mHelp && chart && mTutorialMask && mMenu && mMenuList &&
         mMenuParking;
    for (size_t i = 0; i < mMenuEntries.size() && mMenuParking; ++i) {
        auto* entry = VFindWidget<ui::Button>(mMenuParking, kMenuEntryNames[i], c);
        // The reference taken here is given back in FreeOwned.
        mMenuEntries[i] = entry;  // retained
        ok = ok && entry;
    }
    ok = ok && VFindWidget<ui::Button>(mControls, "btn_menu", c) &&
         VFindWidget<ui::Button>(mControls, "btn_shop", c);
    mReturnButton = VFindWidget<ui::Button>(mControls, "btn_return", c);
    mChatButton = VFindWidget<ui::Button>(mControls, "btn_chat", c);
    Node* network = VFindWidget(mControls, "Panel_wifi_and_time", c);
    for (int i = 0; i < 4 && network; ++i) {
        // Index 0 holds sp_flag_wifi1, so the highest index holds sp_flag_wifi4.
        mWifi[i] = VFindWidget(network, Name("sp_flag_wifi%d", i + 1).c_str(), c);
        ok = ok && mWifi[i];
    }
    mClockLabel = VFindWidget<ui::Text>(network, "lb_current_time", c);
    mNextBlindsLabel = VFindWidget(VFindWidget(mControls, "time-Blind", c), "BitmapFontLabel_28", c);
    mBottomPanel = VFindWidget<ui::Widget>(mControls, "nd_bottom_button", c);
    mRisePanel = VFindWidget<ui::Widget>(mControls, "nd_rise_ex", c);
    Node* operators = VFindWidget(mBottomPanel, "nd_operator_btns", c);
    for (size_t i = 0; i < mPreActions.size() && operators; ++i) {
        mPreActions[i] = VFindWidget<ui::CheckBox>(operators, kPreActionNames[i], c);
        ok = ok && mPreActions[i];
    }
    mPlayerInfoNode = VFindWidget<ui::Widget>(mControls, "Panel_33", c);
    return ok && mReturnButton && mChatButton && network && mClockLabel && mNextBlindsLabel && mBottomPanel &&
           mRisePanel && operators && mPlayerInfoNode;
}

// Builds the screen in a fixed order: scenes, widgets, board, controls, pots, emoji layer, then
// the link for the seats. A false return makes create delete the object. No seat views exist yet;
// they come with the first snapshot, when the table size is known.
bool VGameView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    // 1.
    mSlotSelf = 0;
    mShowHands = false;
    // Handed to the seats and to the board as the place the dealt cards start from.
    mDealPos = Vec2(640, 700);

    // 2: the table first, then the controls over it.
    Node* table = SceneReader::createNode(kTableSceneFile);
    Node* controls = SceneReader::createNode(kControlsSceneFile);
    if (!table || !controls) return false;
    addChild(table);
    addChild(controls);
    mTable = table;
    // The lines below use the widgets without null checks, so nothing may go on after a failed
    // lookup.
    if (!FindWidgets(table, controls)) return false;
    mWaiting->setVisible(false);
    mTutorialTips->setVisible(false);
    mTutorialMask->setVisible(false);
    mTutorialMask->setEnabled(false);
    mMenu->setVisible(false);
    mMenuList->setScrollBarEnabled(false);
    mReturnButton->setVisible(false);
    // Shows the last signal icon alone: with four icons, only index 3 satisfies i + 1 == 4.
    for (size_t i = 0; i < mWifi.size(); ++i) mWifi[i]->setVisible(i + 1 == mWifi.size());
    mNextBlindsLabel->setVisible(false);
    mBottomPanel->setVisible(false);
    mRisePanel->setVisible(false);

    // 3.
    mCommonCards = VHandView::create();
    if (!mCommonCards) return false;
    mCommonSpot->addChild(mCommonCards);

    // 4.
    BindControls();

    // 5.
    for (int i = 0; i < kPotCount; ++i) {
        // A pot view that can't be created is left out, so a position in mPotsViews need not equal
        // the pot's number. GetPotsViews therefore searches by index.
        if (VChipView* pot = VChipView::create(mPoolSpots[i], i)) {
            pot->Show(false);
            mPotsViews.push_back(pot);
        }
    }

    // 6: the friend list, when it is older than two seconds.
    if (VHelper::GetTime() - VFriend::Inst()->GetFriendRefreshTime() > 2)
        UpdateFriendList(VLocalPlayer::Inst()->GetAccountId());

    // 7.
    mPlayerInfoNode->setVisible(false);
    mEmojiLayer = Node::create();
    if (!mEmojiLayer) return false;
    // Added after the two scenes, so at equal depth the emoji are drawn over the table and the
    // controls.
    addChild(mEmojiLayer);
    VEmoji::Inst()->SetEmojiLayer(mEmojiLayer);

    // The seats ask the table module through this link.
    VSeatModuleLink link;
    // These lambdas capture nothing and reach the module through M(), so they hold no pointer to
    // this screen.
    link.localSeatState = [] { return static_cast<int>(M()->GetPlayerState()); };
    link.minBuyin = [] { return static_cast<long long>(M()->GetSnapshot().MinBuyin); };
    link.openInviteView = [] { M()->OpenInviteView(); };
    link.openGameInfoView = [](int seat) { M()->OpenGameInfoView(seat); };
    // Raises the same event this screen subscribes to, so the request comes back to OpenMallView
    // with tab 2.
    link.openMallExchange = [] { M()->mOpenMallViewEvent(2); };
    link.sitDown = [](int seat) { M()->MsgPlayerSitDown(seat); };
    VPlayerView::SetModuleLink(std::move(link));
    // Tells the destructor that the link is this screen's to clear.
    mLinked = true;

    // 8.
    UpdatePotNum(0);
    scheduleUpdate();
    return true;
}

void VGameView::BindControls() {
    // The table's controls: the action panel, the chat button, the menu and its entries.
    BindActionControls();
    BindChatControls();
    BindMenuControls();
}

// ---- seats and positions ----

Node* VGameView::Spot(const std::array<Node*, kMaxSeats>& nine,
                      const std::array<Node*, kSmallTableSeats>& five, int seat, int referenceSeat) const {
    // The table size is read from the module, not from the arrays, so SetRoomInfo has to store it
    // before any spot is asked for.
    const int count = M()->GetMaxPlayerNum();
    // A negative reference falls back to the local slot kept by the module. Callers can thus pass
    // mSlotSelf even when it is -1.
    if (referenceSeat < 0) referenceSeat = M()->GetLodSlotSelf();
    const int position = VGameHelper::SlotToViewIndex(seat, referenceSeat, count);
    // A seat that maps outside the table gives null, and callers treat that as "no place to draw".
    if (position < 0 || position >= count) return nullptr;
    if (count == kMaxSeats) return nine[static_cast<size_t>(position)];
    if (count == kSmallTableSeats) return five[static_cast<size_t>(position)];
    // Only tables of the two laid-out sizes have spots. With any other size SetRoomInfo creates no
    // seat views.
    return nullptr;
}

Node* VGameView::GetPlayerViewRoot(int seat, int referenceSeat) const {
    return Spot(mSeatSpots9, mSeatSpots5, seat, referenceSeat);
}

Node* VGameView::GetNodeBanker(int seat, int referenceSeat) const {
    return Spot(mBankerSpots9, mBankerSpots5, seat, referenceSeat);
}

Node* VGameView::GetNodeBet(int seat, int referenceSeat) const {
    return Spot(mBetSpots9, mBetSpots5, seat, referenceSeat);
}

// Searches by slot because seats without a spot are left out of the list. Slots start at 0, so -1,
// used for "no seat", finds nothing and gives null. Callers rely on this instead of checking the
// number first.
VPlayerView* VGameView::GetPlayerView(int seat) const {
    for (VPlayerView* view : mPlayerViews)
        if (view->GetSlot() == seat) return view;
    return nullptr;
}

int VGameView::GetDownPlayerNum() const {
    return static_cast<int>(std::count_if(mPlayerViews.begin(), mPlayerViews.end(),
                                          [](const VPlayerView* v) { return v->GetPlayerDown(); }));
}

void VGameView::ShowRoomInfoPanle(bool show) {
    mTableInfo->setVisible(show);
}

// Writes the room labels and replaces all seat views. Pointers to earlier views are dead
// afterwards, so code that runs later must call GetPlayerView again.
void VGameView::SetRoomInfo(int roomId, int tableType, int bigBlind, int seatCount) {
    mRoomIdLabel->setString(std::to_string(roomId));
    // The small blind is half the big one in whole chips: 50 shows 25/50, and 25 shows 12/25.
    mRoomBetLabel->setString("Stakes: " + VHelper::GetChipNumShow(bigBlind / 2) + "/" +
                             VHelper::GetChipNumShow(bigBlind));
    mRoomTypeLabel->setString(VLocalize::Inst()->GetText("table_type_" + std::to_string(tableType)));
    // Must come before the loop below, since the spots are chosen by this number.
    M()->SetMaxPlayerNum(seatCount);
    for (VPlayerView* view : mPlayerViews) delete view;
    mPlayerViews.clear();
    // Only seats the layout has a spot for get a view (the layouts have 5 and 9 seats).
    const int seats = std::min(seatCount, kMaxSeats);
    for (int i = 0; i < seats; ++i) {
        // Reference 0 puts the seats in their unturned places. They turn when the local player's
        // sit-down is handled.
        Node* spot = GetPlayerViewRoot(i, 0);
        if (!spot) continue;
        // A null bet spot is passed on as it is; a view that fails to be created leaves its seat
        // out of the list.
        if (VPlayerView* view = VPlayerView::create(spot, i, GetNodeBet(i, 0))) mPlayerViews.push_back(view);
    }
}

void VGameView::UpdateFriendList(int accountId) {
    VHallModule::Inst()->RequestUpdateFriendList(accountId);
}

// ---- snapshot, sit-down, stand-up, leave ----

void VGameView::OnGameTableSnapshot(const VTexasGameTableSnapshot& s) {
    // 1-5.
    mSlotSelf = s.LocalSlot;
    // A spectator's negative slot is not passed on, so the module keeps its earlier value.
    if (mSlotSelf >= 0) M()->SetLodSlotSelf(mSlotSelf);
    mTimeBase = VHelper::GetTime();
    mMaxBet = 0;
    mSelfBet = 0;
    UpdatePotNum(0);
    mBigBlind = s.BigBlind;
    // Works on the seat views of the previous table, so it has to run before SetRoomInfo replaces
    // them.
    ResetTableData();
    // 6-8.
    SetRoomInfo(s.RoomId, s.GameTableType, s.BigBlind, s.MaxPlayerNum);
    // From here on the new seat views exist. The dealer button, players and bets below all look
    // them up.
    mChatButton->setEnabled(s.ChatFlag);
    if (s.DealerSlot >= 0) {
        // The slot is remembered because the button is placed again after the local player's seats
        // turn.
        mBankerSlot = s.DealerSlot;
        SteBanker(mBankerSlot, mSlotSelf, 0);
    }
    // 9: the pots, whose sum is the pot shown; the street bets below add to it.
    if (!s.Pots.empty()) {
        const std::vector<long long> pots(s.Pots.begin(), s.Pots.end());
        // Runs before any street bet is shown. It sweeps visible bet stacks into the pot, and the
        // bets added below must stay in front of their seats.
        OnTexasUpdatePots(pots);
        long long total = 0;
        for (long long pot : pots) total = VChipAdd(total, pot);
        // OnTexasUpdatePots fills the stacks but leaves mPotNum alone, so the sum is set here.
        // Pots of 300 and 100 give 400, and street bets of 20 and 40 then bring the label to 460.
        UpdatePotNum(total);
    }
    // 10: the board has five places.
    if (!s.CommonCards.empty()) {
        const size_t n = std::min<size_t>(s.CommonCards.size(), kBoardCards);
        mCommonCards->SetCommonCards(std::vector<VCard>(s.CommonCards.begin(), s.CommonCards.begin() + n));
    }
    // 11.
    for (const VTexasGamePlayerData& entry : s.Players) {
        // Duration 0 asks for the seats to be placed without a visible move. For the local player
        // this call also turns the table, so later entries are drawn in the turned places.
        OnTexasPlayerSitDown(entry.Player, entry.Slot, 0);
        if (entry.Slot == mSlotSelf && entry.Playing) {
            mSelfBet = entry.StreetBet;
            // Has to follow the sit-down above, which sets the state back to Seated.
            M()->SetPlayerState(Table_PlayerState_Playing);
            M()->SetPlayerChips(entry.Slot, entry.SeatChip);
        }
        if (entry.StreetBet > 0)
            Bet(entry.StreetBet, entry.StreetBet, entry.Slot, mSlotSelf, 0, Table_PlayerBetState_None);
        // Keeps the highest street bet of any player. Bets of 20, 40 and 10 leave 40.
        if (entry.StreetBet > mMaxBet) mMaxBet = entry.StreetBet;
        SteHandCard(entry.HandCards, entry.Slot);
        // Fold and Bet hide the countdown and, for the local seat, the panels. That is why the
        // turn is shown only after this loop.
        if (entry.Folded) Fold(entry.Slot, mSlotSelf);
    }
    // 12: the turn time comes in seconds.
    if (s.TurnSlot < 0)
        ShowPointer(false);
    else
        WaitPlayerBet(s.TurnSlot, mSlotSelf, SecondsToMillis(s.TurnTimeLeft));
}

// Fills the seat for whoever sat down, then turns the whole table if it is the local player. The
// local slot is recorded even when the seat has no view. The snapshot uses this method too, with
// no duration.
void VGameView::OnTexasPlayerSitDown(const VGamePlayerData& player, int seat, float duration) {
    // 1.
    VPlayerView* seatView = GetPlayerView(seat);
    if (seatView) {
        // Clears what the previous occupant left, so it must come before the name, picture and
        // chips are set.
        seatView->ResetData(mSlotSelf);
        seatView->SetPlayerDown(true);
        seatView->SetName(player.Base.Name);
        seatView->SetVipLevel(player.Base.VipLevel);
        seatView->SetIcon(player.Base.Icon, player.Base.AccountId);
        seatView->SetChip(player.Chip);
        seatView->UpdatePlayerState(mSlotSelf);
    }
    // 2.
    if (player.Base.AccountId != VLocalPlayer::Inst()->GetAccountId()) return;
    // 4.
    M()->SetPlayerState(Table_PlayerState_Seated);
    // Set before the seats are refreshed below, because each one is told which seat is local.
    mSlotSelf = seat;
    M()->SetLodSlotSelf(seat);
    log("~~~~~~~~~! mSlotSelf = %d", seat);
    // A seat outside the layout has no view: nothing to turn.
    if (!seatView || mPlayerViews.empty()) return;
    // 3, 5: every seat moves so that the local seat is at position 0.
    const int count = M()->GetMaxPlayerNum();
    // Where the first seat lands once the new local seat is the reference. The other seats keep
    // their distance from it.
    const int rotation = VGameHelper::SlotToViewIndex(mPlayerViews[0]->GetSlot(), seat, count);
    for (VPlayerView* view : mPlayerViews) {
        // A negative value means the seat could not be mapped. The seats then stay where they are
        // and only their state is refreshed.
        if (rotation >= 0) {
            // With nine seats and local seat 3, slot 0 gets 6, slot 2 gets 8 and slot 3 gets 9.
            // Numbers past the last seat wrap in GetPlayerViewRoot, so 9 becomes position 0.
            // Reference 0 is passed there because the turn is already part of the number.
            const int position = rotation + view->GetSlot() - mPlayerViews[0]->GetSlot();
            view->ChangePos(GetPlayerViewRoot(position, 0), mSlotSelf, GetNodeBet(position, 0), duration);
        }
        view->UpdatePlayerState(mSlotSelf);
    }
    // 6: the dealer button follows once the seats stand.
    After(std::max(duration, 0.0f) + kSitDownSettle, [this] { SteBanker(mBankerSlot, mSlotSelf, 0); });
}

// Empties a seat but keeps its view. For the local player it also ends the playing state, hides
// the panels and may explain why the seat was lost.
void VGameView::OnTexasPlayerStandUp(int seat, signed char reason) {
    VPlayerView* view = GetPlayerView(seat);
    if (!view) return;
    view->SetPlayerDown(false);
    view->SetDefaultIcon();  // the default picture, with no address and no cache
    if (seat != mSlotSelf) {
        view->UpdatePlayerState(mSlotSelf);
        return;
    }
    // Only the screen's own slot is cleared. The module keeps the old one, and Spot falls back to
    // it, so the seats stay in their turned places while the player watches.
    mSlotSelf = -1;
    // A reference into the local player's data: clearing it below clears the real flag. While it
    // is set, one stand-up passes without a message.
    bool& broke = VLocalPlayer::Inst()->GetBrokeSupplyFlag();
    if (!broke) {
        if (reason == 2) {
            // The callback captures nothing from the screen, so it can still be answered after the
            // table has closed.
            VMessageBox::Show(VLocalize::Inst()->GetText("buy_chip_tip"), VMessageBox::Both, [](bool yes) {
                if (yes) M()->mOpenMallViewEvent(2);
            });
        } else if (reason == 5) {
            VMessageBox::Show(VLocalize::Inst()->GetText("bet_overtime_3"), VMessageBox::Single, nullptr);
        }
    }
    broke = false;
    HidePanels();
    M()->SetPlayerState(Table_PlayerState_None);
    // With -1 as the local seat, every seat is refreshed as for a player who isn't seated.
    for (VPlayerView* v : mPlayerViews) v->UpdatePlayerState(-1);
}

void VGameView::OnPlayerLeave(int seat) {
    // For a spectator mSlotSelf is already -1, so both tests then mean the same thing. Any other
    // seat is handled as a stand-up with reason 0, which shows no message.
    if (seat == -1 || seat == mSlotSelf) {
        // Closes this screen: nothing of it may be touched afterwards.
        M()->CloseGameView();
        return;
    }
    OnTexasPlayerStandUp(seat, 0);
}

void VGameView::OnTexasUpdateSetting(bool) {
    M()->MsgTexasUpdateSetting();
}

void VGameView::AddNotifyMessages(const std::string& text) {
    VNotice::Show(text);
}

// ---- dialogs of other screens ----

void VGameView::OnOpenInviteView() {
    // Hook: the invite-friends layer, built with the invite screen.
}

void VGameView::HidePanels() {
    mBottomPanel->setVisible(false);
    mRisePanel->setVisible(false);
}

// ---- the hand ----

void VGameView::OnRoundCountDownEvent(int) {
    // Stays visible until OnTexasPreFlop hides it; the count itself is not shown.
    mWaiting->setVisible(true);
}

void VGameView::OnTexasPreFlop(const std::vector<VCard>& ownCards, const std::vector<int>& dealtSeats,
                               const std::vector<int>& blindSeats, int bigBlind) {
    mWaiting->setVisible(false);
    mBigBlind = bigBlind;
    // Both street values are set before the blinds are posted, because Bet stores the local
    // player's own blind in mSelfBet.
    mSelfBet = 0;
    mMaxBet = bigBlind;
    // The list holds the dealer, small blind and big blind seats in that order. A missing entry
    // gives -1, which matches no view, so that step draws nothing.
    const auto blind = [&](size_t i) { return i < blindSeats.size() ? blindSeats[i] : -1; };
    mBankerSlot = blind(0);
    SteBanker(mBankerSlot, mSlotSelf, kBankerMove);
    // Half the big blind in whole chips, the same rounding as on the stakes label.
    Bet(bigBlind / 2, bigBlind / 2, blind(1), mSlotSelf, kBetMove, Table_PlayerBetState_None);
    Bet(bigBlind, bigBlind, blind(2), mSlotSelf, kBetMove, Table_PlayerBetState_None);
    // Default cards stand in for the other players' hands, whose values are not known here.
    const std::vector<VCard> backs(2);
    int counter = 0;
    for (int seat : dealtSeats) {
        VPlayerView* view = GetPlayerView(seat);
        if (!view) continue;
        const bool own = seat == mSlotSelf;
        if (own) {
            M()->SetPlayerState(Table_PlayerState_Playing);
            // Posting a blind has just recorded a call for the local player. Resetting it here
            // makes the first turn start with no action taken.
            M()->SetPlayerBetState(Table_PlayerBetState_None);
        }
        M()->SetPlayerPlaying(seat, true);
        M()->SetPlayerFolded(seat, false);
        // Seats are dealt one step apart: the third seat with a view waits 2 * kDealStep. The
        // counter skips seats without a view, so they leave no gap.
        view->DealCards(own ? ownCards : backs, mDealPos, own, static_cast<float>(counter) * kDealStep,
                        kDealStep);
        ++counter;
    }
}

// The same staggered deal for a caller that names the local seat itself. It changes no module
// state and posts no blinds.
void VGameView::OnDealCards(const std::vector<VCard>& ownCards, const std::vector<int>& seats,
                            int localSeat) {
    const std::vector<VCard> backs(ownCards.size());
    int counter = 0;
    for (int seat : seats) {
        VPlayerView* view = GetPlayerView(seat);
        if (!view) continue;
        const bool own = seat == localSeat;
        view->DealCards(own ? ownCards : backs, mDealPos, own, static_cast<float>(counter) * kDealStep,
                        kDealStep);
        ++counter;
    }
}

void VGameView::OnSetHandType(int seat, int handType, const std::vector<VCard>& cards, int localSeat) {
    if (VPlayerView* view = GetPlayerView(seat)) {
        view->SetHandType(cards, seat == localSeat);
        view->SetCardTypeName(handType);
    }
}

void VGameView::OnTexasFlopRound(const std::vector<VCard>& cards) {
    // The labels belong to the finished street, so they are cleared before the new cards come.
    for (VPlayerView* view : mPlayerViews) view->ShowBetState(Table_PlayerBetState_None);
    if (!mCommonCards) return;
    VAudio::PlayEffect(kFlipSound);
    ShowPointer(false);
    // Bets are counted per street, so both start again from zero. The pot sum carries on.
    mMaxBet = 0;
    mSelfBet = 0;
    // The flop takes the board's first three places.
    const size_t n = std::min<size_t>(cards.size(), 3);
    mCommonCards->FlopRound(std::vector<VCard>(cards.begin(), cards.begin() + n), mDealPos, false,
                            kBoardDelay, kDealStep);
}

// Closes the betting street in the same way as the flop, then adds one card.
void VGameView::OnTexasTurnRound(const VCard& card) {
    for (VPlayerView* view : mPlayerViews) view->ShowBetState(Table_PlayerBetState_None);
    if (!mCommonCards) return;
    VAudio::PlayEffect(kFlipSound);
    ShowPointer(false);
    mMaxBet = 0;
    mSelfBet = 0;
    mCommonCards->TurnRound(card, mDealPos, false, kBoardDelay, kDealStep);
}

void VGameView::OnTexasRiverRound(const VCard& card) {
    for (VPlayerView* view : mPlayerViews) view->ShowBetState(Table_PlayerBetState_None);
    if (!mCommonCards) return;
    VAudio::PlayEffect(kFlipSound);
    ShowPointer(false);
    mMaxBet = 0;
    mSelfBet = 0;
    mCommonCards->RiverRound(card, mDealPos, false, kBoardDelay, kDealStep);
}

void VGameView::OnTexasPollingMenu(int seat, int timeLeft) {
    WaitPlayerBet(seat, mSlotSelf, SecondsToMillis(timeLeft));
}

// Points at the seat to act, starts its countdown and, if the local player is in the hand, updates
// the action panel. The panel step also runs when the seat has no view.
void VGameView::WaitPlayerBet(int seat, int referenceSeat, int timeLeft) {
    VPlayerView* view = GetPlayerView(seat);
    Node* spot = view ? GetPlayerViewRoot(seat, referenceSeat) : nullptr;
    if (view && spot) {
        const Vec2 at = spot->getPosition();
        // The direction comes from the spot's position relative to its layout's origin, then is
        // turned by 270 degrees to suit the pointer picture.
        float angle = VHelper::PointToAngle(0, 0, at.x, at.y) + 270;
        if (!std::isfinite(angle)) angle = 270;  // a spot at its layout's centre
        ShowPointer(true);
        // The pointer always turns forward.
        const float target = mPointer->getRotation() > angle ? angle + 360 : angle;
        Sprite* pointer = mPointer;
        // An unfinished turn would otherwise keep running and set its own angle at the end.
        pointer->stopAllActions();
        // A pointer at 350 that must reach 280 is sent to 640, so it goes forward by 290 degrees
        // instead of back by 70.
        pointer->runAction(
            Sequence::create(RotateTo::create(kPointerTurn, target), CallFunc::create([pointer, angle] {
                                 // Replaces 640 by the equal direction 280, so the rotation
                                 // doesn't grow from turn to turn.
                                 pointer->setRotation(angle);
                                 // The added 270 can take the angle past a full circle, so it is
                                 // reduced first: 450 becomes 90 and falls in the narrow range,
                                 // where the pointer is drawn at half width.
                                 const int turn = static_cast<int>(angle) % 360;
                                 pointer->setScaleX(turn >= 81 && turn <= 99 ? 0.5f : 1.0f);
                             })));
        view->BeginCooldown(timeLeft, referenceSeat);
    }
    // Spectators and seated players who are not in the hand get no action panel.
    if (M()->GetPlayerState() == Table_PlayerState_Playing) UpdateBottomPanle(seat);
}

void VGameView::ShowPointer(bool show) {
    if (show) VAudio::PlayEffect(kPointerSound);
    mPointer->setVisible(show);
}

void VGameView::SteBanker(int seat, int referenceSeat, float duration) {
    // Without a view or a spot the button stays where it is.
    Node* spot = GetPlayerView(seat) ? GetNodeBanker(seat, referenceSeat) : nullptr;
    if (!spot) return;
    mBanker->setVisible(true);
    // A new target replaces a move still under way, since two moves at once would fight over the
    // position.
    mBanker->stopAllActions();
    mBanker->runAction(MoveTo::create(std::max(duration, 0.0f), OriginIn(spot, mDesk)));
}

void VGameView::OnTexasCall(int seat, long long bet, long long total) {
    Bet(bet, total, seat, mSlotSelf, kBetMove, Table_PlayerBetState_Call);
}

void VGameView::OnTexasCheck(int seat) {
    // A bet of 0 makes Bet skip the pot and chip part, so only the label changes and the countdown
    // stops. The total is not used in that case.
    Bet(0, mMaxBet, seat, mSlotSelf, kBetMove, Table_PlayerBetState_Check);
    VAudio::PlayEffect(kCheckSound);
}

void VGameView::OnTexasRaise(int seat, long long bet, long long total) {
    // Only a raise lifts the street's highest bet; a call leaves it alone.
    mMaxBet = total;
    Bet(bet, total, seat, mSlotSelf, kBetMove, Table_PlayerBetState_Raise);
}

void VGameView::OnTexasFold(int seat) {
    M()->SetPlayerPlaying(seat, false);
    Fold(seat, mSlotSelf);
}

// The common path for blinds, calls, checks, raises and snapshot bets. bet is what goes into the
// pot now, while total is what the seat has put in this street. If a player with 20 in raises to
// 60, bet is 40 and total 60.
void VGameView::Bet(long long bet, long long total, int seat, int referenceSeat, float duration,
                    Table_PlayerBetState state) {
    VPlayerView* view = GetPlayerView(seat);
    if (view) {
        view->ShowBetState(state);
        // A check, or a seat with no bet spot, adds nothing to the pot and moves no chips.
        if (bet > 0 && GetNodeBet(seat, referenceSeat)) {
            UpdatePotNum(VChipAdd(mPotNum, bet));
            const bool own = seat == referenceSeat;
            if (own) mSelfBet = total;
            // The chips shown at this moment decide, before view->Bet runs. A seat already at 0 is
            // all in, which replaces the label set above, so the seat's chip count has to be up to
            // date before the bet is handled.
            if (view->GetChipNum() != 0) {
                VAudio::PlayEffect(kBetSound);
                // Any state other than a raise is recorded as a call, blinds included.
                if (own)
                    M()->SetPlayerBetState(state == Table_PlayerBetState_Raise ? Table_PlayerBetState_Raise
                                                                               : Table_PlayerBetState_Call);
            } else {
                view->ShowBetState(Table_PlayerBetState_AllIn);
                if (own) {
                    M()->SetPlayerBetState(Table_PlayerBetState_AllIn);
                    view->ShowAllinEffect(true);
                } else {
                    view->ShowAllinEffect(false);
                }
                VAudio::PlayEffect(kAllinSound);
            }
            view->Bet(bet, total, duration);
        }
        // The seat has acted, so its countdown ends, for a check as well.
        view->HideCooldown();
    }
    // Tested against the screen's own slot and outside the view test, so the panels close even if
    // the local seat has no view.
    if (seat == mSlotSelf) HidePanels();
}

void VGameView::Fold(int seat, int referenceSeat) {
    // The local fold is recorded whether or not the seat has a view; the sound and the animation
    // need one.
    if (seat == mSlotSelf) {
        M()->SetPlayerBetState(Table_PlayerBetState_Fold);
        HidePanels();
    }
    if (VPlayerView* view = GetPlayerView(seat)) {
        VAudio::PlayEffect(kFoldSound);
        view->Fold(referenceSeat);
        view->HideCooldown();
    }
}

void VGameView::OnPlayerChipUpdate(int seat, long long chips) {
    if (VPlayerView* view = GetPlayerView(seat)) view->SetChip(chips);
    // A local player without chips has nothing left to bet, so the panels close at once.
    if (seat == mSlotSelf && chips == 0) HidePanels();
}

// ---- pots ----

VChipView* VGameView::GetPotsViews(int index) const {
    for (VChipView* pot : mPotsViews)
        if (pot->GetIndex() == index) return pot;
    return nullptr;
}

void VGameView::HideAllPotsViews() {
    for (VChipView* pot : mPotsViews) pot->Show(false);
}

void VGameView::HideCardType() {
    for (VPlayerView* view : mPlayerViews) view->ShowCardTypeName(false);
}

void VGameView::OnTexasUpdatePots(const std::vector<long long>& pots) {
    // Hiding all first removes stacks left from a longer list, such as a third pot when only two
    // come in now.
    HideAllPotsViews();
    long long total = 0;
    for (size_t i = 0; i < pots.size(); ++i) {
        // Pots beyond the available stacks are not drawn, but they still count in the total.
        if (i < static_cast<size_t>(kPotCount)) {
            if (VChipView* pot = GetPotsViews(static_cast<int>(i))) pot->SetChipNum(pots[i], 0);
        }
        total = VChipAdd(total, pots[i]);
    }
    if (total > 0) ChipInpot(total);
}

// Sends each visible bet stack to the pot label. The amount is not used; it only matters to the
// caller, which skips the sweep when the pots are empty.
void VGameView::ChipInpot(long long) {
    for (VPlayerView* view : mPlayerViews) {
        ui::Widget* stack = view->GetBackgroundBet();
        Node* info = view->GetPlayerInfo();
        if (!stack || !stack->isVisible() || !info) continue;
        // A copy makes the flight, so the seat's own stack can be hidden now and used again for
        // the next street.
        ui::Widget* copy = stack->clone();
        if (copy) {
            // The copy starts where the seat's stack stands and flies to the pot label.
            copy->setPosition(
                info->convertToNodeSpace(stack->getParent()->convertToWorldSpace(stack->getPosition())));
            // The copy becomes a child of the seat's info node, so both ends of its path are given
            // in that node's coordinates.
            info->addChild(copy);
            copy->setVisible(true);
            copy->runAction(Sequence::create(MoveTo::create(kSweepMove, OriginIn(mPotLabel, info)),
                                             RemoveSelf::create()));
        }
        // Also done when the copy could not be made: the bet still leaves the seat, just without
        // the flight.
        stack->setVisible(false);
    }
    VAudio::PlayEffect(kChipsFlySound);
}

// Sets the running sum and the label together. SetPotNum alone changes only the text, and the next
// bet would then add to the old sum.
void VGameView::UpdatePotNum(long long amount) {
    mPotNum = amount;
    SetPotNum(amount);
}

void VGameView::SetPotNum(long long amount) {
    mPotLabel->setString("POT " + VHelper::GetChipNumShow(amount));
}

// ---- showdown and result ----

void VGameView::SteHandCard(const std::vector<VCard>& cards, int seat) {
    if (VPlayerView* view = GetPlayerView(seat)) view->SetCards(cards, seat == mSlotSelf);
}

void VGameView::OnTexasPlayerHands(const std::vector<VTexasGamePlayerHand>& hands) {
    // The hands are revealed once per round. The flag also tells OnRoundResult not to reveal them
    // again, and is cleared there and in ResetTableData.
    if (mShowHands) return;
    mShowHands = true;
    ShowPointer(false);
    HidePanels();
    for (const VTexasGamePlayerHand& hand : hands) {
        // The local player's cards were already dealt as their own hand.
        if (hand.Slot == mSlotSelf) continue;
        if (VPlayerView* view = GetPlayerView(hand.Slot)) view->ShowHandCards(hand.HandCards, false);
    }
}

// Ends the hand. The labels, pointer and panels are cleared at once, while the best hands, chip
// results, payout and reset are each scheduled separately, counted from this call.
void VGameView::OnRoundResult(const std::vector<VTexasRoundResultItem>& results,
                              const std::vector<VTexasPotResult>& pots) {
    // 1.
    for (VPlayerView* view : mPlayerViews) view->ShowBetState(Table_PlayerBetState_None);
    ShowPointer(false);
    HidePanels();
    // 2: every delayed step counts from now and acts on the seats that exist when it runs.
    for (const VTexasRoundResultItem& item : results) {
        const int seat = item.Slot;
        // Done before the view test, so the module's state is right even for a seat that isn't
        // drawn.
        M()->SetPlayerPlaying(seat, false);
        VPlayerView* view = GetPlayerView(seat);
        if (!view) continue;
        // Without exactly five best cards no hand is revealed or named, but the chip result below
        // is still shown.
        if (item.BestCards.size() == 5) {
            if (!mShowHands && seat != mSlotSelf) view->ShowHandCards(item.HandCards, false);
            // Copied, because the event's arguments are gone by the time the delayed step runs.
            const std::vector<VCard> best = item.BestCards;
            After(kBestHandAfter, [this, seat, best] {
                VPlayerView* v = GetPlayerView(seat);
                if (!v || !v->GetHandRoot()) return;
                v->SetHandType(best, true);
                v->SetCardTypeName(VTexasHelper::GetHandType(best).HandType);
            });
        }
        const long long win = item.WinChip;
        After(kResultAfter, [this, seat, win] {
            VPlayerView* v = GetPlayerView(seat);
            // A result of 0 shows nothing. Gains and losses both go on to the seat.
            if (!v || win == 0) return;
            v->RoundResult(win);
            // The sound is only for a local player who took part in the hand, and the sign chooses
            // between winning and losing.
            if (M()->GetPlayerState() == Table_PlayerState_Playing && seat == mSlotSelf)
                VAudio::PlayEffect(win > 0 ? kWinSound : kLoseSound);
        });
    }
    // 3.
    mShowHands = false;
    // 4: each pot's shares fly to their winners.
    After(kPayoutAfter, [this, pots] {
        // Pots without a stack on the table get no payout animation.
        for (size_t i = 0; i < pots.size() && i < static_cast<size_t>(kPotCount); ++i) {
            VChipView* stack = GetPotsViews(static_cast<int>(i));
            if (!stack) continue;
            Node* spot = mPoolSpots[i];
            for (const VPotItem& share : pots[i].Winners) {
                // The stack shows the share before it is copied, so the flying copy carries the
                // right number. A pot of 300 split in two shows 150 and sends a copy, then does
                // the same for the second winner.
                stack->SetChipNum(share.Chip, 0);
                VPlayerView* winner = GetPlayerView(share.Slot);
                if (!winner) continue;
                VAudio::PlayEffect(kChipsSplitSound);
                ui::Widget* copy = stack->GetRoot()->clone();
                if (!copy) continue;
                spot->addChild(copy);
                copy->runAction(
                    Sequence::create(MoveTo::create(kPayoutMove, OriginIn(winner->GetPlayerInfo(), spot)),
                                     RemoveSelf::create()));
            }
            // Hidden only after the copies are made, since they are cloned from this stack.
            stack->Show(false);
        }
    });
    // 5.
    After(kResetAfter, [this] { ResetTableData(); });
}

// Clears the table for the next hand, both after a result and at the start of a snapshot. The
// seats, the dealer button and the street's bet values are left alone; the snapshot and the
// pre-flop set those.
void VGameView::ResetTableData() {
    mShowHands = false;
    ShowPointer(false);
    if (mCommonCards) mCommonCards->HideCards();
    UpdatePotNum(0);
    HideAllPotsViews();
    for (VPlayerView* view : mPlayerViews) {
        view->ShowCardTypeName(false);
        view->ShowBetState(Table_PlayerBetState_None);
        view->ResetData(mSlotSelf);
    }
    // A ticked pre-action belongs to the finished hand and must not act in the next one.
    for (ui::CheckBox* box : mPreActions) box->setSelected(false);
}
