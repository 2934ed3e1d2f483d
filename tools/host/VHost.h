#pragma once
// The desktop host: its command line, the set-up it does before the engine launches the app (the
// folders and the device identity the phone's Java side would give), and a watcher that logs what a
// person would see change (the connection, the start-up screen).
#include <string>
#include <vector>

struct VHostOptions {
    bool help = false;
    std::string writablePath;
    std::string assetsRoot;
    std::string deviceId;  // empty: keep the stored one, or make one on first run
    std::string script;    // the actions, already joined
    bool hasScript = false;
    double runSeconds = 0;  // 0: until the script ends (without a script: until the app ends)
    bool quiet = false;     // no log on standard output
};

// `args` without the program name and without the deployment settings' own arguments.
bool VParseHostArgs(const std::vector<std::string>& args, VHostOptions& options, std::string& error);
std::string VHostUsage();

// The writable folder, the assets and the device identity, before the launch.
void VPrepareHost(const VHostOptions& options);
// Stores a device identity ("DeviceGuid", "DeviceName") where the device bridge reads it, unless one
// is stored already; a given id always replaces it.
void VSeedDeviceIdentity(const std::string& deviceId);

// Logs connection and start-up screen changes once per frame (installs a frame hook).
void VWatchHost();
