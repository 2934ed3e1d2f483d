/*
 * Runs the lobby screen: it shows the player's wealth, name, level and avatar, opens the lobby's
 * dialogs, asks the module for table lists and scrolls notices. The constructor subscribes to the
 * lobby module's events, init() binds the widgets, and Open() puts the view on the running scene
 * and fills it from the stored player data. Later changes arrive through the same On...Update
 * handlers. Play buttons mostly just send requests, and the module's events then open the table
 * dialogs. The ticker works from mNotices, with mScrolling telling whether a notice is on its way.
 */
#include "Lobby/VHallView.h"

#include <cstdio>
#include <functional>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VCreateSNGTableView.h"
#include "Lobby/VCreateTableView.h"
#include "Lobby/VMailView.h"
#include "Lobby/VMallView.h"
#include "Lobby/VPlayerInfoView.h"
#include "Lobby/VRankListView.h"
#include "Lobby/VSettingView.h"
#include "Lobby/VSocialView.h"
#include "Lobby/VVipView.h"
#include "Modules/VExtraModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Platform/VDevice.h"
#include "Stage/Actions.h"
#include "Stage/ClippingNode.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VEffect.h"
#include "Table/VTutorialView.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

// Links the lobby to the module's open and close events. It also serves callbacks that may outlive
// a lobby, which ask it for the current view instead of keeping a pointer.
VViewControl<VHallView> VHallView::mControl(VHallModule::Inst()->mOpenHallViewEvent,
                                            VHallModule::Inst()->mCloseHallViewEvent);

namespace {

constexpr const char* f = VHallView::kSceneFile;
constexpr float kEffectScale = 2.0f;
// One width of the ticker passes in this many seconds, whatever the notice's length.
constexpr float kTickerSecondsPerWidth = 8.0f;
// Where a notice's left edge stops: just past the ticker's left side.
constexpr float kTickerEndX = 10.0f;

// Read with the same index as mAnchors in BindWidgets(), so the order must follow the play
// buttons: quick start, hall, match, guide.
const char* const kLoopEffects[] = {"btn_orange", "btn_purple", "btn_blue", "btn_green"};

// Takes a localization key, not the text to show.
void Toast(const char* key) {
    VMessage::Show(VLocalize::Inst()->GetText(key), VMessage::kTipColor);
}

// Plays no sound itself; the button callbacks do that, so a new callback has to play its own.
void OnClick(ui::Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler](Ref*) { handler(); });
}

// ---- the lobby's dialogs, each added as a child of the lobby ----

template <class Dialog>
Dialog* AddDialog(VHallView* lobby) {
    // Returns null when the dialog could not be built, in which case nothing is added. Being a
    // child of the lobby, a dialog leaves the scene together with it.
    Dialog* dialog = Dialog::create();
    if (dialog) lobby->addChild(dialog);
    return dialog;
}

void AddVipView(VHallView* lobby) {
    AddDialog<VVipView>(lobby);
}
void AddSocialView(VHallView* lobby) {
    AddDialog<VSocialView>(lobby);
}
void AddRankListView(VHallView* lobby) {
    AddDialog<VRankListView>(lobby);
}
void AddMailView(VHallView* lobby) {
    AddDialog<VMailView>(lobby);
}
void AddSettingView(VHallView* lobby) {
    AddDialog<VSettingView>(lobby);
}
// The player's own profile.
void AddPlayerInfoView(VHallView* lobby) {
    if (VPlayerInfoView* profile = AddDialog<VPlayerInfoView>(lobby)) profile->SetSelf(true);
}
// The tutorial: the lobby closes (VHallModule::CloseHallView), then, when a scene runs, a
// VTutorialView named "TutorialView" goes on it and the player's state becomes PlayerState_Guide.
// Nothing of the lobby may be touched after the close. A tutorial that cannot be built (a broken
// asset, logged) leaves the lobby open, so the player is not left on an empty scene.
void StartTutorial() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        VHallModule::Inst()->CloseHallView();
        return;
    }
    VTutorialView* tutorial = VTutorialView::create();
    if (!tutorial) {
        log("VHallView: the tutorial could not be built");
        return;
    }
    VHallModule::Inst()->CloseHallView();
    tutorial->setName(VTutorialView::kName);
    scene->addChild(tutorial);
    VLocalPlayer::Inst()->SetState(PlayerState_Guide);
}

}  // namespace

