/*
 * Implements the actions that change a node over time and the composites that order them. A step
 * enters through advance, which returns the time it did not use; leaf intervals turn elapsed time
 * into a fraction for update, while composites hand the step to their children and pass leftovers
 * on. Start values are captured in startWithTarget, which must run before the first advance and
 * again before each rerun. A null mTarget means the action was stopped, and composites test it
 * after each child step because a call-back may have stopped them.
 */
#include "Stage/Actions.h"

#include <algorithm>
#include <cmath>

#include "Stage/Node.h"

namespace stage {

namespace {
// In seconds. Rounding in added steps would otherwise cost an extra frame: ten doubles of 0.1 add
// up to slightly less than 1.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// The new action is autoreleased, so the caller owns no reference and must run it, put it in a
// composite or retain it to keep it. Gives null when memory runs out.
template <class T>
T* make() {
    T* a = new (std::nothrow) T();
    if (!a) return nullptr;
    a->autorelease();
    return a;
}
}  // namespace

// ---- base ----
void Action::startWithTarget(Node* target) {
    mTarget = target;
    mDone = false;
}

// mDone is left as it is; only startWithTarget resets it.
void Action::stop() {
    mTarget = nullptr;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mElapsed = 0;
}

// Turns an absolute time into a step, so composites can be driven by an ease. An earlier time
// becomes a step of 0, which moves nothing back but still lets zero-length parts run.
void FiniteTimeAction::seek(double time) {
    double dt = time - mElapsed;
    advance(dt > 0 ? dt : 0);
}

// With duration 1, elapsed 0.9 and a step of 0.3, the time is 1.2, the action ends and 0.2 is
// returned. An end reached early through the tolerance returns 0, never a negative rest.
double ActionInterval::advance(double dt) {
    if (mDone) return dt;
    const double time = mElapsed + dt;
    // Named by class to bypass overrides: the composites' seek calls advance, which would lead
    // back here.
    ActionInterval::seek(time);
    return mDone ? std::max(0.0, time - mDuration) : 0;
}

void ActionInterval::seek(double time) {
    if (mDone) return;
    mElapsed = std::max(0.0, time);
    // A duration of 0 always takes this branch, so the division below never has a zero divisor.
    if (mElapsed + kTimeEpsilon >= mDuration) {
        mElapsed = mDuration;
        mDone = true;
        update(1.0f);
        return;
    }
    update(static_cast<float>(mElapsed / mDuration));
}

double ActionInstant::advance(double dt) {
    if (!mDone) {
        // Set before execute, so that a nested advance from the call-back cannot run it twice.
        mDone = true;
        execute();
    }
    // The whole step is handed back, so the next action in a sequence runs in the same step.
    return dt;
}

// ---- instants ----
CallFunc* CallFunc::create(std::function<void()> function) {
    CallFunc* a = make<CallFunc>();
    if (a) a->mFunction = std::move(function);
    return a;
}
void CallFunc::execute() {
    if (mFunction) mFunction();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* a = make<RemoveSelf>();
    if (a) a->mCleanup = cleanup;
    return a;
}
// With clean-up, the removal stops the node's actions, including the composite this runs in, which
// then finds its mTarget null.
void RemoveSelf::execute() {
    if (mTarget) mTarget->removeFromParentAndCleanup(mCleanup);
}

Show* Show::create() {
    return make<Show>();
}
void Show::execute() {
    if (mTarget) mTarget->setVisible(true);
}
Hide* Hide::create() {
    return make<Hide>();
}
void Hide::execute() {
    if (mTarget) mTarget->setVisible(false);
}

// ---- intervals ----
DelayTime* DelayTime::create(float duration) {
    DelayTime* a = make<DelayTime>();
    if (a) a->setDuration(duration);
    return a;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* a = make<MoveTo>();
    if (a) a->setDuration(duration), a->mEnd = position;
    return a;
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so a move later in a sequence sets out from where the
    // earlier ones left the node.
    mStart = target->getPosition();
}
void MoveTo::update(float t) {
    // The end position is used as given at t = 1, so rounding in the interpolation cannot leave
    // the node slightly off.
    if (mTarget) mTarget->setPosition(t >= 1 ? mEnd : mStart + (mEnd - mStart) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* a = make<MoveBy>();
    if (a) a->setDuration(duration), a->mDelta = delta;
    return a;
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = target->getPosition();
}
// Sets the position from the captured start instead of adding to the current one. Two moves
// running together on one node therefore do not add up; the one stepped last decides.
void MoveBy::update(float t) {
    if (mTarget) mTarget->setPosition(mStart + mDelta * t);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    JumpBy* a = make<JumpBy>();
    if (a) a->setDuration(duration), a->mDelta = delta, a->mHeight = height, a->mJumps = std::max(1, jumps);
    return a;
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = target->getPosition();
}
void JumpBy::update(float t) {
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setPosition(mStart + mDelta);
        return;
    }
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) is a parabola from 0
    // to 1 and back. With 2 jumps of height 30, t = 0.125 gives frac 0.25 and lift 22.5, t = 0.25
    // gives the full 30, and t = 0.5 is back on the ground.
    double frac = std::fmod(double(t) * mJumps, 1.0);
    float lift = static_cast<float>(mHeight * 4 * frac * (1 - frac));
    mTarget->setPosition(mStart + mDelta * t + Vec2(0, lift));
}

