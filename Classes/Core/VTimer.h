#pragma once
// Stopwatch on the system's wall clock (VClock): the time since construction or the last Reset.
// Setting the clock back makes the elapsed values smaller, even negative.
#include <cstdint>

class VTimer {
public:
    VTimer();
    ~VTimer() {}

    void Reset();

    // Elapsed time in the unit, truncated toward zero.
    long long ElapsedNanoSeconds() const;
    long long ElapsedMicroSeconds() const;
    long long ElapsedMilliSeconds() const;
    long long ElapsedSeconds() const;

private:
    int64_t mStart;  // nanoseconds since the clock's epoch
};
