#pragma once
// Actions: time-based changes of a node, stepped by the frame clock (see ActionManager.h).
//
// Timing model. An action started by runAction captures its start values at once and advances by
// the frame's dt in every action phase after that. An interval action of duration d ends in the step
// where its elapsed time reaches d (with a one-microsecond tolerance) and then applies its end value;
// a duration of 0 ends on the next step. Time left over in a step flows into the next action of a
// sequence, so Sequence(DelayTime(1), CallFunc(f)) calls f in the step that reaches 1 s. An instant
// action consumes no time. If a call-back stops the running action (by removing its node with
// clean-up, or stopping the actions), the rest of the action does not run.
// An action instance runs on one node at a time.
#include <cstdint>
#include <functional>
#include <vector>

#include "Stage/Animation.h"
#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Binds to a node and resets the action to its beginning.
    virtual void startWithTarget(Node* target);
    // Detaches from the node; a composite stops its running part.
    virtual void stop();
    // Advances by dt seconds; returns the part of dt not used (after the action ended).
    virtual double advance(double dt) = 0;
    virtual bool isDone() const { return mDone; }

    Node* getTarget() const { return mTarget; }
    void setTag(int tag) { mTag = tag; }
    int getTag() const { return mTag; }

protected:
    Action() = default;
    Node* mTarget = nullptr;
    bool mDone = false;

private:
    friend class ActionManager;
    int mTag = INVALID_TAG;
    uint64_t mAddedInPass = 0;
};

class FiniteTimeAction : public Action {
public:
    double getDuration() const { return mDuration; }
    void startWithTarget(Node* target) override;
    // Moves to local time `time`; the default moves forward only.
    virtual void seek(double time);
    double getElapsed() const { return mElapsed; }
    // A new action doing the opposite, or null when it has none.
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    double mDuration = 0;
    double mElapsed = 0;
};

// An action that takes time; leaf actions override update(t) with t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    double advance(double dt) override;
    void seek(double time) override;
    virtual void update(float t) { (void)t; }

protected:
    void setDuration(double d) { mDuration = d < 0 ? 0 : d; }
};

// Runs once, in no time.
class ActionInstant : public FiniteTimeAction {
public:
    double advance(double dt) override;

protected:
    virtual void execute() = 0;
};

// ---- instants ----
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);

protected:
    void execute() override;
    std::function<void()> mFunction;
};

// Removes its node from the parent, with clean-up by default.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

protected:
    void execute() override;
    bool mCleanup = true;
};

class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute() override;
};

// ---- intervals ----
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    FiniteTimeAction* reverse() const override { return create(float(mDuration)); }
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 mStart, mEnd;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override { return create(float(mDuration), -mDelta); }

protected:
    Vec2 mStart, mDelta;
};

// Parabolic hops: after the action the node is moved by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override { return create(float(mDuration), -mDelta, mHeight, mJumps); }

protected:
    Vec2 mStart, mDelta;
    float mHeight = 0;
    int mJumps = 1;
};

// Turns from the current rotation to the target as given: no reduction to the shorter way round,
// so 400 -> 660 turns 260 degrees forward.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float mStart = 0, mEnd = 0;
};

// Adds an angle: the 2D rotation, or the three angles of getRotation3D() (z being the 2D rotation).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, const Vec3& angles);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    bool m3D = false;
    Vec3 mStart, mDelta;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float mStartX = 1, mStartY = 1, mEndX = 1, mEndY = 1;
};

// From the current opacity to a target opacity.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t mFrom = 255, mTo = 255;
};
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

// `blinks` hide/show cycles in the duration (each cycle hidden first); the node's visibility from
// before the action is restored when it ends or stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    int mBlinks = 1;
    bool mOriginalVisible = true;
};

// Implemented by nodes with a percentage (the radial progress timer).
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual void setPercentage(float percent) = 0;
    virtual float getPercentage() const = 0;
};

// From the node's current percentage to `percent`; does nothing on other nodes.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    PercentageTarget* mPercentTarget = nullptr;
    float mFrom = 0, mTo = 0;
};

// Plays an animation on a SpriteFrameTarget node; the last frame stays unless the animation asks
// for the original frame back. On other nodes it only takes its time.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return mAnimation.get(); }

protected:
    RefPtr<Animation> mAnimation;
    SpriteFrameTarget* mFrameTarget = nullptr;
    RefPtr<SpriteFrame> mOriginalFrame;
    long mShownIndex = -1;
};

// ---- composites ----
class Sequence : public ActionInterval {
public:
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void seek(double time) override { FiniteTimeAction::seek(time); }
    FiniteTimeAction* reverse() const override;

protected:
    std::vector<RefPtr<FiniteTimeAction>> mActions;
    size_t mIndex = 0;
};

// Runs its actions together; ends when the longest ends.
class Spawn : public ActionInterval {
public:
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void seek(double time) override { FiniteTimeAction::seek(time); }

protected:
    std::vector<RefPtr<FiniteTimeAction>> mActions;
};

// Runs an action `times` times back to back (0 times: ends at once).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void seek(double time) override { FiniteTimeAction::seek(time); }

protected:
    RefPtr<FiniteTimeAction> mInner;
    unsigned mTimes = 1, mCount = 0;
};

// Restarts its action whenever it ends, until stopped. A zero-length action runs once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return false; }

protected:
    RefPtr<FiniteTimeAction> mInner;
};

// Eases: the inner action's time runs through a curve.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    bool initWithAction(FiniteTimeAction* inner);
    virtual float ease(float t) const = 0;
    RefPtr<FiniteTimeAction> mInner;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(FiniteTimeAction* inner);

protected:
    float ease(float t) const override;
};
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(FiniteTimeAction* inner);

protected:
    float ease(float t) const override;
};
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(FiniteTimeAction* inner);

protected:
    float ease(float t) const override;
};

}  // namespace stage
