#pragma once
// A desktop host: sets up the folders, launches the application as the engine would, then runs the
// frame loop in real time (one frame per animation interval, dt measured on the steady clock).
#include <string>
#include <vector>

namespace stage {

class Application;

struct HostOptions {
    std::string writablePath;              // required
    std::string assetsRoot;                // the packaged assets folder
    std::vector<std::string> searchPaths;  // empty: {"assets/"}
    double runSeconds = 0;                 // 0: until the director ends
    bool echoLog = true;
};

// Returns 0 after a normal end, 1 when the launch failed.
int runHost(Application& app, const HostOptions& options);

}  // namespace stage
