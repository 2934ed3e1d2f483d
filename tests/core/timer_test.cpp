/*
 * Checks VTimer against a fake clock that the tests move by hand: the elapsed time runs from
 * construction or the last Reset, and each unit is cut toward zero.
 */
#include <gtest/gtest.h>

#include "Core/VTimer.h"
#include "VClock.h"

namespace {

TEST(Timer, ElapsedInEveryUnitTruncated) {
    VFakeClockScope clock(1700000000);
    VTimer timer;
    EXPECT_EQ(timer.ElapsedNanoSeconds(), 0);
    VClock::AdvanceNanos(1500000999);
    EXPECT_EQ(timer.ElapsedSeconds(), 1);
    EXPECT_EQ(timer.ElapsedMilliSeconds(), 1500);
    EXPECT_EQ(timer.ElapsedMicroSeconds(), 1500000);
    EXPECT_EQ(timer.ElapsedNanoSeconds(), 1500000999);
}

TEST(Timer, ResetRestartsFromNow) {
    VFakeClockScope clock(1700000000);
    VTimer timer;
    VClock::AdvanceSeconds(10);
    timer.Reset();
    VClock::AdvanceNanos(2500000);
    EXPECT_EQ(timer.ElapsedMilliSeconds(), 2);
    EXPECT_EQ(timer.ElapsedSeconds(), 0);
}

// The steps add up to 5 - 3 - 3.5 = -1.5 s, which is -1 in whole seconds, not -2. Callers must
// therefore expect negative values.
TEST(Timer, FollowsTheWallClockBackwards) {
    // Setting the clock back shrinks the elapsed time and can make it negative (toward zero).
    VFakeClockScope clock(1700000000);
    VTimer timer;
    VClock::AdvanceSeconds(5);
    VClock::AdvanceSeconds(-3);
    EXPECT_EQ(timer.ElapsedSeconds(), 2);
    VClock::AdvanceNanos(-3500000000);
    EXPECT_EQ(timer.ElapsedSeconds(), -1);
    EXPECT_EQ(timer.ElapsedMilliSeconds(), -1500);
    EXPECT_EQ(timer.ElapsedNanoSeconds(), -1500000000);
}

}  // namespace
