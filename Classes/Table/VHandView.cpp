/*
 * Shows a row of cards and animates dealing and turning them, either as a player's hand or as the
 * common cards on the table. The sprites are children of the row and are listed in mCards in card
 * order, so a card's index finds its sprite. A hand gets its two sprites through AddToVector
 * before it can be dealt, while the common cards make sprites as they need them and reuse them
 * later. Timed steps run as actions on the row and start the moves and turns on the sprites. Cards
 * are dealt back up and turned by a later step.
 */
#include "Table/VHandView.h"

#include <algorithm>
#include <memory>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Stage/Actions.h"
#include "Stage/Audio.h"
#include "Stage/Ref.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"

using namespace stage;

namespace {
constexpr const char* kDealSound = "sound/hand_poker.mp3";
constexpr const char* kCommonSound = "Sound/deal_card.wav";
constexpr const char* kCommonSoundSetting = "soundEnabled";
}  // namespace

// Returns null when allocation or init fails. The new row is autoreleased, so the caller must add
// it to a parent or retain it to keep it.
VHandView* VHandView::create() {
    auto* row = new (std::nothrow) VHandView();
    if (row && row->init()) {
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

bool VHandView::init() {
    return Node::init();
}

VHandView::~VHandView() = default;

// Common cards lie side by side from x = 50: with a width of 100, index 3 stands at 350.
Vec2 VHandView::CommonPosition(float cardWidth, int index) {
    return Vec2(cardWidth * static_cast<float>(index) + 50, 0);
}

// Cards here overlap, each 40% of a width after the last: with a width of 100, indexes 0, 1 and 2
// stand at -65, -25 and 15.
float VHandView::HandTypeX(float cardWidth, int index) {
    return cardWidth * static_cast<float>(index) / 2.5f - 65;
}

// Null and sprites already in the row are ignored, since a duplicate would shift the card indexes.
// The sprite keeps its position, which DealCards later uses as its resting place.
void VHandView::AddToVector(Sprite* sprite) {
    if (!sprite || std::find(mCards.begin(), mCards.end(), sprite) != mCards.end()) return;
    RefPtr<Sprite> keep(sprite);  // alive while it has no parent
    if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
    addChild(sprite);
    mCards.push_back(sprite);
}

// The sprite is made with the back, which is what a default VCard stands for, and then given its
// face. Passing VCard() therefore leaves it back up. Returns null when no sprite could be made.
Sprite* VHandView::NewCardSprite(const VCard& card) {
    Sprite* sprite = Sprite::create(VHelper::GetCardResName(VCard()));
    if (sprite) ShowFace(sprite, card);
    return sprite;
}

void VHandView::ShowFace(Sprite* sprite, const VCard& card) {
    sprite->setTexture(VHelper::GetCardResName(card));
}

void VHandView::ShowBack(Sprite* sprite) {
    sprite->setTexture(VHelper::GetCardResName(VCard()));
}

// A quarter turn about the vertical axis, the face, a half turn back at once, a quarter turn on:
// face up at the starting angle.
void VHandView::Flip(Sprite* sprite, const VCard& card) {
    const float quarter = kFlipTime / 2;
    // The face is swapped while the card stands edge-on, so the change is not seen. The instant
    // half turn back keeps the face from appearing mirrored, and the angles add up to 90 - 180 +
    // 90 = 0.
    sprite->runAction(Sequence::create(RotateBy::create(quarter, Vec3(0, 90, 0)),
                                       CallFunc::create([sprite, card] { ShowFace(sprite, card); }),
                                       RotateBy::create(0, Vec3(0, -180, 0)),
                                       RotateBy::create(quarter, Vec3(0, 90, 0))));
}

void VHandView::SetCards(const std::vector<VCard>& cards, bool) {
    // Only a row holding exactly two sprites counts as a hand; otherwise the call does nothing.
    if (mCards.size() != 2) return;
    const size_t n = std::min(cards.size(), mCards.size());
    for (size_t i = 0; i < n; ++i) {
        mCards[i]->setVisible(true);
        ShowFace(mCards[i], cards[i]);
    }
}

// Card i leaves worldPoint at delay + i * step, and all cards turn together after the last one.
// With two cards, no delay and a step of 0.2, they leave at 0 and 0.2 seconds and turn at 0.8.
void VHandView::DealCards(const std::vector<VCard>& cards, const Vec2& worldPoint, bool faceUp, float delay,
                          float step) {
    if (mCards.size() != 2) return;
    const Vec2 start = convertToNodeSpace(worldPoint);
    // Only as many cards as there are sprites.
    const size_t dealt = std::min(cards.size(), mCards.size());
    for (size_t i = 0; i < dealt; ++i) {
        Sprite* sprite = mCards[i];
        runAction(Sequence::create(
            DelayTime::create(static_cast<float>(i) * step + delay), CallFunc::create([sprite, start] {
                VAudio::PlayEffect(kDealSound);
                // The resting place is read only when the card's turn comes, just before it is
                // moved to the start, so the sprite must stand at rest by then.
                const Vec2 target = sprite->getPosition();
                sprite->setVisible(true);
                ShowBack(sprite);
                sprite->setPosition(start);
                sprite->runAction(EaseSineOut::create(MoveTo::create(kDealMoveTime, target)));
            })));
    }
    // A copy, because the turning step runs after this call has returned and the caller's list may
    // be gone.
    const std::vector<VCard> faces(cards.begin(), cards.begin() + static_cast<long>(dealt));
    runAction(Sequence::create(DelayTime::create(static_cast<float>(dealt) * step + delay + 0.4f),
                               CallFunc::create([this, faces, faceUp] {
                                   if (!faceUp) return;
                                   for (size_t i = 0; i < faces.size() && i < mCards.size(); ++i)
                                       Flip(mCards[i], faces[i]);
                               })));
}

void VHandView::FlopRound(const std::vector<VCard>& cards, const Vec2& worldPoint, bool flag, float delay,
                          float step) {
    for (size_t i = 0; i < cards.size(); ++i)
        CommonCards(cards[i], static_cast<int>(i), worldPoint, flag, delay, step);
}

void VHandView::TurnRound(const VCard& card, const Vec2& worldPoint, bool flag, float delay, float step) {
    CommonCards(card, 3, worldPoint, flag, delay, step);
}

void VHandView::RiverRound(const VCard& card, const Vec2& worldPoint, bool flag, float delay, float step) {
    CommonCards(card, 4, worldPoint, flag, delay, step);
}

void VHandView::CommonCards(const VCard& card, int index, const Vec2& worldPoint, bool, float delay,
                            float step) {
    if (index < 0) return;
    const Vec2 start = convertToNodeSpace(worldPoint);
    // The flip turns the sprite the placing step actually used (reused or made); whichever of the
    // two steps comes second does the turn.
    struct Placed {
        RefPtr<Sprite> sprite;
        bool flipDue = false;
    };
    // Shared by two separate actions that both run after this call has returned; it lives until
    // the later one is done with it.
    auto placed = std::make_shared<Placed>();
    runAction(Sequence::create(
        DelayTime::create(static_cast<float>(index) * step + delay),
        CallFunc::create([this, placed, card, index, start] {
            Sprite* sprite = nullptr;
            // A sprite left from an earlier hand is shown again with its back; only a missing one
            // is made and appended.
            if (static_cast<size_t>(index) < mCards.size()) {
                sprite = mCards[static_cast<size_t>(index)];
                sprite->setVisible(true);
                ShowBack(sprite);
            } else {
                sprite = NewCardSprite(VCard());
                if (!sprite) return;
                addChild(sprite);
                mCards.push_back(sprite);
            }
            sprite->setPosition(start);
            if (Settings::getInstance()->getBoolForKey(kCommonSoundSetting, false))
                AudioEngine::getInstance()->playEffect(kCommonSound, false, 1.0f, 0.0f, 1.0f);
            const float w = sprite->getContentSize().width;
            sprite->runAction(EaseSineOut::create(MoveTo::create(kDealMoveTime, CommonPosition(w, index))));
            // Holding a reference keeps the sprite alive until the turning step, even if the row
            // drops it before then.
            placed->sprite = sprite;
            if (placed->flipDue) Flip(sprite, card);
        })));
    // The turn time does not depend on the index, so the flop's cards turn together. With no delay
    // and a step of 0.2 it comes at 0.7 seconds: the turn card is placed at 0.6, but the river
    // card only at 0.8, so flipDue makes the placing step turn it.
    runAction(Sequence::create(DelayTime::create(delay + step + 0.5f), CallFunc::create([placed, card] {
                                   if (placed->sprite)
                                       Flip(placed->sprite.get(), card);
                                   else
                                       placed->flipDue = true;
                               })));
}

void VHandView::SetCommonCards(const std::vector<VCard>& cards) {
    for (size_t i = 0; i < cards.size(); ++i) {
        Sprite* sprite = nullptr;
        if (i < mCards.size()) {
            sprite = mCards[i];
            sprite->setVisible(true);
            ShowFace(sprite, cards[i]);
        } else {
            sprite = NewCardSprite(cards[i]);
            // Stopping here keeps indexes and sprites in step; going on would append later cards
            // at the wrong index.
            if (!sprite) return;
            addChild(sprite);
            mCards.push_back(sprite);
        }
        // Reused sprites are placed too, since one may still stand at the dealing point.
        sprite->setPosition(CommonPosition(sprite->getContentSize().width, static_cast<int>(i)));
    }
}

void VHandView::SetHandType(const std::vector<VCard>& cards, bool) {
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i < mCards.size()) {
            mCards[i]->setVisible(true);
            ShowFace(mCards[i], cards[i]);
            continue;
        }
        Sprite* sprite = NewCardSprite(cards[i]);
        if (!sprite) return;
        // Only new sprites are given a place; reused ones stay where they are.
        sprite->setPositionX(HandTypeX(sprite->getContentSize().width, static_cast<int>(i)));
        addChild(sprite);
        mCards.push_back(sprite);
    }
}

void VHandView::ShowHandCards(const std::vector<VCard>& cards, bool) {
    // Turns the cards only when there is exactly one for each sprite. Hidden sprites are not made
    // visible by this.
    if (cards.size() != mCards.size()) return;
    for (size_t i = 0; i < cards.size(); ++i) Flip(mCards[i], cards[i]);
}

void VHandView::HideCards() {
    // The sprites stay in the row and in mCards, so the next cards can reuse them.
    for (Sprite* sprite : mCards) sprite->setVisible(false);
}
