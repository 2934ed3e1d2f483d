#pragma once
#include <string>
#include <vector>

#include "VSingleton.h"

// Construction log shared by the probes; plain statics so reading it never creates a probe.
struct ProbeLog {
    static std::vector<std::string>& Events();
};

class ProbeBase {
    V_SINGLETON(ProbeBase)
public:
    static int sConstructed;
    static bool sConstructedOutsideTests;
    int value = 0;

private:
    ProbeBase();
};

// Reaches ProbeBase through Inst() in its constructor, whatever the order of static initialisation.
class ProbeDependent {
    V_SINGLETON(ProbeDependent)
public:
    static int sConstructed;
    ProbeBase* base = nullptr;

private:
    ProbeDependent();
};
