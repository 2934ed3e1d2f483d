/*
 * Shows one player's profile and lets the local player edit their own. init binds the widgets and
 * subscribes to the lobby module; after that SetSelf or ChangeToOtherInfo fills the popup, and
 * both lay out the figures through ShowStatistics. An edit goes from a widget to a request, and
 * the answer comes back as a status that the Change methods act on. mSelf splits the two modes:
 * each answer handler returns early in the mode it is not meant for. Widgets also hold pending
 * state, such as which sex picture is visible.
 */
#include "Lobby/VPlayerInfoView.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VHeadImageView.h"
#include "Modules/VExtraModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Stage/ClippingNode.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"
#include "VTexasDefine.h"

using namespace stage;

namespace {

constexpr const char* kFile = VPlayerInfoView::kSceneFile;

template <class T = ui::Widget>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, kFile);
}

// A function-local static is built on first use, so a maker can be installed even during static
// initialisation elsewhere; all popups share it.
VPlayerInfoView::CardRowMaker& RowMaker() {
    static VPlayerInfoView::CardRowMaker maker;
    return maker;
}

std::string Number(long long value) {
    return std::to_string(value);
}

}  // namespace

void VPlayerInfoView::SetCardRowMaker(CardRowMaker maker) {
    RowMaker() = std::move(maker);
}

// On success autorelease gives up the reference from new, so the caller has to add the view to a
// parent before the pool is drained, or it is destroyed.
VPlayerInfoView* VPlayerInfoView::create() {
    auto* view = new (std::nothrow) VPlayerInfoView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// The listeners capture `this`, which is also the key they were added under, so a listener added
// in init needs its Remove here. The destructor runs after a failed init too.
VPlayerInfoView::~VPlayerInfoView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mChangeNameResultEvent.Remove(this);
    hall->mChangeSexResultEvent.Remove(this);
    hall->mChangeFieldSignResultEvent.Remove(this);
    hall->mPlayerIconUpdateEvent.Remove(this);
    hall->mDeleteFriendEvent.Remove(this);
    hall->mFriendResponseEvent.Remove(this);
}

bool VPlayerInfoView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    if (!BindWidgets(root)) return false;

    // Subscribed only after BindWidgets has succeeded, so that no answer reaches a handler whose
    // widgets are still null.
    VHallModule* hall = VHallModule::Inst();
    hall->mChangeNameResultEvent.Add([this](signed char status) { ChangePlayerName(status); }, this);
    hall->mChangeSexResultEvent.Add([this](signed char status) { ChangePlayerSex(status); }, this);
    hall->mChangeFieldSignResultEvent.Add([this](signed char status) { ChangePlayerFieldSign(status); },
                                          this);
    hall->mPlayerIconUpdateEvent.Add([this] { ChangePlayerIcon(); }, this);
    hall->mDeleteFriendEvent.Add([this](int playerId) { DeleteFriend(playerId); }, this);
    hall->mFriendResponseEvent.Add([this](const VFriendList& info, int code) { OnAddFriend(info, code); },
                                   this);
    return true;
}

