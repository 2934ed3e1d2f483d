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
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"
#include "VAppAgainstServer.h"
#include "VClock.h"
#include "VHost.h"
#include "VHostScript.h"
#include "VHostTable.h"
#include "VServerLobby.h"

class HostRoadFixture : public VAppAgainstServer {
protected:
    static constexpr const char* kSalt = "host-roads-salt-7";  // 17 characters, a test value only

    HostRoadFixture() {
        options.salt = kSalt;
        options.fakeClockStart = 1800000000;
        options.lobbyData = true;
        options.tables = true;
        options.botSeconds = 0.5;
        options.seed = 5;
        options.startServer = false;  // each test names its device first
    }
    void SetUp() override {
        VAppAgainstServer::SetUp();
        // The whole story stays readable: every line of a road is kept.
        stage::LogRecorder::setCapacity(1 << 20);
        // VT_HOST_ROADS_ECHO=1 shows it, as the host would.
        if (std::getenv("VT_HOST_ROADS_ECHO")) stage::LogRecorder::setEcho(true);
    }

    // The server, then the app on the device `deviceId`, watched as the host watches it.
    void StartServer(const std::string& deviceId) {
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", deviceId);
        VAppAgainstServer::StartServer();
        ASSERT_TRUE(app.launch());
        VWatchHost();
    }
    // The server's reports of paid-out hands, kept as its log lines come.
    void OnServerLine(const std::string& line) override {
        VSettledHand h;
        if (!VParseSettledHand(line, h)) return;
        std::lock_guard<std::mutex> lock(mMutex);
        mReports[h.table] = h;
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
    int CountServer(const std::string& part) { return Count(part); }

    VServerLobby& lobby = lobbyData;
    VHostTable table;
    VScreenWatcher screens;
    int chipChecks = 0;
    bool stoppedAtMark = false;

private:
    std::mutex mMutex;
    std::map<int32_t, VSettledHand> mReports;
};
