#pragma once
// The scheduler: per-frame updates ordered by priority, keyed callbacks at an interval with a repeat
// count and a first delay, and the run-on-main-thread queue.
//
// Firing rule of a keyed callback: its clock accumulates the frame's dt; it fires when the accumulated
// time reaches its due time (the delay for the first call, then every interval). One long step fires
// it as many times as due times were passed, up to its remaining count; each call receives the
// interval (the delay for the first call). Interval 0 means once per frame with the frame's dt (a
// first call after a delay receives the time passed since scheduling).
// Times are compared with a tolerance of one microsecond so that 40 steps of 0.025 reach 1.0.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update of a target: lower priority first, equal priorities in order of scheduling.
    // Scheduling an already scheduled target changes nothing.
    void scheduleUpdate(void* target, int priority, bool paused, Callback update);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused,
                       [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // Keyed callback; scheduling an existing (target, key) again replaces its timing, keeping its
    // callback slot.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // Update and keyed callbacks of one target.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Advances every update and timer by dt (main thread).
    void update(float dt);

    // Thread-safe: queue a function to run on the main thread during the next frame.
    void runOnMainThread(std::function<void()> function);
    // Runs what was queued before this call; functions queued meanwhile wait for the next drain.
    // Returns how many ran.
    size_t drainMainThreadQueue();
    size_t pendingMainThreadFunctions() const;
    // Drops what is queued without running it.
    void clearMainThreadQueue();

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool dead;
        uint64_t serial;
        Callback callback;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        double interval;
        double delay;
        unsigned repeat;  // calls after the first
        unsigned fired = 0;
        double elapsed = 0;
        bool paused;
        bool dead = false;
        bool running = false;
    };
    void purgeDead();
    Timer* findTimer(const std::string& key, const void* target) const;
    // Makes one call of the timer; false when it is done for now (stopped, restarted or used up).
    bool fireTimer(Timer& timer, float arg);

    // Heap entries: a callback may schedule more while it runs, and must not move its own closure.
    std::vector<std::unique_ptr<UpdateEntry>> mUpdates;  // sorted by (priority, serial)
    std::vector<std::unique_ptr<Timer>> mTimers;
    std::vector<Callback> mRetired;  // closures replaced while running, freed after the pass
    std::vector<void*> mPausedTargets;
    uint64_t mSerial = 0;
    int mUpdateDepth = 0;
    bool mNeedsPurge = false;

    mutable std::mutex mQueueMutex;
    std::vector<std::function<void()>> mQueue;
};

}  // namespace stage
