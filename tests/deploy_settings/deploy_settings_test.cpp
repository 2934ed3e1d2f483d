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

const char* kSalt = "s4lt-0f-17-chars!";
const char* kSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
const char* kStoreKey = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA==";

class DeploySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VT_ServerAddress", "VT_ServerPort", "VT_LoginSignSalt", "VT_DEPLOY_CONFIG"})
            unsetenv(name);
        stage::LogRecorder::clear();
        settings().Reset();
    }
    void TearDown() override {
        // No secret ever reaches the log, the errors or the summary.
        std::vector<std::string> seen = stage::LogRecorder::texts();
        seen.insert(seen.end(), settings().Errors().begin(), settings().Errors().end());
        seen.push_back(settings().Describe());
        for (const std::string& line : seen)
            for (const char* secret : {kSalt, kSecret, kStoreKey, "guest-override"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const char* name : {"VT_ServerAddress", "VT_ServerPort", "VT_LoginSignSalt", "VT_DEPLOY_CONFIG"})
            unsetenv(name);
        settings().Reset();
    }
    static VDeploySettings& settings() { return VDeploySettings::Inst(); }
    std::string WriteConfig(const std::string& name, const std::string& text) {
        const std::string path = folder.path() + name;
        EXPECT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(text, path));
        return path;
    }
    stage::test::TempWritableFolder folder;
};

const std::string kFile = std::string("# deployment\n") + "ServerAddress = game.example.net\n" +
                          "ServerPort=7790\r\n" + "\n" + "   # indented comment\n" +
                          "LoginKey=guest-override\n" + "LoginSignSalt=" + kSalt + "\n" +
                          "StorePublicKey=" + kStoreKey + "\n" + "StorageAccessKeyId=AKIDEXAMPLE\n" +
                          "StorageSecretKey=" + kSecret + "\n" + "AvatarSizeLimit=524288\n";

}  // namespace

TEST_F(DeploySettingsTest, DefaultsBeforeAnythingIsRead) {
    EXPECT_EQ(settings().ServerAddress(), "");
    EXPECT_EQ(settings().ServerPort(), 7788);
    EXPECT_EQ(settings().LoginKey(), "");
    EXPECT_EQ(settings().LoginSignSalt(), "");
    EXPECT_EQ(settings().StorageSecretScrambled(), "");
    EXPECT_EQ(settings().AvatarSizeLimit(), 2u * 1024 * 1024);
    EXPECT_TRUE(settings().Errors().empty());
}

TEST_F(DeploySettingsTest, TheFileSetsEveryValue) {
    ASSERT_TRUE(settings().LoadFile(WriteConfig("deploy.cfg", kFile)));
    EXPECT_EQ(settings().ServerAddress(), "game.example.net");
    EXPECT_EQ(settings().ServerPort(), 7790);
    EXPECT_EQ(settings().LoginKey(), "guest-override");
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);
    EXPECT_EQ(settings().StorePublicKey(), kStoreKey);  // '=' inside a value is kept
    EXPECT_EQ(settings().StorageAccessKeyId(), "AKIDEXAMPLE");
    EXPECT_EQ(settings().AvatarSizeLimit(), 524288u);
    // The secret is held scrambled and comes back with the same scrambling.
    EXPECT_NE(settings().StorageSecretScrambled(), kSecret);
    EXPECT_EQ(settings().StorageSecretScrambled().size(), std::string(kSecret).size());
    EXPECT_EQ(VHelper::StrCode(settings().StorageSecretScrambled()), kSecret);
    EXPECT_EQ(settings().Describe().find("storage secret set") != std::string::npos, true);
}

TEST_F(DeploySettingsTest, BadEntriesAreRefusedByNameAndTheRestIsRead) {
    const std::string text = std::string("ServerPort=70000\n") + "AvatarSizeLimit=-3\n" +
                             "no equals sign here\n" + "Colour=blue\n" + "LoginSignSalt=" + kSalt + "\n" +
                             "ServerPort=80x\n";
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
    };
    EXPECT_EQ(settings().Errors(), expected);
}

TEST_F(DeploySettingsTest, EnvironmentOverridesTheFileAndTheCommandLineOverridesBoth) {
    const std::string path = WriteConfig("named.cfg", kFile);
    setenv("VT_ServerPort", "9001", 1);
    setenv("VT_ServerAddress", "env.example.net", 1);
    const std::string configArg = "--deploy-config=" + path;
    const char* argv[] = {"host", configArg.c_str(), "--ServerPort=9002", "--run-seconds=5", "--Unknown=1"};
    ASSERT_TRUE(settings().Load(5, argv, folder.path() + "default.cfg"));
    EXPECT_EQ(settings().ServerAddress(), "env.example.net");
    EXPECT_EQ(settings().ServerPort(), 9002);
    EXPECT_EQ(settings().LoginSignSalt(), kSalt);

    std::vector<std::string> rest;
    settings().Reset();
    EXPECT_TRUE(settings().ApplyCommandLine(5, argv, &rest));
    EXPECT_EQ(rest, (std::vector<std::string>{"--run-seconds=5", "--Unknown=1"}));
}

TEST_F(DeploySettingsTest, TheConfigurationFileIsFoundByArgumentEnvironmentOrDefault) {
    const std::string byEnv = WriteConfig("env.cfg", "ServerAddress=from-env\n");
    const std::string byDefault = WriteConfig("default.cfg", "ServerAddress=from-default\n");
    const char* argv[] = {"host"};

    EXPECT_TRUE(settings().Load(1, argv, byDefault));
    EXPECT_EQ(settings().ServerAddress(), "from-default");

    settings().Reset();
    setenv("VT_DEPLOY_CONFIG", byEnv.c_str(), 1);
    EXPECT_TRUE(settings().Load(1, argv, byDefault));
    EXPECT_EQ(settings().ServerAddress(), "from-env");

    // A missing default file is fine; a file named explicitly must exist.
    settings().Reset();
    unsetenv("VT_DEPLOY_CONFIG");
    EXPECT_TRUE(settings().Load(1, argv, folder.path() + "absent.cfg"));
    EXPECT_TRUE(settings().Errors().empty());
    const std::string missing = "--deploy-config=" + folder.path() + "absent.cfg";
    const char* named[] = {"host", missing.c_str()};
    EXPECT_FALSE(settings().Load(2, named, ""));
    EXPECT_EQ(settings().Errors().size(), 1u);
}