// Looks up the widgets, tests them all at once, and only then sets the starting look and attaches
// the listeners. A missing widget makes init fail, which lets the other methods use these members
// without null tests; mAvatar is the exception and may stay null.
bool VPlayerInfoView::BindWidgets(Node* root) {
    auto* panelRoot = Child<ui::Layout>(root, "Panel_root");
    mAvatarDialogPanel = Child<ui::Layout>(panelRoot, "Panel_1");
    auto* center = Child<ui::Layout>(panelRoot, "Panel_center");
    auto* close = Child<ui::Button>(center, "Button_1");
    mWealthPanel = Child<ui::Layout>(center, "Panel_wealth");
    mChipsLabel = Child<ui::Text>(mWealthPanel, "Label_chips");
    mDiamondLabel = Child<ui::Text>(mWealthPanel, "Label_diamond");
    mTicketLabel = Child<ui::Text>(mWealthPanel, "Label_card");
    mPlayerPanel = Child<ui::Layout>(center, "Panel_player_info");
    mAvatarButton = Child<ui::Button>(mPlayerPanel, "Button_3");
    Node* photo = Child(mAvatarButton, "Panel_photo");
    mNamePanel = Child<ui::Layout>(mPlayerPanel, "Panel_9");
    mNameField = Child<ui::TextField>(mNamePanel, "TextField_name");
    mEditName = Child<ui::Button>(mPlayerPanel, "Button_edit_name");
    mIdLabel = Child<ui::Text>(mPlayerPanel, "Label_id");
    mLevelLabel = Child<ui::Text>(mPlayerPanel, "Label_level");
    mSignField = Child<ui::TextField>(mPlayerPanel, "TextField_sign");
    mBoyLook = Child(mPlayerPanel, "Image_boy_select_bg");
    mGirlLook = Child(mPlayerPanel, "Image_girl_select_bg");
    mSexBadge = Child(mPlayerPanel, "Image_sex_select_bg");
    Node* boyBadge = Child(mSexBadge, "Image_boy_select");
    Node* girlBadge = Child(mSexBadge, "Image_girl_select");
    mSexToggle = Child<ui::Button>(mPlayerPanel, "Button_sex_bg");
    mMenuPanel = Child<ui::Layout>(center, "Panel_menus");
    mFriendButton = Child<ui::Button>(mMenuPanel, "Button_bag");
    Node* friendLabel = Child<ui::TextBMFont>(mFriendButton, "BitmapLabel");
    Node* vipButton = Child(mMenuPanel, "Button_vip");
    auto* scroll = Child<ui::ScrollView>(center, "ScrollView_out");
    Node* inner = Child(scroll, "Panel_inner");
    Node* page1 = Child(inner, "Panel_game_info1");
    Node* page2 = Child(inner, "Panel_game_info2");
    Node* page3 = Child(inner, "Panel_game_info3");
    mTotalGames = Child<ui::Text>(page1, "Label_total_game");
    mWinRate = Child<ui::Text>(page1, "Label_win_rate");
    mWins = Child<ui::Text>(page1, "Label_win_time");
    mMaxWin = Child<ui::Text>(page1, "Label_max_win");
    mDraws = Child<ui::Text>(page1, "Label_draw_time");
    mCardType = Child<ui::TextBMFont>(page1, "BitmapLabel_card_type");
    mBestHandPanel = Child<ui::Layout>(page1, "Panel_card_1");
    bool cards = true;
    // The lookup stands before `&& cards` so that it runs for each name; the other way round the
    // first miss would skip the rest.
    for (const char* name : {"Panel_card_2", "Panel_card_3", "Panel_card_4", "Panel_card_5"})
        cards = Child(page1, name) && cards;
    mVpip = Child<ui::Text>(page2, "Label_vpip");
    mPfr = Child<ui::Text>(page2, "Label_pfr");
    mAf = Child<ui::Text>(page2, "Label_af");
    mAot = Child<ui::Text>(page2, "Label_aot");
    auto* help = Child<ui::Button>(page2, "Button_help");
    mLeftArrow = Child<ui::Button>(center, "Button_left");
    mRightArrow = Child<ui::Button>(center, "Button_right");

    const bool ok = panelRoot && mAvatarDialogPanel && center && close && mWealthPanel && mChipsLabel &&
                    mDiamondLabel && mTicketLabel && mPlayerPanel && mAvatarButton && photo && mNamePanel &&
                    mNameField && mEditName && mIdLabel && mLevelLabel && mSignField && mBoyLook &&
                    mGirlLook && mSexBadge && boyBadge && girlBadge && mSexToggle && mMenuPanel &&
                    mFriendButton && friendLabel && vipButton && scroll && inner && page1 && page2 && page3 &&
                    mTotalGames && mWinRate && mWins && mMaxWin && mDraws && mCardType && mBestHandPanel &&
                    cards && mVpip && mPfr && mAf && mAot && help && mLeftArrow && mRightArrow;
    if (!ok) return false;

    mMenuPanel->setVisible(false);
    mAvatarDialogPanel->setVisible(false);
    mSexBadge->setVisible(false);
    page2->setVisible(false);
    page3->setVisible(false);
    mCardType->setVisible(false);
    mLeftArrow->setVisible(false);
    mRightArrow->setVisible(false);
    vipButton->setVisible(false);
    scroll->setEnabled(false);
    scroll->setTouchEnabled(false);

    // The round avatar: the default picture fitted to the avatar button, clipped by the mask.
    if (Sprite* placeholder = Sprite::create(kDefaultAvatar)) {
        // Fits the picture to the button and takes 0.02 off the scale: a button 100 wide and a
        // picture 200 wide give 0.5 - 0.02 = 0.48, so the picture is drawn 96 wide. The mask uses
        // the same scale. A width of 0 keeps scale 1 and avoids the division.
        const float width = placeholder->getContentSize().width;
        const float scale = width > 0 ? mAvatarButton->getContentSize().width / width - 0.02f : 1.0f;
        placeholder->setScale(scale);
        mAvatar = VUrlSprite::create(placeholder);
        ClippingNode* clip = ClippingNode::create();
        if (mAvatar && clip) {
            if (Sprite* stencil = Sprite::create(kAvatarMask)) {
                stencil->setScale(scale);
                clip->setStencil(stencil);
            }
            clip->setAlphaThreshold(0);
            clip->setPosition(photo->getPosition());
            clip->addChild(mAvatar);
            mAvatarButton->addChild(clip, -1);
        } else {
            // The sprite was not added to a parent, so nothing here keeps it alive and the pointer
            // is cleared; later uses of mAvatar test it first.
            mAvatar = nullptr;
        }
    }

    // Removal is the last statement because it can destroy the popup, and this listener with it.
    auto closeSelf = [this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    panelRoot->addClickEventListener(closeSelf);
    close->addClickEventListener(closeSelf);
    mAvatarButton->addClickEventListener([this](Ref*) { OnAvatarButton(); });
    mNameField->addEventListener(
        [this](Ref* sender, ui::TextField::EventType type) { OnTextFieldNameCallback(sender, type); });
    // Restores the full stored name before the keyboard opens: the field may show a version fitted
    // to its width, and SaveName takes what the field holds as the new name.
    mEditName->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        mNameField->setString(VLocalPlayer::Inst()->GetName());
        mNameField->attachWithIME();
    });
    mSignField->addEventListener(
        [this](Ref* sender, ui::TextField::EventType type) { OnTextFieldSignCallback(sender, type); });
    mSexToggle->addClickEventListener([this](Ref*) { OnSexToggle(); });
    help->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VExtraModule::Inst()->SetHelpPageName("player_help");
        VExtraModule::Inst()->OpenHelpView();
    });
    mLeftArrow->addClickEventListener([this, scroll](Ref*) {
        VAudio::PlayClickedEffect();
        mLeftArrow->setVisible(false);
        mRightArrow->setVisible(true);
        scroll->scrollToLeft(0.5f, true);
    });
    mRightArrow->addClickEventListener([this, scroll](Ref*) {
        VAudio::PlayClickedEffect();
        mLeftArrow->setVisible(true);
        mRightArrow->setVisible(false);
        scroll->scrollToRight(0.5f, false);
    });
    return true;
}