RotateTo* RotateTo::create(float duration, float angle) {
    RotateTo* a = make<RotateTo>();
    if (a) a->setDuration(duration), a->mEnd = angle;
    return a;
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = target->getRotation();
}
void RotateTo::update(float t) {
    if (mTarget) mTarget->setRotation(t >= 1 ? mEnd : mStart + (mEnd - mStart) * t);
}

RotateBy* RotateBy::create(float duration, float angle) {
    RotateBy* a = make<RotateBy>();
    if (a) a->setDuration(duration), a->mDelta = Vec3(0, 0, angle);
    return a;
}
RotateBy* RotateBy::create(float duration, const Vec3& angles) {
    RotateBy* a = make<RotateBy>();
    if (a) a->setDuration(duration), a->mDelta = angles, a->m3D = true;
    return a;
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStart = target->getRotation3D();
}
// The 2D form writes only the z angle, so other changes to x and y during the action survive; the
// 3D form overwrites all three.
void RotateBy::update(float t) {
    if (!mTarget) return;
    if (m3D) {
        mTarget->setRotation3D(mStart + mDelta * t);
    } else {
        mTarget->setRotation(mStart.z + mDelta.z * t);
    }
}
// Keeps the form it was made with, because the 2D and 3D forms write different angles.
FiniteTimeAction* RotateBy::reverse() const {
    return m3D ? create(float(mDuration), mDelta * -1.0f) : create(float(mDuration), -mDelta.z);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    ScaleTo* a = make<ScaleTo>();
    if (a) a->setDuration(duration), a->mEndX = sx, a->mEndY = sy;
    return a;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mStartX = target->getScaleX();
    mStartY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!mTarget) return;
    mTarget->setScaleX(mStartX + (mEndX - mStartX) * t);
    mTarget->setScaleY(mStartY + (mEndY - mStartY) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* a = make<FadeTo>();
    if (a) a->setDuration(duration), a->mTo = opacity;
    return a;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mFrom = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!mTarget) return;
    // Computed in double and rounded to nearest: fading from 255 to 0 gives 127.5 at the middle,
    // which becomes 128.
    double v = mFrom + (double(mTo) - mFrom) * t;
    mTarget->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
}
// Fades from the current opacity, not from 0, so a node that is already opaque shows no change.
FadeIn* FadeIn::create(float duration) {
    FadeIn* a = make<FadeIn>();
    if (a) a->setDuration(duration), a->mTo = 255;
    return a;
}
FadeOut* FadeOut::create(float duration) {
    FadeOut* a = make<FadeOut>();
    if (a) a->setDuration(duration), a->mTo = 0;
    return a;
}

