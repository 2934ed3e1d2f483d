// The host, the local server and the main job's script as a person runs them: exit status and
// what goes to standard output and standard error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Stage/Testing/TestDriver.h"

namespace {

// A test value only, never a deployed one.
const std::string kSecret = "s3cr3t-s4lt-17chr";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Programs : public ::testing::Test {
protected:
    // Runs `program` with `args` and `env` ("NAME=value"), in a clean environment of settings.
    Outcome Start(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}) {
        std::string command =
            "env -u VT_LoginSignSalt -u VT_ServerAddress -u VT_ServerPort -u VT_DEPLOY_CONFIG";
        for (const std::string& e : env) command += " " + Quote(e);
        command += " timeout 60 " + Quote(program);
        for (const std::string& a : args) command += " " + Quote(a);
        const std::string out = folder.path() + "out.txt", err = folder.path() + "err.txt";
        command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
        Outcome run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }
    Outcome Host(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all = {"--writable", folder.path() + "w", "--assets", APP_RESOURCES};
        all.insert(all.end(), args.begin(), args.end());
        return Start(HOST_PROGRAM, all, env);
    }
    void TearDown() override {
        // Whatever went wrong, no secret was printed.
        EXPECT_EQ(last.out.find(kSecret), std::string::npos) << last.out;
        EXPECT_EQ(last.err.find(kSecret), std::string::npos) << last.err;
    }
    stage::test::TempWritableFolder folder;
    Outcome last;
};

TEST_F(Programs, TheHostPrintsACommandLineErrorOnce) {
    last = Host({"--ServerAddress=127.0.0.1", "--ServerPort=not-a-port", "--run-seconds=1"},
                {"VT_LoginSignSalt=" + kSecret});
    EXPECT_EQ(last.status, 2);
    EXPECT_EQ(Count(last.out + last.err, "ServerPort is not a port number"), 1) << last.out << last.err;
}

TEST_F(Programs, TheHostNeverRepeatsAnArgumentItDoesNotKnow) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--LoginSignSlat=" + kSecret}, {"--quiet", kSecret}, {"--LoginSignSalt:" + kSecret}}) {
        last = Host(args);
        EXPECT_EQ(last.status, 2) << last.err;
        EXPECT_EQ(last.err.find(kSecret), std::string::npos) << last.err;
    }
    // The salt written "--LoginSignSalt VALUE" is taken, not reported as an unknown argument.
    last = Host({"--LoginSignSalt", kSecret, "--ServerAddress", "127.0.0.1", "--help"});
    EXPECT_EQ(last.status, 0) << last.err;
}

TEST_F(Programs, TheHostRefusesWhatWouldMakeASilentRun) {
    // A folder as the script file.
    last =
        Host({"--ServerAddress=127.0.0.1", "--script-file", folder.path()}, {"VT_LoginSignSalt=" + kSecret});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("is not a file"), std::string::npos) << last.err;
    // An assets folder without the scene files.
    last = Start(HOST_PROGRAM, {"--writable", folder.path() + "w", "--assets", folder.path(),
                                "--ServerAddress=127.0.0.1", "--script", "wait 1"});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("holds no scene files"), std::string::npos) << last.err;
    // No server address anywhere.
    last = Host({"--script", "wait 1"}, {"VT_LoginSignSalt=" + kSecret});
    EXPECT_EQ(last.status, 2);
    EXPECT_NE(last.err.find("ServerAddress is not set"), std::string::npos) << last.err;
    // A writable folder that cannot be written.
    std::ofstream(folder.path() + "plain") << "x";
    last = Start(HOST_PROGRAM, {"--writable", folder.path() + "plain/w", "--ServerAddress=127.0.0.1"});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("cannot be written"), std::string::npos) << last.err;
}

TEST_F(Programs, TheHostReadsTheWritableFoldersSettingsAndWarnsOfAnOddSalt) {
    // A development install: the settings in the writable folder, as on a phone. The salt is short.
    ASSERT_EQ(system(("mkdir -p " + Quote(folder.path() + "w")).c_str()), 0);
    std::ofstream(folder.path() + "w/deploy.cfg")
        << "ServerAddress=127.0.0.1\nServerPort=1\nLoginSignSalt=short\n";
    last = Host({"--script", "wait 0.1", "--quiet"});
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(Count(last.err, "LoginSignSalt is not 17 characters long"), 1) << last.err;
    EXPECT_EQ(last.err.find("short"), std::string::npos) << last.err;
}

TEST_F(Programs, TheServerNeverRepeatsAnArgumentItDoesNotKnow) {
    last = Start(SERVER_PROGRAM, {"--salt=" + kSecret});
    EXPECT_EQ(last.status, 2);
    EXPECT_NE(last.err.find("unknown option: --salt"), std::string::npos) << last.err;
}

TEST_F(Programs, TheMainJobStopsAtOnceOnABadArgumentOrATakenPort) {
    last = Start(RUN_MAIN_SCRIPT, {"ten"}, {"NO_BUILD=1", std::string("BUILD_DIR=") + PROGRAMS_BUILD_DIR});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("run-main.sh: the argument is the longest run in seconds, a whole number"),
              std::string::npos)
        << last.err;

    // Something else listens on the port: the script says so and stops, without running the host.
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t len = sizeof(addr);
    getsockname(taken, reinterpret_cast<sockaddr*>(&addr), &len);
    last = Start(RUN_MAIN_SCRIPT, {"1"},
                 {"NO_BUILD=1", std::string("BUILD_DIR=") + PROGRAMS_BUILD_DIR,
                  "PORT=" + std::to_string(ntohs(addr.sin_port))});
    close(taken);
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.err.find("the local game server did not start on port"), std::string::npos) << last.err;
    EXPECT_EQ(last.out.find("host:"), std::string::npos) << last.out;
}

// The main job plays a whole road from a host script (here the account road, which needs nothing the
// table screen lacks): exit 0, the host's and the server's story in one log, and the server gone by
// itself once the host has.
TEST_F(Programs, TheMainJobPlaysARoadAndBothProgramsStopByThemselves) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    close(probe);
    last = Start(RUN_MAIN_SCRIPT, {"60"},
                 {"NO_BUILD=1", std::string("BUILD_DIR=") + PROGRAMS_BUILD_DIR,
                  "PORT=" + std::to_string(ntohs(addr.sin_port)),
                  std::string("SCRIPT=") + HOST_SCRIPTS + "account-road.txt", "DEVICE_ID=guid-test-device"});
    EXPECT_EQ(last.status, 0) << last.err;
    for (const char* seen :
         {"host: login accepted", "host: screen opened: VMailView",
          "host: toast: The attachment has been added to your account.", "host: reached second-login",
          "localserver: every client has gone: stopping", "localserver: stopped"})
        EXPECT_NE(last.out.find(seen), std::string::npos) << seen;
    EXPECT_EQ(Count(last.out, "SCPLoginResponse Result=0"), 2);
    EXPECT_EQ(last.out.find("server still"), std::string::npos);
}

}  // namespace
