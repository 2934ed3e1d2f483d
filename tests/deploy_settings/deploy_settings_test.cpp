/*
 * Exercises the deployment settings through one shared VDeploySettings object, feeding it text,
 * files, environment variables and command lines, then reading back values, errors, sources and
 * warnings. The fixture resets that object and the environment around each test, since both
 * outlive it. Its tear-down also searches the recorded log, the errors and the summary for the
 * sample secrets, so a test that leaks one fails even if its own checks pass. Later inputs
 * override earlier ones, so the order of load and apply calls matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/VDeploySettings.h"
#include "Core/VHelper.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Testing/TestDriver.h"

namespace {

// Exactly 17 characters, the length Warnings() accepts without complaint. Any other length would
// break the test that loads the full file and expects no warnings.
const char* kSalt = "s4lt-0f-17-chars!";
const char* kSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
const char* kStoreKey = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA==";

class DeploySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VT_ServerAddress", "VT_ServerPort", "VT_LoginSignSalt", "VT_LoginKey"})
            unsetenv(name);
        stage::LogRecorder::clear();
        settings().Reset();
    }
    void TearDown() override {
        // No secret ever reaches the log, the errors or the summary.
        std::vector<std::string> seen = stage::LogRecorder::texts();
        // Errors and the summary are gathered before the Reset() below, which puts the settings
        // back to their defaults with an empty error list.
        seen.insert(seen.end(), settings().Errors().begin(), settings().Errors().end());
        seen.push_back(settings().Describe());
        for (const std::string& line : seen)
            for (const char* secret : {kSalt, kSecret, kStoreKey, "guest-override"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const char* name : {"VT_ServerAddress", "VT_ServerPort", "VT_LoginSignSalt", "VT_LoginKey"})
            unsetenv(name);
        settings().Reset();
    }
    static VDeploySettings& settings() { return VDeploySettings::Inst(); }
    // Returns the full path for LoadFile(). The write is checked with EXPECT_TRUE because gtest's
    // ASSERT macros only work in functions returning void.
    std::string WriteConfig(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + name;
        EXPECT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(text, path));
        return path;
    }
    stage::test::TempWritableFolder folder;
};

// Mixes the forms a line may take: spaces around '=', a carriage return before the newline, an
// empty line and an indented comment. The port must still read as 7790 despite its carriage
// return, and the address as game.example.net without the leading space.
const std::string kFile =
    std::string("# deployment\n") + "ServerAddress = game.example.net\n" + "ServerPort=7790\r\n" + "\n" +
    "   # indented comment\n" + "LoginSignSalt=" + kSalt + "\n" + "StorePublicKey=" + kStoreKey + "\n" +
    "StorageAccessKeyId=AKIDEXAMPLE\n" + "StorageSecretKey=" + kSecret + "\n" + "AvatarSizeLimit=524288\n";

// Every line written to the log, to standard error or to the errors list must pass this.
void ExpectNoSecretIn(const std::vector<std::string>& lines) {
    // The short pieces "MIIB" and "s4lt" catch a value that was cut before being printed, which a
    // search for the whole value would miss.
    for (const std::string& line : lines)
        for (const char* secret : {kSalt, kSecret, kStoreKey, "guest-override", "MIIB", "s4lt"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace

TEST_F(DeploySettingsTest, DefaultsBeforeAnythingIsRead) {
    EXPECT_EQ(settings().ServerAddress(), "");
    EXPECT_EQ(settings().ServerPort(), 7788);
    EXPECT_EQ(settings().LoginKey(), "");  // an ordinary build sets no guest account
    EXPECT_EQ(settings().LoginSignSalt(), "");
    EXPECT_EQ(settings().StorageSecretScrambled(), "");
    EXPECT_EQ(settings().AvatarSizeLimit(), 2u * 1024 * 1024);
    EXPECT_TRUE(settings().Errors().empty());
    EXPECT_FALSE(settings().IsLoaded());
}

TEST_F(DeploySettingsTest, TheFileSetsEveryValue) {
    ASSERT_TRUE(settings().LoadFile(WriteConfig("deploy.cfg", kFile)));
    EXPECT_EQ(settings().ServerAddress(), "game.example.net");
    EXPECT_EQ(settings().ServerPort(), 7790);
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);
    EXPECT_EQ(settings().StorePublicKey(), kStoreKey);  // '=' inside a value is kept
    EXPECT_EQ(settings().StorageAccessKeyId(), "AKIDEXAMPLE");
    EXPECT_EQ(settings().AvatarSizeLimit(), 524288u);
    // The secret is held scrambled and comes back with the same scrambling.
    EXPECT_NE(settings().StorageSecretScrambled(), kSecret);
    EXPECT_EQ(settings().StorageSecretScrambled().size(), std::string(kSecret).size());
    EXPECT_EQ(VHelper::StrCode(settings().StorageSecretScrambled()), kSecret);
    EXPECT_EQ(settings().Describe().find("storage secret set") != std::string::npos, true);
    // Holds because the file gave both an address and a salt of 17 characters.
    EXPECT_TRUE(settings().Warnings().empty());
}

TEST_F(DeploySettingsTest, BadEntriesAreRefusedByNameAndTheRestIsRead) {
    const std::string text = std::string("ServerPort=70000\n") + "AvatarSizeLimit=-3\n" +
                             "no equals sign here\n" + "Colour=blue\n" + "LoginSignSalt=" + kSalt + "\n" +
                             "ServerPort=80x\n" + "LoginSignSalt: " + kSalt + "\n" + "StorePublicKey " +
                             kStoreKey + "\n" + "StorageSecretKey:" + kSecret + "=x\n";
    EXPECT_FALSE(settings().LoadText(text, "deploy.cfg"));
    EXPECT_EQ(settings().ServerPort(), 7788);  // kept
    EXPECT_EQ(settings().AvatarSizeLimit(), 2u * 1024 * 1024);
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);
    const std::vector<std::string> expected = {
        "deploy.cfg line 1: ServerPort is not a port number",
        "deploy.cfg line 2: AvatarSizeLimit is not a positive number of bytes",
        "deploy.cfg line 3: no '='",
        "deploy.cfg line 4: unknown key Colour",
        "deploy.cfg line 6: ServerPort is not a port number",
        // Written with ':' or a space: the line's value is not repeated.
        "deploy.cfg line 7: no '='",
        "deploy.cfg line 8: unknown key (a key that is not a name)",
        "deploy.cfg line 9: unknown key (a key that is not a name)",
    };
    EXPECT_EQ(settings().Errors(), expected);
    ExpectNoSecretIn(settings().Errors());
}

TEST_F(DeploySettingsTest, TheStorageBaseIsTakenOnlyAsAnHttpsAddressEndingWithASlash) {
    struct Case {
        const char* value;
        bool taken;
    };
    const Case cases[] = {
        {"https://bucket.example.net/", true},
        {"https://bucket.example.net/avatars/", true},
        {"https://bucket.example.net", false},  // a key would join the host name
        {"http://bucket.example.net/", false},
        {"https:///", false},
        {"ftp://bucket.example.net/", false},
        {"https://bucket.example.net/?a=/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Without this, a refused case would still show the address taken by an earlier one, and
        // the empty value expected below would not match.
        settings().Reset();
        EXPECT_EQ(settings().Set(VDeploySettings::kStorageBaseAddress, c.value), c.taken) << c.value;
        EXPECT_EQ(settings().StorageBaseAddress(), c.taken ? c.value : "") << c.value;
    }
}

TEST_F(DeploySettingsTest, TheGuestAccountIsABuildSettingThatNothingSetsAtRunTime) {
    setenv("VT_LoginKey", "guest-override", 1);
    EXPECT_FALSE(settings().LoadText("LoginKey=guest-override\n", "deploy.cfg"));
    EXPECT_TRUE(settings().ApplyEnvironment());  // not even looked at
    std::vector<VDeploySettings::Entry> entries;
    std::vector<std::string> rest;
    std::string error;
    // LoginKey is recognised as a setting here and put in entries rather than rest, so that
    // Apply() can refuse it by name.
    ASSERT_TRUE(VDeploySettings::SplitCommandLine({"--LoginKey=guest-override"}, entries, rest, error));
    EXPECT_FALSE(settings().Apply(entries));
    unsetenv("VT_LoginKey");
    EXPECT_EQ(settings().LoginKey(), "");
    const std::vector<std::string> expected = {
        "deploy.cfg line 1: LoginKey is a build setting (VT_LOGIN_KEY), not read at run time",
        "command line --LoginKey: LoginKey is a build setting (VT_LOGIN_KEY), not read at run time",
    };
    // Two errors for three attempts: the environment variable leaves none.
    EXPECT_EQ(settings().Errors(), expected);
    // From here the value is really held, so the tear-down checks that the summary says a key is
    // set without showing it.
    settings().SetBuildLoginKey("guest-override");
    EXPECT_EQ(settings().LoginKey(), "guest-override");
    EXPECT_NE(settings().Describe().find("login key set"), std::string::npos);
}

TEST_F(DeploySettingsTest, EnvironmentOverridesTheFileAndTheCommandLineOverridesBoth) {
    ASSERT_TRUE(settings().LoadFile(WriteConfig("named.cfg", kFile)));
    setenv("VT_ServerPort", "9001", 1);
    setenv("VT_ServerAddress", "env.example.net", 1);
    // The port goes from 7790 in the file to 9001 here and to 9002 below, because each source is
    // applied after the one it must beat.
    ASSERT_TRUE(settings().ApplyEnvironment());
    EXPECT_EQ(settings().ServerPort(), 9001);

    // "--Key=value" and "--Key value" are both taken; anything else is left for the host, in order.
    std::vector<VDeploySettings::Entry> entries;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(VDeploySettings::SplitCommandLine(
        {"--ServerPort=9002", "--run-seconds=5", "--ServerAddress", "cli.example.net", "--Unknown=1", "x"},
        entries, rest, error));
    EXPECT_EQ(rest, (std::vector<std::string>{"--run-seconds=5", "--Unknown=1", "x"}));
    ASSERT_TRUE(settings().Apply(entries));
    EXPECT_EQ(settings().ServerAddress(), "cli.example.net");
    EXPECT_EQ(settings().ServerPort(), 9002);
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);
    // The environment entries come address first although the port was set first, so they do not
    // follow the order of the setenv calls. The command line ones keep the order given. LoadFile()
    // adds no entry, unlike LoadAtStartup().
    const std::vector<std::string> sources = {"environment VT_ServerAddress", "environment VT_ServerPort",
                                              "command line --ServerPort", "command line --ServerAddress"};
    EXPECT_EQ(settings().Sources(), sources);
}

TEST_F(DeploySettingsTest, ASettingWithoutItsValueIsRefusedWithoutGuessing) {
    std::vector<VDeploySettings::Entry> entries;
    std::vector<std::string> rest;
    std::string error;
    // The last argument has nothing after it to serve as its value, so the whole split fails, even
    // though --ServerPort=1 before it is well formed.
    EXPECT_FALSE(
        VDeploySettings::SplitCommandLine({"--ServerPort=1", "--LoginSignSalt"}, entries, rest, error));
    EXPECT_EQ(error, "--LoginSignSalt needs a value (--LoginSignSalt=VALUE)");
}

TEST_F(DeploySettingsTest, StartUpReadsThePackagedFileThenTheWritableFolders) {
    // The packaged resources: an assets folder of their own.
    stage::test::TempWritableFolder assets;
    stage::FileUtils* files = stage::FileUtils::getInstance();
    ASSERT_TRUE(files->writeStringToFile("ServerAddress=packaged.example.net\nServerPort=7001\n",
                                         assets.path() + "deploy.cfg"));
    // These paths belong to the shared FileUtils object, so the reset() at the end of the test is
    // what keeps them from later tests.
    files->setAssetsRoot(assets.path());
    files->setSearchPaths({"assets/"});
    files->setWritablePath(folder.path());

    ASSERT_TRUE(settings().LoadAtStartup());
    EXPECT_TRUE(settings().IsLoaded());
    EXPECT_EQ(settings().ServerAddress(), "packaged.example.net");
    EXPECT_EQ(settings().ServerPort(), 7001);
    EXPECT_EQ(settings().Sources(), std::vector<std::string>{"packaged deploy.cfg"});

    // A development install's own file in the writable folder wins.
    settings().Reset();
    WriteConfig("deploy.cfg", std::string("ServerPort=7002\nLoginSignSalt=") + kSalt + "\n");
    ASSERT_TRUE(settings().LoadAtStartup());
    EXPECT_EQ(settings().ServerAddress(), "packaged.example.net");
    EXPECT_EQ(settings().ServerPort(), 7002);
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);
    EXPECT_EQ(settings().Sources(),
              (std::vector<std::string>{"packaged deploy.cfg", folder.path() + "deploy.cfg"}));
    files->reset();
}

TEST_F(DeploySettingsTest, WarningsNameWhatALoginLacksWithoutAnyValue) {
    EXPECT_EQ(settings().Warnings(),
              (std::vector<std::string>{"ServerAddress is not set",
                                        "LoginSignSalt is not set: the server will refuse every login"}));
    settings().Set(VDeploySettings::kServerAddress, "127.0.0.1");
    // This has 14 characters instead of 17. Set() still stores it, and the wrong length shows up
    // only as a warning.
    settings().Set(VDeploySettings::kLoginSignSalt, "s4lt-too-short");
    EXPECT_EQ(settings().Warnings(), (std::vector<std::string>{"LoginSignSalt is not 17 characters long, as "
                                                               "the game server's salt is"}));
    ExpectNoSecretIn(settings().Warnings());
}

TEST_F(DeploySettingsTest, ThePackagedFileHoldsNoValue) {
    // Every line of the file the app ships is a comment or empty: no address, and above all no secret.
    const std::string text = stage::FileUtils::getInstance()->getStringFromFile(APP_RESOURCES "deploy.cfg");
    // Empty text would pass the checks below without testing anything.
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(settings().LoadText(text, "packaged"));
    EXPECT_EQ(settings().ServerAddress(), "");
    EXPECT_EQ(settings().LoginSignSalt(), "");
    EXPECT_EQ(settings().StorePublicKey(), "");
    EXPECT_EQ(settings().StorageSecretScrambled(), "");
}
