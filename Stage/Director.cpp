/*
 * Holds the view scaling and the frame loop. View fits a design resolution into the frame under a
 * policy and recomputes scale and viewport when either is set; Director answers size queries from
 * it. A step runs in a fixed order: main-thread queue, delivery hooks, scheduler, actions, end
 * hooks, autorelease drain. A scene is retained while it runs and goes through its exit callbacks
 * and cleanup before it is released.
 */
#include "Stage/Director.h"

#include <algorithm>
#include <cmath>

#include "Stage/ActionManager.h"
#include "Stage/Events.h"
#include "Stage/Scene.h"
#include "Stage/Scheduler.h"

namespace stage {

namespace {
GLContextAttrs gContextAttrs;
}

// ---- View ----
View* View::create(const std::string& name) {
    return createAndInit<View>(name);
}

bool View::init(const std::string& name) {
    mName = name;
    updateScale();
    return true;
}

void View::setFrameSize(const Size& size) {
    // A size that isn't positive is ignored: a zero would make a scale zero, and frameToDesign
    // divides by both.
    if (size.width > 0 && size.height > 0) mFrameSize = size;
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    mDesignSize = Size(width, height);
    mPolicy = policy;
    updateScale();
}

void View::updateScale() {
    // An 800 by 600 frame and a 1280 by 720 design give sx 0.625 and sy 0.833. SHOW_ALL takes
    // 0.625, so the viewport is 800 by 450 with y origin 75; NO_BORDER takes 0.833, so it is about
    // 1067 wide with x origin -133.
    float sx = mFrameSize.width / mDesignSize.width, sy = mFrameSize.height / mDesignSize.height;
    switch (mPolicy) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        case ResolutionPolicy::NO_BORDER:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            break;
    }
    mScaleX = sx;
    mScaleY = sy;
    float w = mDesignSize.width * sx, h = mDesignSize.height * sy;
    mViewport = Rect((mFrameSize.width - w) / 2, (mFrameSize.height - h) / 2, w, h);
}

Size View::getVisibleSize() const {
    if (mPolicy == ResolutionPolicy::NO_BORDER)
        return Size(mFrameSize.width / mScaleX, mFrameSize.height / mScaleY);
    return mDesignSize;
}

Vec2 View::getVisibleOrigin() const {
    if (mPolicy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // Centres the visible part in the design: for an 800 by 600 frame and a 1280 by 720
        // design, 960 by 720 units are visible, so the origin is (160, 0).
        return Vec2((mDesignSize.width - v.width) / 2, (mDesignSize.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 View::frameToDesign(const Vec2& p) const {
    // Frame points count y downwards and design points upwards, so y is flipped before the
    // viewport offset and scale are undone.
    float yUp = mFrameSize.height - p.y;
    return Vec2((p.x - mViewport.origin.x) / mScaleX, (yUp - mViewport.origin.y) / mScaleY);
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) {
    gContextAttrs = attrs;
}
GLContextAttrs View::getGLContextAttrs() {
    return gContextAttrs;
}

// ---- Director ----
Director* Director::getInstance() {
    // Never destroyed: nodes released during exit still reach the scheduler and the dispatcher.
    static Director* instance = new Director;
    return instance;
}

Director::Director()
    : mScheduler(std::make_unique<Scheduler>()),
      mActionManager(std::make_unique<ActionManager>()),
      mEventDispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setOpenGLView(View* view) {
    mView = view;
}

Size Director::getWinSize() const {
    return mView ? mView->getDesignResolutionSize() : Size(1280, 720);
}
Size Director::getVisibleSize() const {
    return mView ? mView->getVisibleSize() : getWinSize();
}
Vec2 Director::getVisibleOrigin() const {
    return mView ? mView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::runWithScene(Scene* scene) {
    if (!scene || scene == mRunningScene) return;
    // Retained before the old scene's callbacks run, since these could drop the last other
    // reference to it.
    scene->retain();
    Scene* old = mRunningScene;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    mRunningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    // Released last, so the old scene outlives the new one's enter callbacks.
    if (old) old->release();
}

bool Director::step(float dt) {
    if (mEnded || !mAnimating) return false;
    if (dt < 0) dt = 0;
    mDeltaTime = dt;
    mScheduler->drainMainThreadQueue();
    runHooks(FramePhase::Delivery, dt);
    // While paused, the queue, the hooks and the drain still run, and the frame count and total
    // time still advance.
    if (!mPaused) {
        mScheduler->update(dt);
        mActionManager->update(dt);
    }
    runHooks(FramePhase::EndOfFrame, dt);
    // Comes after the end hooks, so that objects autoreleased during the frame are still there for
    // them.
    AutoreleasePool::getInstance().drain();
    ++mTotalFrames;
    mTotalTime += dt;
    return true;
}

void Director::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) step(static_cast<float>(mAnimationInterval));
}

void Director::advance(double seconds) {
    // Whole frames, then one shorter frame for the rest (ignoring float noise below a microsecond).
    while (seconds > 1e-6) {
        // With an interval of 1/60, 0.04 seconds make two whole frames and one of about 0.0067.
        // The time is subtracted even when step refuses to run, so the loop still ends.
        double dt = std::min(seconds, mAnimationInterval);
        step(static_cast<float>(dt));
        seconds -= dt;
    }
}

int Director::addFrameHook(FramePhase phase, std::function<void(float)> hook) {
    int id = mNextHookId++;
    mHooks.push_back(Hook{id, phase, std::move(hook)});
    return id;
}

void Director::removeFrameHook(int id) {
    for (auto& h : mHooks)
        if (h.id == id) h.fn = nullptr;  // erased lazily: a hook may remove itself while running
}

void Director::runHooks(FramePhase phase, float dt) {
    // Hooks added during this pass lie beyond count and wait for a later one.
    const size_t count = mHooks.size();
    for (size_t i = 0; i < count; ++i) {
        if (mHooks[i].phase != phase || !mHooks[i].fn) continue;
        // The copy keeps the callable alive when the hook removes itself or adds another and the
        // vector reallocates.
        auto fn = mHooks[i].fn;
        fn(dt);
    }
    mHooks.erase(std::remove_if(mHooks.begin(), mHooks.end(), [](const Hook& h) { return !h.fn; }),
                 mHooks.end());
}

// Frame hooks, the view and the animation interval are kept.
void Director::reset() {
    if (Scene* scene = mRunningScene) {
        // Cleared before the callbacks, so a nested reset can't exit and release the same scene
        // twice.
        mRunningScene = nullptr;
        scene->onExitTransitionDidStart();
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    AutoreleasePool::getInstance().drain();
    mScheduler->unscheduleAll();
    mScheduler->clearMainThreadQueue();
    mActionManager->removeAllActions();
    mEventDispatcher->removeAllEventListeners();
    mEventDispatcher->setEnabled(true);
    // Drains again for objects autoreleased while the lists above were emptied.
    AutoreleasePool::getInstance().drain();
    mAnimating = true;
    mPaused = false;
    mEnded = false;
    mTotalFrames = 0;
    mTotalTime = 0;
    mDeltaTime = 0;
}

}  // namespace stage
