#pragma once
// The one injectable wall clock of the system. Every time source outside the engine's frame clock
// (stopwatches, the heartbeat's seconds clock, "now" in texts, cache ages) reads it, so tests can
// set and step time instead of sleeping. Thread-safe: the network threads may read it.
#include <atomic>
#include <chrono>
#include <cstdint>

class VClock {
public:
    // Nanoseconds since 1970-01-01 UTC: the system clock, or the fake time when one is set.
    static int64_t NowNanos() {
        if (FakeOn().load(std::memory_order_acquire)) return FakeNanos().load(std::memory_order_acquire);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // Whole seconds since the epoch, as time() gives them.
    static int64_t NowSeconds() {
        int64_t ns = NowNanos();
        return ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
    }

    // Test control: freeze the clock at a time, step it (negative steps set it back), release it.
    static void SetFakeNanos(int64_t nanos) {
        FakeNanos().store(nanos, std::memory_order_release);
        FakeOn().store(true, std::memory_order_release);
    }
    static void SetFakeSeconds(int64_t seconds) { SetFakeNanos(seconds * 1000000000); }
    static void AdvanceNanos(int64_t nanos) { FakeNanos().fetch_add(nanos, std::memory_order_acq_rel); }
    static void AdvanceSeconds(double seconds) { AdvanceNanos(static_cast<int64_t>(seconds * 1e9)); }
    static void UseSystem() { FakeOn().store(false, std::memory_order_release); }
    static bool IsFake() { return FakeOn().load(std::memory_order_acquire); }

private:
    static std::atomic<bool>& FakeOn() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<int64_t>& FakeNanos() {
        static std::atomic<int64_t> nanos{0};
        return nanos;
    }
};

// Freezes the clock for one scope (a test), then hands it back to the system clock.
class VFakeClockScope {
public:
    explicit VFakeClockScope(int64_t startSeconds) { VClock::SetFakeSeconds(startSeconds); }
    ~VFakeClockScope() { VClock::UseSystem(); }
    VFakeClockScope(const VFakeClockScope&) = delete;
    VFakeClockScope& operator=(const VFakeClockScope&) = delete;
};
