/*
 * Turns a command line into a running desktop session's settings and logs what the app then does.
 * Parsing fills a VHostOptions. Reading the script joins its parts, and preparation points the
 * file layer at the chosen folders and gives the settings store a device identity. Deployment
 * settings load after that, because their deploy.cfg files are looked for in those folders. Once
 * the app runs, the watchers compare each frame with the last state they remember and log only
 * changes, while the log reader picks up settled hands from the server's growing log. Set-up
 * failures come back as false with a message for the caller to print.
 */
#include "VHost.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Lobby/VStartupView.h"
#include "Modules/VLoginModule.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"

#ifndef VT_HOST_DEFAULT_ASSETS
// Relative, so it resolves against the working directory unless the build defines another folder.
// The value is used without passing through WithSlash, so it carries its own closing slash.
#define VT_HOST_DEFAULT_ASSETS "Resources/"
#endif

namespace {

// Leaves value untouched when the prefix does not match. An argument shorter than the prefix
// simply compares unequal, so no length check is needed.
bool Starts(const std::string& arg, const char* prefix, std::string& value) {
    const std::string p(prefix);
    if (arg.compare(0, p.size(), p) != 0) return false;
    value = arg.substr(p.size());
    return true;
}

// An empty path stays empty instead of becoming "/", the root folder. That lets "--writable=" fall
// through to the default in VParseHostArgs.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// An unset and an empty TMPDIR are treated alike. With TMPDIR=/var/tmp the result is
// /var/tmp/holdem-host/, without it /tmp/holdem-host/.
std::string DefaultWritable() {
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && *tmp ? tmp : "/tmp") + "holdem-host/";
}

// Two draws are written in hex without padding, so the length of the id varies. The result differs
// at each call, which is why VSeedDeviceIdentity stores it and asks for a new one only when none
// is kept.
std::string NewDeviceId() {
    std::random_device random;
    std::ostringstream id;
    id << "desktop-" << std::hex << random() << random();
    return id.str();
}

}  // namespace

// The options and defaults described here are repeated by hand from the code below, so a change in
// VParseHostArgs needs one here too. The text is a raw string: a closing parenthesis directly
// followed by a double quote would end it early.
std::string VHostUsage() {
    return R"(host: boots the client library as the engine would (application hooks, one scene, 40 frames a
second), without a window, and logs to standard output. It connects to the game server of the
deployment settings and can be driven by a script of UI actions; it stops by itself at the end of
the script.

