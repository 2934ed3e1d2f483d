/*
 * Builds and drives one seat: avatar, name, chips, countdown, cards, street bet, round result and
 * chat bubble. Init loads the seat's tree under its spot and keeps pointers to the widgets;
 * ShowPlayer then clears and fills the seat, and UpdatePlayerState picks the parts to show. Clicks
 * leave through one VSeatModuleLink shared by all seats, whose entries may be empty and are tested
 * before each call. Delayed callbacks sit on scene nodes and can run after the view is deleted, so
 * those that use the view or its bet stack hold a weak reference to mAlive and check it first.
 */
#include "Table/VPlayerView.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Platform/VDevice.h"
#include "Stage/Actions.h"
#include "Stage/ClippingNode.h"
#include "Stage/Log.h"
#include "Stage/ProgressTimer.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VChipView.h"
#include "Table/VEffect.h"
#include "Table/VFace.h"
#include "Table/VHandView.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

// A function-local static, built at first use, so a seat can ask for the link before SetModuleLink
// has been called and simply finds it empty.
VSeatModuleLink& Link() {
    static VSeatModuleLink link;
    return link;
}

constexpr float kChatFadeIn = 0.2f;
constexpr float kChatFadeOut = 0.2f;
constexpr float kVoiceFadeOut = 0.5f;
constexpr float kChatScrollStep = 34;
constexpr float kChatScrollMove = 0.5f;
constexpr float kBubbleTextY = -32;
constexpr float kResultRise = 80;
constexpr float kResultMove = 0.5f;
constexpr float kEffectScale = 2.0f;
constexpr float kWarnBefore = 3.0f;  // seconds before the end of the turn

// A - sign and the size of a non-positive amount, without overflowing at the lowest value.
long long Magnitude(long long amount) {
    // The lowest value, -9223372036854775808, has no positive counterpart and gives
    // 9223372036854775807, one less than its size; -250 gives 250.
    return amount == std::numeric_limits<long long>::min() ? std::numeric_limits<long long>::max() : -amount;
}

}  // namespace

// Takes effect for existing seats too, since they read the link at the moment of a click and keep
// no copy.
void VPlayerView::SetModuleLink(VSeatModuleLink link) {
    Link() = std::move(link);
}

const VSeatModuleLink& VPlayerView::GetModuleLink() {
    return Link();
}

// The view is not autoreleased: the caller owns it and has to delete it. A failed Init also goes
// through the destructor, which therefore has to cope with members that were not set yet.
VPlayerView* VPlayerView::create(Node* seatSpot, int seat, Node* betSpot) {
    auto* view = new (std::nothrow) VPlayerView(seat);
    if (!view) return nullptr;
    if (!view->Init(seatSpot, betSpot)) {
        delete view;
        return nullptr;
    }
    return view;
}

VPlayerView::~VPlayerView() {
    RemoveAllinEffect();
    // The ring's node can outlive the view, and its pending warning would still sound for a seat
    // that is gone.
    if (mCooldownRing) mCooldownRing->stopAllActions();
    delete mBetStack;
    // The seat's tree is a child of the spot, so hiding the spot hides the whole seat with it.
    if (mSeatSpot) mSeatSpot->setVisible(false);
}

