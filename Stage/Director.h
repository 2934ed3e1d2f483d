#pragma once
// The director: the window, the one running scene and the frame loop.
//
// Frame phases, in this order, for each step(dt) while animating:
//   1. MainThreadQueue  functions queued with Scheduler::runOnMainThread before the frame began
//   2. Delivery         frame hooks of that phase (network replies are handed over here)
//   3. Scheduler        per-frame updates by priority, then keyed interval callbacks
//   4. Actions          every running action advances by dt
//   5. EndOfFrame       frame hooks of that phase
//   6. the autorelease pool is drained
// Input (touches, keys) and custom events are dispatched when they are injected, between frames.
// While paused, phases 3 and 4 are skipped; while the animation is stopped or after end(), step()
// runs nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The window. Its frame is the device's pixel size; the design resolution is what the scene sees.
class View : public Ref {
public:
    static View* create(const std::string& name);
    bool init(const std::string& name);
    const std::string& getName() const { return mName; }

    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return mFrameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return mDesignSize; }
    ResolutionPolicy getResolutionPolicy() const { return mPolicy; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    // Where the design area lies in the frame (show-all: centred, with empty borders).
    const Rect& getViewportRect() const { return mViewport; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // A frame pixel (origin top left, as a device reports touches) to design coordinates.
    Vec2 frameToDesign(const Vec2& framePoint) const;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    void updateScale();
    std::string mName;
    Size mFrameSize{1280, 720};
    Size mDesignSize{1280, 720};
    ResolutionPolicy mPolicy = ResolutionPolicy::SHOW_ALL;
    float mScaleX = 1, mScaleY = 1;
    Rect mViewport{0, 0, 1280, 720};
};

enum class FramePhase { Delivery, EndOfFrame };

class Director {
public:
    static Director* getInstance();

    View* getOpenGLView() const { return mView.get(); }
    void setOpenGLView(View* view);
    // The design size (1280 x 720 unless the view says otherwise).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return mContentScaleFactor; }
    void setContentScaleFactor(float factor) { mContentScaleFactor = factor > 0 ? factor : 1.0f; }

    void setAnimationInterval(double seconds) { mAnimationInterval = seconds > 0 ? seconds : 1.0 / 60; }
    double getAnimationInterval() const { return mAnimationInterval; }
    void startAnimation() { mAnimating = true; }
    void stopAnimation() { mAnimating = false; }
    bool isAnimating() const { return mAnimating; }
    void pause() { mPaused = true; }
    void resume() { mPaused = false; }
    bool isPaused() const { return mPaused; }
    // Records the request and stops the frame loop for good.
    void end() { mEnded = true; }
    bool isEnded() const { return mEnded; }

    // Enters the scene at once: its enter and enter-transition-finished callbacks run inside this
    // call, with getRunningScene() already returning it. A second call replaces the scene.
    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return mRunningScene; }

    Scheduler* getScheduler() const { return mScheduler.get(); }
    ActionManager* getActionManager() const { return mActionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return mEventDispatcher.get(); }

    // One frame of dt seconds (see the phases above). Returns false when no frame ran.
    bool step(float dt);
    // n frames of the animation interval.
    void stepFrames(int frames);
    // Frames of the animation interval covering `seconds` (the last one shorter if needed).
    void advance(double seconds);
    uint64_t getTotalFrames() const { return mTotalFrames; }
    double getTotalTime() const { return mTotalTime; }
    float getDeltaTime() const { return mDeltaTime; }

    // A hook called in its phase of every frame with the frame's dt. Returns an id for removal.
    int addFrameHook(FramePhase phase, std::function<void(float)> hook);
    void removeFrameHook(int id);

    // Back to a fresh engine: the running scene exits and is cleaned up and released, every
    // schedule, action, listener and queued function is dropped, the pool is drained and the flags
    // and counters are reset. The view and the frame hooks stay.
    void reset();

private:
    Director();
    ~Director();
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void(float)> fn;
    };
    void runHooks(FramePhase phase, float dt);

    RefPtr<View> mView;
    Scene* mRunningScene = nullptr;  // retained
    std::unique_ptr<Scheduler> mScheduler;
    std::unique_ptr<ActionManager> mActionManager;
    std::unique_ptr<EventDispatcher> mEventDispatcher;
    std::vector<Hook> mHooks;
    int mNextHookId = 1;
    double mAnimationInterval = 1.0 / 60;
    float mContentScaleFactor = 1.0f;
    bool mAnimating = true, mPaused = false, mEnded = false;
    uint64_t mTotalFrames = 0;
    double mTotalTime = 0;
    float mDeltaTime = 0;
};

}  // namespace stage
