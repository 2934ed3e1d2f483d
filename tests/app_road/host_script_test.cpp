// The host's script: parsing, and the runner on the frame clock.
#include <cstdlib>

#include "Modules/VLoginModule.h"
#include "Packets/VLoginPackets.h"
#include "RoadFixture.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "VHost.h"
#include "VHostScript.h"

namespace {

TEST(HostScript, ParsesEveryActionWithBothSeparators) {
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(
        VParseHostScript("wait-for Button_quick_start 5; click A/B # tap\n"
                         "type Panel/TextField_name  Jo Doe \nback;wait 1.5;dump;dump X;wait-gone Y;quit",
                         actions, error))
        << error;
    ASSERT_EQ(actions.size(), 9u);
    EXPECT_EQ(actions[0].kind, VHostAction::WaitFor);
    EXPECT_EQ(actions[0].seconds, 5);
    EXPECT_EQ(actions[1].kind, VHostAction::Click);
    EXPECT_EQ(actions[1].path, "A/B");
    EXPECT_EQ(actions[2].kind, VHostAction::Type);
    EXPECT_EQ(actions[2].text, "Jo Doe");
    EXPECT_EQ(actions[2].line, 2);
    EXPECT_EQ(actions[4].seconds, 1.5);
    EXPECT_EQ(actions[6].path, "X");
    EXPECT_EQ(actions[7].seconds, 10);  // the default limit
    EXPECT_EQ(actions[8].kind, VHostAction::Quit);
}

TEST(HostScript, RefusesMalformedActionsNamingTheLine) {
    for (const char* script : {"jump", "click", "wait", "wait -1", "wait 1x", "wait nan", "back now",
                               "ok\nwait-for", "wait-for A soon", "type"}) {
        std::vector<VHostAction> actions;
        std::string error;
        EXPECT_FALSE(VParseHostScript(script, actions, error)) << script;
        EXPECT_NE(error.find("script line"), std::string::npos) << script;
    }
}

TEST(HostArgs, OptionsAndUnknownArguments) {
    VHostOptions o;
    std::string error;
    ASSERT_TRUE(VParseHostArgs({"--script", "back", "--script=wait 1", "--writable=/tmp/x", "--run-seconds",
                                "3", "--device-id=dev-1", "--quiet"},
                               o, error))
        << error;
    ASSERT_TRUE(VReadHostScript(o, error)) << error;
    EXPECT_TRUE(o.hasScript);
    EXPECT_EQ(o.script, "back\nwait 1\n");
    EXPECT_EQ(o.writablePath, "/tmp/x/");
    EXPECT_EQ(o.runSeconds, 3);
    EXPECT_EQ(o.deviceId, "dev-1");
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(VParseHostArgs({"--bogus"}, o, error));
    EXPECT_FALSE(VParseHostArgs({"--script"}, o, error));
    EXPECT_FALSE(VParseHostArgs({"--run-seconds=-2"}, o, error));
    EXPECT_NE(VHostUsage().find("--script"), std::string::npos);
}

// An argument the host does not know may be a secret typed in the wrong place: the error names the
// option, or the argument's position, never the value.
TEST(HostArgs, ErrorsNeverRepeatAValue) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--LoginSignSlat=s3cr3t-s4lt-value"},
         "unknown option LoginSignSlat (deployment settings are --Key=VALUE)"},
        {{"--quiet", "s3cr3t-s4lt-value"}, "unexpected argument 2 (not an option)"},
        {{"--Salt:s3cr3t-s4lt-value"},
         "unknown option (a key that is not a name) (deployment settings are --Key=VALUE)"},
    };
    for (const auto& c : cases) {
        VHostOptions o;
        std::string error;
        EXPECT_FALSE(VParseHostArgs(c.args, o, error));
        EXPECT_EQ(error, c.error);
    }
    // A setting written "--Key value" is taken as the host's own options are.
    std::vector<VDeploySettings::Entry> entries;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(VDeploySettings::SplitCommandLine({"--LoginSignSalt", "s3cr3t-s4lt-value", "--quiet"},
                                                  entries, rest, error));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value, "s3cr3t-s4lt-value");
    EXPECT_EQ(rest, std::vector<std::string>{"--quiet"});
}

// The usage says where the settings come from and never shows the salt on a command line.
TEST(HostArgs, TheHelpSaysWhereTheSettingsAreReadAndKeepsTheSaltOffTheCommandLine) {
    const std::string usage = VHostUsage();
    for (const char* where : {"deploy.cfg among the packaged resources", "deploy.cfg in the writable folder",
                              "VT_<Key>", "VT_LoginSignSalt"})
        EXPECT_NE(usage.find(where), std::string::npos) << where;
    EXPECT_EQ(usage.find("--LoginSignSalt="), std::string::npos);
    EXPECT_EQ(usage.find("LOGIN_SIGN_SALT"), std::string::npos);
}

class HostSetup : public ::testing::Test {
protected:
    void SetUp() override {
        VDeploySettings::Inst().Reset();
        unsetenv("VT_ServerAddress");
        unsetenv("VT_LoginSignSalt");
        unsetenv("VT_DEPLOY_CONFIG");
    }
    void TearDown() override {
        VDeploySettings::Inst().Reset();
        stage::LogRecorder::setEcho(false);
        stage::FileUtils::getInstance()->reset();
    }
    VHostOptions Options() {
        VHostOptions o;
        std::string error;
        EXPECT_TRUE(VParseHostArgs({"--writable", folder.path() + "w", "--assets", APP_RESOURCES, "--quiet"},
                                   o, error));
        return o;
    }
    stage::test::TempWritableFolder folder;
};