VHallView::VHallView() {
    // Every Add here needs its Remove in the destructor, with this as the key. The handlers use
    // widget pointers that are null until BindWidgets() has run, so no event may reach the view
    // before init() is done; create() runs the two back to back.
    VHallModule* h = VHallModule::Inst();
    h->mNoticeEvent.Add([this](const std::string& text) { AddNotifyMessages(text); }, this);
    h->mPlayerDataUpdateEvent.Add([this](const VPlayerData& data) { OnPlayerDataUpdate(data); }, this);
    h->mPlayerGoldUpdateEvent.Add([this](long long gold) { OnPlayerGoldUpdate(gold); }, this);
    h->mPlayerDiamondUpdateEvent.Add([this](long long diamonds) { OnPlayerDiamondUpdate(diamonds); }, this);
    h->mPlayerNameUpdateEvent.Add([this](const std::string& name) { OnPlayerNameUpdate(name); }, this);
    h->mPlayerIconUpdateEvent.Add([this] { OnPlayerIconUpdate(); }, this);
    h->mPlayerLevelUpdateEvent.Add([this](int l, int e, int u) { OnPlayerLevelUpdate(l, e, u); }, this);
    h->mPlayerVipLevelUpdateEvent.Add([this](int l, int e, int u) { OnPlayerVipLevelUpdate(l, e, u); }, this);
    h->mFriendNewEvent.Add([this](bool on) { OnFriendNew(on); }, this);
    h->mMailNewEvent.Add([this](bool on) { OnMailNew(on); }, this);
    h->mOpenRoomEvent.Add([this] { OnOpenRoom(); }, this);
    h->mOpenSNGMatchEvent.Add([this] { OnOpenSNGMatch(); }, this);
    h->mGameEnterResponseEvent.Add([this](int code) { OnGameEnterResponse(code); }, this);
}

VHallView::~VHallView() {
    // Also runs for a view whose init() failed, because create() deletes it, so no handler is left
    // pointing at a dead lobby.
    VHallModule* h = VHallModule::Inst();
    h->mNoticeEvent.Remove(this);
    h->mPlayerDataUpdateEvent.Remove(this);
    h->mPlayerGoldUpdateEvent.Remove(this);
    h->mPlayerDiamondUpdateEvent.Remove(this);
    h->mPlayerNameUpdateEvent.Remove(this);
    h->mPlayerIconUpdateEvent.Remove(this);
    h->mPlayerLevelUpdateEvent.Remove(this);
    h->mPlayerVipLevelUpdateEvent.Remove(this);
    h->mFriendNewEvent.Remove(this);
    h->mMailNewEvent.Remove(this);
    h->mOpenRoomEvent.Remove(this);
    h->mOpenSNGMatchEvent.Remove(this);
    h->mGameEnterResponseEvent.Remove(this);
}

