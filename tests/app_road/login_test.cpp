// The start-up screen's buttons and back key, the signed login request and every answer code.
#include "Core/VLocalPlayer.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VStartupModule.h"
#include "Packets/VLoginPackets.h"
#include "RoadFixture.h"
#include "Stage/Audio.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "VClock.h"
#include "VMD5.h"

namespace {

constexpr int64_t kNow = 1700000123;

std::string Md5(const std::string& text) {
    return MD5Encrypt(text.data(), static_cast<unsigned>(text.size()));
}

int LogCount(const std::string& text) {
    int n = 0;
    for (const std::string& line : stage::LogRecorder::texts()) n += line == text;
    return n;
}

class Login : public RoadFixture {
protected:
    // The server keeps each login request it gets and answers it with `answer`.
    void CaptureLogins(int8_t answer = 0) {
        server->On<CSPLogin>([this, answer](VLocalServer::Client& client, const CSPLogin& login) {
            {
                std::lock_guard<std::mutex> lock(mLoginsMutex);
                mLogins.push_back(login.Request);
            }
            SCPLoginResponse response;
            response.Result = answer;
            server->Send(client, response);
        });
    }
    std::vector<VLoginRequest> Logins() {
        std::lock_guard<std::mutex> lock(mLoginsMutex);
        return mLogins;
    }
    void LaunchAndConnect() {
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(PumpUntil([] { return Connected() && !SceneChild(VLoading::kName); }));
    }

    // The answer handled directly, as the session would hand it over.
    static void Answer(int8_t code) {
        SCPLoginResponse response;
        response.Result = code;
        VLoginModule::Inst()->HandleLoginResponse(&response);
    }

private:
    std::mutex mLoginsMutex;
    std::vector<VLoginRequest> mLogins;
};

TEST_F(Login, GuestButtonSendsTheSignedRequestAndSuccessOpensTheLobby) {
    VFakeClockScope clock(kNow);
    StartServer();
    CaptureLogins(0);
    int hallOpened = 0;
    VHallModule::Inst()->mOpenHallViewEvent.Add([&] { ++hallOpened; }, this);
    LaunchAndConnect();

    ASSERT_TRUE(ClickGuest());
    EXPECT_NE(SceneChild(VLoading::kName), nullptr);
    ASSERT_TRUE(PumpUntil([] { return !SceneChild("VStartupView"); }));
    const auto logins = Logins();
    ASSERT_EQ(logins.size(), 1u);
    const VLoginRequest& r = logins[0];
    EXPECT_EQ(r.Reserved1, 0);
    EXPECT_EQ(r.Account, kDeviceGuid);
    EXPECT_EQ(r.Time, kNow);
    EXPECT_EQ(r.Sign, Md5(std::string(kSalt) + std::to_string(kNow)));
    EXPECT_EQ(r.Sign.size(), 32u);
    EXPECT_EQ(r.Sign.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_EQ(r.Name, kDeviceName);
    EXPECT_EQ(r.Token, "");
    EXPECT_EQ(r.Reserved7, 1);
    EXPECT_EQ(r.VersionCode, 1);
    EXPECT_EQ(r.Channel, "Official_2");
    EXPECT_EQ(r.Platform, "ANDROID");
    EXPECT_EQ(r.DeviceName, kDeviceName);

    EXPECT_EQ(SceneChild(VLoading::kName), nullptr);
    EXPECT_EQ(hallOpened, 1);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    EXPECT_FALSE(VLoginModule::Inst()->IsFirstLogin());
    EXPECT_TRUE(stage::LogRecorder::contains("~~~~~~~~~HandleLoginResponse"));
    EXPECT_TRUE(PumpUntil([this] { return CountServer("CSPVipTemplateList") == 1; }));
    VHallModule::Inst()->mOpenHallViewEvent.Remove(this);
}

TEST_F(Login, ASecondAnswerAfterTheFirstLoginChangesNothing) {
    StartServer();
    CaptureLogins(0);
    int hallOpened = 0;
    VHallModule::Inst()->mOpenHallViewEvent.Add([&] { ++hallOpened; }, this);
    LaunchAndConnect();
    // Two presses before any answer (the waiting overlay covers the button, so press through the module).
    VLoginModule::Inst()->LoginGuest();
    VLoginModule::Inst()->LoginGuest();
    ASSERT_TRUE(PumpUntil([this] { return CountServer("SCPLoginResponse") == 2; }));
    PumpFor(0.2);
    EXPECT_EQ(Logins().size(), 2u);
    EXPECT_EQ(hallOpened, 1);
    EXPECT_EQ(CountServer("CSPVipTemplateList"), 1);
    VHallModule::Inst()->mOpenHallViewEvent.Remove(this);
}

TEST_F(Login, TheDeploymentsGuestAccountReplacesTheDeviceIdentity) {
    stage::Settings::getInstance()->deleteValueForKey("DeviceGuid");
    VDeploySettings::Inst().SetBuildLoginKey("build-guest-7");
    StartServer();
    CaptureLogins(0);
    LaunchAndConnect();
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([this] { return Logins().size() == 1; }));
    EXPECT_EQ(Logins()[0].Account, "build-guest-7");
    EXPECT_FALSE(stage::Settings::getInstance()->hasKey("DeviceGuid"));
}

// On a device nothing but the app itself reads the deployment settings: its launch reads the
// packaged file and the writable folder's, and the login is signed with the salt found there.
TEST_F(Login, TheLaunchReadsTheDeploymentSettingsItself) {
    StartServer();
    CaptureLogins(0);
    const int port = VDeploySettings::Inst().ServerPort();
    VDeploySettings::Inst().Reset();
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        "ServerAddress=127.0.0.1\nServerPort=" + std::to_string(port) + "\nLoginSignSalt=" + kSalt + "\n",
        folder.path() + "deploy.cfg"));
    LaunchAndConnect();
    EXPECT_TRUE(VDeploySettings::Inst().IsLoaded());
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([this] { return CountServer("SCPLoginResponse Result=0") == 1; }));
    ASSERT_EQ(Logins().size(), 1u);
    EXPECT_EQ(Logins()[0].Sign, Md5(std::string(kSalt) + std::to_string(Logins()[0].Time)));
    // The salt itself is never logged.
    for (const std::string& line : stage::LogRecorder::texts())
        EXPECT_EQ(line.find(kSalt), std::string::npos);
}

