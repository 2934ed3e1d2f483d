#include "Stage/Animation.h"

namespace stage {

SpriteFrame* SpriteFrame::create(const std::string& name, const std::string& textureName, const Rect& rect) {
    return createAndInit<SpriteFrame>(name, textureName, rect);
}

bool SpriteFrame::init(const std::string& name, const std::string& textureName, const Rect& rect) {
    mName = name;
    mTextureName = textureName;
    mRect = rect;
    mOriginalSize = rect.size;
    return true;
}

Animation* Animation::create() {
    return createAndInit<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

}  // namespace stage
