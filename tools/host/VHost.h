#pragma once
// The desktop host: its command line, the set-up it does before the engine launches the app (the
// folders and the device identity the phone's Java side would give), the deployment settings (the
// app's own start-up road plus the host's overrides), and a watcher that logs what a person would
// see (the connection and its failures, the start-up screen, the login's answer, every box and toast).
#include <string>
#include <vector>

#include "Core/VDeploySettings.h"

struct VHostOptions {
    bool help = false;
    std::string writablePath;
    std::string assetsRoot;
    std::string deviceId;  // empty: keep the stored one, or make one on first run
    std::string script;    // the actions, joined by VReadHostScript
    bool hasScript = false;
    // In order: inline scripts and script files (isFile), joined by VReadHostScript.
    struct ScriptPart {
        bool isFile = false;
        std::string text;
    };
    std::vector<ScriptPart> scriptParts;
    std::string deployConfig;  // a further settings file, read after the app's own
    double runSeconds = 0;     // 0: until the script ends (without a script: until the app ends)
    bool quiet = false;        // no log on standard output
};

// `args` without the program name and without the deployment settings' own arguments. Errors name
// an option, never its value.
bool VParseHostArgs(const std::vector<std::string>& args, VHostOptions& options, std::string& error);
std::string VHostUsage();

// Joins the inline scripts and the script files into options.script. False with a reason when a file
// cannot be read (a missing file, a directory).
bool VReadHostScript(VHostOptions& options, std::string& error);

// The writable folder (made, and checked by writing to it), the assets (they must hold the first
// screen's scene file) and the device identity, before the launch. False with a reason.
bool VPrepareHost(const VHostOptions& options, std::string& error);

// The deployment settings as the app reads them at its start-up (the packaged file, then the writable
// folder's), then the host's overrides: the options' settings file, the environment (VT_<Key>), the
// command line. Call after VPrepareHost. False when something was refused or the server address is
// missing; `problems` lists every error once, without a value. `warnings` gets what is odd (a salt of
// another length than the server's).
bool VLoadHostDeploySettings(const VHostOptions& options, const std::vector<VDeploySettings::Entry>& entries,
                             std::vector<std::string>& problems, std::vector<std::string>& warnings);
// Stores a device identity ("DeviceGuid", "DeviceName") where the device bridge reads it, unless one
// is stored already; a given id always replaces it.
void VSeedDeviceIdentity(const std::string& deviceId);

// Logs what a player would see: connection changes and connect failures, the start-up screen, the
// login's answer, every box and toast with its text (a frame hook and signal subscriptions).
void VWatchHost();