bool VPlayerView::Init(Node* seatSpot, Node* betSpot) {
    if (!seatSpot) {
        log("%s: seat %d has no seat spot", kSceneFile, mSeat);
        return false;
    }
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    const char* f = kSceneFile;

    // Every seat needs these; a missing one is a broken scene file.
    auto* panel = VFindWidget<ui::Widget>(root, "Panel_2", f);
    auto* seatButton = VFindWidget<ui::Widget>(panel, "btn_seat", f);
    auto* invite = VFindWidget<ui::Widget>(seatButton, "nd_invite", f);
    Node* info = VFindWidget(seatButton, "nd_player", f);
    Node* portrait = VFindWidget(info, "sp_protrait", f);
    auto* mask = VFindWidget<ui::Layout>(info, "nd_mask", f);
    Node* vip = VFindWidget(info, "nd_vip_sprite", f);
    Node* cooldown = VFindWidget(info, "nd_cooldown", f);
    Node* cardRoot = VFindWidget(info, "nd_pokers", f);
    Node* infoBox = VFindWidget(info, "nd_info", f);
    Node* ownBg = VFindWidget(infoBox, "sp_bg_self", f);
    Node* otherBg = VFindWidget(infoBox, "sp_bg_other", f);
    auto* badge = VFindWidget<ui::TextBMFont>(infoBox, "BitmapFontLabel_1", f);
    auto* name = VFindWidget<ui::Text>(VFindWidget(infoBox, "Panel_3", f), "lb_name", f);
    Node* betNode = VFindWidget(info, "nd_bet", f);
    auto* result = VFindWidget<ui::Widget>(seatButton, "nd_RoundResult", f);
    auto* resultLabel = VFindWidget<ui::TextBMFont>(result, "BitmapFontLabel_RoundResult", f);
    auto* fold = VFindWidget<ui::Widget>(seatButton, "Image_fold", f);
    Node* sit = VFindWidget(seatButton, "nd_seat", f);
    auto* handPanel = VFindWidget<ui::Widget>(panel, "Panel_card_type", f);
    Node* handNames = VFindWidget(handPanel, "Panel_4", f);
    Node* emoji = VFindWidget(panel, "Node_2", f);
    // The lookups above are chained, each taking the previous result as its parent even when that
    // is null; this one test gathers them all.
    bool ok = panel && seatButton && invite && info && portrait && mask && vip && cooldown && cardRoot &&
              infoBox && ownBg && otherBg && badge && name && betNode && result && resultLabel && fold &&
              sit && handPanel && handNames && emoji;
    ui::Widget* names[kHandNames] = {};
    // The number in the widget's name becomes the array index, which SetCardTypeName later
    // compares with the hand type.
    for (int i = 0; i < kHandNames && handNames; ++i) {
        names[i] = VFindWidget<ui::Widget>(handNames, ("cardtype_" + std::to_string(i)).c_str(), f);
        ok = ok && names[i];
    }
    // Neither the view's members nor the seat spot have been touched yet, so a broken scene file
    // leaves the spot as it was.
    if (!ok) return false;  // the tree is autoreleased

    // 1-2: the seat's tree under its spot.
    mSeatSpot = seatSpot;
    mSeatSpot->setVisible(true);
    mOccupied = false;
    mSeatRoot = root;
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    seatSpot->addChild(root);

    // 3: the seat and invite buttons.
    mPanel = panel;
    // The listener lives on the button, which stays under the spot after the view is deleted. The
    // weak reference expires with mAlive, and a late click then does nothing.
    std::weak_ptr<int> alive = mAlive;
    seatButton->addClickEventListener([this, alive](Ref*) {
        if (alive.lock()) OnSeatClicked();
    });
    mInvite = invite;
    // Needs no such check: it uses the static link and nothing of this view.
    invite->addClickEventListener([](Ref*) {
        if (Link().openInviteView) Link().openInviteView();
    });
    mPlayerInfo = info;

    // 4-5: the round avatar, the default picture scaled to the mask's picture, clipped by the mask.
    const float maskWidth = mask->getBackGroundImageTextureSize().width;
    if (Sprite* placeholder = Sprite::create(kDefaultAvatar)) {
        const float width = placeholder->getContentSize().width;
        // With a mask picture 96 wide and an avatar picture 120 wide the scale is 0.8 - 0.02 =
        // 0.78. The stencil gets the same scale.
        const float s = width > 0 ? maskWidth / width - 0.02f : 1.0f;
        placeholder->setScale(s);
        mAvatar = VUrlSprite::create(placeholder);
        Sprite* stencil = Sprite::create(kAvatarMask);
        if (stencil) stencil->setScale(s);
        ClippingNode* clip = ClippingNode::create();
        if (mAvatar && clip) {
            clip->setStencil(stencil);
            clip->setAlphaThreshold(0);
            clip->setPosition(portrait->getPosition() + Vec2(3, 3));
            clip->addChild(mAvatar);
            portrait->addChild(clip, -1);
        } else {
            // An avatar that did not get into the tree must not be used later; with null, SetIcon
            // and SetDefaultIcon do nothing.
            mAvatar = nullptr;
        }
    }

    // 6: VIP node and the countdown ring.
    mVipNode = vip;
    mCooldownNode = cooldown;
    if (Sprite* ringPicture = Sprite::create(kCooldownPicture)) {
        mCooldownRing = ProgressTimer::create(ringPicture);
        if (mCooldownRing) {
            mCooldownRing->setType(ProgressTimer::Type::RADIAL);
            mCooldownRing->setAnchorPoint(Vec2(0.5f, 0.5f));
            cooldown->addChild(mCooldownRing);
        }
    }

    // 7: the hole cards take over the scene's two card sprites; the best hand starts empty.
    mCardRoot = cardRoot;
    mHoleCards = VHandView::create();
    if (mHoleCards) {
        // The order of these two calls is the row order: Sprite_1 is card 0, Sprite_1_0 is card 1.
        // A missing sprite is ignored, but the row then lacks the exact two sprites that SetCards
        // and DealCards work on.
        mHoleCards->AddToVector(dynamic_cast<Sprite*>(cardRoot->getChildByName("Sprite_1")));
        mHoleCards->AddToVector(dynamic_cast<Sprite*>(cardRoot->getChildByName("Sprite_1_0")));
        cardRoot->addChild(mHoleCards);
    }
    mBestHand = VHandView::create();
    if (mBestHand) cardRoot->addChild(mBestHand);

    // 8: backgrounds, name and badge.
    mOwnBackground = ownBg;
    mOtherBackground = otherBg;
    mNameLabel = name;
    mBadge = badge;
    mBadge->setVisible(false);

    // 9-10: chips and the street bet, placed over the table's bet spot.
    mChipsLabel = dynamic_cast<ui::TextBMFont*>(info->getChildByName("BitmapFontLabel_2"));
    mBetStack = VChipView::create(betNode, mSeat);
    // The tree already hangs under the visible spot here, so create's delete matters: the
    // destructor hides the spot again.
    if (!mBetStack) return false;
    // Has to come before PlaceBetStack, whose conversion into the player node's space depends on
    // this scale.
    mPlayerInfo->setScale(kOtherScale);
    PlaceBetStack(betSpot, "created");
    mBetStack->Show(false);

    // 11: result, fold mark, sit mark.
    mResultNode = result;
    mResultNode->setVisible(false);
    mResultLabel = resultLabel;
    mFoldMark = fold;
    mSitMark = sit;

    // 12: hand names.
    mHandNamePanel = handPanel;
    std::copy(std::begin(names), std::end(names), std::begin(mHandNames));

    // 13: the chat bubble and the voice indicator (each optional).
    mChatPanel = dynamic_cast<ui::Widget*>(panel->getChildByName("Panel_chat"));
    if (mChatPanel) {
        mChatPanel->setVisible(false);
        Node* bubble = mChatPanel->getChildByName("Image_text_bg");
        Node* textPanel = bubble ? bubble->getChildByName("Panel_1") : nullptr;
        mBubbleText = textPanel ? dynamic_cast<ui::Text*>(textPanel->getChildByName("Label_text")) : nullptr;
        mVoiceTime = dynamic_cast<ui::Text*>(mChatPanel->getChildByName("Label_time"));
        mVoiceIcon = dynamic_cast<ui::Widget*>(mChatPanel->getChildByName("Image_voice"));
    }

    // 14-15.
    mEmojiNode = emoji;
    // mOccupied is false at this point, so the seat number passed here is not looked at.
    UpdatePlayerState(0);
    return true;
}

