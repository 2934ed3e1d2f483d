/*
 * Stores just the start time; each reading subtracts it from the current clock, and the coarser
 * units divide that difference, so 1999999 nanoseconds read as 1 millisecond.
 */
#include "Core/VTimer.h"

#include "VClock.h"

VTimer::VTimer() : mStart(VClock::NowNanos()) {}

void VTimer::Reset() {
    mStart = VClock::NowNanos();
}

long long VTimer::ElapsedNanoSeconds() const {
    return VClock::NowNanos() - mStart;
}

long long VTimer::ElapsedMicroSeconds() const {
    return ElapsedNanoSeconds() / 1000;
}

long long VTimer::ElapsedMilliSeconds() const {
    return ElapsedNanoSeconds() / 1000000;
}

long long VTimer::ElapsedSeconds() const {
    return ElapsedNanoSeconds() / 1000000000;
}
