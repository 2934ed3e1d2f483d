/*
 * Turns rows of the effect table into sprites that run a frame animation. Init has to fill the map
 * first, since an unknown key plays nothing. The three public players go through NewEffectSprite,
 * which finds the row and has BuildAnimation load the atlas and collect the frames; they differ
 * mainly in the action they wrap round the animation: once and removed, for ever, or once and left
 * standing. The map is the only state and playing does not change it, so each call gets a sprite
 * and an animation of its own.
 */
#include "Table/VEffect.h"

#include <vector>

#include "Core/VDataTable.h"
#include "Stage/Actions.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"

V_SINGLETON_IMPL(VEffect)

bool VEffect::Init() {
    // std::move is only a cast here: operator[] has copied the key into the map before the
    // assignment empties d.
    return VDataTable::ReadTable<VEffectData>(kFile,
                                              [this](VEffectData&& d) { mEffects[d.key] = std::move(d); });
}

stage::Animation* VEffect::BuildAnimation(const VEffectData& data) {
    auto* cache = stage::SpriteFrameCache::getInstance();
    // The atlas must be in the cache before the loop, which looks frames up by name only.
    cache->addSpriteFramesWithFile("effect/" + data.key + ".plist", "effect/" + data.key + ".png");
    std::vector<stage::SpriteFrame*> frames;
    for (int32_t i = 0; i < data.frame; ++i) {
        // A missing frame closes up rather than leaving a gap: 8 frames at 0.1 s with one missing
        // run 0.7 s, not 0.8 s.
        if (stage::SpriteFrame* f = cache->getSpriteFrameByName(VDataTable::FillPattern(data.frameName, i)))
            frames.push_back(f);
        else
            stage::log("can't find animation key=%s when loading frame=%d ", data.key.c_str(), i);
    }
    return stage::Animation::createWithSpriteFrames(frames, data.delayPerUnit);
}

// Sets `animation` only when it returns a sprite, so callers test the sprite before they use the
// animation.
stage::Sprite* VEffect::NewEffectSprite(const std::string& key, stage::Animation*& animation) const {
    auto it = mEffects.find(key);
    if (it == mEffects.end()) return nullptr;
    stage::Sprite* sprite = stage::Sprite::create();
    if (sprite) animation = BuildAnimation(it->second);
    return sprite;
}

// Plays once, then removes itself. Without a parent nothing is shown.
bool VEffect::ShowEffect(const std::string& key, stage::Node* parent, const stage::Vec2& position,
                         float scale) const {
    stage::Animation* animation = nullptr;
    stage::Sprite* sprite = NewEffectSprite(key, animation);
    if (!sprite) return false;
    sprite->runAction(
        stage::Sequence::create(stage::Animate::create(animation), stage::RemoveSelf::create()));
    if (parent) PlaceCentred(sprite, parent, position, scale);
    return true;
}

stage::Sprite* VEffect::CreateLoopEffect(const std::string& key, stage::Node* parent,
                                         const stage::Vec2& position, float scale) const {
    stage::Animation* animation = nullptr;
    stage::Sprite* sprite = NewEffectSprite(key, animation);
    if (!sprite) return nullptr;
    sprite->runAction(stage::RepeatForever::create(stage::Animate::create(animation)));
    if (parent) parent->addChild(sprite);
    // Placed even without a parent, so a caller may add the sprite later; CreateEffectShowEnd
    // places its sprite only under a parent.
    sprite->setPosition(position);
    sprite->setScale(scale);
    return sprite;
}

// Plays once and stays on its last frame.
stage::Sprite* VEffect::CreateEffectShowEnd(const std::string& key, stage::Node* parent,
                                            const stage::Vec2& position, float scale) const {
    stage::Animation* animation = nullptr;
    stage::Sprite* sprite = NewEffectSprite(key, animation);
    if (!sprite) return nullptr;
    sprite->runAction(stage::Animate::create(animation));
    if (parent) PlaceCentred(sprite, parent, position, scale);
    return sprite;
}

void VEffect::PlaceCentred(stage::Sprite* sprite, stage::Node* parent, const stage::Vec2& position,
                           float scale) {
    parent->addChild(sprite);
    sprite->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    sprite->setPosition(position);
    sprite->setScale(scale);
}