VHallView* VHallView::create() {
    auto* view = new (std::nothrow) VHallView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VHallView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    mScrolling = false;
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    // Must succeed before the lines below, which use the bound widgets without testing them.
    if (!BindWidgets(root)) return false;

    // The friends dot starts from the state the module already holds, while the mail dot stays
    // hidden until mMailNewEvent turns it on.
    mFriendsDot->setVisible(VHallModule::Inst()->GetHasMessage());
    mMailDot->setVisible(false);
    mMenuPopup->setVisible(false);
    // Passes the saved invite choice to the module each time a lobby is built; with nothing saved,
    // invitations are allowed.
    VHallModule::Inst()->SetCanBeInvite(Settings::getInstance()->getBoolForKey("invite", true));

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    if (!keys) return false;
    keys->onKeyPressed = [this](KeyCode code, Event* event) { onKeyPressed(code, event); };
    keys->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
    // Registered against this view as a scene-graph node, so the listener's place among others
    // follows the lobby's place in the scene.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

bool VHallView::BindWidgets(Node* root) {
    Node* panelRoot = VFindWidget(root, "Panel_root", f);

    Node* bottom = VFindWidget(panelRoot, "Panel_bottom", f);
    auto* shop = VFindWidget<ui::Button>(bottom, "Button_shop", f);
    Node* shopEffects = VFindWidget(shop, "Panel_gaf", f);
    auto* activities = VFindWidget<ui::Button>(bottom, "Button_activities", f);
    auto* vip = VFindWidget<ui::Button>(bottom, "Button_vip", f);

    Node* top = VFindWidget(panelRoot, "Panel_top", f);
    Node* info = VFindWidget(top, "Panel_player_info", f);
    Node* namePanel = VFindWidget(info, "Panel_1", f);
    mNameLabel = VFindWidget<ui::Text>(namePanel, "Label_name", f);
    mNameWidthLabel = VFindWidget<ui::Text>(namePanel, "Label_name", f);
    mVipLabel = VFindWidget<ui::Text>(info, "Label_vip", f);
    mVipBadge = VFindWidget<ui::Layout>(info, "Panel_vip", f);
    mLevelLabel = VFindWidget<ui::Text>(info, "Label_level", f);
    mExpBar = VFindWidget<ui::LoadingBar>(info, "ProgressBar_exp", f);
    auto* profile = VFindWidget<ui::Button>(info, "Button_profile", f);
    Node* photo = VFindWidget(profile, "Panel_photo", f);
    VFindWidget(profile, "Image_34", f);

    Node* wealth = VFindWidget(top, "Panel_wealth", f);
    auto* coins = VFindWidget<ui::Button>(wealth, "Button_get_coins", f);
    auto* coinsIcon = VFindWidget<ui::Widget>(coins, "Image_icon_bg", f);
    mChipsLabel = VFindWidget<ui::Text>(coins, "Label_coins_num", f);
    auto* diamonds = VFindWidget<ui::Button>(wealth, "Button_get_diamond", f);
    auto* diamondsIcon = VFindWidget<ui::Widget>(diamonds, "Image_icon_bg", f);
    mDiamondsLabel = VFindWidget<ui::Text>(diamonds, "Label_diamond_num", f);

    Node* menus = VFindWidget(top, "Panel_menus", f);
    auto* menu = VFindWidget<ui::Button>(menus, "Button_menu", f);
    auto* friends = VFindWidget<ui::Button>(menus, "Button_friends", f);
    mFriendsDot = VFindWidget<ui::ImageView>(menus, "Image_8", f);
    auto* rank = VFindWidget<ui::Button>(menus, "Button_rank", f);
    auto* mail = VFindWidget<ui::Button>(menus, "Button_mail", f);
    mMailDot = VFindWidget<ui::ImageView>(menus, "Image_9", f);
    mMenuPopup = VFindWidget<ui::Layout>(top, "Panel_22", f);
    auto* settings = VFindWidget<ui::Button>(mMenuPopup, "Button_5", f);
    auto* contact = VFindWidget<ui::Button>(mMenuPopup, "Button_6", f);

    Node* notice = VFindWidget(VFindWidget(top, "Image_bg_message", f), "Panel_notice", f);
    mNoticeLabel =
        VFindWidget<ui::Text>(VFindWidget<ui::ScrollView>(notice, "ScrollView_17", f), "Label_notice", f);

    Node* center = VFindWidget(panelRoot, "Panel_center", f);
    // The three arrays here are read with one index, which ties an outer button, its inner button
    // and their callback together. Index 1, for example, is Button_hall, Button_2 and
    // OnHallButtonCallback. A new play button needs an entry at the same place in each, and in
    // kLoopEffects.
    const char* const playNames[kAnchors] = {"Button_quick_start", "Button_hall", "Button_match",
                                             "Button_guide"};
    const char* const innerNames[kAnchors] = {"Button_1", "Button_2", "Button_3", "Button_4"};
    void (VHallView::*const playHandlers[kAnchors])() = {
        &VHallView::OnQuickStartButtonCallback, &VHallView::OnHallButtonCallback,
        &VHallView::OnMatchButtonCallback, &VHallView::OnGuideButtonCallback};
    bool playOk = true;
    for (int i = 0; i < kAnchors; ++i) {
        auto* button = VFindWidget<ui::Button>(center, playNames[i], f);
        auto* inner = VFindWidget<ui::Button>(button, innerNames[i], f);
        mAnchors[i] = VFindWidget(button, "Panel_gaf", f);
        // Skips the wiring but goes on with the remaining buttons; playOk makes the whole binding
        // fail after the loop.
        if (!button || !inner || !mAnchors[i]) {
            playOk = false;
            continue;
        }
        // Copied out of the local array so that the lambdas hold the member pointer itself; the
        // array is gone once this method returns.
        auto handler = playHandlers[i];
        OnClick(button, [this, handler] { (this->*handler)(); });
        OnClick(inner, [this, handler] { (this->*handler)(); });
    }

    // The lookups above are judged together here, before the handlers, the effects and the avatar
    // use their results. The play buttons are already wired by now, which does no harm on failure
    // because create() then deletes the view.
    const bool ok = playOk && shop && shopEffects && activities && vip && mNameLabel && mVipLabel &&
                    mVipBadge && mLevelLabel && mExpBar && profile && photo && coins && coinsIcon &&
                    mChipsLabel && diamonds && diamondsIcon && mDiamondsLabel && menu && friends &&
                    mFriendsDot && rank && mail && mMailDot && mMenuPopup && settings && contact &&
                    mNoticeLabel;
    if (!ok) return false;

    OnClick(shop, [this] { OnShopButtonCallback(); });
    OnClick(activities, [this] { OnActivitiesButtonCallback(); });
    OnClick(vip, [this] { OnVipButtonCallback(); });
    OnClick(profile, [this] { OnProfileButtonCallback(); });
    // The icons are widgets of their own inside the buttons, so each gets the same callback as the
    // button around it. Coins lead to the exchange tab and diamonds to the goods tab.
    OnClick(coins, [this] { OnChipsShopButtonCallback(); });
    OnClick(coinsIcon, [this] { OnChipsShopButtonCallback(); });
    OnClick(diamonds, [this] { OnShopButtonCallback(); });
    OnClick(diamondsIcon, [this] { OnShopButtonCallback(); });
    OnClick(menu, [this] { OnMenuButtonCallback(); });
    OnClick(friends, [this] { OnFriendsButtonCallback(); });
    OnClick(rank, [this] { OnGameRecordButtonCallback(); });
    OnClick(mail, [this] { OnGameMailButtonCallback(); });
    OnClick(settings, [this] { OnSettingButtonCallback(); });
    OnClick(contact, [this] { OnContactButtonCallback(); });

    const VEffect* effects = VEffect::Inst();
    // Two effects share the shop button's panel at the same point, one drawn over the other.
    effects->CreateLoopEffect("shop", shopEffects, Vec2(0, 0), kEffectScale);
    effects->CreateLoopEffect("shop2", shopEffects, Vec2(0, 0), kEffectScale);
    for (int i = 0; i < kAnchors; ++i)
        effects->CreateLoopEffect(kLoopEffects[i], mAnchors[i], Vec2(0, 0), kEffectScale);

    BuildAvatar(profile, photo);
    return true;
}

// The round avatar: the default picture, scaled to the profile button, clipped by the mask.
void VHallView::BuildAvatar(Node* profileButton, Node* photo) {
    Sprite* placeholder = Sprite::create(kDefaultAvatar);
    // A missing default picture costs only the avatar: mAvatar stays null, which
    // OnPlayerIconUpdate() allows for, and the lobby still opens.
    if (!placeholder) return;
    const float width = placeholder->getContentSize().width;
    // The picture is fitted to the button's width and then made slightly smaller. A button 100
    // wide and a picture 200 wide give 0.5 - 0.02 = 0.48, so the picture is drawn 96 wide. A
    // picture without width keeps scale 1 instead of causing a division by zero.
    const float s = width > 0 ? profileButton->getContentSize().width / width - 0.02f : 1.0f;
    placeholder->setScale(s);
    mAvatar = VUrlSprite::create(placeholder);
    Sprite* stencil = Sprite::create(kAvatarMask);
    // The mask takes the picture's scale, so the two keep their proportions to each other.
    if (stencil) stencil->setScale(s);
    ClippingNode* clip = ClippingNode::create();
    if (!mAvatar || !clip) {
        // Without the clipping node the avatar gets no parent to keep it alive, so the pointer is
        // dropped before it can dangle.
        mAvatar = nullptr;
        return;
    }
    clip->setStencil(stencil);
    clip->setAlphaThreshold(0);
    clip->setPosition(photo->getPosition());
    clip->addChild(mAvatar);
    // Order -1 draws the picture before the button's children of order 0 or more, so a frame among
    // them stays on top.
    profileButton->addChild(clip, -1);
}

VHallView* VHallView::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VHallView* view = create();
    if (!view) return nullptr;
    scene->addChild(view);
    // The update events report changes only, so a new lobby takes its first values from the stored
    // player data.
    view->PlayerDataUpdate();
    VAudio::PlayBkgMusic();
    return view;
}