void VPlayerView::PlaceBetStack(Node* betSpot, const char* why) {
    if (!betSpot || !mBetStack) return;
    // The bet spot and the player node have different parents, so the position goes through world
    // space. The result holds for the present scale only: with mPlayerInfo at 0.5 and its parents
    // unscaled, a spot 100 units away becomes 200 in local units.
    const Vec2 world = betSpot->convertToWorldSpace(Vec2::ZERO);
    const Vec2 local = mPlayerInfo->convertToNodeSpace(world);
    mBetStack->setPosition(local);
    log("seat %d bet stack %s at (%.1f, %.1f)", mSeat, why, local.x, local.y);
}

// ---- the table module's part ----

bool VPlayerView::LocalSeated() const {
    return Link().localSeatState && Link().localSeatState() != Table_PlayerState_None;
}

void VPlayerView::OnSeatClicked() {
    VAudio::PlayClickedEffect();
    const VSeatModuleLink& link = Link();
    // The cases go from the most specific down: a taken seat opens the info view, a local player
    // already seated or playing gets no reaction, too little gold leads to the shop question, and
    // only then is the seat requested. A missing seat state counts as not seated and a missing
    // minimum as 0.
    if (mOccupied) {
        if (link.openGameInfoView) link.openGameInfoView(mSeat);
        return;
    }
    const int state = link.localSeatState ? link.localSeatState() : Table_PlayerState_None;
    if (state == Table_PlayerState_Seated || state == Table_PlayerState_Playing) return;
    const long long minBuyin = link.minBuyin ? link.minBuyin() : 0;
    if (VLocalPlayer::Inst()->GetGold() < minBuyin) {
        // Captures nothing, so the answer may come after this seat has been deleted.
        VMessageBox::Show(VLocalize::Inst()->GetText("buy_chip_tip"), VMessageBox::Both, [](bool yes) {
            if (yes && Link().openMallExchange) Link().openMallExchange();
        });
        return;
    }
    if (link.sitDown) link.sitDown(mSeat);
}

