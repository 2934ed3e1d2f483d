#pragma once
// Sprites, the sprite-frame cache and the animation cache.
//
// A sprite shows a texture (or a rectangle of one, or a sprite frame). Its content size is the
// rectangle's size. Creating a sprite from a missing picture or frame gives null; setting a
// missing picture on an existing sprite logs and leaves the sprite as it was.
#include <map>
#include <set>
#include <string>

#include "Stage/Animation.h"
#include "Stage/Node.h"
#include "Stage/Texture.h"

namespace stage {

class Sprite : public Node, public SpriteFrameTarget {
public:
    STAGE_CREATE_FUNC(Sprite)
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the cache holds no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    bool init(const std::string& file) { return initWithFile(file); }
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // False (and nothing changes) when the picture is missing.
    bool setTexture(const std::string& file);
    // The sprite takes the texture's size; the texture rectangle is reset to the whole texture.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return mTexture.get(); }
    // The picture shown: the texture's name (empty when none).
    std::string getTextureName() const { return mTexture ? mTexture->getName() : mFrameTextureName; }

    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return mTextureRect; }

    void setSpriteFrame(SpriteFrame* frame) override;
    SpriteFrame* getSpriteFrame() const override { return mSpriteFrame.get(); }
    // Name of the frame shown last (empty when the sprite shows a plain texture).
    std::string getSpriteFrameName() const { return mSpriteFrame ? mSpriteFrame->getName() : std::string(); }
    int getSpriteFrameChanges() const { return mFrameChanges; }

    void setFlippedX(bool flipped) { mFlippedX = flipped; }
    void setFlippedY(bool flipped) { mFlippedY = flipped; }
    bool isFlippedX() const { return mFlippedX; }
    bool isFlippedY() const { return mFlippedY; }

private:
    RefPtr<Texture2D> mTexture;
    RefPtr<SpriteFrame> mSpriteFrame;
    std::string mFrameTextureName;
    Rect mTextureRect;
    bool mFlippedX = false, mFlippedY = false;
    int mFrameChanges = 0;
};

// Frames by name. Atlases come from the asset manifest; adding one again is cheap and changes nothing.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Adds the frames of the manifest's atlas of that plist; logs when the atlas is unknown.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile = "");
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return mLoaded.count(plist) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name) { mFrames.erase(name); }
    void removeSpriteFrames();
    size_t size() const { return mFrames.size(); }

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> mFrames;
    std::set<std::string> mLoaded;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { mAnimations.erase(name); }
    void removeAll() { mAnimations.clear(); }

private:
    AnimationCache() = default;
    std::map<std::string, RefPtr<Animation>> mAnimations;
};

}  // namespace stage
