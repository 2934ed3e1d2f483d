#pragma once
// The host's roads in one process: a fresh app over the packaged resources, a temporary writable
// folder with a device identity, and the local game server (its packaged lobby data and rooms, bots
// that think half a second, a fixed deck seed) on its own thread. Frames of 25 ms move the fake
// clock, so the server's tables and the script's waits run on the same time; a bound in real time
// only turns a hang into a failure.
//
// A script plays as the host plays it: the table watcher and the screen watcher after every frame,
// then the script runner, which reads the server's reports of paid-out hands from the server's log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "VClock.h"
#include "VHost.h"
#include "VHostScript.h"
#include "VHostTable.h"
#include "VLocalServer.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"

class HostRoadFixture : public ::testing::Test {
protected:
    static constexpr const char* kSalt = "host-roads-salt-7";  // 17 characters, a test value only

    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        // The whole story stays readable: every line of a road is kept.
        stage::LogRecorder::setCapacity(1 << 20);
        // VT_HOST_ROADS_ECHO=1 shows it, as the host would.
        if (std::getenv("VT_HOST_ROADS_ECHO")) stage::LogRecorder::setEcho(true);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
    }
    void TearDown() override {
        VGame::Inst()->Stop();
        StopServer();
        VDeploySettings::Inst().Reset();
        stage::test::resetUi();
    }

    void StartServer(const std::string& deviceId) {
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", deviceId);
        stage::Settings::getInstance()->setStringForKey("DeviceName", "test phone");
        server = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(line);
        });
        std::string error;
        ASSERT_TRUE(lobby.Load(VT_LOBBY_DATA, &error)) << error;
        lobby.Attach(*server);
        VServerConfig config;
        ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
        config.timing.botSeconds = 0.5;
        tables = std::make_unique<VServerTables>(*server, std::move(config));
        tables->SetSeed(5);
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        VDeploySettings::Inst().Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mThread = std::thread([this] { server->Run(); });
        ASSERT_TRUE(app.launch());
        VWatchHost();
    }
    // The server's loop ends; its state may then be read from this thread.
    void HaltServer() {
        if (!server) return;
        server->Stop();
        if (mThread.joinable()) mThread.join();
    }
    void StopServer() {
        HaltServer();
        tables.reset();
        server.reset();
    }

    static std::string ReadScript(const std::string& name) {
        std::ifstream in(std::string(HOST_SCRIPTS) + name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << name;
        return text.str();
    }

    // Plays the script to its end (or to `stopAt`); false when an action failed or it did not end in
    // `realSeconds`.
    bool Play(const std::string& script, const std::string& stopAt = "", double realSeconds = 120) {
        std::vector<VHostAction> actions;
        std::string error;
        if (!VParseHostScript(script, actions, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        VHostScriptRunner runner(actions, [](const std::string& line) {
            stage::logWithTag(stage::LogLevel::Info, "host", "%s", line.c_str());
        });
        runner.SetTable(&table);
        runner.SetServerReports([this](int32_t id, VSettledHand& hand) { return Report(id, hand); });
        runner.StopAt(stopAt);
        stage::Director* director = stage::Director::getInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        bool running = true;
        while (running && std::chrono::steady_clock::now() < end) {
            VClock::AdvanceSeconds(0.025);
            director->step(0.025f);
            table.AfterFrame(0.025);
            running = runner.Tick(0.025) && !director->isEnded();
            screens.AfterFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        chipChecks += runner.ChipChecks();
        stoppedAtMark = runner.StoppedAtMark();
        EXPECT_FALSE(runner.Failed()) << runner.Error();
        EXPECT_FALSE(running) << "the script did not end in " << realSeconds << " s";
        return !running && !runner.Failed();
    }

    // The server's last report of a paid-out hand at that table.
    bool Report(int32_t id, VSettledHand& hand) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (; mRead < mLines.size(); ++mRead) {
            VSettledHand h;
            if (VParseSettledHand(mLines[mRead], h)) mReports[h.table] = h;
        }
        auto found = mReports.find(id);
        if (found == mReports.end()) return false;
        hand = found->second;
        return true;
    }
    // Lines of the app and the host holding `part`.
    static int Logged(const std::string& part) {
        int n = 0;
        for (const std::string& line : stage::LogRecorder::texts())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    int CountServer(const std::string& part) {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (const std::string& line : mLines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    VFakeClockScope clock{1800000000};
    stage::test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;
    VServerLobby lobby;
    VHostTable table;
    VScreenWatcher screens;
    int chipChecks = 0;
    bool stoppedAtMark = false;

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
    size_t mRead = 0;
    std::map<int32_t, VSettledHand> mReports;
    std::thread mThread;
};
