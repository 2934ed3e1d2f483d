// The whole road against the local game server in-process: the host's script logs in as a guest, a
// refused login, a dropped connection with its reconnect and second login, and the heartbeat kept
// up over a while of stepped clock.
#include "Core/VLocalPlayer.h"
#include "Modules/VLoginModule.h"
#include "RoadFixture.h"
#include "Stage/Log.h"
#include "UI/VLoading.h"
#include "UI/VReconnect.h"
#include "VClock.h"
#include "VHostScript.h"

namespace {

class Road : public RoadFixture {
protected:
    // Plays a host script frame by frame; false when it failed or did not end in time.
    bool PlayScript(const std::string& script, double realSeconds = 15) {
        std::vector<VHostAction> actions;
        std::string error;
        if (!VParseHostScript(script, actions, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        VHostScriptRunner runner(actions, [](const std::string& line) { stage::log("%s", line.c_str()); });
        const bool ended = PumpUntil([&] { return !runner.Tick(0.025); }, realSeconds);
        EXPECT_FALSE(runner.Failed()) << runner.Error();
        return ended && !runner.Failed();
    }
};

TEST_F(Road, HostScriptLogsInAsAGuest) {
    StartServer();
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(
        PlayScript("wait-for Button_quick_start; wait-gone VLoading; dump; click Button_quick_start; "
                   "wait-gone VStartupView"));
    EXPECT_EQ(CountServer("recv #1 CSPLogin"), 1);
    EXPECT_EQ(CountServer("send #1 SCPLoginResponse Result=0"), 1);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    EXPECT_TRUE(stage::LogRecorder::contains("click Button_quick_start"));
}

TEST_F(Road, AWronglySignedLoginIsRefusedByTheServer) {
    StartServer();
    VDeploySettings::Inst().Set(VDeploySettings::kLoginSignSalt, "another-salt-9876");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PlayScript("wait-for Button_quick_start; wait-gone VLoading; click Button_quick_start"));
    ASSERT_TRUE(PumpUntil([] { return !Prompts().empty(); }));
    EXPECT_EQ(LabelOf(Prompts()[0]), Text("login_fail"));
    EXPECT_EQ(CountServer("signature does not match"), 1);
}

TEST_F(Road, ADroppedConnectionShowsTheReconnectOverlayAndLogsInAgain) {
    StartServer();
    server->RunCommand("drop-after-login 1");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return Connected() && !SceneChild(VLoading::kName); }));
    ASSERT_TRUE(ClickGuest());

    std::string overlayTree;
    ASSERT_TRUE(PumpUntil([&] {
        if (stage::Node* overlay = SceneChild(VReconnect::kName))
            overlayTree = stage::test::dumpTree(overlay);
        return CountServer("SCPLoginResponse Result=0") == 2 && !SceneChild(VReconnect::kName);
    }));
    EXPECT_NE(overlayTree.find(Text("server_reconnecting")), std::string::npos) << overlayTree;
    EXPECT_EQ(CountServer("client #2 connected"), 1);
    const auto lines = ServerLines();
    int logins = 0;
    for (const std::string& line : lines)
        if (line.find("CSPLogin") != std::string::npos) {
            ++logins;
            // The account shows as its length only (it may be a build's guest key).
            EXPECT_NE(line.find("Account=<" + std::to_string(std::string(kDeviceGuid).size()) + " bytes>"),
                      std::string::npos)
                << line;
            EXPECT_EQ(line.find(kDeviceGuid), std::string::npos) << line;
        }
    EXPECT_EQ(logins, 2);
    // The reconnect's login changes nothing on screen: the lobby stays, the start-up screen is gone.
    PumpFor(0.2);
    EXPECT_EQ(SceneChild("VStartupView"), nullptr);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    EXPECT_TRUE(Connected());
}

TEST_F(Road, TheHeartbeatKeepsTheSessionUpOverAWhile) {
    VFakeClockScope clock(1700000000);
    StartServer();
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return Connected() && !SceneChild(VLoading::kName); }));
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([] { return !SceneChild("VStartupView"); }));

    // 40 s on the stepped clock, one second at a time; every echo is let in before the next step.
    for (int second = 0; second < 40; ++second) {
        VClock::AdvanceSeconds(1);
        PumpFor(0.03);
        ASSERT_TRUE(PumpUntil([this] {
            return server->GetCounters().heartbeatsEchoed == server->GetCounters().heartbeatsReceived;
        }));
        PumpFor(0.03);
        ASSERT_TRUE(Connected()) << "dropped at second " << second;
    }
    // One heartbeat every 4 s (the interval of 3 s is passed strictly).
    EXPECT_GE(server->GetCounters().heartbeatsReceived, 9u);
    EXPECT_LE(server->GetCounters().heartbeatsReceived, 11u);
    EXPECT_EQ(CountServer("client #2"), 0);
    EXPECT_EQ(SceneChild(VReconnect::kName), nullptr);
}

TEST_F(Road, WithoutEchoesTheSessionDropsAndReconnects) {
    VFakeClockScope clock(1700000000);
    StartServer();
    server->RunCommand("heartbeat off");
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return Connected() && !SceneChild(VLoading::kName); }));
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([] { return !SceneChild("VStartupView"); }));
    ASSERT_TRUE(PumpUntil([this] { return server->GetCounters().heartbeatsReceived == 1; }));
    bool overlaySeen = false;
    for (int second = 0; second < 4 && !overlaySeen; ++second) {
        VClock::AdvanceSeconds(1);
        overlaySeen = PumpUntil([] { return SceneChild(VReconnect::kName) != nullptr; }, 0.1);
    }
    EXPECT_TRUE(overlaySeen);
    EXPECT_TRUE(PumpUntil([this] { return CountServer("recv #2 CSPLogin") == 1; }));
}

}  // namespace