void VHallView::Close() {
    removeFromParent();
}

// ---- the player's panel ----

void VHallView::PlayerDataUpdate() {
    // Feeds the stored values through the event handlers, so that the first fill and later updates
    // format them alike.
    const VPlayerBaseData& me = VLocalPlayer::Inst()->GetData().Base;
    OnPlayerGoldUpdate(me.Gold);
    OnPlayerDiamondUpdate(me.Diamond);
    OnPlayerNameUpdate(me.Name);
    OnPlayerIconUpdate();
    OnPlayerLevelUpdate(me.Level, me.Exp, me.ExpUpgrade);
    OnPlayerVipLevelUpdate(me.VipLevel, me.VipExp, me.VipExpUpgrade);
}

void VHallView::OnPlayerGoldUpdate(long long gold) {
    mChipsLabel->setString(VHelper::GetChipNumShow(gold));
}

void VHallView::OnPlayerDiamondUpdate(long long diamonds) {
    // Diamonds are shown with all their digits, unlike chips, which go through the helper's chip
    // format.
    mDiamondsLabel->setString(std::to_string(diamonds));
}

void VHallView::OnPlayerNameUpdate(const std::string& name) {
    mNameLabel->setStringLimitDisplayWidth(name, static_cast<int>(mNameWidthLabel->getContentSize().width));
}