Usage: host [options] [deployment settings]

  --script "ACTION; ACTION; ..."   actions to play (newlines or ';' between them)
  --script-file PATH               the same, read from a file ('#' starts a comment)
  --run-seconds N                  stop after N seconds whatever the script does
  --writable DIR                   the app's writable folder (settings store, deploy.cfg; default
                                   $TMPDIR/holdem-host/, kept between runs like a phone's)
  --assets DIR                     the packaged resources (default: the source tree's Resources/)
  --device-id ID                   the device identity used for guest logins (default: one made on
                                   the first run and kept in the settings store)
  --deploy-config FILE             a further deployment settings file (also VT_DEPLOY_CONFIG)
  --server-log FILE                the game server's log, which check-chips reads the server's
                                   chips after each hand from (the local server writes them)
  --quiet                          no log on standard output
  --help                           this text
Every option takes its value as "--name value" or "--name=value".

Actions:
  click PATH               tap the widget at PATH
  type PATH TEXT           type TEXT into the text field at PATH
  slide PATH PERCENT       move the slider at PATH to PERCENT of its range (by touch)
  back                     press the back key
  wait SECONDS             let the app run
  wait-for PATH [SECONDS]  wait until PATH shows (at most SECONDS, default 10; fails after)
  wait-gone PATH [SECONDS] wait until PATH is gone
  dump [PATH]              print the scene tree (or a subtree)
  mark NAME                log "reached NAME"
  quit                     stop now
At the table (at most SECONDS, default 60):
  sit [SECONDS]            tap the first empty seat, wait until seated there
  wait-deal [SECONDS]      wait for the next hand's deal
  wait-turn [SECONDS]      wait for the local seat's turn
  wait-turn-or-result [SECONDS]  wait for the local seat's turn or the hand's end
  expect-action K[|K] [SECONDS]  the local seat's next action as the table announces it must be
                           one of check, call, raise, allin, fold (default limit 10)
  expect-chat text|face [SECONDS]  the table relays the local seat's chat text or face
  wait-result [SECONDS]    wait until the hand being played is paid out
  check-chips [SECONDS]    every seat's chips after the last hand, as the client has and shows
                           them, against the server's report (--server-log; default limit 10)
  if-shown PATH ACTION     run ACTION only when PATH shows
  if-turn ACTION           run ACTION only on the local seat's turn
PATH is a chain of node names from the scene, "A/B/C"; a name that is not a direct child is
searched for below (breadth first), so a unique name alone will do: "Button_quick_start". "@N"
is the N-th child (of a list, the N-th item), from 0.
Taps go through the real touch dispatch: a widget under an overlay is not reached, as on a phone,
so wait for the waiting overlay to go first ("wait-gone VLoading").

Deployment settings (ServerAddress, ServerPort, LoginSignSalt, StorePublicKey, StorageAccessKeyId,
StorageSecretKey, AvatarSizeLimit), read in this order, the later winning:
  1. deploy.cfg among the packaged resources (the --assets folder), as the app reads it on a phone;
  2. deploy.cfg in the writable folder (--writable), as the app reads it on a phone;
  3. the file of --deploy-config (or VT_DEPLOY_CONFIG);
  4. the environment: VT_<Key>, for example VT_LoginSignSalt;
  5. the command line: --<Key>=VALUE or --<Key> VALUE.
Files hold one Key=value a line. Keep the secrets (LoginSignSalt, StorageSecretKey) in a file or in
the environment: a command line is visible to every user of the machine. ServerAddress must be set.
LoginKey (a guest account in place of the device identity) is a build setting of development builds
(cmake -DVT_LOGIN_KEY=...), not read at run time. No value of a secret is ever logged.

Exit status: 0 when the script ran to its end (without a script: when the app ended itself), 1 when
an action failed, the run ended before the script did (--run-seconds, or the app ended itself), the
launch failed or a folder or the script file cannot be used, 2 for a bad command line or bad
deployment settings.

Example (guest login, then 10 s of session; the salt in the writable folder's deploy.cfg or in the
environment as VT_LoginSignSalt):
  host --ServerAddress=127.0.0.1 \
       --script "wait-for Button_quick_start; click Button_quick_start; wait-gone VStartupView; wait 10"
)";
}