// ---- filling the seat ----

void VPlayerView::ShowPlayer(const VTexasGamePlayerData& seat, int selfSeat) {
    const VPlayerBaseData& base = seat.Player.Base;
    // Clearing comes first so that nothing of the earlier hand or player shows through.
    // UpdatePlayerState comes last because it has the final say on scale and visibility, also over
    // the scale ResetData has just set.
    ResetData(selfSeat);
    SetPlayerDown(true);
    SetName(base.Name);
    SetVipLevel(base.VipLevel);
    SetIcon(base.Icon, base.AccountId);
    SetChip(seat.Player.Chip);
    UpdatePlayerState(selfSeat);
}

void VPlayerView::SetName(const std::string& name) {
    mNameLabel->setStringLimitDisplayWidth(name, static_cast<int>(mNameLabel->getContentSize().width));
}

void VPlayerView::SetVipLevel(int level) {
    // Takes away the effect of the earlier level, so two never lie on top of each other. Levels
    // outside 1 to 5 stop at the default case and leave the node empty.
    mVipNode->removeAllChildren();
    const char* key = nullptr;
    Vec2 at(1, -8);
    switch (level) {
        case 1:
            key = "vip1", at = Vec2::ZERO;
            break;
        case 2:
            key = "vip2";
            break;
        case 3:
            key = "vip3";
            break;
        case 4:
        case 5:
            key = "vip4";
            break;
        default:
            return;
    }
    VEffect::Inst()->CreateEffectShowEnd(key, mVipNode, at, kEffectScale);
}