void VHallView::OnPlayerIconUpdate() {
    const std::string& icon = VLocalPlayer::Inst()->GetIcon();
    // The avatar may be null when BuildAvatar() gave up; the icon is still logged then.
    if (mAvatar) mAvatar->SetUrlTexture(icon, VLocalPlayer::Inst()->GetAccountId(), true);
    log("PlayerIconUpdate ======================= %s", icon.c_str());
}

void VHallView::OnPlayerLevelUpdate(int level, int exp, int expUpgrade) {
    char text[32];
    std::snprintf(text, sizeof text, "LV %d", level);
    mLevelLabel->setString(text);
    // An exp of 50 with an upgrade at 200 fills 25 percent. Multiplying by 100.0 moves the sum to
    // floating point, so it neither overflows an int nor loses the fraction. An upgrade value of 0
    // leaves the bar as it was.
    if (expUpgrade != 0) mExpBar->setPercent(static_cast<float>(exp * 100.0 / expUpgrade));
}

// The level picks both the badge and the text: level 3 loads "Images/vip_3.png" and looks up the
// key "vip_3". The two experience values are not shown here.
void VHallView::OnPlayerVipLevelUpdate(int vipLevel, int, int) {
    char picture[48];
    std::snprintf(picture, sizeof picture, "Images/vip_%d.png", vipLevel);
    mVipBadge->setBackGroundImage(picture);
    char key[24];
    std::snprintf(key, sizeof key, "vip_%d", vipLevel);
    mVipLabel->setString(VLocalize::Inst()->GetText(key));
}

void VHallView::OnFriendNew(bool on) {
    mFriendsDot->setVisible(on);
}

void VHallView::OnMailNew(bool on) {
    mMailDot->setVisible(on);
}

// ---- table lists and entry ----

void VHallView::OnOpenRoom() {
    if (VCreateTableView* dialog = VCreateTableView::create()) addChild(dialog);
}

void VHallView::OnOpenSNGMatch() {
    // The dialog needs at least one cached template to choose from; with none, a message box says
    // so instead.
    if (VHallModule::Inst()->GetSNGTplNum() > 0) {
        if (VCreateSNGTableView* dialog = VCreateSNGTableView::create()) addChild(dialog);
        return;
    }
    VMessageBox::Show(VLocalize::Inst()->GetText("sng_no_enabled"), VMessageBox::Single, nullptr);
}

