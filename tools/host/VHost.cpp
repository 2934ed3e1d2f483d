#include "VHost.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "App/VGame.h"
#include "Lobby/VStartupView.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"

#ifndef VT_HOST_DEFAULT_ASSETS
#define VT_HOST_DEFAULT_ASSETS "Resources/"
#endif

namespace {

bool Starts(const std::string& arg, const char* prefix, std::string& value) {
    const std::string p(prefix);
    if (arg.compare(0, p.size(), p) != 0) return false;
    value = arg.substr(p.size());
    return true;
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string DefaultWritable() {
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && *tmp ? tmp : "/tmp") + "holdem-host/";
}

std::string NewDeviceId() {
    std::random_device random;
    std::ostringstream id;
    id << "desktop-" << std::hex << random() << random();
    return id.str();
}

}  // namespace

std::string VHostUsage() {
    return R"(host: boots the client library as the engine would (application hooks, one scene, 40 frames a
second), without a window, and logs to standard output. It connects to the game server of the
deployment settings and can be driven by a script of UI actions; it stops by itself at the end of
the script.

Usage: host [options] [deployment settings]

  --script "ACTION; ACTION; ..."   actions to play (newlines or ';' between them)
  --script-file PATH               the same, read from a file ('#' starts a comment)
  --run-seconds N                  stop after N seconds whatever the script does
  --writable DIR                   the app's writable folder (settings store; default
                                   $TMPDIR/holdem-host/, kept between runs like a phone's)
  --assets DIR                     the packaged resources (default: the source tree's Resources/)
  --device-id ID                   the device identity used for guest logins (default: one made on
                                   the first run and kept in the settings store)
  --quiet                          no log on standard output
  --help                           this text

Actions:
  click PATH               tap the widget at PATH
  type PATH TEXT           type TEXT into the text field at PATH
  back                     press the back key
  wait SECONDS             let the app run
  wait-for PATH [SECONDS]  wait until PATH shows (at most SECONDS, default 10; fails after)
  wait-gone PATH [SECONDS] wait until PATH is gone
  dump [PATH]              print the scene tree (or a subtree)
  quit                     stop now
PATH is a chain of node names from the scene, "A/B/C"; a name that is not a direct child is
searched for below (breadth first), so a unique name alone will do: "Button_quick_start".
Taps go through the real touch dispatch: a widget under an overlay is not reached, as on a phone,
so wait for the waiting overlay to go first ("wait-gone VLoading").

Deployment settings: --deploy-config=FILE (or VT_DEPLOY_CONFIG), VT_<Key> in the environment and
--<Key>=VALUE here, for ServerAddress, ServerPort, LoginKey, LoginSignSalt, StorePublicKey,
StorageAccessKeyId, StorageSecretKey and AvatarSizeLimit. Secrets are never logged.

Exit status: 0 when the script ran to its end (or the app ended itself), 1 when an action failed
or the launch failed, 2 for a bad command line.

Example (guest login, then 10 s of session):
  host --ServerAddress=127.0.0.1 --LoginSignSalt=... \
       --script "wait-for Button_quick_start; click Button_quick_start; wait-gone VStartupView; wait 10"
)";
}

bool VParseHostArgs(const std::vector<std::string>& args, VHostOptions& o, std::string& error) {
    std::vector<std::string> scripts;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        // "--name value" and "--name=value" both work.
        auto take = [&](const char* name, std::string& out) {
            const std::string flag = std::string("--") + name;
            if (Starts(arg, (flag + "=").c_str(), out)) return true;
            if (arg == flag) {
                if (i + 1 >= args.size()) {
                    error = flag + " needs a value";
                    return false;
                }
                out = args[++i];
                return true;
            }
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (take("script", value)) {
            scripts.push_back(value);
        } else if (take("script-file", value)) {
            std::ifstream in(value);
            if (!in) {
                error = "cannot read the script file " + value;
                return false;
            }
            std::stringstream text;
            text << in.rdbuf();
            scripts.push_back(text.str());
        } else if (take("run-seconds", value)) {
            char* end = nullptr;
            o.runSeconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(o.runSeconds >= 0)) {
                error = "--run-seconds needs a number";
                return false;
            }
        } else if (take("writable", value)) {
            o.writablePath = WithSlash(value);
        } else if (take("assets", value)) {
            o.assetsRoot = WithSlash(value);
        } else if (take("device-id", value)) {
            o.deviceId = value;
        } else {
            if (error.empty()) error = "unknown argument " + arg;
            return false;
        }
        if (!error.empty()) return false;
    }
    o.hasScript = !scripts.empty();
    o.script.clear();
    for (const std::string& s : scripts) o.script += s + "\n";
    if (o.writablePath.empty()) o.writablePath = DefaultWritable();
    if (o.assetsRoot.empty()) o.assetsRoot = VT_HOST_DEFAULT_ASSETS;
    return true;
}

void VPrepareHost(const VHostOptions& o) {
    stage::LogRecorder::setEcho(!o.quiet);
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setWritablePath(o.writablePath);
    files->createDirectory(files->getWritablePath());
    files->setAssetsRoot(o.assetsRoot);
    stage::Settings::getInstance()->reload();
    VSeedDeviceIdentity(o.deviceId);
}

void VSeedDeviceIdentity(const std::string& deviceId) {
    stage::Settings* settings = stage::Settings::getInstance();
    if (!deviceId.empty())
        settings->setStringForKey("DeviceGuid", deviceId);
    else if (settings->getStringForKey("DeviceGuid", "").empty())
        settings->setStringForKey("DeviceGuid", NewDeviceId());
    if (settings->getStringForKey("DeviceName", "").empty())
        settings->setStringForKey("DeviceName", "desktop host");
}

void VWatchHost() {
    struct State {
        bool connected = false;
        bool startup = false;
    };
    auto state = std::make_shared<State>();
    stage::Director::getInstance()->addFrameHook(stage::FramePhase::EndOfFrame, [state](float) {
        const bool connected = VGame::Inst()->GetSession()->IsConnected();
        if (connected != state->connected) {
            state->connected = connected;
            stage::log("[host] %s", connected ? "connected to the game server" : "not connected");
        }
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        const bool startup = scene && scene->getChildByName(VStartupView::kName);
        if (startup != state->startup) {
            state->startup = startup;
            stage::log("[host] start-up screen %s", startup ? "shown" : "closed");
        }
    });
}