void VPlayerView::SetIcon(const std::string& url, int accountId) {
    if (!mAvatar) return;
    // An empty address must still change the picture, or the seat would keep the face of the
    // player before.
    if (url.empty()) {
        SetDefaultIcon();
        return;
    }
    mAvatar->SetUrlTexture(url, accountId, false);
}

void VPlayerView::SetDefaultIcon() {
    if (mAvatar) mAvatar->SetPicture(kDefaultAvatar);
}

void VPlayerView::SetChip(long long chips) {
    // The exact amount is kept even when the scene has no chips label; the label only gets the
    // formatted text.
    mChips = chips;
    if (mChipsLabel) mChipsLabel->setString(VHelper::GetChipNumShow(chips));
}

// Four cases from two questions: is the local player seated, and is this seat taken. A free seat
// offers an invitation to a seated player and the sit mark to a watcher. selfSeat counts only when
// both answers are yes. That case also leaves the fold mark alone, so a refresh during a hand does
// not lose it, while the other three hide it.
void VPlayerView::UpdatePlayerState(int selfSeat) {
    const bool seated = LocalSeated();
    if (seated && mOccupied) {
        mPlayerInfo->setVisible(true);
        mInvite->setVisible(false);
        mSitMark->setVisible(false);
        const bool own = mSeat == selfSeat;
        mPlayerInfo->setScale(own ? kOwnScale : kOtherScale);
        mOwnBackground->setVisible(own);
        mOtherBackground->setVisible(!own);
    } else if (seated) {
        mPlayerInfo->setVisible(false);
        mInvite->setVisible(true);
        mSitMark->setVisible(false);
        mFoldMark->setVisible(false);
    } else if (mOccupied) {
        mPlayerInfo->setScale(kOtherScale);
        mPlayerInfo->setVisible(true);
        mInvite->setVisible(false);
        mSitMark->setVisible(false);
        mFoldMark->setVisible(false);
        mOwnBackground->setVisible(false);
        mOtherBackground->setVisible(true);
    } else {
        mPlayerInfo->setVisible(false);
        mInvite->setVisible(false);
        mSitMark->setVisible(true);
        mFoldMark->setVisible(false);
    }
}

// Clears what belongs to one hand: cards, countdown, marks, result, bet and all-in effect. Name,
// badge, chips and avatar are left as they are. The scale is set anew because Fold may have
// changed it.
void VPlayerView::ResetData(int selfSeat) {
    mPlayerInfo->setScale(mSeat == selfSeat ? kOwnScale : kOtherScale);
    if (mHoleCards) mHoleCards->HideCards();
    if (mBestHand) mBestHand->HideCards();
    HideCooldown();
    mFoldMark->setVisible(false);
    mResultNode->setVisible(false);
    mHandNamePanel->setVisible(false);
    mBetStack->Show(false);
    RemoveAllinEffect();
}

// ---- turn and actions ----

void VPlayerView::BeginCooldown(int milliseconds, int selfSeat) {
    mCooldownNode->setVisible(true);
    // The warning is an action on the ring, so without a ring the node is shown but no warning is
    // given.
    if (!mCooldownRing) return;
    // A new turn replaces the ring of an earlier one, and its pending warning.
    mCooldownRing->stopAllActions();
    mCooldownRing->setPercentage(0);
    // A negative time counts as 0, which fills the ring at once.
    const float seconds = static_cast<float>(std::max(milliseconds, 0)) / 1000.0f;
    mCooldownRing->runAction(ProgressTo::create(seconds, 100));
    const bool own = mSeat == selfSeat;
    Node* node = mCooldownNode;  // the ring's parent: alive while the ring's actions run
    // Whether the seat is the player's own is fixed when the turn begins; visibility is asked when
    // the warning falls due.
    CallFunc* warn = CallFunc::create([own, node] {
        if (!own || !node->isVisible()) return;
        VAudio::PlayEffect(kTimesUpSound);
        VDevice::Shake(300, 100, 2);
    });
    // A turn of 15000 ms warns after 12 seconds. With 3 seconds or less the wait is not positive
    // and the warning is started without a delay.
    const float wait = seconds - kWarnBefore;
    if (wait > 0)
        mCooldownRing->runAction(Sequence::create(DelayTime::create(wait), warn));
    else
        mCooldownRing->runAction(warn);
}