// Turns the result of an attempt to enter a table into a message. Code 0 needs none, and codes 4
// and 5 offer a way to the mall. Code 1 and every other unlisted value, negative ones included,
// end in the general failure text.
void VHallView::OnGameEnterResponse(int code) {
    switch (code) {
        case 0:
            return;
        case 2:
            Toast("game_enter_no_room");
            return;
        case 3:
            Toast("game_enter_player_full");
            return;
        case 4:
        case 5: {
            // Too few chips (4) leads to the exchange tab, too few diamonds (5) to the goods tab.
            // The tab is captured by value because the answer comes after this method has
            // returned.
            const int tab = code == 4 ? VMallView::kTabExchange : VMallView::kTabGoods;
            // The box is on the running scene and may outlive the lobby: the answer asks for the
            // lobby that is open then.
            VMessageBox::Show(VLocalize::Inst()->GetText(code == 4 ? "buy_chip_tip" : "buy_diamond_tip"),
                              VMessageBox::Both, [tab](bool yes) {
                                  if (!yes) return;
                                  // With no lobby open at that moment the view is null and the
                                  // answer has no effect.
                                  if (VHallView* lobby = mControl.GetView()) lobby->OpenMall(tab);
                              });
            return;
        }
        case 6:
            Toast("game_enter_no_open");
            return;
        default:
            Toast("game_enter_fail");
            return;
    }
}

void VHallView::OpenMall(int tab) {
    VMallView::OpenOn(this, tab);
}

// ---- buttons ----

void VHallView::OnShopButtonCallback() {
    VAudio::PlayClickedEffect();
    OpenMall(VMallView::kTabGoods);
}

void VHallView::OnChipsShopButtonCallback() {
    VAudio::PlayClickedEffect();
    OpenMall(VMallView::kTabExchange);
}

void VHallView::OnActivitiesButtonCallback() {
    VAudio::PlayClickedEffect();
    // Opens no popup itself: it puts up the loading display and asks the module for the daily
    // award data.
    VLoading::Show();
    VHallModule::Inst()->RequestDailyAwardData();
}

void VHallView::OnVipButtonCallback() {
    VAudio::PlayClickedEffect();
    VMallModule::Inst()->RequestVipTemplateList();
    AddVipView(this);
}

void VHallView::OnFriendsButtonCallback() {
    VAudio::PlayClickedEffect();
    AddSocialView(this);
}

void VHallView::OnGameRecordButtonCallback() {
    VAudio::PlayClickedEffect();
    AddRankListView(this);
    VHallModule::Inst()->RequestRank(ERankType_TotalGold);
}

void VHallView::OnGameMailButtonCallback() {
    VAudio::PlayClickedEffect();
    VHallModule* h = VHallModule::Inst();
    // With new mail the list is requested afresh. Without it the module's cached list is enough
    // and no request is sent.
    if (h->GetNewMailNum() > 0) {
        h->RequestMailList();
        AddMailView(this);
        return;
    }
    AddMailView(this);
    // Raises the list event by hand with the cached mails. The view must have been added before
    // this, or it would not yet be there to receive them.
    h->mMailListEvent(h->GetMailList());
}

void VHallView::OnSettingButtonCallback() {
    // Hides the menu first, so it is not still open when the player returns from the settings.
    mMenuPopup->setVisible(false);
    VAudio::PlayClickedEffect();
    AddSettingView(this);
}

void VHallView::OnProfileButtonCallback() {
    VAudio::PlayClickedEffect();
    AddPlayerInfoView(this);
}

void VHallView::OnMenuButtonCallback() {
    VAudio::PlayClickedEffect();
    mMenuPopup->setVisible(!mMenuPopup->isVisible());
}

void VHallView::OnContactButtonCallback() {
    VAudio::PlayClickedEffect();
    mMenuPopup->setVisible(false);
    // An address stored under kSupportMailKey takes precedence over the built-in default.
    VDevice::TransferMail(Settings::getInstance()->getStringForKey(kSupportMailKey, kDefaultSupportMail));
}

void VHallView::OnQuickStartButtonCallback() {
    VEffect::Inst()->ShowEffect("btn_orange_click", mAnchors[kQuickStart], Vec2(0, 0), kEffectScale);
    VAudio::PlayClickedEffect();
    // Quick start and the hall button send the same request, and this flag is what tells them
    // apart. It is set before the request so that the answer finds the right value.
    VHallModule::Inst()->mQuickStart = true;
    VHallModule::Inst()->RequestRoomTemplates();
}

