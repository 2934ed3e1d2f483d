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

// Semicolons and line breaks both end an action, and a # drops the rest of its line. Blanks around
// the typed text are removed, while the one inside Jo Doe stays.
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

// A number has to fill its whole word, which rules out 1x, and must not be negative. The word nan
// needs a refusal of its own, because C number parsing accepts it as a value.
TEST(HostScript, RefusesMalformedActionsNamingTheLine) {
    for (const char* script : {"jump", "click", "wait", "wait -1", "wait 1x", "wait nan", "back now",
                               "ok\nwait-for", "wait-for A soon", "type"}) {
        std::vector<VHostAction> actions;
        std::string error;
        EXPECT_FALSE(VParseHostScript(script, actions, error)) << script;
        EXPECT_NE(error.find("script line"), std::string::npos) << script;
    }
}

// A trailing number replaces the default limit: 60 s for sit and wait-turn, 10 s for expect-action
// and check-chips.
TEST(HostScript, ParsesTheTableActionsWithTheirLimits) {
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(
        VParseHostScript("sit; wait-deal 5; wait-turn; wait-turn-or-result 7; wait-result 90\n"
                         "expect-action call|check; expect-action allin 3; expect-chat face 2\n"
                         "check-chips; check-chips 4; slide Slider_rise 50; mark actions",
                         actions, error))
        << error;
    ASSERT_EQ(actions.size(), 12u);
    // Holds the expected kind and limit of the first ten actions only; slide and mark have no
    // limit and are checked through their own fields below.
    const struct {
        VHostAction::Kind kind;
        double seconds;
    } want[] = {{VHostAction::Sit, 60},         {VHostAction::WaitDeal, 5},
                {VHostAction::WaitTurn, 60},    {VHostAction::WaitTurnOrResult, 7},
                {VHostAction::WaitResult, 90},  {VHostAction::ExpectAction, 10},
                {VHostAction::ExpectAction, 3}, {VHostAction::ExpectChat, 2},
                {VHostAction::CheckChips, 10},  {VHostAction::CheckChips, 4}};
    for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); ++i) {
        EXPECT_EQ(actions[i].kind, want[i].kind) << i;
        EXPECT_EQ(actions[i].seconds, want[i].seconds) << i;
    }
    // A bar separates alternatives, and they are kept in the order written.
    EXPECT_EQ(actions[5].actions, (std::vector<VHostTable::Action>{VHostTable::Call, VHostTable::Check}));
    EXPECT_EQ(actions[6].actions, std::vector<VHostTable::Action>{VHostTable::AllIn});
    EXPECT_EQ(actions[7].text, "face");
    EXPECT_EQ(actions[10].kind, VHostAction::Slide);
    EXPECT_EQ(actions[10].path, "Slider_rise");
    EXPECT_EQ(actions[10].percent, 50);
    EXPECT_EQ(actions[11].kind, VHostAction::Mark);
    EXPECT_EQ(actions[11].text, "actions");
}

TEST(HostScript, AConditionGuardsTheActionAfterIt) {
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(
        VParseHostScript("if-shown nd_rise_ex slide Slider_rise 100\nif-turn expect-action fold 2\n"
                         "if-shown Panel_Both click Panel_Both/Button_sure",
                         actions, error))
        << error;
    // A condition is stored in the action it guards and makes no entry of its own, so three
    // guarded lines give three actions.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].condition, VHostAction::IfShown);
    EXPECT_EQ(actions[0].conditionPath, "nd_rise_ex");
    EXPECT_EQ(actions[0].kind, VHostAction::Slide);
    EXPECT_EQ(actions[0].percent, 100);
    EXPECT_EQ(actions[1].condition, VHostAction::IfTurn);
    EXPECT_EQ(actions[1].kind, VHostAction::ExpectAction);
    EXPECT_EQ(actions[1].seconds, 2);
    EXPECT_EQ(actions[2].path, "Panel_Both/Button_sure");
}

