/*
 * Plays thrown emoji in two steps. PlayEmoji turns one action row into timed sequences on the two
 * seats' nodes, and the steps of these sequences call PlayAnimate, which turns one unit row into a
 * sprite that animates or moves as its kind says and then removes itself. Init must have built
 * both maps, or nothing plays. Kinds 2 and 6 also need the layer from SetEmojiLayer, because their
 * sprites leave the start node and cross the table there. The maps and the layer are the shared
 * state; no record is kept of running sprites.
 */
#include "Table/VEmoji.h"

#include <vector>

#include "Core/VDataTable.h"
#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"

V_SINGLETON_IMPL(VEmoji)

namespace {
using stage::CallFunc;
using stage::DelayTime;
using stage::RemoveSelf;
using stage::Sequence;

// Appends to `frames` what the cache holds, so the caller loads the atlas or atlases first. Frame
// names carry the folder: name "egg" with pattern "egg_%d.png" asks for "pdir/face/egg/egg_0.png"
// first.
void AddFrames(const std::string& name, const std::string& frameName, int frameNum,
               std::vector<stage::SpriteFrame*>& frames) {
    auto* cache = stage::SpriteFrameCache::getInstance();
    const std::string folder = "pdir/face/" + name + "/";
    for (int i = 0; i < frameNum; ++i) {
        const std::string full = folder + VDataTable::FillPattern(frameName, i);
        if (stage::SpriteFrame* f = cache->getSpriteFrameByName(full))
            frames.push_back(f);
        else
            stage::log("can't find animation key=%s when loading frame=%d ", full.c_str(), i);
    }
}

// Takes the sprite from its parent onto the layer, at the same place on screen.
void MoveOntoLayer(stage::Sprite* sprite, stage::Node* layer) {
    // Removal drops the parent's reference; without this one the sprite could be destroyed before
    // the layer takes it.
    stage::RefPtr<stage::Sprite> keep(sprite);
    // Must be read while the sprite still hangs under its old parent, whose position and scale go
    // into the result.
    const stage::Vec2 world = sprite->convertToWorldSpace(stage::Vec2(0, 0));
    const stage::Vec2 local = layer->convertToNodeSpace(world);
    // False leaves the sprite's actions in place, as it only changes parents.
    sprite->removeFromParentAndCleanup(false);
    layer->addChild(sprite);
    sprite->setPosition(local);
}

// The target node's origin in the layer's space.
stage::Vec2 GoalOnLayer(stage::Node* target, stage::Node* layer) {
    return layer->convertToNodeSpace(target->convertToWorldSpace(stage::Vec2(0, 0)));
}

// The picture is loaded as a step of the sprite's sequence, so the sprite shows nothing while its
// delay runs. The path is copied into the call, which therefore does not depend on the table row
// staying in the map.
CallFunc* LoadPicture(stage::Sprite* sprite, const std::string& frameName) {
    const std::string file = "Emoji/Image/" + frameName;
    // The call runs as the sprite's own action, so the sprite is alive while it runs.
    return CallFunc::create([sprite, file] { sprite->setTexture(file); });
}
}  // namespace

// When the unit table fails, mActions stays as it was: null on a first run, which makes PlayEmoji
// return at once. In both calls emplace builds the key before it moves the row, and leaves an
// existing id alone.
bool VEmoji::Init() {
    mEmojis = std::make_unique<UnitMap>();
    UnitMap& units = *mEmojis;
    const bool unitsRead = VDataTable::ReadTable<VEmojiData>(
        kUnitFile, [&units](VEmojiData&& d) { units.emplace(d.id, std::move(d)); });
    if (!unitsRead) return false;

    mActions = std::make_unique<ActionMap>();
    ActionMap& actions = *mActions;
    return VDataTable::ReadTable<VActionEmojiData>(
        kActionFile, [&actions](VActionEmojiData&& d) { actions.emplace(d.id, std::move(d)); });
}

