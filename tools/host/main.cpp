// The desktop host program: the command line, the folders, the deployment settings (the app's own
// start-up road plus the host's overrides), then the app's launch and the frame loop in real time
// until the script ends. Every error is printed once, on standard error, without a secret's value.
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Stage/Director.h"
#include "Stage/Host.h"
#include "Stage/Log.h"
#include "VHost.h"
#include "VHostScript.h"

namespace {

// Overwrites the command line's settings once they are applied.
void Wipe(std::vector<VDeploySettings::Entry>& entries) {
    for (VDeploySettings::Entry& e : entries) {
        volatile char* p = e.value.empty() ? nullptr : &e.value[0];
        for (size_t i = 0; i < e.value.size(); ++i) p[i] = 0;
    }
    entries.clear();
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<VDeploySettings::Entry> entries;
    std::vector<std::string> rest;
    VHostOptions options;
    std::string error;
    if (!VDeploySettings::SplitCommandLine(args, entries, rest, error) ||
        !VParseHostArgs(rest, options, error)) {
        std::cerr << "host: " << error << "\n(--help explains the options)\n";
        return 2;
    }
    if (options.help) {
        std::cout << VHostUsage();
        return 0;
    }
    if (!VReadHostScript(options, error)) {
        std::cerr << "host: " << error << "\n";
        return 1;
    }
    std::vector<VHostAction> actions;
    if (!VParseHostScript(options.script, actions, error)) {
        std::cerr << "host: " << error << "\n";
        return 2;
    }
    if (!VPrepareHost(options, error)) {
        std::cerr << "host: " << error << "\n";
        return 1;
    }
    std::vector<std::string> problems, warnings;
    const bool deployOk = VLoadHostDeploySettings(options, entries, problems, warnings);
    Wipe(entries);
    for (const std::string& w : warnings) std::cerr << "host: warning: " << w << "\n";
    if (!deployOk) {
        for (const std::string& p : problems) std::cerr << "host: " << p << "\n";
        return 2;
    }

    VDeploySettings& deploy = VDeploySettings::Inst();
    std::string sources;
    for (const std::string& s : deploy.Sources()) sources += (sources.empty() ? "" : ", ") + s;
    stage::logWithTag(stage::LogLevel::Info, "host", "deployment settings from %s: %s",
                      sources.empty() ? "(defaults only)" : sources.c_str(), deploy.Describe().c_str());
    stage::logWithTag(stage::LogLevel::Info, "host", "writable folder %s, assets %s, %zu script actions",
                      options.writablePath.c_str(), options.assetsRoot.c_str(), actions.size());

    stage::logWithTag(stage::LogLevel::Info, "host",
                      "no Java side on a desktop: every Java call takes its default, so lines such as "
                      "\"can't get java env!\" are expected here");

    std::unique_ptr<AppDelegate> app(VNativeAppInit());
    if (!app) return 1;
    VWatchHost();
    VHostTable table;
    VScreenWatcher screens;
    VServerLogReports reports(options.serverLog);
    VHostScriptRunner runner(std::move(actions), [](const std::string& line) {
        stage::logWithTag(stage::LogLevel::Info, "host", "%s", line.c_str());
    });
    runner.SetTable(&table);
    if (!options.serverLog.empty())
        runner.SetServerReports(
            [&reports](int32_t id, VSettledHand& hand) { return reports.Latest(id, hand); });
    stage::Director* director = stage::Director::getInstance();
    // The hand's pay-out is recorded before the script reads it; the screens are logged after the
    // script's actions of the frame, so a screen a click opens follows the click in the log.
    const bool scripted = options.hasScript;
    director->addFrameHook(stage::FramePhase::EndOfFrame, [&, scripted, director](float dt) {
        table.AfterFrame(dt);
        if (scripted && !runner.Tick(dt)) director->end();
        screens.AfterFrame();
    });

    stage::HostOptions host;
    host.writablePath = options.writablePath;
    host.assetsRoot = options.assetsRoot;
    host.runSeconds = options.runSeconds;
    host.echoLog = !options.quiet;
    const int launched = stage::runHost(*app, host);
    VGame::Inst()->Stop();
    stage::logWithTag(stage::LogLevel::Info, "host", "stopped after %llu frames",
                      static_cast<unsigned long long>(director->getTotalFrames()));
    if (launched != 0) return 1;
    if (runner.Failed()) {
        std::cerr << "host: " << runner.Error() << "\n";
        return 1;
    }
    if (options.hasScript && !runner.Done()) {
        const std::string why = "the run ended before the script did (at script line " +
                                std::to_string(runner.CurrentLine()) + ")";
        stage::logWithTag(stage::LogLevel::Info, "host", "%s", why.c_str());
        std::cerr << "host: " << why << "\n";
        return 1;
    }
    return 0;
}