void VPlayerView::HideCooldown() {
    mCooldownNode->setVisible(false);
    // A hidden ring has nothing left to show or to warn about.
    if (mCooldownRing) mCooldownRing->stopAllActions();
}

// Badge and name replace each other: each branch shows one and hides the other.
void VPlayerView::ShowBetState(Table_PlayerBetState state) {
    if (state == Table_PlayerBetState_None) {
        mBadge->setVisible(false);
        mNameLabel->setVisible(true);
        return;
    }
    // The text key ends in the state's number, so a state of value 3 reads PlayerBetState_3.
    // Renumbering the enum would pick other texts.
    mBadge->setString(
        VLocalize::Inst()->GetText("PlayerBetState_" + std::to_string(static_cast<int>(state))));
    mBadge->setVisible(true);
    mNameLabel->setVisible(false);
}

void VPlayerView::Fold(int) {
    ShowBetState(Table_PlayerBetState_Fold);
    mFoldMark->setVisible(true);
    // The folded scale stays until ResetData, UpdatePlayerState or another scale change replaces
    // it; ChangePos restores it after measuring.
    mPlayerInfo->setScale(kFoldedScale);
}

ui::Widget* VPlayerView::GetBackgroundBet() const {
    return mBetStack ? mBetStack->GetRoot() : nullptr;
}

void VPlayerView::Bet(long long amount, long long total, float duration) {
    // Set before cloning, so that the flying copy carries this amount. For a bet of 50 with a
    // total of 150 the copy shows 50, and the stack changes to 150 when it lands.
    mBetStack->SetChipNum(amount, 0);
    ui::Widget* copy = mBetStack->GetRoot()->clone();
    if (!copy) return;
    // The copy becomes a child of the node in whose space PlaceBetStack set the stack's position,
    // so the move can use that position without converting it.
    mPlayerInfo->addChild(copy);
    copy->setPosition(Vec2::ZERO);
    copy->setVisible(true);
    // The copy may still be flying when the view is deleted, and the destructor deletes the stack
    // too; the check keeps the callback off the dead pointer.
    std::weak_ptr<int> alive = mAlive;
    VChipView* stack = mBetStack;
    copy->runAction(Sequence::create(MoveTo::create(std::max(duration, 0.0f), mBetStack->getPosition()),
                                     CallFunc::create([alive, stack, total] {
                                         if (alive.lock()) stack->SetChipNum(total, 0);
                                     }),
                                     RemoveSelf::create()));
}

void VPlayerView::ShowAllinEffect(bool) {
    RemoveAllinEffect();  // never two at once
    mAllinEffect = VEffect::Inst()->CreateLoopEffect("allin", mPlayerInfo, Vec2::ZERO, kEffectScale);
}

void VPlayerView::RemoveAllinEffect() {
    if (!mAllinEffect) return;
    // The view's own pointer keeps the effect alive past this call, so its actions can still be
    // stopped; reset lets go of it last.
    mAllinEffect->removeFromParent();
    mAllinEffect->stopAllActions();  // also when it had no parent
    mAllinEffect.reset();
}