stage::Animation* VEmoji::CreateAnimate(const std::string& name, const std::string& frameName, int frameNum,
                                        float delayPerUnit, unsigned loops) {
    stage::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("par/" + name + ".plist",
                                                                    "par/" + name + ".png");
    std::vector<stage::SpriteFrame*> frames;
    AddFrames(name, frameName, frameNum, frames);
    return stage::Animation::createWithSpriteFrames(frames, delayPerUnit, loops);
}

// The unit's frames are spread over two atlases. Both go into the one cache, so AddFrames can
// count through the frames without knowing which atlas holds which.
stage::Animation* VEmoji::CreateAnimate1(const std::string& name, const std::string& frameName, int frameNum,
                                         float delayPerUnit) {
    auto* cache = stage::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("par/" + name + "_01.plist", "par/" + name + "_01.png");
    cache->addSpriteFramesWithFile("par/" + name + "_02.plist", "par/" + name + "_02.png");
    std::vector<stage::SpriteFrame*> frames;
    AddFrames(name, frameName, frameNum, frames);
    return stage::Animation::createWithSpriteFrames(frames, delayPerUnit, 1);
}

// The three sequences start together and the hit does not wait for the flight, so the row's
// delays, or those of its units, have to cover the flying time. With sendBegDelay 0.5 and
// sendflyDelay 1, sendBeg plays at 0 s, sendfly at 0.5 s and sendEnd at 1.5 s. The result is 0 on
// every path and does not tell whether anything played.
int VEmoji::PlayEmoji(stage::Node* start, stage::Node* target, int emojiId) {
    if (!mActions || !start || !target) return 0;
    auto it = mActions->find(emojiId);
    if (it == mActions->end()) return 0;
    const VActionEmojiData& a = it->second;

    // The sender's steps keep the target node alive: it may leave the table before they run.
    stage::RefPtr<stage::Node> to(target);
    // `start` can stay a plain pointer because these calls run as its own actions; each step
    // copies `to` and so holds the target.
    auto play = [this, start, to](int unit) {
        return CallFunc::create([=] { PlayAnimate(start, to.get(), unit); });
    };
    start->runAction(Sequence::create(play(a.sendBeg), DelayTime::create(a.sendBegDelay), play(a.sendfly),
                                      DelayTime::create(a.sendflyDelay), play(a.sendEnd)));
    // A sequence of its own, so that the flight can overlap the sender's steps.
    start->runAction(Sequence::create(DelayTime::create(a.flyBegDelay), play(a.fly)));

    // The hit runs on the target node, so it goes with it.
    auto hit = [this, target](int unit) {
        return CallFunc::create([=] { PlayAnimate(target, target, unit); });
    };
    target->runAction(Sequence::create(hit(a.hitBeg), DelayTime::create(a.hitBegDelay), hit(a.hitfly),
                                       DelayTime::create(a.hitflyDelay), hit(a.hitEnd)));
    return 0;
}