// The cases include an empty alternative after a bar, a percentage outside 0 to 100 or with a
// fraction, surplus words, a condition with nothing behind it and a condition inside another.
TEST(HostScript, RefusesMalformedTableActionsNamingTheLine) {
    for (const char* script : {"expect-action",
                               "expect-action bet",
                               "expect-action call|",
                               "expect-action call soon",
                               "expect-chat",
                               "expect-chat voice",
                               "slide",
                               "slide Slider_rise",
                               "slide Slider_rise 101",
                               "slide Slider_rise 2.5",
                               "slide Slider_rise -1",
                               "sit now",
                               "wait-turn 1 2",
                               "mark",
                               "if-shown",
                               "if-shown A",
                               "if-turn",
                               "if-turn if-shown A click B",
                               "if-shown A jump",
                               "check-chips x"}) {
        std::vector<VHostAction> actions;
        std::string error;
        EXPECT_FALSE(VParseHostScript(script, actions, error)) << script;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the line number.
        EXPECT_EQ(error.rfind("script line 1: ", 0), 0u) << script << ": " << error;
    }
}

// The shipped scripts parse, and the main road's table actions come after its mark.
TEST(HostScript, TheShippedRoadsParse) {
    for (const char* name : {"main-road.txt", "account-road.txt"}) {
        VHostOptions o;
        std::string error;
        // Parsing the arguments only notes the file; VReadHostScript then loads its text into the
        // options, where the script parser takes it from.
        ASSERT_TRUE(VParseHostArgs({"--script-file", std::string(HOST_SCRIPTS) + name}, o, error));
        ASSERT_TRUE(VReadHostScript(o, error)) << error;
        std::vector<VHostAction> actions;
        EXPECT_TRUE(VParseHostScript(o.script, actions, error)) << name << ": " << error;
        // A lower bound, so that a script cut short or mostly commented out does not pass merely
        // because it parses.
        EXPECT_GT(actions.size(), 20u) << name;
    }
}

// The server's report of a paid-out hand, as its log carries it, and the comparison with the client's.
TEST(SettledHands, TheServersLineIsReadAndComparedSeatBySeat) {
    VSettledHand server;
    ASSERT_TRUE(
        VParseSettledHand("2026-01-01 10:00:00.000 localserver: table 1001 hand 3 settled: pots 120, "
                          "seat 0 #10001 chips 1980, seat 4 #10005 chips 2100",
                          server));
    EXPECT_EQ(server.table, 1001);
    EXPECT_EQ(server.hand, 3);
    EXPECT_EQ(server.pots, 120);
    ASSERT_EQ(server.seats.size(), 2u);
    // Seats are looked up by seat number, not by position in the line: two seats are listed, and
    // the second is found under 4.
    EXPECT_EQ(server.seats[4].account, 10005);
    EXPECT_EQ(server.seats[4].chips, 2100);
    VSettledHand h;
    // A hand with no seats listed is still a valid report.
    ASSERT_TRUE(VParseSettledHand("table 7 hand 1 settled: pots 0", h));
    EXPECT_TRUE(h.seats.empty());
    // Each line breaks the form in one place: no settled part, pots that are no number, a seat
    // without its chips, another kind of message, and a semicolon where a comma belongs.
    for (const char* line :
         {"table 1001 hand 3", "table 1001 hand 3 settled: pots x",
          "table 1001 hand 3 settled: pots 120, seat 0 #1 chips", "send #1 SCPTexasRoundResult",
          "table 1001 hand 3 settled: pots 120; seat 0 #1 chips 5"})
        EXPECT_FALSE(VParseSettledHand(line, h)) << line;

    // Starts from an equal copy, so each difference reported later comes from one of the changes
    // made here.
    VSettledHand client = server;
    client.hand = 1;  // the client counts hands its own way
    EXPECT_EQ(VCompareSettledHands(client, server), "");
    client.seats[0].chips = 1979;
    client.seats[6] = {10007, 50};
    client.seats.erase(4);
    client.pots = 100;
    // All differences are gathered in one text, pots first and then the seats in ascending order,
    // although the changes above were made in another order. Client figures come before the
    // server's, as in 1979 against 1980.
    EXPECT_EQ(VCompareSettledHands(client, server),
              "pots 100 against 120; seat 0 chips 1979 against 1980; seat 4 is empty, the server has #10005 "
              "there; seat 6 should be empty");
}