Blink* Blink::create(float duration, int blinks) {
    Blink* a = make<Blink>();
    if (a) a->setDuration(duration), a->mBlinks = std::max(1, blinks);
    return a;
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mOriginalVisible = target->isVisible();
}
void Blink::update(float t) {
    if (!mTarget) return;
    if (t >= 1) {
        mTarget->setVisible(mOriginalVisible);
        return;
    }
    // Each slice is one cycle, hidden in its first half. With 2 blinks the slice is 0.5: hidden up
    // to 0.25, shown up to 0.5, hidden up to 0.75, then shown.
    double slice = 1.0 / mBlinks;
    mTarget->setVisible(std::fmod(double(t), slice) >= slice / 2);
}
void Blink::stop() {
    // Must come before the base stop, which clears mTarget; this restores visibility when the
    // action is cut short in a hidden half.
    if (mTarget) mTarget->setVisible(mOriginalVisible);
    ActionInterval::stop();
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    ProgressTo* a = make<ProgressTo>();
    if (a) a->setDuration(duration), a->mTo = percent;
    return a;
}
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for a node without a percentage; the action then changes nothing but still takes its
    // full time.
    mPercentTarget = dynamic_cast<PercentageTarget*>(target);
    mFrom = mPercentTarget ? mPercentTarget->getPercentage() : 0;
}
void ProgressTo::update(float t) {
    if (mTarget && mPercentTarget) mPercentTarget->setPercentage(t >= 1 ? mTo : mFrom + (mTo - mFrom) * t);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    Animate* a = make<Animate>();
    if (a) a->mAnimation = animation, a->setDuration(animation->getDuration());
    return a;
}
Animate::~Animate() = default;
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mFrameTarget = dynamic_cast<SpriteFrameTarget*>(target);
    mOriginalFrame = mFrameTarget ? mFrameTarget->getSpriteFrame() : nullptr;
    // No real index is -1, so the update below sets the first frame even on a rerun.
    mShownIndex = -1;
    update(0);  // the first frame shows as soon as the animation starts
}
void Animate::update(float t) {
    const auto& frames = mAnimation->getFrames();
    if (!mTarget || !mFrameTarget || frames.empty()) return;
    const long n = static_cast<long>(frames.size());
    const long total = n * static_cast<long>(mAnimation->getEffectiveLoops());
    // Time is split evenly over all frames of all loops. With 4 frames and 2 loops, total is 8: t
    // = 0.625 gives index 5, which is frame 1 of the second loop, and t = 1 gives 8, cut to 7 so
    // that the last frame stays. With no loops the index would be -1 and is raised to 0.
    long index = std::min(total - 1, static_cast<long>(std::floor(double(t) * total + 1e-9)));
    if (index < 0) index = 0;
    if (index == mShownIndex) return;
    mShownIndex = index;
    mFrameTarget->setSpriteFrame(frames[index % n].get());
}
// The frame is put back while mTarget is still set, then the held reference to it is dropped.
void Animate::stop() {
    if (mTarget && mFrameTarget && mAnimation->getRestoreOriginalFrame() && mOriginalFrame)
        mFrameTarget->setSpriteFrame(mOriginalFrame.get());
    mFrameTarget = nullptr;
    mOriginalFrame.reset();
    ActionInterval::stop();
}

// ---- composites ----
Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* a = make<Sequence>();
    if (!a) return nullptr;
    double d = 0;
    for (FiniteTimeAction* x : actions) {
        if (!x) continue;
        a->mActions.emplace_back(x);
        d += x->getDuration();
    }
    a->setDuration(d);
    return a;
}
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mIndex = 0;
    // Only the first action starts here; each later one starts when its turn comes, so it captures
    // what the earlier ones left behind.
    if (!mActions.empty()) mActions[0]->startWithTarget(target);
}
void Sequence::stop() {
    // Only the current action is attached to the node. After a normal end mIndex equals the size,
    // so the last action is not stopped twice.
    if (mTarget && mIndex < mActions.size()) mActions[mIndex]->stop();
    ActionInterval::stop();
}
// One step can run through several actions. For delay 0.5, a call, delay 1 and a step of 0.7, the
// first delay returns 0.2, the call runs and returns 0.2, and the second delay uses it up, leaving
// mElapsed at 0.7.
double Sequence::advance(double dt) {
    if (mDone) return dt;
    if (mActions.empty()) {
        mDone = true;
        return dt;
    }
    for (;;) {
        FiniteTimeAction* current = mActions[mIndex].get();
        double left = current->advance(dt);
        if (!mTarget) return 0;  // stopped from inside a call-back
        mElapsed += dt - left;
        if (!current->isDone()) return 0;
        current->stop();
        if (++mIndex == mActions.size()) {
            mDone = true;
            return left;
        }
        mActions[mIndex]->startWithTarget(mTarget);
        dt = left;
    }
}
// Reverses each action and their order. One action without a reverse, such as CallFunc, makes the
// whole result null.
FiniteTimeAction* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = mActions.rbegin(); it != mActions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;  // what was made so far is autoreleased
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    Spawn* a = make<Spawn>();
    if (!a) return nullptr;
    double d = 0;
    for (FiniteTimeAction* x : actions) {
        if (!x) continue;
        a->mActions.emplace_back(x);
        d = std::max(d, x->getDuration());
    }
    a->setDuration(d);
    return a;
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All actions start at the same moment, so each captures the node's state before the others
    // have changed it.
    for (auto& x : mActions) x->startWithTarget(target);
}
void Spawn::stop() {
    if (mTarget)
        for (auto& x : mActions) x->stop();
    ActionInterval::stop();
}
// Every unfinished action gets the full step, and the smallest rest counts because the spawn ends
// with its longest action. Actions with 0.3 and 0.5 left and a step of 0.6 return 0.3 and 0.1, so
// 0.1 is passed on. While one is still running, the rest is 0.
double Spawn::advance(double dt) {
    if (mDone) return dt;
    double left = dt;
    bool allDone = true;
    for (auto& x : mActions) {
        if (x->isDone()) continue;
        double l = x->advance(dt);
        if (!mTarget) return 0;
        if (x->isDone()) {
            left = std::min(left, l);
        } else {
            allDone = false;
            left = 0;
        }
    }
    mElapsed += dt - left;
    if (allDone) mDone = true;
    return allDone ? left : 0;
}

