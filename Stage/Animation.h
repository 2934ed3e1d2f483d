#pragma once
// Sprite frames and frame animations. A node shows frames when it implements SpriteFrameTarget
// (the sprite does); the Animate action drives it.
#include <string>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& name, const std::string& textureName, const Rect& rect);
    bool init(const std::string& name, const std::string& textureName, const Rect& rect);
    const std::string& getName() const { return mName; }
    const std::string& getTextureName() const { return mTextureName; }
    const Rect& getRect() const { return mRect; }
    void setRect(const Rect& rect) { mRect = rect; }
    const Size& getOriginalSize() const { return mOriginalSize; }
    void setOriginalSize(const Size& size) { mOriginalSize = size; }
    bool isRotated() const { return mRotated; }
    void setRotated(bool rotated) { mRotated = rotated; }

private:
    std::string mName, mTextureName;
    Rect mRect;
    Size mOriginalSize;
    bool mRotated = false;
};

// Implemented by nodes that display sprite frames.
class SpriteFrameTarget {
public:
    virtual ~SpriteFrameTarget() = default;
    virtual void setSpriteFrame(SpriteFrame* frame) = 0;
    virtual SpriteFrame* getSpriteFrame() const = 0;
};

// Frames shown one after another, delayPerUnit seconds each, `loops` times through the list.
// A loop count of 0 plays once. An empty list is allowed and shows nothing.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    bool init() { return true; }
    void addSpriteFrame(SpriteFrame* frame) {
        if (frame) mFrames.emplace_back(frame);
    }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return mFrames; }
    void setDelayPerUnit(float d) { mDelayPerUnit = d < 0 ? 0 : d; }
    float getDelayPerUnit() const { return mDelayPerUnit; }
    void setLoops(unsigned loops) { mLoops = loops; }
    unsigned getLoops() const { return mLoops; }
    unsigned getEffectiveLoops() const { return mLoops == 0 ? 1 : mLoops; }
    // Whether the node gets its original frame back when the animation ends (default: the last
    // frame stays).
    void setRestoreOriginalFrame(bool restore) { mRestoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return mRestoreOriginalFrame; }
    double getDuration() const { return double(mFrames.size()) * mDelayPerUnit * getEffectiveLoops(); }

private:
    std::vector<RefPtr<SpriteFrame>> mFrames;
    float mDelayPerUnit = 0;
    unsigned mLoops = 1;
    bool mRestoreOriginalFrame = false;
};

}  // namespace stage
