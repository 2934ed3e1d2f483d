/*
 * Drives the popup for one seat: who sits there, buttons for a friend request and the profile, and
 * a strip of emoji to throw. Init binds the widgets once and builds the strip; UpdatePlayerInfo
 * then fills and shows the popup and records the seat and the account shown. The handlers that act
 * on the player compare this record with the seat's present player first, because the seat may
 * change hands while the popup is open. Close only hides the root, so widgets and strip serve the
 * next opening.
 */
#include "Table/VGamePlayerInfoView.h"

#include <cstdio>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Stage/ClippingNode.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VEmoji.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

// The popup's widgets are part of the table screen's controls.
constexpr const char* kSceneFile = "csb/table_ui_2.csb";

// Looked up afresh on each call, because the level can change while the table is open. Callers
// must cope with null.
const VVipLevelTemplate* LocalVipTemplate() {
    return VMallModule::Inst()->GetVipLevelTemplateByLevel(VLocalPlayer::Inst()->GetVipLevel());
}

// A widget somewhere under `root` (the scene does not fix its parent), logged when missing.
template <class T>
T* FindBelow(Node* root, const char* name) {
    // A node with the right name but another type counts as missing too. A null root gives null
    // without a log line.
    T* found = root ? dynamic_cast<T*>(root->findDescendantByName(name)) : nullptr;
    if (!found && root) log("%s: no widget \"%s\" under \"%s\"", kSceneFile, name, root->getName().c_str());
    return found;
}

void Tip(const char* key) {
    VMessage::Show(VLocalize::Inst()->GetText(key), VMessage::kTipColor);
}

}  // namespace

VGamePlayerInfoView* VGamePlayerInfoView::create() {
    return new (std::nothrow) VGamePlayerInfoView();
}

VGamePlayerInfoView::~VGamePlayerInfoView() = default;

