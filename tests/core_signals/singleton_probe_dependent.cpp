/*
 * Building this probe fetches the base singleton between two log entries, which exposes their
 * order.
 */
#include "singleton_probe.h"

int ProbeDependent::sConstructed = 0;

ProbeDependent::ProbeDependent() {
    ProbeLog::Events().push_back("dependent begins");
    base = ProbeBase::Inst();
    ++sConstructed;
    ProbeLog::Events().push_back("dependent ends");
}

V_SINGLETON_IMPL(ProbeDependent)
