/*
 * Builds sprite frames and animations through createAndInit; the list factory fills a fresh
 * animation through its own setters, so null frames are dropped and a negative delay becomes 0.
 */
#include "Stage/Animation.h"

namespace stage {

SpriteFrame* SpriteFrame::create(const std::string& name, const std::string& textureName, const Rect& rect) {
    return createAndInit<SpriteFrame>(name, textureName, rect);
}

bool SpriteFrame::init(const std::string& name, const std::string& textureName, const Rect& rect) {
    mName = name;
    mTextureName = textureName;
    mRect = rect;
    // The original size starts as the rect's size; a later setRect leaves it unchanged.
    mOriginalSize = rect.size;
    return true;
}

Animation* Animation::create() {
    return createAndInit<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    if (!a) return nullptr;
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

}  // namespace stage