TEST_F(HostSetup, AFolderAsTheScriptFileOrAMissingOneIsAnError) {
    for (const std::string& path : {folder.path(), folder.path() + "absent.txt"}) {
        VHostOptions o;
        std::string error;
        ASSERT_TRUE(VParseHostArgs({"--script-file", path}, o, error));
        EXPECT_FALSE(VReadHostScript(o, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST_F(HostSetup, AssetsWithoutTheSceneFilesOrAnUnwritableFolderAreErrors) {
    std::string error;
    VHostOptions o = Options();
    EXPECT_TRUE(VPrepareHost(o, error)) << error;

    o = Options();
    o.assetsRoot = folder.path();  // a folder, but no scene files in it
    EXPECT_FALSE(VPrepareHost(o, error));
    EXPECT_NE(error.find("holds no scene files"), std::string::npos) << error;

    // Below a plain file nothing can be made or written, whoever runs the test.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile("x", folder.path() + "file"));
    o = Options();
    o.writablePath = folder.path() + "file/below/";
    EXPECT_FALSE(VPrepareHost(o, error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

TEST_F(HostSetup, SettingsTakeTheAppsRoadThenTheOverridesAndAMissingAddressIsAnError) {
    std::string error;
    VHostOptions o = Options();
    ASSERT_TRUE(VPrepareHost(o, error)) << error;
    std::vector<std::string> problems, warnings;
    EXPECT_FALSE(VLoadHostDeploySettings(o, {}, problems, warnings));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("ServerAddress is not set", 0), 0u) << problems[0];

    // The writable folder's file, then the environment, then the command line.
    VDeploySettings::Inst().Reset();
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        "ServerAddress=file.example.net\nServerPort=7001\nLoginSignSalt=short-s4lt\n",
        o.writablePath + "deploy.cfg"));
    setenv("VT_ServerPort", "7002", 1);
    problems.clear();
    EXPECT_TRUE(VLoadHostDeploySettings(o, {{"ServerAddress", "127.0.0.1"}}, problems, warnings));
    unsetenv("VT_ServerPort");
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(VDeploySettings::Inst().ServerAddress(), "127.0.0.1");
    EXPECT_EQ(VDeploySettings::Inst().ServerPort(), 7002);
    EXPECT_TRUE(VDeploySettings::Inst().IsLoaded());  // the launch will not read them again
    // A salt of another length than the server's is warned about, without its value.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "LoginSignSalt is not 17 characters long, as the game server's salt is");
}

class HostRunner : public RoadFixture {};

TEST_F(HostRunner, WaitsCountFrameTimeAndFailuresStopTheScript) {
    stage::test::runEmptyScene();
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(VParseHostScript("wait 0.1; click Missing; wait 5", actions, error));
    std::vector<std::string> out;
    VHostScriptRunner runner(actions, [&](const std::string& line) { out.push_back(line); });
    int frames = 0;
    while (runner.Tick(0.025)) ++frames;
    // The first tick starts the wait; four frames of 25 ms finish it.
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(runner.Failed());
    EXPECT_NE(runner.Error().find("line 1: no node at Missing"), std::string::npos);
}

TEST_F(HostRunner, WaitForGivesUpAfterItsLimit) {
    stage::test::runEmptyScene();
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(VParseHostScript("wait-for Nothing 1", actions, error));
    VHostScriptRunner runner(actions, nullptr);
    int frames = 0;
    while (runner.Tick(0.025) && frames < 1000) ++frames;
    EXPECT_EQ(frames, 40);
    EXPECT_TRUE(runner.Failed());
}

TEST_F(HostRunner, SeedingKeepsAStoredIdentityUnlessOneIsGiven) {
    stage::Settings* settings = stage::Settings::getInstance();
    settings->deleteValueForKey("DeviceGuid");
    VSeedDeviceIdentity("");
    const std::string made = settings->getStringForKey("DeviceGuid", "");
    EXPECT_FALSE(made.empty());
    VSeedDeviceIdentity("");
    EXPECT_EQ(settings->getStringForKey("DeviceGuid", ""), made);
    VSeedDeviceIdentity("given");
    EXPECT_EQ(settings->getStringForKey("DeviceGuid", ""), "given");
}

// What a player would see reaches the log: boxes, toasts, the login's answer and connect failures.
TEST_F(HostRunner, TheWatcherLogsBoxesToastsLoginAnswersAndConnectFailures) {
    stage::test::runEmptyScene();
    ASSERT_TRUE(VLocalize::Inst()->Init());
    VWatchHost();
    VMessageBox::Show("a box text", VMessageBox::Single, nullptr);
    VMessage::Show("a toast text", VMessage::kTipColor);
    SCPLoginResponse refused;
    refused.Result = 3;
    VLoginModule::Inst()->HandleLoginResponse(&refused);
    VDeploySettings::Inst().Set(VDeploySettings::kServerPort, "7999");
    VGame::Inst()->OnNetworkConnectFailed();
    stage::Director::getInstance()->step(0.025f);
    for (const std::string& line :
         {std::string("box: a box text"), std::string("toast: a toast text"),
          "box: " + Text("login_players_full"), std::string("login refused by the game server (result 3)"),
          std::string("could not connect to the game server at 127.0.0.1:7999 (1 in a row)")})
        EXPECT_TRUE(stage::LogRecorder::contains(line)) << line;
}

}  // namespace
