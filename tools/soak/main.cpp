// The soak program: the app against the local game server through a fault-injecting proxy, for a
// minute (CI) or as long as asked (--minutes N).
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "VSoak.h"

// The allocator's quarantine of freed blocks (256 MB by default) would hide the resident-memory
// trend of a sanitizer build behind its own filling.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    VSoakOptions options;
    std::string error;
    if (!VParseSoakArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "soak: " << error << "\n" << VSoakUsage();
        return 2;
    }
    if (options.help) {
        std::cout << VSoakUsage();
        return 0;
    }
    return VRunSoak(options);
}
