/*
 * Runs callbacks in step with frames: update() first calls the per-frame updates by priority, then
 * steps the keyed timers and fires those that are due. Callbacks may schedule, unschedule or pause
 * during a pass, so removal only marks an entry dead, and purgeDead() erases and re-sorts once
 * mUpdateDepth is back at zero. Pausing goes by target and is remembered for entries scheduled
 * later. Separately, a queue behind a mutex collects functions for the main thread;
 * drainMainThreadQueue() runs them, update() does not.
 */
#include "Stage/Scheduler.h"

#include <algorithm>

namespace stage {

namespace {
// Slack for rounding in summed frame times: a timer due at 1.0 fires at an elapsed 0.9999995 and
// not a frame later.
constexpr double kTimeEpsilon = 1e-6;
}

Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback update) {
    if (isUpdateScheduled(target)) return;
    if (isTargetPaused(target)) paused = true;
    auto entry = std::make_unique<UpdateEntry>(
        UpdateEntry{target, priority, paused, false, ++mSerial, std::move(update)});
    if (mUpdateDepth > 0) {
        // Do not shift the entries the running pass is walking: append (past the pass's count, so it
        // is first called by the next pass) and sort after the pass.
        mUpdates.push_back(std::move(entry));
        mNeedsPurge = true;
        return;
    }
    // upper_bound places the new entry behind those of equal priority: among 0, 0, 5 a new 0 goes
    // to index 2.
    auto pos = std::upper_bound(mUpdates.begin(), mUpdates.end(), priority,
                                [](int p, const auto& e) { return p < e->priority; });
    mUpdates.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& e : mUpdates) {
        if (e->target == target && !e->dead) {
            e->dead = true;
            mNeedsPurge = true;
        }
    }
    if (mUpdateDepth == 0) purgeDead();
}

bool Scheduler::isUpdateScheduled(void* target) const {
    return std::any_of(mUpdates.begin(), mUpdates.end(),
                       [target](const auto& e) { return e->target == target && !e->dead; });
}

// Dead timers do not match, so a key unscheduled during a pass can be scheduled again at once, as
// a fresh timer.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (auto& t : mTimers) {
        if (!t->dead && t->target == target && t->key == key) return t.get();
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (isTargetPaused(target)) paused = true;
    if (Timer* t = findTimer(key, target)) {
        // A callback that reschedules its own key is still on the stack. It moves to mRetired,
        // which update() clears after the outermost pass, and is not dropped by the assignment
        // below.
        if (t->running) mRetired.push_back(std::move(t->callback));
        t->callback = std::move(callback);
        t->interval = std::max(0.0f, interval);
        t->delay = std::max(0.0f, delay);
        t->repeat = repeat;
        t->fired = 0;
        t->elapsed = 0;
        t->paused = paused;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->repeat = repeat;
    t->paused = paused;
    mTimers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(key, target)) {
        t->dead = true;
        mNeedsPurge = true;
    }
    if (mUpdateDepth == 0) purgeDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& e : mUpdates) {
        if (e->target == target && !e->dead) e->dead = true, mNeedsPurge = true;
    }
    for (auto& t : mTimers) {
        if (t->target == target && !t->dead) t->dead = true, mNeedsPurge = true;
    }
    // The pause is forgotten too; otherwise a new object at the same address would start out
    // paused.
    mPausedTargets.erase(std::remove(mPausedTargets.begin(), mPausedTargets.end(), target),
                         mPausedTargets.end());
    if (mUpdateDepth == 0) purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& e : mUpdates) e->dead = true;
    for (auto& t : mTimers) t->dead = true;
    mNeedsPurge = true;
    mPausedTargets.clear();
    if (mUpdateDepth == 0) purgeDead();
}

