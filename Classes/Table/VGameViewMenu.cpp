// The table screen around the game: the table menu and its confirmations, the hand-ranking chart,
// the shop and settings buttons, the once-a-second refresh of the clock, the network signal and the
// next-blinds count-down, the blind level, and the table's messages (notices, chat, faces, thrown
// emoji, voice clips, the room lock, the chat switch and the sit-and-go result).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "Core/VAudio.h"
#include "Core/VDataTable.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Modules/VMallModule.h"
#include "Platform/VDevice.h"
#include "Stage/Actions.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VEmoji.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"
#include "Table/VSNGResult.h"
#include "UI/VMessageBox.h"
#include "VGameDefine.h"

using namespace stage;

float VGameView::sClockTimer = 0;

namespace {

VGameModule* M() {
    return VGameModule::Inst();
}

const std::string& Text(const std::string& key) {
    return VLocalize::Inst()->GetText(key);
}

// The localised pattern with its first "%s" filled with `value` ("%%" gives "%"); any other "%"
// sequence stays as it stands, so a broken text cannot read arguments that are not there.
std::string FillText(const std::string& pattern, const std::string& value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's' && !filled) {
                out += value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

int ClampToInt(long long v) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

VGameView::LayerMaker& SettingViewMaker() {
    static VGameView::LayerMaker maker;
    return maker;
}

VGameView::LayerMaker& MallViewMaker() {
    static VGameView::LayerMaker maker;
    return maker;
}

// A new layer from a copy of the maker (a maker may replace itself while it runs).
Node* Make(const VGameView::LayerMaker& slot, const char* what) {
    const VGameView::LayerMaker maker = slot;
    Node* layer = maker ? maker() : nullptr;
    if (!layer) log("the %s could not be opened", what);
    return layer;
}

enum EMenuEntry { Back = 0, Stand, ChangeRoom, Setup, CardType, Lock, Mute };

void ShowChild(Node* parent, const char* name, bool show) {
    if (Node* child = parent->getChildByName(name)) child->setVisible(show);
}

// Shown when `flag` is set: `setName` with the pressed frame; otherwise `clearName` with the normal one.
void SetFaces(Node* entry, bool flag, const char* setName, const char* clearName) {
    if (!entry) return;
    ShowChild(entry, setName, flag);
    ShowChild(entry, "sp_item_press", flag);
    ShowChild(entry, clearName, !flag);
    ShowChild(entry, "sp_item_normal", !flag);
}

}  // namespace

void VGameView::SetSettingViewMaker(LayerMaker maker) {
    SettingViewMaker() = std::move(maker);
}

void VGameView::SetMallViewMaker(LayerMaker maker) {
    MallViewMaker() = std::move(maker);
}

// ---- set-up ----

void VGameView::BindMenuControls() {
    auto bind = [](Node* widget, std::function<void()> action, bool clickSound = true) {
        auto* w = dynamic_cast<ui::Widget*>(widget);
        if (!w) return;
        w->addClickEventListener([action = std::move(action), clickSound](Ref*) {
            if (clickSound) VAudio::PlayClickedEffect();
            action();
        });
    };
    bind(mControls->getChildByName("btn_menu"), [this] {
        mMenu->setVisible(true);
        mMenuList->setVisible(true);
        InitMenuButtonList();
    });
    bind(mMenu, [this] { HideMenu(); });
    // The leave entry plays its click sound itself, after hiding the menu.
    bind(
        mMenuEntries[Back].get(), [this] { OnMenuLeave(); }, false);
    bind(mMenuEntries[Stand].get(), [this] { OnMenuStandUp(); });
    bind(mMenuEntries[ChangeRoom].get(), [this] { OnMenuChangeRoom(); });
    bind(mMenuEntries[Setup].get(), [this] { OnMenuSettings(); });
    bind(mMenuEntries[CardType].get(), [this] { OnMenuChart(); });
    bind(mMenuEntries[Lock].get(), [this] { SetRoomLock(); });
    bind(mMenuEntries[Mute].get(), [this] { SetEnableChat(); });
    bind(mHelp, [this] { OnCloseChart(); });
    bind(mControls->getChildByName("btn_shop"), [this] { OnShopButton(); });
}

// ---- the menu ----

void VGameView::HideMenu() {
    mMenu->setVisible(false);
}

void VGameView::OfferMenuEntry(ui::Button* entry) {
    if (!entry) return;
    if (entry->getParent() != mMenuList) {
        // Only detached: the screen keeps its own reference, and the entry its click listener.
        entry->removeFromParentAndCleanup(false);
        mMenuList->pushBackCustomItem(entry);
    }
}

void VGameView::ParkMenuEntry(ui::Button* entry) {
    if (!entry) return;
    if (entry->getParent() != mMenuParking) {
        entry->removeFromParentAndCleanup(false);
        mMenuParking->addChild(entry);
    }
}

void VGameView::InitMenuButtonList() {
    const VTexasGameTableSnapshot snapshot = M()->GetSnapshot();
    // 1: the entries in the list are only detached; the screen holds them.
    for (auto& entry : mMenuEntries)
        if (entry && entry->getParent() == mMenuList) entry->removeFromParentAndCleanup(false);
    mMenuList->removeAllItems();
    // 3.
    OfferMenuEntry(mMenuEntries[Back].get());
    // 4.
    if (snapshot.GameTableType == 0) {
        if (M()->GetPlayerState() != Table_PlayerState_None)
            OfferMenuEntry(mMenuEntries[Stand].get());
        else
            ParkMenuEntry(mMenuEntries[Stand].get());
        OfferMenuEntry(mMenuEntries[ChangeRoom].get());
    } else {
        ParkMenuEntry(mMenuEntries[Stand].get());
        ParkMenuEntry(mMenuEntries[ChangeRoom].get());
    }
    // 5.
    OfferMenuEntry(mMenuEntries[Setup].get());
    OfferMenuEntry(mMenuEntries[CardType].get());
    // 6: only the table's owner sees its switches.
    if (snapshot.OwnerId == VLocalPlayer::Inst()->GetAccountId()) {
        OfferMenuEntry(mMenuEntries[Lock].get());
        SetLockFaces(snapshot.Locked);
        OfferMenuEntry(mMenuEntries[Mute].get());
        SetChatFaces(snapshot.ChatFlag);
    } else {
        ParkMenuEntry(mMenuEntries[Lock].get());
        ParkMenuEntry(mMenuEntries[Mute].get());
    }
    // 7.
    const float entryHeight = mMenuEntries[Back]->getContentSize().height;
    mMenuList->setContentSize(Size(mMenuList->getContentSize().width,
                                   static_cast<float>(mMenuList->getItems().size()) * entryHeight + 20));
    mMenuList->forceDoLayout();
}

void VGameView::SetLockFaces(bool locked) {
    SetFaces(mMenuEntries[Lock].get(), locked, "unlock", "lock");
}

void VGameView::SetChatFaces(bool chatFlag) {
    SetFaces(mMenuEntries[Mute].get(), chatFlag, "mute", "unmute");
}

void VGameView::ConfirmWhilePlaying(void (*send)()) {
    if (M()->GetPlayerPlaying(mSlotSelf)) {
        VMessageBox::Show(Text("game_leave"), VMessageBox::Both, [send](bool yes) {
            if (yes) send();
        });
    } else {
        send();
    }
}

void VGameView::OnMenuLeave() {
    // 1.
    HideMenu();
    VAudio::PlayClickedEffect();

    // 2: the seat popup is hidden but kept; it is bound to this screen's widgets once.
    CloseGamePlayerInfoView();

    // 3: leaving a running sit-and-go costs the place the player would finish in.
    if (M()->GetGameTableType() == 1) {
        if (M()->GetStateType() != 0 && GetDownPlayerNum() > 0 &&
            M()->GetPlayerState() != Table_PlayerState_None) {
            const int seated = GetDownPlayerNum();
            char key[32];
            std::snprintf(key, sizeof(key), "sng_ranking_name_%d", seated);
            const std::string rankPattern = seated <= 3 ? Text(key) : Text("sng_ranking_name_n");
            const std::string rank = VDataTable::FillPattern(rankPattern, seated);
            VMessageBox::Show(FillText(Text("game_sng_leave"), rank), VMessageBox::Both, [](bool yes) {
                if (yes) M()->MsgLeaveGame();
            });
        } else {
            M()->MsgLeaveGame();
        }
        return;
    }
    // 4.
    ConfirmWhilePlaying([] { M()->MsgLeaveGame(); });
}

void VGameView::OnMenuStandUp() {
    HideMenu();
    ConfirmWhilePlaying([] { M()->MsgPlayerStandUp(); });
}

void VGameView::OnMenuChangeRoom() {
    HideMenu();
    ConfirmWhilePlaying([] { M()->MsgChangeGame(); });
}

void VGameView::OnMenuSettings() {
    HideMenu();
    if (Node* settings = Make(SettingViewMaker(), "settings")) addChild(settings);
}

void VGameView::OnMenuChart() {
    HideMenu();
    mHelp->setVisible(true);
    mHelp->setEnabled(true);
    if (Node* chart = mHelp->getChildByName("sp_instruct")) {
        chart->stopAllActions();
        chart->runAction(
            MoveTo::create(kChartOpenMove, Vec2(chart->getContentSize().width, chart->getPositionY())));
    }
}

void VGameView::OnCloseChart() {
    mHelp->setEnabled(false);
    Node* chart = mHelp->getChildByName("sp_instruct");
    if (!chart) {
        mHelp->setVisible(false);
        return;
    }
    ui::Widget* help = mHelp;
    chart->stopAllActions();
    chart->runAction(Sequence::create(
        MoveTo::create(kChartCloseMove, Vec2(chart->getContentSize().width, chart->getPositionY())),
        CallFunc::create([help] { help->setVisible(false); })));
}

void VGameView::SetRoomLock() {
    M()->SetRoomLock();
}

void VGameView::SetEnableChat() {
    M()->SetEnableChat();
}

// ---- the shop ----

Node* VGameView::OpenShop(int tab) {
    Node* shop = Make(MallViewMaker(), "shop");
    if (!shop) return nullptr;
    addChild(shop);
    VMallModule::Inst()->mChangeMallTabEvent(tab);
    return shop;
}

void VGameView::OnShopButton() {
    OpenShop(VLocalPlayer::Inst()->GetDiamond() <= 0 ? 1 : 2);
}

void VGameView::OpenMallView(int tab) {
    OpenShop(tab);
}

// ---- the refresh ----

void VGameView::update(float dt) {
    sClockTimer += dt;
    if (sClockTimer <= kFirstRefresh) return;
    sClockTimer -= kRefreshStep;
    RefreshTick();
}

void VGameView::RefreshTick() {
    const int now = VHelper::GetTime();
    // The table clock runs on from the snapshot's value.
    const long long tableTime = static_cast<long long>(M()->GetSnapshot().TableTime) + now - mTimeBase;
    mClockLabel->setString(VHelper::TimeS2HM(ClampToInt(tableTime)));
    UpdateWifi();
    if (mNextBlindsLabel->isVisible()) {
        const int left = std::max(0, ClampToInt(static_cast<long long>(mNextBlindTime) - now));
        if (auto* label = dynamic_cast<ui::TextBMFont*>(mNextBlindsLabel)) {
            label->setString("In " + VHelper::DateTime4(left) + " " +
                             VHelper::GetChipNumShow(mNextBigBlind / 2) + "/" +
                             VHelper::GetChipNumShow(mNextBigBlind));
        }
    }
}

void VGameView::UpdateWifi() {
    // Both stay as they are when the device cannot tell.
    int type = -1;
    int level = -1;
    VDevice::GetNetInfo(type, level);
    ShowWifiLevel(level);
}

void VGameView::ShowWifiLevel(int level) {
    if (level < 0 || level > static_cast<int>(mWifi.size())) return;
    for (size_t i = 0; i < mWifi.size(); ++i) mWifi[i]->setVisible(static_cast<int>(i) + 1 == level);
}

// ---- blinds ----

void VGameView::OnGameNextBlindsNotify(int nextBigBlind, int seconds) {
    mNextBlindsLabel->setVisible(true);
    mNextBigBlind = nextBigBlind;
    mNextBlindTime = ClampToInt(static_cast<long long>(seconds) + VHelper::GetTime());
}

void VGameView::OnGameBlindsUpdate(int bigBlind) {
    mNextBlindsLabel->setVisible(false);
    mBigBlind = bigBlind;
    mRoomBetLabel->setString("Stakes: " + VHelper::GetChipNumShow(bigBlind / 2) + "/" +
                             VHelper::GetChipNumShow(bigBlind));
}

// ---- chat, faces, emoji, voice ----

void VGameView::OnChatText(int seat, const std::string&, int textIndex, const std::string& text, int sex) {
    VPlayerView* view = GetPlayerView(seat);
    if (!view) return;
    if (textIndex < 0) {
        view->ChatText(text, std::string());
        return;
    }
    char sound[64];
    std::snprintf(sound, sizeof(sound), kChatSoundPattern, sex == 2 ? "g_" : "", textIndex);
    view->ChatText(Text("ChatText_" + std::to_string(textIndex)), sound);
}

void VGameView::OnChatFace(int seat, const std::string& faceId) {
    if (VPlayerView* view = GetPlayerView(seat)) view->ChatFace(faceId);
}

void VGameView::OnEmoji(int fromSeat, int toSeat, int emojiId) {
    VPlayerView* from = GetPlayerView(fromSeat);
    VPlayerView* to = GetPlayerView(toSeat);
    if (!from || !to) return;
    VEmoji::Inst()->PlayEmoji(from->GetEmojiNode(), to->GetEmojiNode(), emojiId);
}

void VGameView::OnChatVoice(int seat, const std::string&, int seconds) {
    // The table module has already played the clip.
    if (VPlayerView* view = GetPlayerView(seat)) view->ChatVoice(seconds);
}

// ---- the owner's switches, confirmed by the server ----

void VGameView::OnRoomLock(bool locked) {
    SetLockFaces(locked);
}

void VGameView::OnEnableChat(bool chatFlag) {
    mChatButton->setEnabled(chatFlag);
    SetChatFaces(chatFlag);
}

// ---- the sit-and-go result ----

void VGameView::OnSNGResult(int rank, int goldAward, int diamondAward) {
    VSNGResult* result = VSNGResult::create();
    if (!result) return;  // a broken scene file shows nothing
    result->SetResult(rank, goldAward, diamondAward);
    addChild(result);
}
