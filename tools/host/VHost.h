#pragma once
// The desktop host: its command line, the set-up it does before the engine launches the app (the
// folders and the device identity the phone's Java side would give), the deployment settings (the
// app's own start-up road plus the host's overrides), and a watcher that logs what a person would
// see (the connection and its failures, the start-up screen, the login's answer, every box and toast).
#include <map>
#include <string>
#include <vector>

#include "Core/VDeploySettings.h"
#include "VHostTable.h"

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
    std::string serverLog;     // the game server's log, for check-chips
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

// Logs each screen as it opens and closes: the named screens and dialogs on the running scene and on
// the lobby and table screens (not the waiting overlay). Call once a frame.
class VScreenWatcher {
public:
    void AfterFrame();

private:
    std::vector<std::string> mShown;
};

// The game server's paid-out hands, read from its log as it grows (whole lines only).
class VServerLogReports {
public:
    explicit VServerLogReports(std::string path) : mPath(std::move(path)) {}
    // The last hand of that table the log reports so far.
    bool Latest(int32_t table, VSettledHand& hand);

private:
    std::string mPath;
    long long mOffset = 0;
    std::string mPartial;
    std::map<int32_t, VSettledHand> mLatest;
};
