/*
 * Builds sprites from textures or sprite frames and keeps named frames and animations in two
 * shared caches. The create functions allocate, run an init function that chooses what is shown,
 * and hand the sprite to the autorelease pool only if that succeeded. A sprite shows either a
 * texture or a frame: setting one clears the other, and the content size follows. Atlas frames
 * must be in the frame cache before a sprite can be created by frame name.
 */
#include "Stage/Sprite.h"

#include "Stage/AssetManifest.h"
#include "Stage/Log.h"

namespace stage {

Sprite* Sprite::create(const std::string& file) {
    return createAndInit<Sprite>(file);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = new (std::nothrow) Sprite();
    // A failed init leaves the sprite out of the autorelease pool, so it is deleted directly
    // below.
    if (sprite && sprite->initWithTexture(texture)) return static_cast<Sprite*>(sprite->autorelease());
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->initWithSpriteFrame(frame)) return static_cast<Sprite*>(sprite->autorelease());
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("stage: no sprite frame \"%s\" in the cache", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    // Positions refer to the sprite's centre. The other init functions call this one first, and as
    // it is virtual, a subclass's override runs there too.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    init();
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("stage: Sprite: missing picture \"%s\"", file.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    init();
    if (!texture) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    // setSpriteFrame ignores null, so without this check a null frame would give a sprite that
    // shows nothing instead of a failure.
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("stage: Sprite: missing picture \"%s\"", file.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    mTexture = texture;
    // Drops the frame and its texture name, so getTextureName and getSpriteFrameName no longer
    // report the earlier frame.
    mSpriteFrame.reset();
    mFrameTextureName.clear();
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
    mTextureRect = rect;
    setContentSize(rect.size);
}

// Null leaves the sprite unchanged. Setting the same frame again still counts as a frame change.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame until the method ends, so that replacing the members cannot free it while it
    // is still being read.
    RefPtr<SpriteFrame> keep(frame);
    mSpriteFrame = frame;
    mTexture.reset();
    mFrameTextureName = frame->getTextureName();
    ++mFrameChanges;
    mTextureRect = frame->getRect();
    // The size comes from the frame's original size, not its rectangle, so the two can differ;
    // setTextureRect would force them equal.
    setContentSize(frame->getOriginalSize());
}

// ---- sprite-frame cache ----
SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (mLoaded.count(plist)) return;
    const AssetManifest::Atlas* atlas = AssetManifest::getInstance()->findAtlas(plist);
    // An unknown atlas is not entered in mLoaded, so a later call looks it up again.
    if (!atlas) {
        log("stage: unknown atlas \"%s\"", plist.c_str());
        return;
    }
    // A texture name given by the caller takes the place of the one in the manifest.
    const std::string& texture = textureFile.empty() ? atlas->texture : textureFile;
    for (const AssetManifest::Frame& f : atlas->frames) {
        SpriteFrame* frame = SpriteFrame::create(f.name, texture, Rect(Vec2::ZERO, f.size));
        // A frame of the same name from an earlier atlas is replaced.
        if (frame) mFrames[f.name] = frame;
    }
    mLoaded.insert(plist);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) mFrames[name] = frame;
}

// The cache keeps its own reference; the caller gets a plain pointer.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = mFrames.find(name);
    return it == mFrames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    mFrames.clear();
    // Without this, adding an atlas again would return early and its frames would stay missing.
    mLoaded.clear();
}

// ---- animation cache ----
AnimationCache* AnimationCache::getInstance() {
    static AnimationCache instance;
    return &instance;
}

// A null animation is ignored and leaves an existing entry of that name in place.
void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) mAnimations[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = mAnimations.find(name);
    return it == mAnimations.end() ? nullptr : it->second.get();
}

}  // namespace stage