// The mode is stored first because UpdatePlayerInfoShow does nothing while mSelf is false. With
// false the widgets stay untouched until ChangeToOtherInfo.
void VPlayerInfoView::SetSelf(bool own) {
    mSelf = own;
    if (own) UpdatePlayerInfoShow();
}

// Integer division drops the fraction: 2 wins, 1 loss and no draw give 200 / 3 = 66, shown as
// "66%".
std::string VPlayerInfoView::WinRateText(const VGameStatistics& s) {
    if (s.WinTimes == 0) return "0%";
    // In 64 bits: counts from the server must not overflow the sum.
    const long long games = static_cast<long long>(s.WinTimes) + s.LoseTimes + s.DrawTimes;
    // Guards the division: a negative count could bring the sum to 0 although there are wins, as 5
    // wins and -5 losses would.
    if (games <= 0) return "0%";
    char text[32];
    std::snprintf(text, sizeof text, "%lld%%", 100LL * s.WinTimes / games);
    return text;
}

void VPlayerInfoView::ShowStatistics(const VGameStatistics& s) {
    mTotalGames->setString(Number(static_cast<long long>(s.WinTimes) + s.LoseTimes));
    mWinRate->setString(WinRateText(s));
    mWins->setString(Number(s.WinTimes));
    mMaxWin->setString(Number(s.MaxWin));
    mDraws->setString(Number(s.DrawTimes));
    // Cleared first, since the popup can be filled more than once and the rows would otherwise
    // pile up. The panel stays empty without a maker or when the maker returns null.
    mBestHandPanel->removeAllChildren();
    if (RowMaker())
        if (Node* row = RowMaker()(s.BestHand)) mBestHandPanel->addChild(row);
    mVpip->setString(Number(s.Vpip) + "%");
    mPfr->setString(Number(s.Pfr) + "%");
    mAf->setString(Number(s.Af));
    mAot->setString(Number(s.Aot));
}