TEST(HostArgs, OptionsAndUnknownArguments) {
    VHostOptions o;
    std::string error;
    // Values may follow an equals sign or stand as the next argument. A repeated script option
    // adds to the script instead of replacing it, each piece ending in a line break, and the
    // writable path gets a closing slash.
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
    // The option stands last, so there is no next argument to serve as its value.
    EXPECT_FALSE(VParseHostArgs({"--script"}, o, error));
    EXPECT_FALSE(VParseHostArgs({"--run-seconds=-2"}, o, error));
    EXPECT_NE(VHostUsage().find("--script"), std::string::npos);
}

// An argument the host does not know may be a secret typed in the wrong place: the error names the
// option, or the argument's position, never the value.
TEST(HostArgs, ErrorsNeverRepeatAValue) {
    // A misspelt option is named up to its equals sign. A bare word is named only by its position,
    // counted from 1, so the word after the first option is argument 2. In the third case no
    // equals sign separates name and value, so nothing of the argument is repeated.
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
    // Receives what is not a deployment setting, in order, ready for the host's own option parser.
    std::vector<std::string> rest;
    std::string error;
    // The value is consumed together with its key; if it stayed behind in the rest, the host would
    // meet it as an unexpected argument.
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
    // The help may name the environment variable for the salt, but it must not offer the option
    // form, since command lines can be seen in process lists and shell histories.
    EXPECT_EQ(usage.find("--LoginSignSalt="), std::string::npos);
    EXPECT_EQ(usage.find("LOGIN_SIGN_SALT"), std::string::npos);
}

// Runs the host's preparation and settings code against a temporary folder, without launching the
// app. Settings, environment, log echo and file paths belong to the whole process, so they are
// reset around each test.
class HostSetup : public ::testing::Test {
protected:
    void SetUp() override {
        VDeploySettings::Inst().Reset();
        // Variables set in the shell that runs the tests would override the values the tests write
        // to their files.
        unsetenv("VT_ServerAddress");
        unsetenv("VT_LoginSignSalt");
        unsetenv("VT_DEPLOY_CONFIG");
    }
    void TearDown() override {
        VDeploySettings::Inst().Reset();
        stage::LogRecorder::setEcho(false);
        stage::FileUtils::getInstance()->reset();
    }
    // Gives a fresh set of valid options on each call: a writable folder inside the temporary one
    // and the packaged resources as assets. A test then spoils one field and knows that a failure
    // comes from it.
    VHostOptions Options() {
        VHostOptions o;
        std::string error;
        EXPECT_TRUE(VParseHostArgs({"--writable", folder.path() + "w", "--assets", APP_RESOURCES, "--quiet"},
                                   o, error));
        return o;
    }
    stage::test::TempWritableFolder folder;
};