TEST_F(Login, NoAccountMeansNoRequest) {
    // Without a Java side the device identity is empty: nothing is sent and nothing shown.
    stage::Settings::getInstance()->deleteValueForKey("DeviceGuid");
    StartServer();
    CaptureLogins(0);
    LaunchAndConnect();
    ASSERT_TRUE(ClickGuest());
    PumpFor(0.2);
    EXPECT_TRUE(Logins().empty());
    EXPECT_EQ(SceneChild(VLoading::kName), nullptr);
}

TEST_F(Login, EachRefusalCodeShowsItsBoxAndItsAnswerEndsTheApp) {
    const struct {
        int code;
        const char* key;
    } cases[] = {{1, "login_fail"},       {3, "login_players_full"},   {4, "login_fail"},
                 {5, "login_name_error"}, {6, "login_password_error"}, {7, "login_fail"},
                 {9, "login_fail"},       {-1, "login_fail"},          {-128, "login_fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        VLoading::Show();
        VGame::Inst()->GetSession()->SetHeartBeatInterval(0);
        Answer(static_cast<int8_t>(c.code));
        EXPECT_EQ(SceneChild(VLoading::kName), nullptr);
        // A refused login still arms the heartbeat, so the connection stays up while the box waits.
        EXPECT_EQ(VGame::Inst()->GetSession()->GetHeartBeatInterval(), 3);
        auto prompts = Prompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(LabelOf(prompts[0]), Text(c.key));
        EXPECT_TRUE(IsSingle(prompts[0]));
        EXPECT_FALSE(stage::Director::getInstance()->isEnded());
        ASSERT_TRUE(RoadFixture::Answer(prompts[0], "Button_sure_single"));
        EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    }
}

TEST_F(Login, BillingStartsOnTheFirstStartupScreenAndPendingOrdersAreAskedForOnce) {
    StartServer();
    CaptureLogins(0);
    LaunchAndConnect();
    EXPECT_EQ(LogCount("billing manager initialize..."), 1);
    EXPECT_EQ(LogCount("can't get java env!"), 1);  // no Java side here: billing stays unbound
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([] { return !SceneChild("VStartupView"); }));
    EXPECT_EQ(LogCount("Query GooglePay Orders..."), 1);

    // A switch of account: the start-up screen again, then a second first login.
    VLoginModule::Inst()->SetLoginOne(true);
    VStartupModule::Inst()->OpenStartupView();
    ASSERT_NE(SceneChild("VStartupView"), nullptr);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Startup);
    EXPECT_EQ(VLoginModule::Inst()->GetAccount(), "");
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([] { return !SceneChild("VStartupView"); }));
    EXPECT_EQ(Logins().size(), 2u);
    EXPECT_EQ(LogCount("billing manager initialize..."), 1);
    EXPECT_EQ(LogCount("Query GooglePay Orders..."), 1);
}

