#pragma once
// The whole app booted against the local game server in-process, for the test folders that drive it
// end to end: a fresh app over the packaged resources, a temporary writable folder with a stored
// device identity, test deployment settings, and the local server on its own thread on a free port
// (with, on request, the table server over the packaged rooms and the packaged lobby data).
//
// A fixture derives from it and says what it needs in its constructor (`options`); SetUp then makes
// the app and the server and launches the app until it is connected. A fixture that needs something
// between those steps calls them itself (Prepare, StartServer, LaunchAndConnect); one that logs in
// at SetUp calls LogInGuestUntil after it. TearDown stops the app and the server and resets what
// SetUp set; a fixture's own TearDown does its own part first, then calls this one.
//
// Frames are stepped by Pump: 25 ms each, until a condition holds, bounded in real time (the server
// and the session run their own threads; the bound only turns a hang into a failure).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalPlayer.h"
#include "Lobby/VDailyRewardsView.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/TextMetrics.h"
#include "UI/VLoading.h"
#include "UI/VTextClamp.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"

class VAppAgainstServer : public ::testing::Test {
protected:
    // The packaged lobby data's guest, whose device identity is the default one.
    static constexpr int kPackagedGuestId = 1001;

    struct Options {
        std::string salt = "test-salt-0123456";       // signs the logins (17 characters)
        std::string deviceGuid = "guid-test-device";  // player 1001 of the packaged lobby data
        std::string deviceName = "test phone";
        std::string storePublicKey;  // put in the deployment settings when not empty
        // A fake clock from SetUp to the end of TearDown, starting there; none when 0.
        int64_t fakeClockStart = 0;
        // Each frame also moves the clock on by its 25 ms (the server's clocks move with the frames).
        bool framesMoveClock = false;
        double pumpSeconds = 10;  // Pump's bound in real time when it is given none
        // The stand-in's text metrics answer for the Java side's measure of what fits.
        bool measureTexts = false;
        // The server's log lines are kept for Lines and Count (OnServerLine sees them either way).
        bool keepServerLog = true;
        // The packaged lobby data: loaded at Prepare (a test may add to it before the server
        // starts) and attached to the server when it starts.
        bool lobbyData = false;
        // The table server, over the packaged rooms or over `roomConfig`, with the timing changes
        // and the deal seed given here.
        bool tables = false;
        std::optional<VServerConfig> roomConfig;
        std::optional<int> turnSeconds;
        std::optional<double> botSeconds;
        std::optional<uint64_t> seed;
        // What SetUp does after Prepare: start the server, then launch the app until it connects.
        bool startServer = true;
        bool launch = true;
    };

    VAppAgainstServer() = default;
    ~VAppAgainstServer() override { StopServer(); }

    void SetUp() override {
        Prepare();
        if (HasFatalFailure() || !options.startServer) return;
        StartServer();
        if (HasFatalFailure() || !options.launch) return;
        LaunchAndConnect();
    }
    void TearDown() override {
        VGame::Inst()->Stop();
        StopServer();
        if (options.measureTexts) SetJavaTextMeasure(nullptr);
        VDeploySettings::Inst().Reset();
        // Whatever the app left on the scene goes before the process ends.
        stage::test::resetUi();
        clock.reset();
    }