void VPlayerView::RoundResult(long long amount) {
    RemoveAllinEffect();
    HideCooldown();
    // The last result left the node 80 units higher, since ResetData only hides it. Putting it
    // back makes every rise start at the player.
    mResultNode->setPosition(mPlayerInfo->getPosition());
    mResultNode->setVisible(true);
    std::string text;
    // Zero falls into the other branch and is shown with a minus sign; the win effects need at
    // least 1.
    if (amount >= 1) {
        text = "+" + VHelper::GetChipNumShow(amount);
        for (const char* key : {"win1", "win2", "win3"})
            VEffect::Inst()->ShowEffect(key, mPlayerInfo, Vec2::ZERO, kEffectScale);
    } else {
        text = "-" + VHelper::GetChipNumShow(Magnitude(amount));
    }
    mResultLabel->setString(text);
    const Vec2 p = mPlayerInfo->getPosition();
    mResultNode->runAction(MoveTo::create(kResultMove, Vec2(p.x, p.y + kResultRise)));
}

// ---- cards ----

void VPlayerView::DealCards(const std::vector<VCard>& cards, const Vec2& from, bool faceUp, float delay,
                            float step) {
    // The row is null when it could not be created; the seat then works on without cards, and the
    // same test guards the other card calls.
    if (mHoleCards) mHoleCards->DealCards(cards, from, faceUp, delay, step);
}

void VPlayerView::ShowHandCards(const std::vector<VCard>& cards, bool flag) {
    if (mHoleCards) mHoleCards->ShowHandCards(cards, flag);
}

void VPlayerView::SetCards(const std::vector<VCard>& cards, bool flag) {
    if (mHoleCards) mHoleCards->SetCards(cards, flag);
}

void VPlayerView::SetHandType(const std::vector<VCard>& cards, bool flag) {
    // The best hand has its own row, so laying it out does not disturb the hole cards.
    if (mBestHand) mBestHand->SetHandType(cards, flag);
}

void VPlayerView::SetCardTypeName(int handType) {
    mHandNamePanel->setVisible(true);
    // The hand type is compared and not used as an index, so a value out of range reads nothing
    // outside the array: it hides every name and leaves the panel visible.
    for (int i = 0; i < kHandNames; ++i) mHandNames[i]->setVisible(i == handType);
}

void VPlayerView::ShowCardTypeName(bool show) {
    // Switches the panel only. The name chosen last stays chosen and comes back when the panel is
    // shown again.
    mHandNamePanel->setVisible(show);
}

// ---- chat ----

int VPlayerView::ChatLines(size_t bytes) {
    // An estimate from bytes, 20 to a line and at most 4 lines: 19 bytes give 1, 20 give 2, 45
    // give 3, 60 or more give 4. A character of several bytes counts for each of them.
    return static_cast<int>(std::min<size_t>(bytes / 20 + 1, 4));
}

float VPlayerView::ChatHoldTime(int lines) {
    // From two lines on, the hold equals the length of the scroll in ChatText: 1.5 + 0.5 + 1.5 =
    // 3.5 for two lines, 1 + 2 * 1.5 = 4 for three, 1 + 3 * 1.5 = 5.5 for four. A change to the
    // pauses or the move time there has to be matched here, or the bubble fades too early or too
    // late.
    switch (lines) {
        case 1:
            return 3.0f;
        case 2:
            return 3.5f;
        case 3:
            return 4.0f;
        default:
            return 5.5f;
    }
}

