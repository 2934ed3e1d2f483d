#include <gtest/gtest.h>

#include <algorithm>

#include "singleton_probe.h"

TEST(Singleton, BothExistBeforeAnyTestAndEachOnce) {
    // Read before this test calls Inst(): only the static creators can have built them.
    EXPECT_EQ(ProbeBase::sConstructed, 1);
    EXPECT_EQ(ProbeDependent::sConstructed, 1);
    EXPECT_TRUE(ProbeBase::sConstructedOutsideTests);

    // Whichever creator ran first, the base was complete before the dependent's constructor went on
    // (the library lists the dependent first, so usually it was built on the spot from there).
    const std::vector<std::string>& events = ProbeLog::Events();
    ASSERT_EQ(events.size(), 3u);
    const auto base = std::find(events.begin(), events.end(), "base");
    const auto ends = std::find(events.begin(), events.end(), "dependent ends");
    ASSERT_NE(base, events.end());
    EXPECT_LT(base, ends);

    ProbeBase* first = ProbeBase::Inst();
    first->value = 42;
    EXPECT_EQ(ProbeBase::Inst(), first);
    EXPECT_EQ(ProbeBase::Inst()->value, 42);
    EXPECT_EQ(ProbeDependent::Inst()->base, first);
    EXPECT_EQ(ProbeBase::sConstructed, 1);
    EXPECT_EQ(ProbeDependent::sConstructed, 1);
}
