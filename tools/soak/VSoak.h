#pragma once
// The soak run: the app (booted through its launch hook, 40 frames a second in real time) against
// the local game server in the same process, through a fault-injecting proxy. Faults follow a seeded
// schedule; after each one the client must show what it is meant to show, reconnect, log in again
// and settle on the server's balances. Ends with a second login of the same account (the
// duplicate-login notice), after which the client must not reconnect any more.
#include <cstdint>
#include <string>
#include <vector>

struct VSoakOptions {
    bool help = false;
    double seconds = 60;
    uint32_t seed = 1;
    // Resident memory may grow by at most this much between the first and the last quarter of the run.
    double rssGrowthLimitMb = 32;
    double settleSeconds = 30;  // how long the client may take to settle after a fault
    bool verbose = false;       // a line per fault
};

bool VParseSoakArgs(const std::vector<std::string>& args, VSoakOptions& options, std::string& error);
std::string VSoakUsage();

// Runs the soak and prints its figures; 0 when every check held.
int VRunSoak(const VSoakOptions& options);