// Parsing accepts both paths, and the failure comes only when the script is read. A folder is a
// case of its own because on Linux opening one for reading can succeed, with only the read
// failing.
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
    // The unspoilt options must pass first, otherwise the failures below would prove nothing about
    // the changed field.
    EXPECT_TRUE(VPrepareHost(o, error)) << error;

    o = Options();
    o.assetsRoot = folder.path();  // a folder, but no scene files in it
    EXPECT_FALSE(VPrepareHost(o, error));
    EXPECT_NE(error.find("holds no scene files"), std::string::npos) << error;

    // Below a plain file nothing can be made or written, whoever runs the test.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile("x", folder.path() + "file"));
    o = Options();
    // The parent of this path is a plain file, so creating the folder fails even for root, whom
    // permission bits would not stop.
    o.writablePath = folder.path() + "file/below/";
    EXPECT_FALSE(VPrepareHost(o, error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

TEST_F(HostSetup, SettingsTakeTheAppsRoadThenTheOverridesAndAMissingAddressIsAnError) {
    std::string error;
    VHostOptions o = Options();
    ASSERT_TRUE(VPrepareHost(o, error)) << error;
    std::vector<std::string> problems, warnings;
    // No source supplies an address here, so loading fails with exactly one problem, and the
    // missing port and salt are not reported as problems.
    EXPECT_FALSE(VLoadHostDeploySettings(o, {}, problems, warnings));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("ServerAddress is not set", 0), 0u) << problems[0];

    // The writable folder's file, then the environment, then the command line.
    VDeploySettings::Inst().Reset();
    // The file sets all three values, and each later source replaces one of them: the environment
    // turns port 7001 into 7002, the command line replaces the address, and the salt stays as the
    // file has it.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        "ServerAddress=file.example.net\nServerPort=7001\nLoginSignSalt=short-s4lt\n",
        o.writablePath + "deploy.cfg"));
    setenv("VT_ServerPort", "7002", 1);
    // Drops the problem of the first load, so that the list checked below speaks only of the
    // second.
    problems.clear();
    EXPECT_TRUE(VLoadHostDeploySettings(o, {{"ServerAddress", "127.0.0.1"}}, problems, warnings));
    // Taken back right after the load, before any check, so that the variable does not reach later
    // tests.
    unsetenv("VT_ServerPort");
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(VDeploySettings::Inst().ServerAddress(), "127.0.0.1");
    EXPECT_EQ(VDeploySettings::Inst().ServerPort(), 7002);
    EXPECT_TRUE(VDeploySettings::Inst().IsLoaded());  // the launch will not read them again
    // A salt of another length than the server's is warned about, without its value.
    ASSERT_EQ(warnings.size(), 1u);
    // The file's salt has 10 characters. This gives a warning and not a problem, so the load above
    // still succeeds.
    EXPECT_EQ(warnings[0], "LoginSignSalt is not 17 characters long, as the game server's salt is");
}

// Runs scripts on an empty scene, with the frame clock driven by hand through Tick. The fixture
// supplies the settings and the text lookup; no server is started and the app is not launched.
class HostRunner : public RoadFixture {};

TEST_F(HostRunner, WaitsCountFrameTimeAndFailuresStopTheScript) {
    stage::test::runEmptyScene();
    std::vector<VHostAction> actions;
    std::string error;
    // The click fails because the scene is empty. If the script went on regardless, the last wait
    // would add 200 frames of 25 ms to the count.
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
    // A runner without an output function is allowed; its messages are then not delivered.
    VHostScriptRunner runner(actions, nullptr);
    int frames = 0;
    while (runner.Tick(0.025) && frames < 1000) ++frames;
    // The limit of 1 s is 40 frames of 25 ms. The bound of 1000 in the loop only keeps the test
    // from hanging should the limit never end the wait.
    EXPECT_EQ(frames, 40);
    EXPECT_TRUE(runner.Failed());
}

TEST_F(HostRunner, PathsTakeNamesAndPositionsAndConditionsSkipTheirAction) {
    stage::Scene* scene = stage::test::runEmptyScene();
    auto* list = stage::ui::ListView::create();
    list->setName("List");
    scene->addChild(list);
    // Both rows get the same name on purpose, so only a position can tell them apart.
    for (const char* name : {"Row", "Row"}) {
        auto* row = stage::ui::Layout::create();
        row->setName(name);
        auto* label = stage::ui::Text::create();
        label->setName("Label");
        row->addChild(label);
        list->pushBackCustomItem(row);
    }
    // Positions count from 0, so @1 is the second row, and @2 below is already past the end and
    // gives null. Names and positions can be mixed within one path.
    EXPECT_EQ(VFindHostPath("List/@1"), list->getItem(1));
    EXPECT_EQ(VFindHostPath("List/@1/Label"), list->getItem(1)->getChildren()[0]);
    EXPECT_EQ(VFindHostPath("List/@2"), nullptr);
    EXPECT_EQ(VFindHostPath("List/@x"), nullptr);  // a name, and there is none

    std::vector<VHostAction> actions;
    std::string error;
    // Both guarded clicks would fail on the missing node if they ran. With no table set, the turn
    // condition counts as not met and is no error, so its action is skipped as well.
    ASSERT_TRUE(VParseHostScript(
        "if-shown Missing click Missing; if-turn click Missing; mark here; click Missing", actions, error));
    std::vector<std::string> out;
    VHostScriptRunner runner(actions, [&](const std::string& line) { out.push_back(line); });
    // Ends the run at the mark, so the unguarded click behind it, which would fail, is never
    // reached.
    runner.StopAt("here");
    while (runner.Tick(0.025)) {
    }
    EXPECT_FALSE(runner.Failed()) << runner.Error();
    EXPECT_TRUE(runner.StoppedAtMark());
    // Each skipped action leaves one line giving its reason, and the stop at the mark is reported
    // too, so the output accounts for the whole run.
    EXPECT_EQ(out,
              (std::vector<std::string>{"skipped line 1: Missing is not shown",
                                        "skipped line 1: not the local seat's turn", "stopped at here"}));
}