void Scheduler::pauseTarget(void* target) {
    if (!isTargetPaused(target)) mPausedTargets.push_back(target);
    for (auto& e : mUpdates)
        if (e->target == target) e->paused = true;
    for (auto& t : mTimers)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    mPausedTargets.erase(std::remove(mPausedTargets.begin(), mPausedTargets.end(), target),
                         mPausedTargets.end());
    // This also wakes entries that were scheduled with paused = true, not just those stopped by
    // pauseTarget.
    for (auto& e : mUpdates)
        if (e->target == target) e->paused = false;
    for (auto& t : mTimers)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    return std::find(mPausedTargets.begin(), mPausedTargets.end(), target) != mPausedTargets.end();
}

void Scheduler::purgeDead() {
    if (!mNeedsPurge) return;
    mNeedsPurge = false;
    mUpdates.erase(std::remove_if(mUpdates.begin(), mUpdates.end(), [](const auto& e) { return e->dead; }),
                   mUpdates.end());
    // Entries appended during a pass are out of order until here; the serial keeps equal
    // priorities in order of scheduling.
    std::stable_sort(mUpdates.begin(), mUpdates.end(), [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->serial < b->serial;
    });
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const auto& t) { return t->dead; }),
                  mTimers.end());
}

// Returns whether the catch-up loop in update() may go on. repeat counts the calls after the
// first: with repeat = 2, firedBefore runs 0, 1, 2 and the timer fires three times.
bool Scheduler::fireTimer(Timer& t, float arg) {
    const unsigned firedBefore = t.fired++;
    t.running = true;
    t.callback(arg);
    t.running = false;
    if (t.dead) return false;
    if (t.fired == 0) return false;  // rescheduled from inside its own callback: timing restarts
    if (t.repeat != REPEAT_FOREVER && firedBefore >= t.repeat) {
        t.dead = true;
        mNeedsPurge = true;
        return false;
    }
    return true;
}

void Scheduler::update(float dt) {
    ++mUpdateDepth;
    // Per-frame updates. Entries appended during the pass sit past `count`.
    const size_t count = mUpdates.size();
    for (size_t i = 0; i < count; ++i) {
        UpdateEntry* e = mUpdates[i].get();  // stays put while its callback runs
        if (e->dead || e->paused) continue;
        e->callback(dt);
    }
    // Keyed timers, in order of scheduling.
    const size_t timerCount = mTimers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = mTimers[i].get();  // stable: timers are heap objects, purged only after the pass
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        if (t->interval <= 0) {
            // Every frame once the delay has passed.
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            // With a delay of 1.0 and frames of 0.4, the first call comes in the third frame and
            // gets 1.2, later ones 0.4.
            fireTimer(*t, t->fired == 0 && t->delay > 0 ? static_cast<float>(t->elapsed) : dt);
            continue;
        }
        const double first = t->delay > 0 ? t->delay : t->interval;
        while (!t->paused) {
            // Due times are counted from the start, so lateness does not add up. An interval of
            // 0.5 with no delay and a dt of 1.6 fires at 0.5, 1.0 and 1.5 in one pass. If a
            // callback pauses the timer, the calls still due come after it is resumed.
            double due = first + t->interval * t->fired;
            if (t->elapsed + kTimeEpsilon < due) break;
            if (!fireTimer(*t, static_cast<float>(t->fired == 0 ? first : t->interval))) break;
        }
    }
    --mUpdateDepth;
    if (mUpdateDepth == 0) {
        purgeDead();
        mRetired.clear();
    }
}

void Scheduler::runOnMainThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mQueue.push_back(std::move(function));
}

size_t Scheduler::drainMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        if (mQueue.empty()) return 0;
        batch.swap(mQueue);
    }
    // Runs without the lock, so a function may queue another one; that one waits for the next
    // drain.
    for (auto& f : batch) f();
    return batch.size();
}

void Scheduler::clearMainThreadQueue() {
    // Declared before the lock, so it is destroyed after the unlock: destructors of captured
    // objects run without the mutex held.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(mQueueMutex);
    dropped.swap(mQueue);
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return mQueue.size();
}

}  // namespace stage