// mRoot is set only after all lookups have succeeded, so after a failure Init may be called again.
// The second argument is not used.
bool VGamePlayerInfoView::Init(Node* root, int) {
    if (mRoot) return false;  // the strip's templates are gone after the first set-up
    const char* f = kSceneFile;
    auto* background = dynamic_cast<ui::Widget*>(root);
    if (!background) {
        log("%s: the seat popup has no root widget", f);
        return false;
    }
    // Every lookup first, so that a broken scene file changes nothing.
    auto* panel = VFindWidget<ui::Widget>(background, "Panel_19", f);
    auto* addFriend = VFindWidget<ui::Button>(panel, "Button_15", f);
    auto* strip = VFindWidget<ui::ScrollView>(panel, "ScrollView_2", f);
    auto* unused = VFindWidget<ui::Button>(panel, "Button_16", f);
    auto* profile = VFindWidget<ui::Button>(panel, "Button_57", f);
    auto* frame = VFindWidget<ui::Widget>(panel, "Panel_20", f);
    auto* placeholderSpot = VFindWidget<Sprite>(frame, "Sprite_2", f);
    auto* cost = VFindWidget<ui::TextBMFont>(panel, "BitmapFontLabel_62", f);
    auto* locked = VFindWidget<ui::Widget>(strip, "Panel_36", f);
    auto* usable = VFindWidget<ui::Widget>(strip, "Panel_37", f);
    auto* sexes = FindBelow<ui::Widget>(background, "Image_sex_select_bg");
    auto* boy = VFindWidget<ui::Widget>(sexes, "Image_boy_select", f);
    auto* girl = VFindWidget<ui::Widget>(sexes, "Image_girl_select", f);
    auto* level = FindBelow<ui::Text>(background, "Label_level");
    auto* namePanel = FindBelow<ui::Widget>(background, "Panel_2");
    auto* name = VFindWidget<ui::Text>(namePanel, "Text_2", f);
    // sexes and namePanel serve only to reach boy, girl and name, which are tested in their place.
    if (!panel || !addFriend || !strip || !unused || !profile || !frame || !placeholderSpot || !cost ||
        !locked || !usable || !boy || !girl || !level || !name)
        return false;

    // 1: a click on the background closes the popup.
    std::weak_ptr<int> alive = mAlive;
    mRoot = background;
    // The widgets belong to the scene and may outlive this object. Each handler therefore holds a
    // weak reference to mAlive and does nothing once that has gone, before it touches `this`.
    background->addClickEventListener([this, alive](Ref*) {
        if (!alive.lock()) return;
        VAudio::PlayClickedEffect();
        Close();
    });

    // 2.
    mAddFriend = addFriend;
    addFriend->addClickEventListener([this, alive](Ref*) {
        if (alive.lock()) OnAddFriend();
    });
    mEmojiStrip = strip;
    strip->setScrollBarEnabled(false);
    unused->setEnabled(false);
    profile->addClickEventListener([this, alive](Ref*) {
        if (alive.lock()) OnProfile();
    });
    // Hidden but kept: its position is where the round avatar goes below.
    placeholderSpot->setVisible(false);
    cost->setString(std::to_string(VMallModule::Inst()->GetEmojiCost()));
    mBoyLook = boy;
    mGirlLook = girl;
    mLevelLabel = level;
    mNameLabel = name;

    // 3: one strip item per thrown emoji, in id order, usable or locked as the VIP level says.
    const float x0 = locked->getPositionX();
    // The two templates give the spacing. With locked at 60 and usable at 180 the step is 120, so
    // items stand at 60, 180, 300 and so on; five of them make the inner width 5 * 120 + 60 = 660.
    const float step = usable->getPositionX() - x0;
    const float y = locked->getPositionY();
    // Without a template for the level the flag keeps its value. It records the look the strip was
    // built with, and UpdatePlayerInfo restyles the items only when it changes.
    if (const VVipLevelTemplate* vip = LocalVipTemplate()) mEmojiAllowed = vip->EmojiEnabled;
    int count = 0;
    if (const VEmoji::ActionMap* actions = VEmoji::Inst()->GetActionData()) {
        for (const auto& [id, row] : *actions) {
            ui::Widget* item = (mEmojiAllowed ? usable : locked)->clone();
            if (!item) continue;
            // Before C++20 a lambda cannot capture a structured binding, hence the plain copy.
            const int emojiId = id;
            item->setTag(emojiId);
            item->addClickEventListener([this, alive, emojiId](Ref*) {
                if (alive.lock()) SendEmoji(emojiId);
            });
            item->setTouchEnabled(mEmojiAllowed);
            if (auto* icon = dynamic_cast<ui::ImageView*>(item->getChildByName("Image_20")))
                icon->loadTexture("Emoji/" + row.icon + ".png");
            item->setPosition(Vec2(static_cast<float>(count) * step + x0, y));
            strip->addChild(item);
            // Counts placed items only, so a failed clone leaves no gap in the row.
            ++count;
        }
    }
    // 4.
    strip->setInnerContainerSize(Size(static_cast<float>(count) * step + x0, 2 * y));
    // The templates can go only after the last clone. Left in, they would lie among the items and
    // be restyled with them by ApplyEmojiLook.
    strip->removeChild(locked);
    strip->removeChild(usable);

    // 5: the round avatar, the default picture fitted to the frame and clipped by the mask.
    if (Sprite* placeholder = Sprite::create(kDefaultAvatar)) {
        const float width = placeholder->getContentSize().width;
        // Slightly smaller than the frame: a frame 100 wide and a picture 200 wide give 0.5 - 0.02
        // = 0.48, so 96 on screen. A picture without width keeps scale 1 instead of dividing by
        // zero.
        const float s = width > 0 ? frame->getContentSize().width / width - 0.02f : 1.0f;
        placeholder->setScale(s);
        mAvatar = VUrlSprite::create(placeholder);
        ClippingNode* clip = ClippingNode::create();
        if (mAvatar && clip) {
            if (Sprite* stencil = Sprite::create(kAvatarMask)) {
                stencil->setScale(s);
                clip->setStencil(stencil);
            }
            // With threshold 0 the mask's transparent pixels cut the picture away, so its shape
            // clips and not its rectangle.
            clip->setAlphaThreshold(0);
            clip->setAnchorPoint(Vec2(0.5f, 0.5f));
            clip->setPosition(placeholderSpot->getPosition());
            clip->addChild(mAvatar);
            // The negative order draws the avatar beneath the frame's children of order 0 and
            // above.
            frame->addChild(clip, -1);
        } else {
            // An avatar outside the tree must not be kept. UpdatePlayerInfo tests for null, so the
            // popup works without a picture and Init still succeeds.
            mAvatar = nullptr;
        }
    }
    return true;
}

