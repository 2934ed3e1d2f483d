// The game object's answers to the three connection outcomes: silent retries and the failure box,
// the reconnect overlay after a loss, and the login on every connect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Modules/VLoginModule.h"
#include "RoadFixture.h"
#include "UI/VLoading.h"
#include "UI/VReconnect.h"

namespace {

class Connect : public RoadFixture {
protected:
    // The callbacks alone, on a scene with the texts loaded, without a session thread.
    void CallbacksOnly() {
        stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
    }
};

// A loopback port nothing listens on.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(Connect, ThreeSilentRetriesThenTheBoxAndTwoMoreAfterYes) {
    CallbacksOnly();
    VGame* game = VGame::Inst();
    for (int failure = 1; failure <= 3; ++failure) {
        game->OnNetworkConnectFailed();
        EXPECT_TRUE(Prompts().empty()) << "failure " << failure;
        EXPECT_EQ(VGame::GetConnectFailures(), failure);
    }
    game->OnNetworkConnectFailed();
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(LabelOf(prompts[0]), Text("server_reconnecting_failed"));
    EXPECT_FALSE(IsSingle(prompts[0]));

    // Yes: a new connect starts and counts as the first of the next round.
    ASSERT_TRUE(Answer(prompts[0], "Button_sure"));
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(VGame::GetConnectFailures(), 1);
    game->OnNetworkConnectFailed();
    game->OnNetworkConnectFailed();
    EXPECT_TRUE(Prompts().empty());
    game->OnNetworkConnectFailed();
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());
}

TEST_F(Connect, ASuccessfulConnectDoesNotResetTheCounter) {
    CallbacksOnly();
    VGame* game = VGame::Inst();
    for (int i = 0; i < 3; ++i) game->OnNetworkConnectFailed();
    game->OnNetworkConnected();
    game->OnNetworkConnectionLost();
    game->OnNetworkConnectFailed();
    EXPECT_EQ(Prompts().size(), 1u);
}

TEST_F(Connect, AFailureHidesTheWaitingOverlayButNotTheReconnectOverlay) {
    CallbacksOnly();
    VLoading::Show();
    VGame::Inst()->OnNetworkConnectionLost();
    ASSERT_NE(SceneChild(VReconnect::kName), nullptr);
    VGame::Inst()->OnNetworkConnectFailed();
    EXPECT_EQ(SceneChild(VLoading::kName), nullptr);
    EXPECT_NE(SceneChild(VReconnect::kName), nullptr);
    VGame::Inst()->OnNetworkConnected();
    EXPECT_EQ(SceneChild(VReconnect::kName), nullptr);
}

TEST_F(Connect, TheConnectedCallbackHidesBothOverlaysBeforeItLogsIn) {
    CallbacksOnly();
    // Credentials stored while the connection was down (the request itself was dropped).
    VLoginModule::Inst()->LoginWithToken("account-1", "name", "");
    VReconnect::Show(Text("server_reconnecting"));
    VLoading::Show();
    VGame::Inst()->OnNetworkConnected();
    EXPECT_EQ(SceneChild(VReconnect::kName), nullptr);
    // The waiting overlay now up is the login's own: it was shown after the old one was hidden.
    EXPECT_NE(SceneChild(VLoading::kName), nullptr);
    VLoginModule::Inst()->SetLoginOne(true);
}

TEST_F(Connect, UnreachableServerGivesExactlyOneBoxAndNoStopsTheSessionThenTheApp) {
    VDeploySettings::Inst().Set(VDeploySettings::kServerPort, std::to_string(ClosedPort()));
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return !Prompts().empty(); }));
    EXPECT_EQ(VGame::GetConnectFailures(), 3);
    EXPECT_EQ(LabelOf(Prompts()[0]), Text("server_reconnecting_failed"));
    // Nothing connects while the box waits.
    PumpFor(0.3);
    EXPECT_EQ(Prompts().size(), 1u);

    ASSERT_TRUE(Answer(Prompts()[0], "Button_cancel"));
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    // The session was stopped: its worker is gone, so it can be started again.
    EXPECT_TRUE(VGame::Inst()->GetSession()->Init());
}

TEST_F(Connect, YesAfterTheBoxConnectsOnceTheServerIsThere) {
    const int port = ClosedPort();
    VDeploySettings::Inst().Set(VDeploySettings::kServerPort, std::to_string(port));
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return !Prompts().empty(); }));

    server = std::make_unique<VLocalServer>(kSalt, [](const std::string&) {});
    std::string error;
    ASSERT_TRUE(server->Listen(static_cast<uint16_t>(port), &error)) << error;
    std::thread run([this] { server->Run(); });
    ASSERT_TRUE(Answer(Prompts()[0], "Button_sure"));
    EXPECT_TRUE(PumpUntil([] { return Connected(); }));
    EXPECT_TRUE(Prompts().empty());
    server->Stop();
    run.join();
}

}  // namespace