TEST_F(HostRunner, TableActionsWithoutATableFailAndChecksWithoutAPaidOutHandFail) {
    stage::test::runEmptyScene();
    // One action that waits and one that checks: without a table both end in the same error
    // instead of running into their limits.
    for (const char* script : {"wait-turn 1", "check-chips"}) {
        std::vector<VHostAction> actions;
        std::string error;
        ASSERT_TRUE(VParseHostScript(script, actions, error));
        VHostScriptRunner runner(actions, nullptr);
        while (runner.Tick(0.025)) {
        }
        EXPECT_TRUE(runner.Failed()) << script;
        EXPECT_NE(runner.Error().find("no table watcher"), std::string::npos) << runner.Error();
    }
    VHostTable table;
    std::vector<VHostAction> actions;
    std::string error;
    ASSERT_TRUE(VParseHostScript("check-chips", actions, error));
    VHostScriptRunner runner(actions, nullptr);
    // The table is present now but has seen no hand, so check-chips gets past the first error and
    // fails with another one.
    runner.SetTable(&table);
    while (runner.Tick(0.025)) {
    }
    EXPECT_NE(runner.Error().find("no hand was paid out at this table yet"), std::string::npos)
        << runner.Error();
}

TEST_F(HostRunner, SeedingKeepsAStoredIdentityUnlessOneIsGiven) {
    stage::Settings* settings = stage::Settings::getInstance();
    // Removes any stored value first, so the first call below has to make a new one.
    settings->deleteValueForKey("DeviceGuid");
    VSeedDeviceIdentity("");
    const std::string made = settings->getStringForKey("DeviceGuid", "");
    EXPECT_FALSE(made.empty());
    // An empty argument asks for no particular identity, so the one made before must survive
    // unchanged; a given one replaces it.
    VSeedDeviceIdentity("");
    EXPECT_EQ(settings->getStringForKey("DeviceGuid", ""), made);
    VSeedDeviceIdentity("given");
    EXPECT_EQ(settings->getStringForKey("DeviceGuid", ""), "given");
}

// What a player would see reaches the log: boxes, toasts, the login's answer and connect failures.
TEST_F(HostRunner, TheWatcherLogsBoxesToastsLoginAnswersAndConnectFailures) {
    stage::test::runEmptyScene();
    ASSERT_TRUE(VLocalize::Inst()->Init());
    // Started before the first box, so that everything raised below happens under the watcher.
    VWatchHost();
    VMessageBox::Show("a box text", VMessageBox::Single, nullptr);
    VMessage::Show("a toast text", VMessage::kTipColor);
    SCPLoginResponse refused;
    // One refusal shows up twice in the log: as the box text the player reads and as a line with
    // the plain result number.
    refused.Result = 3;
    VLoginModule::Inst()->HandleLoginResponse(&refused);
    // Fixes the port, so that the whole address in the expected line is known. Nothing has to
    // listen there, because the failure is reported by calling the callback directly.
    VDeploySettings::Inst().Set(VDeploySettings::kServerPort, "7999");
    // A first failure is retried without a box, so the log line with its count of 1 is the only
    // trace of it checked here.
    VGame::Inst()->OnNetworkConnectFailed();
    // Lets one frame pass before the log is read.
    stage::Director::getInstance()->step(0.025f);
    for (const std::string& line :
         {std::string("box: a box text"), std::string("toast: a toast text"),
          "box: " + Text("login_players_full"), std::string("login refused by the game server (result 3)"),
          std::string("could not connect to the game server at 127.0.0.1:7999 (1 in a row)")})
        EXPECT_TRUE(stage::LogRecorder::contains(line)) << line;
}

}  // namespace
