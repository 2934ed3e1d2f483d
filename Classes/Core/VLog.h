#pragma once
// Kept for callers that log through it; it does nothing. Diagnostics go to the engine's log.
#include <string>

class VLog {
public:
    static void Log(const std::string&) {}
};