    // The engine, the resources, the deployment settings, the device identity; the lobby data.
    void Prepare() {
        if (options.fakeClockStart != 0) clock = std::make_unique<VFakeClockScope>(options.fakeClockStart);
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, options.salt);
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
        if (!options.storePublicKey.empty())
            deploy.Set(VDeploySettings::kStorePublicKey, options.storePublicKey);
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", options.deviceGuid);
        stage::Settings::getInstance()->setStringForKey("DeviceName", options.deviceName);
        if (options.measureTexts) {
            SetJavaTextMeasure(
                [](const std::string& text, int width, const std::string&, int size, int& count) {
                    count = static_cast<int>(
                        stage::TextMetrics::fit(text, static_cast<float>(width), static_cast<float>(size))
                            .utf16Units);
                    return true;
                });
        }
        if (options.lobbyData) {
            std::string error;
            ASSERT_TRUE(lobbyData.Load(VT_LOBBY_DATA, &error)) << error;
        }
    }

    // The local server on a free port, which the deployment settings then name, running on its own
    // thread; before it listens, the table server and the lobby data are attached and WireServer runs.
    void StartServer() {
        server = std::make_unique<VLocalServer>(options.salt, [this](const std::string& line) {
            if (options.keepServerLog) {
                std::lock_guard<std::mutex> lock(mLinesMutex);
                mLines.push_back(line);
            }
            OnServerLine(line);
        });
        std::string error;
        if (options.tables) {
            VServerConfig config;
            if (options.roomConfig)
                config = *options.roomConfig;
            else
                ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
            if (options.turnSeconds) config.timing.turnSeconds = *options.turnSeconds;
            if (options.botSeconds) config.timing.botSeconds = *options.botSeconds;
            tables = std::make_unique<VServerTables>(*server, std::move(config));
            if (options.seed) tables->SetSeed(*options.seed);
        }
        if (options.lobbyData) lobbyData.Attach(*server);
        WireServer();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        VDeploySettings::Inst().Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mServerThread = std::thread([this] { server->Run(); });
    }
    // The server's loop ends; its state may then be read from the test's thread.
    void HaltServer() {
        if (server) server->Stop();
        if (mServerThread.joinable()) mServerThread.join();
    }
    // The server stops and goes, its table server first.
    void StopServer() {
        HaltServer();
        tables.reset();
        server.reset();
    }

    void LaunchAndConnect() {
        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(Pump([] { return VGame::Inst()->GetSession()->IsConnected(); }));
    }

    // The login module's guest login, then frames until `arrived` holds.
    template <class F>
    bool LogInGuestUntil(F arrived, double realSeconds) {
        VLoginModule::Inst()->LoginGuest();
        return Pump(std::move(arrived), realSeconds);
    }
    // The packaged guest logged in and the lobby's first answers in: the player data, the sign-in
    // award list the lobby module asks for by itself for a player who has not signed today, the four
    // VIP levels, and no request waiting. `awardLists` (when given) is how many award lists came.
    bool LogInPackagedGuest(double realSeconds, int* awardLists = nullptr) {
        int awards = 0;
        VHallModule::Inst()->mSignAwardListEvent.Add(
            [&](const std::vector<VSignAward>&, const std::vector<VItem>&) { ++awards; }, &awards);
        const bool in = LogInGuestUntil(
            [&] {
                return VLocalPlayer::Inst()->GetAccountId() == kPackagedGuestId && awards >= 1 &&
                       VMallModule::Inst()->GetVipTemplates().size() == 4 && !Waiting();
            },
            realSeconds);
        VHallModule::Inst()->mSignAwardListEvent.Remove(&awards);
        if (awardLists) *awardLists = awards;
        return in;
    }
    // The daily sign-in popup the lobby opens after a login is another screen's: it is let open,
    // then closed.
    void CloseSignPopup() {
        Pump([] { return VDailyRewardsView::mControl.GetView() != nullptr; }, 2);
        VHallModule::Inst()->CloseSignView();
        PumpFor(0.1);
    }

    // One frame of 25 ms (the clock moving with it when the options say so).
    void Frame() {
        if (options.framesMoveClock) VClock::AdvanceSeconds(0.025);
        stage::Director::getInstance()->step(0.025f);
    }
    // Frames until `done` holds (AfterFrame after each); false once the bound has passed.
    template <class F>
    bool Pump(F done) {
        return Pump(std::move(done), options.pumpSeconds);
    }
    template <class F>
    bool Pump(F done, double realSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            AfterFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Frames for a while of real time, for what follows an answer or "nothing more happens".
    void PumpFor(double realSeconds) {
        Pump([] { return false; }, realSeconds);
    }

    // The server's log lines so far (with keepServerLog), and how many contain `needle`.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        return mLines;
    }
    int Count(const std::string& needle) {
        int n = 0;
        for (const std::string& line : Lines()) n += line.find(needle) != std::string::npos;
        return n;
    }

    static stage::Scene* RunningScene() { return stage::Director::getInstance()->getRunningScene(); }
    // The waiting overlay of a request is up.
    static bool Waiting() { return RunningScene() && RunningScene()->getChildByName(VLoading::kName); }

    // The fixture's own parts: its handlers, commands and recorders on the server before it
    // listens; a line of the server's log, on the server's thread; what a frame of Pump brought.
    virtual void WireServer() {}
    virtual void OnServerLine(const std::string&) {}
    virtual void AfterFrame() {}

    Options options;
    std::unique_ptr<VFakeClockScope> clock;
    stage::test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;
    VServerLobby lobbyData;

private:
    std::mutex mLinesMutex;
    std::vector<std::string> mLines;
    std::thread mServerThread;
};