void VGamePlayerInfoView::UpdatePlayerInfo(int seat, Node*) {
    // Nothing is bound before a successful Init. A seat without a player leaves the popup as it
    // was, visible or not, still recorded for its former seat.
    if (!mRoot) return;
    // 1.
    if (const VTexasGamePlayerData* player = VGameModule::Inst()->GetPlayerData(seat)) {
        const VPlayerBaseData& base = player->Player.Base;
        mSeat = seat;
        mRoot->setVisible(true);
        mAddFriend->setEnabled(!VFriend::Inst()->IsInFriendList(base.AccountId));
        // 1 shows the boy, 2 the girl; with any other value both stay hidden.
        mBoyLook->setVisible(base.Sex == 1);
        mGirlLook->setVisible(base.Sex == 2);
        // "Lv.", at most 11 characters of a 32-bit number and the terminator make 15 bytes.
        char level[32];
        std::snprintf(level, sizeof(level), "%s%d", "Lv.", base.Level);
        mLevelLabel->setString(level);
        mNameLabel->setStringLimitDisplayWidth(base.Name,
                                               static_cast<int>(mNameLabel->getContentSize().width));
        if (mAvatar) {
            // Another player's face never stands for this one, not even while the picture loads.
            if (base.Icon.empty() || !mShownPlayer || base.AccountId != mShownAccountId)
                mAvatar->SetPicture(kDefaultAvatar);
            // On reopening for the same account the reset above is skipped, so the picture already
            // there stays instead of flashing back to the default.
            if (!base.Icon.empty()) mAvatar->SetUrlTexture(base.Icon, base.AccountId, false);
        }
        // Recorded only after the comparison above; set earlier, the account would always match
        // and the former player's picture would stay. mShownPlayer tells that an id has been
        // recorded at all.
        mShownAccountId = base.AccountId;
        mShownPlayer = true;
    }
    // 2: the strip follows the VIP level, which may have changed since the last opening.
    const VVipLevelTemplate* vip = LocalVipTemplate();
    // Also runs when the seat is empty. Without a template the strip keeps its last look.
    if (vip && vip->EmojiEnabled != mEmojiAllowed) {
        mEmojiAllowed = vip->EmojiEnabled;
        ApplyEmojiLook(mEmojiAllowed);
    }
}

// Makes items cloned from either template look alike, so the strip need not be rebuilt when the
// VIP level changes. A child that an item lacks is passed over.
void VGamePlayerInfoView::ApplyEmojiLook(bool allowed) {
    for (Node* child : mEmojiStrip->getChildren()) {
        auto* item = dynamic_cast<ui::Widget*>(child);
        if (!item) continue;
        if (Node* lock = item->getChildByName("Image_63")) lock->setVisible(!allowed);
        if (Node* icon = item->getChildByName("Image_20"))
            icon->setOpacity(allowed ? 255 : kLockedIconOpacity);
        item->setTouchEnabled(allowed);
    }
}

// Compares accounts, not just seats: if account 7 was shown at seat 3 and account 9 sits there
// now, the result is false. accountId is written only on true.
bool VGamePlayerInfoView::ShownPlayerStillSeated(int& accountId) const {
    const VTexasGamePlayerData* player = VGameModule::Inst()->GetPlayerData(mSeat);
    if (!player || !mShownPlayer || player->Player.Base.AccountId != mShownAccountId) return false;
    accountId = player->Player.Base.AccountId;
    return true;
}

void VGamePlayerInfoView::OnAddFriend() {
    VAudio::PlayClickedEffect();
    int accountId = 0;
    if (ShownPlayerStillSeated(accountId)) {
        // Asked again here, because the list may have changed since UpdatePlayerInfo enabled the
        // button. Account 0 gets no request, and the popup closes in every case.
        if (VFriend::Inst()->IsInFriendList(accountId))
            VMessageBox::Show(VLocalize::Inst()->GetText("friend_exist"), VMessageBox::Single, nullptr);
        else if (accountId != 0)
            VHallModule::Inst()->RequestFriend(accountId);
    }
    Close();
}

void VGamePlayerInfoView::OnProfile() {
    VAudio::PlayClickedEffect();
    int accountId = 0;
    // The answer opens the other player's profile on the table screen.
    if (ShownPlayerStillSeated(accountId)) VHallModule::Inst()->RequestPlayerDataInfo(accountId);
    Close();
}

// The order of the checks decides what the player sees: the two tips leave the popup open, a click
// for one's own seat passes silently, and a throw or a vanished player closes it.
void VGamePlayerInfoView::SendEmoji(int emojiId) {
    VAudio::PlayClickedEffect();
    if (!mRoot) return;
    VGameModule* table = VGameModule::Inst();
    // 1.
    if (table->GetPlayerState() == Table_PlayerState_None) {
        Tip("EmojiTips");
        return;
    }
    // 2.
    if (table->GetSnapshot().IsLocalPlayer(mSeat)) return;
    // The player the popup shows has gone from the seat: nothing is thrown at whoever sits there now.
    int accountId = 0;
    if (!ShownPlayerStillSeated(accountId)) {
        Close();
        return;
    }
    // 3.
    const VVipLevelTemplate* vip = LocalVipTemplate();
    if (!vip) return;
    // The level is read again rather than taken from mEmojiAllowed. Locked items take no touches,
    // so a click gets as far as the tip when the level changed after the strip was last styled.
    if (vip->EmojiEnabled) {
        // Only hands the seat and the emoji to the game module; no animation is started here.
        table->Emoji(mSeat, emojiId);
        Close();
    } else {
        Tip("VipTips");
    }
}

void VGamePlayerInfoView::Close() {
    // The seat and account record stays, which lets the next opening recognise the same player and
    // keep the picture.
    if (mRoot) mRoot->setVisible(false);
}