// error must be empty on entry, because the loop takes any text in it as a failure. Deployment
// settings such as --ServerAddress=HOST are not known here and would be refused as unknown
// options, so the caller has to take them out of args first. On false, o may already hold the
// options that came before the bad one. --help does not stop the parse, so a later mistake still
// fails.
bool VParseHostArgs(const std::vector<std::string>& args, VHostOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        // "--name value" and "--name=value" both work.
        auto take = [&](const char* name, std::string& out) {
            const std::string flag = std::string("--") + name;
            // The "=" belongs to the prefix, which keeps "--script" from matching
            // "--script-file=x". An empty value, as in "--script=", is accepted.
            if (Starts(arg, (flag + "=").c_str(), out)) return true;
            if (arg == flag) {
                // The false returned here looks like "not this option" to the chain below, so the
                // remaining names are tried too. None of them matches, the last branch is skipped
                // because error is set, and the check at the end of the loop body stops the parse
                // with this message.
                if (i + 1 >= args.size()) {
                    error = flag + " needs a value";
                    return false;
                }
                // Moves the outer loop's index, so the value is not parsed again as an option. It
                // is taken whatever it looks like: "--script --quiet" makes "--quiet" the script.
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
            // Inline text and files go into one list, so they play in command-line order however
            // they are mixed.
            o.scriptParts.push_back({false, value});
        } else if (take("script-file", value)) {
            o.scriptParts.push_back({true, value});
        } else if (take("run-seconds", value)) {
            char* end = nullptr;
            o.runSeconds = std::strtod(value.c_str(), &end);
            // The end pointer catches trailing text: "10" passes, "10s" stops at the "s" and is
            // refused. Writing the range test as a negated >= refuses NaN along with negative
            // numbers.
            if (value.empty() || *end != '\0' || !(o.runSeconds >= 0)) {
                error = "--run-seconds needs a number";
                return false;
            }
        } else if (take("writable", value)) {
            o.writablePath = WithSlash(value);
        } else if (take("assets", value)) {
            o.assetsRoot = WithSlash(value);
        } else if (take("server-log", value)) {
            o.serverLog = value;
        } else if (take("device-id", value)) {
            o.deviceId = value;
        } else if (take("deploy-config", value)) {
            o.deployConfig = value;
        } else if (error.empty()) {
            // Named without its value: an argument may be a secret written in the wrong place.
            if (arg.compare(0, 2, "--") == 0)
                error = "unknown option " +
                        VDeploySettings::NameForMessage(arg.substr(2, arg.find('=') - 2)) +
                        " (deployment settings are --Key=VALUE)";
            else
                error = "unexpected argument " + std::to_string(i + 1) + " (not an option)";
            return false;
        }
        if (!error.empty()) return false;
    }
    // Counts the options, not their text: an empty script still counts as having one.
    o.hasScript = !o.scriptParts.empty();
    // Defaults are filled in after the loop, so they apply only to what the command line left
    // empty, in whatever order the options came.
    if (o.writablePath.empty()) o.writablePath = DefaultWritable();
    if (o.assetsRoot.empty()) o.assetsRoot = VT_HOST_DEFAULT_ASSETS;
    // The command line wins over the environment. With neither, the name stays empty and
    // VLoadHostDeploySettings skips this source.
    if (o.deployConfig.empty())
        if (const char* named = std::getenv("VT_DEPLOY_CONFIG")) o.deployConfig = named;
    return true;
}

