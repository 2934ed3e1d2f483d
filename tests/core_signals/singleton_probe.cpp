/*
 * Building the base probe bumps a count, notes whether a test was running, and appends to a log
 * created on first use.
 */
#include "singleton_probe.h"

#include <gtest/gtest.h>

std::vector<std::string>& ProbeLog::Events() {
    static std::vector<std::string> events;
    return events;
}

int ProbeBase::sConstructed = 0;
bool ProbeBase::sConstructedOutsideTests = false;

ProbeBase::ProbeBase() {
    ++sConstructed;
    sConstructedOutsideTests = ::testing::UnitTest::GetInstance()->current_test_info() == nullptr;
    ProbeLog::Events().push_back("base");
}

V_SINGLETON_IMPL(ProbeBase)