// The same action instance is reused for every round, so the total duration is its duration times
// the count.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    Repeat* a = make<Repeat>();
    if (a) a->mInner = action, a->mTimes = times, a->setDuration(action->getDuration() * times);
    return a;
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mCount = 0;
    if (mTimes > 0) mInner->startWithTarget(target);
}
void Repeat::stop() {
    // The inner action is attached only while rounds remain; with 0 times it was never started.
    if (mTarget && mCount < mTimes) mInner->stop();
    ActionInterval::stop();
}
double Repeat::advance(double dt) {
    if (mDone) return dt;
    if (mTimes == 0) {
        mDone = true;
        return dt;
    }
    for (;;) {
        double left = mInner->advance(dt);
        if (!mTarget) return 0;
        mElapsed += dt - left;
        if (!mInner->isDone()) return 0;
        mInner->stop();
        if (++mCount >= mTimes) {
            mDone = true;
            return left;
        }
        // Restarting captures new start values, so a MoveBy of 10 repeated 3 times moves the node
        // by 30. The leftover time goes into the new round: an inner 0.4 with a step of 1.0 uses
        // 0.4, 0.4 and 0.2.
        mInner->startWithTarget(mTarget);
        dt = left;
    }
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    RepeatForever* a = make<RepeatForever>();
    if (a) a->mInner = action;
    return a;
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    mInner->startWithTarget(target);
}
void RepeatForever::stop() {
    if (mTarget) mInner->stop();
    Action::stop();
}
// Returns 0 in every case, as the action never ends by itself. For an inner 0.5 and a step of 1.2,
// the rest is 0.7, then 0.2, which leaves it 0.2 into the third cycle.
double RepeatForever::advance(double dt) {
    const bool zeroLength = mInner->getDuration() <= kTimeEpsilon;
    double left = mInner->advance(dt);
    // Catch up through whole cycles a long step spans; a zero-length cycle runs once per step.
    for (int guard = 0; mTarget && mInner->isDone(); ++guard) {
        mInner->stop();
        mInner->startWithTarget(mTarget);
        // The inner action has already been restarted here, so it is ready for the next step. A
        // zero-length one uses no time, so without this test left would not shrink; guard bounds
        // the number of cycles in one step.
        if (zeroLength || left <= 0 || guard > 100000) break;
        left = mInner->advance(left);
    }
    return 0;
}

bool ActionEase::initWithAction(FiniteTimeAction* inner) {
    if (!inner) return false;
    mInner = inner;
    setDuration(inner->getDuration());
    return true;
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mInner->startWithTarget(target);
}
void ActionEase::stop() {
    if (mTarget) mInner->stop();
    ActionInterval::stop();
}
void ActionEase::update(float t) {
    float e = t >= 1 ? 1.0f : ease(t);
    mInner->seek(e * mInner->getDuration());
}

EaseSineOut* EaseSineOut::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    EaseSineOut* a = make<EaseSineOut>();
    if (a) a->initWithAction(inner);
    return a;
}
// Fast at first, slowing towards the end: a quarter sine wave from 0 to 1.
float EaseSineOut::ease(float t) const {
    return static_cast<float>(std::sin(t * kPi / 2));
}

EaseSineIn* EaseSineIn::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    EaseSineIn* a = make<EaseSineIn>();
    if (a) a->initWithAction(inner);
    return a;
}
// Slow at first: t = 0.5 gives about 0.293.
float EaseSineIn::ease(float t) const {
    return static_cast<float>(1 - std::cos(t * kPi / 2));
}

EaseSineInOut* EaseSineInOut::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    EaseSineInOut* a = make<EaseSineInOut>();
    if (a) a->initWithAction(inner);
    return a;
}
// Slow at both ends: t = 0.25 gives about 0.146 and t = 0.5 gives 0.5.
float EaseSineInOut::ease(float t) const {
    return static_cast<float>(-0.5 * (std::cos(kPi * t) - 1));
}

}  // namespace stage