// Joins the parts into o.script. Each part gets a newline of its own, since a newline separates
// actions: without it the last action of one part would run into the first of the next.
bool VReadHostScript(VHostOptions& o, std::string& error) {
    o.script.clear();
    for (const VHostOptions::ScriptPart& part : o.scriptParts) {
        if (!part.isFile) {
            o.script += part.text + "\n";
            continue;
        }
        struct stat st {};
        // Only regular files pass. A folder can be opened as a stream on some systems and would
        // then fail less clearly, or read as an empty script.
        if (::stat(part.text.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "the script file " + part.text +
                    (::stat(part.text.c_str(), &st) == 0 ? " is not a file" : " does not exist");
            return false;
        }
        std::ifstream in(part.text);
        std::stringstream text;
        text << in.rdbuf();
        // A file that exists may still refuse to open, for want of read permission for example.
        // The stream is then failed without being at its end.
        if (!in && !in.eof()) {
            error = "cannot read the script file " + part.text;
            return false;
        }
        o.script += text.str() + "\n";
    }
    return true;
}

// The order matters: the folders are set and tested before anything is read from or stored in
// them. On false, the paths set so far remain in the file layer.
bool VPrepareHost(const VHostOptions& o, std::string& error) {
    stage::LogRecorder::setEcho(!o.quiet);
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setWritablePath(o.writablePath);
    files->createDirectory(files->getWritablePath());
    // The settings store and the device identity live there: a folder that takes no file is an
    // error now, not a run that silently forgets everything.
    const std::string probe = files->getWritablePath() + ".host-write-check";
    // Writing a real file tests the folder as the app will use it, and also covers a failed
    // createDirectory, whose result is not looked at.
    if (!files->writeStringToFile("ok", probe)) {
        error = "the writable folder " + o.writablePath + " cannot be written";
        return false;
    }
    files->removeFile(probe);
    files->setAssetsRoot(o.assetsRoot);
    // One scene file stands for the whole folder, so a mistyped --assets is reported here by name
    // and not later as a missing screen.
    if (!files->isFileExist(std::string("assets/") + VStartupView::kSceneFile)) {
        error = "the assets folder " + o.assetsRoot + " holds no scene files (" + VStartupView::kSceneFile +
                " is missing)";
        return false;
    }
    // The store is read again now that the writable folder is set, and before the seeding, which
    // must see an identity kept from an earlier run or it would make a new one.
    stage::Settings::getInstance()->reload();
    VSeedDeviceIdentity(o.deviceId);
    return true;
}

// Needs VPrepareHost to have run, since the start-up load looks in the folders set there. Returns
// true only when problems is empty; warnings alone do not stop the launch.
bool VLoadHostDeploySettings(const VHostOptions& o, const std::vector<VDeploySettings::Entry>& entries,
                             std::vector<std::string>& problems, std::vector<std::string>& warnings) {
    VDeploySettings& deploy = VDeploySettings::Inst();
    // Later sources override earlier ones, so these four steps must keep their order: packaged and
    // writable deploy.cfg, the named file, the environment, the command line's entries.
    deploy.LoadAtStartup();
    if (!o.deployConfig.empty()) deploy.LoadFile(o.deployConfig);
    deploy.ApplyEnvironment();
    deploy.Apply(entries);
    problems = deploy.Errors();
    warnings.clear();
    for (const std::string& w : deploy.Warnings()) {
        // A missing server address is only a warning to the settings class, but this host cannot
        // run without one, so it becomes a problem here. The rfind at position 0 is a prefix test.
        // A warning about an address that is set stays a warning.
        if (deploy.ServerAddress().empty() && w.rfind(VDeploySettings::kServerAddress, 0) == 0)
            problems.push_back(
                std::string(VDeploySettings::kServerAddress) +
                " is not set: give it in deploy.cfg, VT_ServerAddress or --ServerAddress=HOST");
        else
            warnings.push_back(w);
    }
    return problems.empty();
}

// An id given by the caller replaces the stored one and is itself stored, so later runs without
// --device-id keep using it. The device name is filled in only when none is stored.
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
        int failures = 0;
    };
    // The frame hook runs long after this function has returned, so it holds the state through a
    // shared pointer.
    auto state = std::make_shared<State>();
    // Starts from the present count, so failures from before the watch are not reported as new.
    state->failures = VGame::GetConnectFailures();
    // One set of subscriptions, whoever calls this again.
    static int owner;
    // The address of the static serves as the subscriber's key. It is the same at each call, so
    // removing it first replaces the earlier handler where a second one would log each box twice.
    VMessageBox::mShownEvent.Remove(&owner);
    VMessageBox::mShownEvent.Add(
        [](const std::string& text) {
            stage::logWithTag(stage::LogLevel::Info, "host", "box: %s", text.c_str());
        },
        &owner);
    VMessage::mShownEvent.Remove(&owner);
    VMessage::mShownEvent.Add(
        [](const std::string& text) {
            stage::logWithTag(stage::LogLevel::Info, "host", "toast: %s", text.c_str());
        },
        &owner);
    VLoginModule::Inst()->mLoginAnsweredEvent.Remove(&owner);
    VLoginModule::Inst()->mLoginAnsweredEvent.Add(
        [](int code) {
            if (code == 0)
                stage::logWithTag(stage::LogLevel::Info, "host", "login accepted");
            else
                stage::logWithTag(stage::LogLevel::Info, "host",
                                  "login refused by the game server (result %d)", code);
        },
        &owner);
    stage::Director::getInstance()->addFrameHook(stage::FramePhase::EndOfFrame, [state](float) {
        const bool connected = VGame::Inst()->GetSession()->IsConnected();
        if (connected != state->connected) {
            state->connected = connected;
            stage::logWithTag(stage::LogLevel::Info, "host", "%s",
                              connected ? "connected to the game server" : "not connected");
        }
        const int failures = VGame::GetConnectFailures();
        // Only a rise is logged. The count is stored even when it falls, so after 2 and a reset to
        // 0 the next failure, 1, is reported again.
        if (failures > state->failures) {
            const VDeploySettings& deploy = VDeploySettings::Inst();
            stage::logWithTag(stage::LogLevel::Info, "host",
                              "could not connect to the game server at %s:%d (%d in a row)",
                              deploy.ServerAddress().c_str(), deploy.ServerPort(), failures);
        }
        state->failures = failures;
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        // A missing scene counts as the start-up screen being closed.
        const bool startup = scene && scene->getChildByName(VStartupView::kName);
        if (startup != state->startup) {
            state->startup = startup;
            stage::logWithTag(stage::LogLevel::Info, "host", "start-up screen %s",
                              startup ? "shown" : "closed");
        }
    });
}