void VPlayerView::ChatText(const std::string& text, const std::string& soundPath) {
    VAudio::PlayEffect(soundPath);
    if (!mChatPanel || !mBubbleText) return;
    // An earlier scroll leaves the text lifted, and the new scroll measures its steps from the
    // position it finds.
    mBubbleText->setPositionY(kBubbleTextY);
    mChatPanel->setVisible(true);
    mBubbleText->setVisible(true);
    if (mVoiceIcon) mVoiceIcon->setVisible(false);
    if (mVoiceTime) mVoiceTime->setVisible(false);

    const int lines = ChatLines(text.size());
    mBubbleText->setString(text);
    // The scroll: one line up (34) per step, each move 0.5 s, with pauses between.
    ui::Text* bubble = mBubbleText;
    // Runs once the bubble has faded in, and starts the moves on the text itself, so they go on
    // beside the panel's hold time. One line needs no scroll. Three lines take the text from -32
    // to 2 and then to 36.
    CallFunc* scroll = CallFunc::create([bubble, lines] {
        if (lines < 2) return;
        const float pause = lines == 2 ? 1.5f : 1.0f;
        const int steps = lines - 1;
        const float x = bubble->getPositionX(), y0 = bubble->getPositionY();
        std::vector<FiniteTimeAction*> moves{DelayTime::create(pause)};
        for (int i = 1; i <= steps; ++i) {
            moves.push_back(
                MoveTo::create(kChatScrollMove, Vec2(x, y0 + kChatScrollStep * static_cast<float>(i))));
            moves.push_back(DelayTime::create(pause));
        }
        bubble->runAction(Sequence::createWithVector(moves));
    });
    // Cuts off the sequence of an earlier message, text or voice, whose fade-out would otherwise
    // hide the new one half-way.
    mChatPanel->stopAllActions();
    mChatPanel->setOpacity(0);
    mChatPanel->runAction(Sequence::create(FadeIn::create(kChatFadeIn), scroll,
                                           DelayTime::create(ChatHoldTime(lines)),
                                           FadeOut::create(kChatFadeOut)));
}

void VPlayerView::ChatFace(const std::string& faceId) {
    VFace::Inst()->ShowFace(faceId, mEmojiNode);
}

void VPlayerView::ChatVoice(int seconds) {
    // The icon is required and the time label is not: without the label the indicator still
    // appears for the right time.
    if (!mChatPanel || !mVoiceIcon) return;
    mChatPanel->setVisible(true);
    if (mBubbleText) mBubbleText->setVisible(false);
    mVoiceIcon->setVisible(true);
    if (mVoiceTime) {
        mVoiceTime->setString(std::to_string(seconds));
        mVoiceTime->setVisible(true);
    }
    mChatPanel->stopAllActions();
    mChatPanel->setOpacity(0);
    // The indicator stays for the given number of seconds plus the fades: 5 seconds make 0.2 + 5 +
    // 0.5 = 5.7. A negative number holds for 0 seconds.
    mChatPanel->runAction(Sequence::create(FadeIn::create(kChatFadeIn),
                                           DelayTime::create(static_cast<float>(std::max(seconds, 0))),
                                           FadeOut::create(kVoiceFadeOut)));
}

// ---- moving the seat ----

void VPlayerView::ChangePos(Node* seatSpot, int selfSeat, Node* betSpot, float duration) {
    if (!seatSpot) return;
    // The table's bet spot is hidden during the move and shown again on arrival, once the stack
    // has been placed over it.
    if (betSpot) betSpot->setVisible(false);
    // The root stays a child of its first spot and is only shifted, so the target is expressed in
    // that spot's space. This holds for repeated moves as well, because mSeatSpot does not change
    // here.
    const Vec2 target = mSeatSpot->convertToNodeSpace(seatSpot->convertToWorldSpace(Vec2::ZERO));
    std::weak_ptr<int> alive = mAlive;
    mSeatRoot->runAction(Sequence::create(
        MoveTo::create(std::max(duration, 0.0f), target), CallFunc::create([this, alive, selfSeat, betSpot] {
            // The view may be gone when the move ends. betSpot has no such guard, so the caller
            // has to keep it alive until then.
            if (!alive.lock() || !betSpot) return;
            // A folded seat has a different scale, which would put the stack in the wrong place
            // once the normal scale returns. The position is therefore worked out at the normal
            // scale, and the present one is put back afterwards.
            const float scale = mPlayerInfo->getScale();
            mPlayerInfo->setScale(mSeat == selfSeat ? kOwnScale : kOtherScale);
            PlaceBetStack(betSpot, "moved");
            betSpot->setVisible(true);
            mPlayerInfo->setScale(scale);
        })));
}