void VHallView::OnHallButtonCallback() {
    VEffect::Inst()->ShowEffect("btn_purple_click", mAnchors[kHall], Vec2(0, 0), kEffectScale);
    VAudio::PlayClickedEffect();
    // Reset explicitly, since the flag would otherwise keep the value of an earlier quick start.
    VHallModule::Inst()->mQuickStart = false;
    VHallModule::Inst()->RequestRoomTemplates();
}

void VHallView::OnMatchButtonCallback() {
    VEffect::Inst()->ShowEffect("btn_blue_click", mAnchors[kMatch], Vec2(0, 0), kEffectScale);
    VAudio::PlayClickedEffect();
    // The dialog is not opened here but in OnOpenSNGMatch(), when the module raises its event.
    VHallModule::Inst()->RequestSNGTemplates();
}

void VHallView::OnGuideButtonCallback() {
    VEffect::Inst()->ShowEffect("btn_green_click", mAnchors[kGuide], Vec2(0, 0), kEffectScale);
    VAudio::PlayClickedEffect();
    // Has to stay the last statement: it may close the lobby, and the effect above still needs
    // mAnchors.
    StartTutorial();
}

// ---- the notice ticker ----

void VHallView::AddNotifyMessages(const std::string& text) {
    while (mNotices.size() >= kMaxWaitingNotices) mNotices.pop_front();
    // The loop above makes room first, dropping the oldest waiting notices, so the queue never
    // grows past kMaxWaitingNotices. That limit must be above 0, or the loop would pop from an
    // empty queue. The notice on screen has already left the queue and does not count.
    mNotices.push_back(text);
    // While a notice is moving the new one just waits; EndNotifyMessages() picks it up.
    if (!mScrolling) BeginNotifyMessages();
}

void VHallView::BeginNotifyMessages() {
    if (mNotices.empty()) return;
    // Set before the move starts and kept until the queue runs dry, so a notice arriving in
    // between cannot restart the label halfway.
    mScrolling = true;
    mNoticeLabel->setString(mNotices.front());
    mNoticeLabel->setVisible(true);
    mNotices.pop_front();
    Node* parent = mNoticeLabel->getParent();
    const float parentWidth = parent ? parent->getContentSize().width : 0;
    // Measured after setString(), because the width depends on the new text. A notice 600 wide in
    // a ticker 400 wide takes (600 + 400) * 8 / 400 = 20 seconds, moving from x 400 to 10 - 600 =
    // -590. Longer notices therefore take longer but pass at about the same speed.
    const float width = mNoticeLabel->getContentSize().width;
    // A ticker without width shows the notice for one frame rather than dividing by nothing.
    const float seconds = parentWidth > 0 ? (width + parentWidth) * kTickerSecondsPerWidth / parentWidth : 0;
    mNoticeLabel->setPositionX(parentWidth);
    // Clears any earlier action, so that two moves never pull the label at once.
    mNoticeLabel->stopAllActions();
    mNoticeLabel->runAction(
        Sequence::create(MoveTo::create(seconds, Vec2(kTickerEndX - width, mNoticeLabel->getPositionY())),
                         CallFunc::create([this] { EndNotifyMessages(); })));
}

void VHallView::EndNotifyMessages() {
    // Goes straight on to the next notice with mScrolling still true. The label is hidden and the
    // flag cleared only when nothing is waiting, after which the next AddNotifyMessages() starts
    // the ticker again.
    if (!mNotices.empty()) {
        BeginNotifyMessages();
        return;
    }
    mNoticeLabel->setVisible(false);
    mScrolling = false;
}

// ---- keys ----

void VHallView::onKeyPressed(KeyCode, Event*) {}

void VHallView::onKeyReleased(KeyCode code, Event*) {
    // Reacts to the release of the back key alone. The help view's close event and the exit
    // question follow each other without a condition, so the question appears whether or not help
    // was open.
    if (code != KeyCode::KEY_BACK) return;
    VExtraModule::Inst()->mCloseHelpViewEvent();
    VExitConfirm::Show(VLocalize::Inst()->GetText("exit_game_confirm"), nullptr);
}