// Compares the names of the screens shown now with those of the previous call. Because only names
// are compared, a screen replaced by another of the same name between two calls logs nothing.
// Without a running scene the list is empty and each remembered screen is logged as closed.
void VScreenWatcher::AfterFrame() {
    std::vector<std::string> shown;
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    // A lambda cannot name itself, so it receives itself as an argument. Depths 0 to 2 cover three
    // levels below the scene.
    auto collect = [&shown](stage::Node* parent, auto& self, int depth) -> void {
        if (!parent) return;
        for (stage::Node* child : parent->getChildren()) {
            const std::string& name = child->getName();
            // A skipped node is not searched either, so a screen is found only when each node
            // between it and the scene passes these tests. The same goes for hidden nodes below:
            // hiding a parent closes the screens inside it.
            if (name.size() < 2 || name[0] != 'V' || name == "VLoading") continue;
            if (!child->isVisible()) continue;
            shown.push_back(name);
            if (depth < 2) self(child, self, depth + 1);
        }
    };
    collect(scene, collect, 0);
    for (const std::string& name : shown)
        if (std::find(mShown.begin(), mShown.end(), name) == mShown.end()) {
            stage::logWithTag(stage::LogLevel::Info, "host", "screen opened: %s", name.c_str());
            if (name == "VHallView") {
                const VLocalPlayer* me = VLocalPlayer::Inst();
                stage::logWithTag(stage::LogLevel::Info, "host",
                                  "in the lobby as %s (#%d): %lld gold, %lld diamonds", me->GetName().c_str(),
                                  me->GetAccountId(), me->GetGold(), me->GetDiamond());
            }
        }
    // Runs after the opening pass, so when one screen takes another's place the log shows the new
    // one opening before the old one closes.
    for (const std::string& name : mShown)
        if (std::find(shown.begin(), shown.end(), name) == shown.end())
            stage::logWithTag(stage::LogLevel::Info, "host", "screen closed: %s", name.c_str());
    mShown = std::move(shown);
}

// Reads only what was added since the last call, then answers from the newest report kept for each
// table. When the log cannot be opened, the answer comes from the reports already read. On false,
// hand is left as it was.
bool VServerLogReports::Latest(int32_t table, VSettledHand& hand) {
    // Binary mode keeps positions equal to byte counts, which the arithmetic on mOffset relies on.
    std::ifstream in(mPath, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const long long size = static_cast<long long>(in.tellg());
        if (size < mOffset) {  // a new log: read it from the start
            mOffset = 0;
            // The unfinished line belonged to the old log and would spoil the first line of the
            // new one.
            mPartial.clear();
        }
        if (size > mOffset) {
            in.seekg(mOffset);
            std::string chunk(static_cast<size_t>(size - mOffset), '\0');
            in.read(&chunk[0], static_cast<std::streamsize>(chunk.size()));
            // A read may deliver less than asked for. Advancing mOffset by the bytes received
            // leaves the rest for the next call.
            chunk.resize(static_cast<size_t>(in.gcount()));
            mOffset += static_cast<long long>(chunk.size());
            mPartial += chunk;
            size_t end;
            // Only whole lines are parsed, since the server may be in the middle of writing one.
            // If 60 new bytes hold a newline as their 50th, the first 50 are consumed and the
            // other 10 wait in mPartial for the rest of their line.
            while ((end = mPartial.find('\n')) != std::string::npos) {
                VSettledHand h;
                // Lines that are not a settled hand are dropped. A later hand at the same table
                // overwrites the earlier one, so hands settled between two calls leave just the
                // last.
                if (VParseSettledHand(mPartial.substr(0, end), h)) mLatest[h.table] = h;
                mPartial.erase(0, end + 1);
            }
        }
    }
    auto found = mLatest.find(table);
    if (found == mLatest.end()) return false;
    hand = found->second;
    return true;
}