TEST_F(Login, TheVersionBoxKeepsTheAppRunning) {
    stage::test::runEmptyScene();
    ASSERT_TRUE(VLocalize::Inst()->Init());
    Answer(2);
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(LabelOf(prompts[0]), Text("version_error"));
    ASSERT_TRUE(RoadFixture::Answer(prompts[0], "Button_sure_single"));
    // The channel is neither store channel: the answer opens nothing and the app goes on.
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(Login, ARefusalFromTheServerShowsItsBox) {
    StartServer();
    server->RunCommand("refuse 3");
    LaunchAndConnect();
    ASSERT_TRUE(ClickGuest());
    ASSERT_TRUE(PumpUntil([] { return !Prompts().empty(); }));
    EXPECT_EQ(LabelOf(Prompts()[0]), Text("login_players_full"));
    EXPECT_NE(SceneChild("VStartupView"), nullptr);
    // The heartbeat is armed for a refusal too: the connection is kept alive until the answer.
    ASSERT_TRUE(RoadFixture::Answer(Prompts()[0], "Button_sure_single"));
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    EXPECT_TRUE(VGame::Inst()->GetSession()->Init());  // stopped before the end
}

TEST_F(Login, BackKeyOnTheStartupScreenOffersToQuit) {
    StartServer();
    LaunchAndConnect();
    stage::test::pressBack();
    stage::Node* prompt = SceneChild("VExitConfirm");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(LabelOf(prompt), Text("exit_game_confirm"));
    stage::test::pressBack();  // back again closes the prompt
    EXPECT_EQ(SceneChild("VExitConfirm"), nullptr);
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());

    stage::test::pressBack();
    ASSERT_NE(SceneChild("VExitConfirm"), nullptr);
    ASSERT_TRUE(RoadFixture::Answer(SceneChild("VExitConfirm"), "Button_sure"));
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
}

TEST_F(Login, TheButtonsPlayTheClickSoundAndFacebookWithoutJavaDoesNothing) {
    StartServer();
    CaptureLogins(0);
    LaunchAndConnect();
    const size_t before = stage::AudioEngine::getInstance()->calls().size();
    ASSERT_TRUE(stage::test::click(SceneChild("VStartupView"),
                                   "login_ui/Panel_1/Panel_facebook_login/Button_wechat_login"));
    EXPECT_GT(stage::AudioEngine::getInstance()->calls().size(), before);
    // The binding is tried once per process: a second press does not try again.
    const int failures = LogCount("can't get java env!");
    ASSERT_TRUE(stage::test::click(SceneChild("VStartupView"),
                                   "login_ui/Panel_1/Panel_facebook_login/Button_wechat_login"));
    EXPECT_EQ(LogCount("can't get java env!"), failures);
    PumpFor(0.2);
    EXPECT_TRUE(Logins().empty());
    EXPECT_NE(SceneChild("VStartupView"), nullptr);
}

}  // namespace
