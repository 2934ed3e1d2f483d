// The host's script: parsing, and the runner on the frame clock.
#include "RoadFixture.h"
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

}  // namespace