void VPlayerInfoView::UpdatePlayerInfoShow() {
    if (!mSelf) return;
    VLocalPlayer* local = VLocalPlayer::Inst();
    const VPlayerBaseData& base = local->GetData().Base;
    mNameField->setStringLimitDisplayWidth(base.Name, static_cast<int>(mNameField->getContentSize().width));
    mWealthPanel->setVisible(true);
    mChipsLabel->setString(Number(base.Gold));
    mDiamondLabel->setString(Number(base.Diamond));
    mTicketLabel->setString(Number(base.Ticket));
    mIdLabel->setString(Number(base.AccountId));
    mLevelLabel->setString(Number(base.Level));
    mSignField->setString(base.FieldSign);
    if (mAvatar && !base.Icon.empty()) mAvatar->SetUrlTexture(base.Icon, base.AccountId, false);
    // 1 selects the boy picture and any other value the girl picture, so exactly one of the two is
    // visible; OnSexToggle and ChangePlayerSex depend on that.
    mBoyLook->setVisible(base.Sex == 1);
    mGirlLook->setVisible(base.Sex != 1);
    const VGameStatistics& statistics = local->GetData().Statistics;
    ShowStatistics(statistics);
    const int handType = VTexasHelper::GetHandType(statistics.BestHand).HandType;
    if (handType != ETexasHandType_None) {
        char key[32];
        std::snprintf(key, sizeof key, "CardType_%d", handType);
        mCardType->setString(VLocalize::Inst()->GetText(key));
    }
}

// Turns the popup into a read-only view of another player. The mode is not changed here, so mSelf
// has to be false already; otherwise DeleteFriend and OnAddFriend ignore their events and do not
// close the popup.
void VPlayerInfoView::ChangeToOtherInfo(VPlayerData data, bool isFriend) {
    const VPlayerBaseData& base = data.Base;
    mMenuPanel->setVisible(true);
    mSexBadge->setVisible(true);
    mSexToggle->setVisible(false);
    mBoyLook->setVisible(false);
    mGirlLook->setVisible(false);
    mEditName->setVisible(false);
    mWealthPanel->setVisible(false);
    mNameField->setEnabled(false);
    mSignField->setEnabled(false);
    mNameField->setStringLimitDisplayWidth(base.Name, static_cast<int>(mNameField->getContentSize().width));
    mIdLabel->setString(Number(base.AccountId));
    mLevelLabel->setString(Number(base.Level));
    mSignField->setString(base.FieldSign);
    if (mAvatar && !base.Icon.empty()) mAvatar->SetUrlTexture(base.Icon, base.AccountId, false);
    mSexBadge->getChildByName("Image_boy_select")->setVisible(base.Sex == 1);
    mSexBadge->getChildByName("Image_girl_select")->setVisible(base.Sex != 1);
    ShowStatistics(data.Statistics);

    mFriendButton->setVisible(true);
    auto* label = dynamic_cast<ui::TextBMFont*>(mFriendButton->getChildByName("BitmapLabel"));
    // Copied to an int because the listeners outlive `data`. They capture only this id and not the
    // popup, so a confirmation answered after the popup has closed does not touch a destroyed
    // object.
    const int playerId = base.AccountId;
    if (isFriend) {
        label->setString("Delete Friend");
        mFriendButton->addClickEventListener([playerId](Ref*) {
            VMessageBox::Show(VLocalize::Inst()->GetText("friend_delete"), VMessageBox::Both,
                              [playerId](bool yes) {
                                  if (yes) VHallModule::Inst()->RequestDeleteFriend(playerId);
                              });
        });
    } else {
        label->setString("Add Friend");
        mFriendButton->addClickEventListener(
            [playerId](Ref*) { VHallModule::Inst()->RequestFriend(playerId); });
    }
}

// ---- editing ----

void VPlayerInfoView::SaveName() {
    // Cut before the check, so that the text tested, stored and sent is the same: 20 typed code
    // points become 16.
    const std::string name = VHelper::ClampText(mNameField->getString(), kMaxNameLength);
    if (VHelper::IsValidName(name)) {
        // Stored before the request, because the answer brings only a status and ChangePlayerName
        // reads the name back from the local player.
        VLocalPlayer::Inst()->SetName(name);
        VHallModule::Inst()->RequestChangePlayerName(name);
    } else {
        VMessage::Show(VLocalize::Inst()->GetText("NameChageTips"), VMessage::kTipColor);
    }
    mNameField->setStringLimitDisplayWidth(name, static_cast<int>(mNamePanel->getContentSize().width));
}

void VPlayerInfoView::OnTextFieldNameCallback(Ref*, ui::TextField::EventType type) {
    switch (type) {
        case ui::TextField::EventType::ATTACH_WITH_IME:
            mNameField->setString(VLocalPlayer::Inst()->GetName());
            break;
        // Deleting characters changes the name as much as typing them.
        case ui::TextField::EventType::INSERT_TEXT:
        case ui::TextField::EventType::DELETE_BACKWARD:
            SaveName();
            break;
        // Nothing is left to save here: each insertion and deletion has already gone through
        // SaveName.
        case ui::TextField::EventType::DETACH_WITH_IME:
            break;
    }
}