// An id without a row plays nothing, so a script step may name one. The kind decides which node
// carries the sprite and which fields of the row count.
void VEmoji::PlayAnimate(stage::Node* start, stage::Node* target, int unitId) {
    if (!mEmojis || !start || !target) return;
    auto it = mEmojis->find(unitId);
    if (it == mEmojis->end()) return;
    const VEmojiData& u = it->second;
    stage::Sprite* sprite = stage::Sprite::create();
    if (!sprite) return;
    const stage::Vec2 offset(u.offsetX, u.offsetY);

    switch (u.etype) {
        // The sprite stays a child of the start node, so it moves with the seat. Kind 7 is the
        // same with two atlases.
        case 1: {
            stage::Animation* animation = CreateAnimate(u.name, u.frameName, u.frameNum, u.delayPerUnit, 1);
            start->addChild(sprite);
            sprite->setPosition(offset);
            sprite->runAction(Sequence::create(DelayTime::create(u.delay), stage::Animate::create(animation),
                                               RemoveSelf::create()));
            break;
        }
        case 2: {
            // Without a layer there is nowhere to fly.
            if (!mEmojiLayer) return;
            // Added to the start node first, so that the offset is measured in that node's space;
            // MoveOntoLayer then keeps the screen position. The scale set here applies within the
            // layer from then on.
            start->addChild(sprite);
            sprite->setScale(u.scale);
            sprite->setPosition(offset);
            MoveOntoLayer(sprite, mEmojiLayer);
            // The goal is fixed now, before the delay: a target that moves later is not followed.
            const stage::Vec2 goal = GoalOnLayer(target, mEmojiLayer);
            sprite->runAction(Sequence::create(DelayTime::create(u.delay), LoadPicture(sprite, u.frameName),
                                               stage::MoveTo::create(u.time, goal), RemoveSelf::create()));
            break;
        }
        // Slides left from the start node's origin by one window width, in that node's space: with
        // a window 1280 wide, from (0, 0) to (-1280, 0). The target plays no part.
        case 3: {
            const float width = stage::Director::getInstance()->getWinSize().width;
            start->addChild(sprite);
            sprite->setPosition(0, 0);
            sprite->runAction(Sequence::create(DelayTime::create(u.delay), LoadPicture(sprite, u.frameName),
                                               stage::MoveTo::create(u.time, stage::Vec2(-width, 0)),
                                               RemoveSelf::create()));
            break;
        }
        // Hangs on the target and comes in diagonally to its origin. The window width serves for
        // both axes: 1280 wide starts at (640, 640). The wait is a fixed 0.2 s, not the row's
        // delay.
        case 4: {
            const float width = stage::Director::getInstance()->getWinSize().width;
            target->addChild(sprite);
            sprite->setPosition(width / 2, width / 2);
            sprite->runAction(Sequence::create(DelayTime::create(0.2f), LoadPicture(sprite, u.frameName),
                                               stage::MoveTo::create(u.time, stage::Vec2(0, 0)),
                                               RemoveSelf::create()));
            break;
        }
        // Blinks twice within one second at the start node's origin; offset, scale and target are
        // not used.
        case 5: {
            start->addChild(sprite);
            sprite->setPosition(0, 0);
            sprite->runAction(Sequence::create(DelayTime::create(u.delay), LoadPicture(sprite, u.frameName),
                                               stage::Blink::create(1.0f, 2), RemoveSelf::create()));
            break;
        }
        case 6: {
            if (!mEmojiLayer) return;
            // Zero and negative counts become one; cast straight to unsigned, -1 would be a huge
            // number of loops.
            const unsigned loops = u.bloop > 0 ? static_cast<unsigned>(u.bloop) : 1u;
            stage::Animation* animation =
                CreateAnimate(u.name, u.frameName, u.frameNum, u.delayPerUnit, loops);
            start->addChild(sprite);
            sprite->setScale(u.scale);
            sprite->setPosition(offset);
            MoveOntoLayer(sprite, mEmojiLayer);
            const stage::Vec2 goal = GoalOnLayer(target, mEmojiLayer);
            // Flight and animation start at once, without the row's delay.
            sprite->runAction(
                stage::Spawn::create(stage::Animate::create(animation), stage::MoveTo::create(u.time, goal)));
            // Removal follows the flight, not the animation, hence a sequence apart from the
            // spawn, which lasts as long as its longer part. With 10 frames at 0.05 s and 3 loops
            // the animation needs 1.5 s; a time of 1 s cuts it off on arrival.
            sprite->runAction(Sequence::create(DelayTime::create(u.time), RemoveSelf::create()));
            break;
        }
        case 7: {
            stage::Animation* animation = CreateAnimate1(u.name, u.frameName, u.frameNum, u.delayPerUnit);
            start->addChild(sprite);
            sprite->setPosition(offset);
            sprite->runAction(Sequence::create(DelayTime::create(u.delay), stage::Animate::create(animation),
                                               RemoveSelf::create()));
            break;
        }
        default:
            break;
    }
}
