// The desktop host program: deployment settings, host options, then the app's launch and the
// frame loop in real time until the script ends.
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

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    VDeploySettings& deploy = VDeploySettings::Inst();
    const bool deployOk = deploy.Load(argc, argv, "deploy.cfg");
    std::vector<std::string> rest;
    deploy.ApplyCommandLine(argc, argv, &rest);

    VHostOptions options;
    std::string error;
    if (!VParseHostArgs(rest, options, error)) {
        std::cerr << "host: " << error << "\n(--help explains the options)\n";
        return 2;
    }
    if (options.help) {
        std::cout << VHostUsage();
        return 0;
    }
    if (!deployOk) {
        for (const std::string& e : deploy.Errors()) std::cerr << "host: " << e << "\n";
        return 2;
    }
    std::vector<VHostAction> actions;
    if (!VParseHostScript(options.script, actions, error)) {
        std::cerr << "host: " << error << "\n";
        return 2;
    }

    VPrepareHost(options);
    stage::log("[host] deployment: %s", deploy.Describe().c_str());
    stage::log("[host] writable folder %s, assets %s, %zu script actions", options.writablePath.c_str(),
               options.assetsRoot.c_str(), actions.size());

    std::unique_ptr<AppDelegate> app(VNativeAppInit());
    if (!app) return 1;
    VWatchHost();
    VHostScriptRunner runner(std::move(actions),
                             [](const std::string& line) { stage::log("%s", line.c_str()); });
    stage::Director* director = stage::Director::getInstance();
    if (options.hasScript) {
        director->addFrameHook(stage::FramePhase::EndOfFrame, [&runner, director](float dt) {
            if (!runner.Tick(dt)) director->end();
        });
    }

    stage::HostOptions host;
    host.writablePath = options.writablePath;
    host.assetsRoot = options.assetsRoot;
    host.runSeconds = options.runSeconds;
    host.echoLog = !options.quiet;
    const int launched = stage::runHost(*app, host);
    VGame::Inst()->Stop();
    stage::log("[host] stopped after %llu frames",
               static_cast<unsigned long long>(director->getTotalFrames()));
    if (launched != 0) return 1;
    if (runner.Failed()) {
        std::cerr << "host: " << runner.Error() << "\n";
        return 1;
    }
    return 0;
}