// Each edit sends the whole text. The local player is left alone until ChangePlayerFieldSign gets
// status 0, so the old signature is still there to restore.
void VPlayerInfoView::OnTextFieldSignCallback(Ref*, ui::TextField::EventType type) {
    if (type == ui::TextField::EventType::INSERT_TEXT || type == ui::TextField::EventType::DELETE_BACKWARD)
        VHallModule::Inst()->RequestChangePlayerFieldSign(mSignField->getString());
}

// Shows the choice before the server confirms it; the visible picture then serves as the pending
// value. With the boy picture up, a press shows the girl picture and sends 2; the next press sends
// 1.
void VPlayerInfoView::OnSexToggle() {
    mBoyLook->setVisible(!mBoyLook->isVisible());
    mGirlLook->setVisible(!mGirlLook->isVisible());
    VHallModule::Inst()->RequestChangePlayerSex(mBoyLook->isVisible() ? 1 : 2);
}

void VPlayerInfoView::ChangePlayerName(signed char status) {
    if (!mSelf || status != 0) return;
    const std::string& name = VLocalPlayer::Inst()->GetName();
    VHallModule::Inst()->mPlayerNameUpdateEvent(name);
    mNameField->setStringLimitDisplayWidth(name, static_cast<int>(mNameField->getContentSize().width));
}

// The status does not say which sex was asked for, so success reads it from the visible picture.
// On failure the local player still holds the former value, and the pictures are set back to it.
void VPlayerInfoView::ChangePlayerSex(signed char status) {
    if (!mSelf) return;
    if (status == 0) {
        const signed char sex = mBoyLook->isVisible() ? 1 : 2;
        VLocalPlayer::Inst()->SetSex(sex);
        VHallModule::Inst()->mPlayerSexUpdateEvent(sex);
    } else {
        const bool boy = VLocalPlayer::Inst()->GetData().Base.Sex == 1;
        mBoyLook->setVisible(boy);
        mGirlLook->setVisible(!boy);
    }
}

// Works like ChangePlayerSex, with the field's text as the pending value: status 0 stores and
// announces it, anything else puts back the stored signature.
void VPlayerInfoView::ChangePlayerFieldSign(signed char status) {
    if (!mSelf) return;
    if (status == 0) {
        const std::string sign = mSignField->getString();
        VLocalPlayer::Inst()->SetFieldSign(sign);
        VHallModule::Inst()->mPlayerFieldSignUpdateEvent(sign);
    } else {
        mSignField->setString(VLocalPlayer::Inst()->GetData().Base.FieldSign);
    }
}

// ---- avatar ----

void VPlayerInfoView::OnAvatarButton() {
    if (!mSelf) return;
    const VVipLevelTemplate* vip =
        VMallModule::Inst()->GetVipLevelTemplateByLevel(VLocalPlayer::Inst()->GetVipLevel());
    if (!vip) return;  // the VIP templates have not arrived
    if (vip->Level <= 0) {
        VMessage::Show(VLocalize::Inst()->GetText("VipTips"), VMessage::kTipColor);
        return;
    }
    if (mHeadImage) {
        mHeadImage->Open();
        return;
    }
    VHeadImageView* dialog = VHeadImageView::create();
    if (!dialog) return;
    // init is a separate step after create, so a failure has to release the reference held here.
    // mHeadImage is set only at the very end, and the next press then starts afresh.
    if (!dialog->init(mAvatarDialogPanel)) {
        dialog->release();
        return;
    }
    dialog->Open();
    addChild(dialog);
    // The popup owns the dialog from here: it goes with the popup, listeners and all.
    dialog->release();
    mHeadImage = dialog;
}

void VPlayerInfoView::ChangePlayerIcon() {
    if (!mSelf || !mAvatar) return;
    mAvatar->SetUrlTexture(VLocalPlayer::Inst()->GetIcon(), VLocalPlayer::Inst()->GetAccountId(), true);
}

// ---- friends ----

void VPlayerInfoView::DeleteFriend(int playerId) {
    if (mSelf) return;
    // The id label doubles as the record of whose profile is shown: ChangeToOtherInfo wrote the id
    // as text and it is read back here, so another player's deletion leaves the popup open.
    if (std::atoi(mIdLabel->getString().c_str()) == playerId) removeFromParent();
}

// Closes whatever the code says: a refusal ends the popup just as an acceptance does.
void VPlayerInfoView::OnAddFriend(const VFriendList&, int) {
    if (mSelf) return;
    removeFromParent();
}
