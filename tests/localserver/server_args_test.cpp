// The program's command line becomes the server's commands; the salt comes from a file or the
// environment and never appears in a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "VLocalServer.h"
#include "VServerCommand.h"

// Values come both ways here, as the next argument and after '='. The script text is split at ';'
// and at the line end: the comment and the empty piece after the last ';' give no command, leading
// blanks go, and a trailing blank stays, as in "after 2 drop ".
TEST(LocalServerArgs, OptionsBecomeCommandsTheServerAccepts) {
    VServerSetup setup;
    std::string error;
    ASSERT_TRUE(
        VParseServerArgs({"--port", "0", "--refuse", "5:2", "--bad-sign-code=4", "--drop-after", "3",
                          "--drop-after-login=1", "--duplicate-after-login", "--no-heartbeat", "--script",
                          "status; # a comment\n after 2 drop ;", "--quit-after", "30", "--no-control"},
                         setup, error))
        << error;
    // Not every option turns into a command: --port and --no-control only set fields, while
    // --quit-after 30 is rewritten as "after 30 quit".
    EXPECT_EQ(setup.port, 0);
    EXPECT_FALSE(setup.readControl);
    const std::vector<std::string> expected = {"refuse 5 2",
                                               "bad-sign-code 4",
                                               "drop-after 3",
                                               "drop-after-login 1",
                                               "duplicate-after-login all",
                                               "heartbeat off",
                                               "status",
                                               "after 2 drop ",
                                               "after 30 quit"};
    EXPECT_EQ(setup.commands, expected);
    // A real server runs what the parser produced, so the two cannot drift apart in spelling. It
    // does not have to listen for that.
    VLocalServer server("s", [](const std::string&) {});
    for (const std::string& c : setup.commands) EXPECT_TRUE(server.RunCommand(c)) << c;
}

TEST(LocalServerArgs, BadOptionsAreReported) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--port"}, {"--frobnicate"}, {"--script-file", "/nonexistent/x"}}) {
        // Setup and error are new in each pass, so a message left from the case before cannot
        // satisfy the check.
        VServerSetup setup;
        std::string error;
        EXPECT_FALSE(VParseServerArgs(args, setup, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    VServerSetup setup;
    std::string error;
    // Help counts as a successful parse, so a caller has to look at setup.help and not only at the
    // result.
    EXPECT_TRUE(VParseServerArgs({"--help"}, setup, error));
    EXPECT_TRUE(setup.help);
    EXPECT_NE(std::string(VServerUsage()).find("--salt-file"), std::string::npos);
}

TEST(LocalServerArgs, SaltFromFileOrEnvironment) {
    const std::string secret = "file-salt-value-1";
    const std::string path = ::testing::TempDir() + "/localserver_salt.txt";
    {
        // The inner scope closes the stream, which flushes the text to disk before the loader
        // opens the file.
        std::ofstream out(path);
        // Only the first line is the salt, and the '\r' of a Windows line end is not part of it.
        out << secret << "\r\nsecond line\n";
    }
    VServerSetup fromFile;
    fromFile.saltFile = path;
    std::string salt, error;
    ASSERT_TRUE(VLoadServerSalt(fromFile, salt, error)) << error;
    EXPECT_EQ(salt, secret);
    std::remove(path.c_str());

    // With saltFile left empty the loader turns to the environment.
    VServerSetup fromEnv;
    setenv(kServerSaltVariable, "env-salt-value-17", 1);
    salt.clear();
    ASSERT_TRUE(VLoadServerSalt(fromEnv, salt, error));
    EXPECT_EQ(salt, "env-salt-value-17");

    // The environment belongs to the whole process, so this both cleans up for later tests and
    // sets up the failing case.
    unsetenv(kServerSaltVariable);
    salt.clear();
    EXPECT_FALSE(VLoadServerSalt(fromEnv, salt, error));
    EXPECT_NE(error.find(kServerSaltVariable), std::string::npos);
}

// An argument the server does not know may be a secret typed in the wrong place: errors name the
// option, never what follows its '=', and never repeat a bare argument.
TEST(LocalServerArgs, ErrorsNeverRepeatAValue) {
    // Whole messages are compared, so nothing can be added to them unnoticed. Bare arguments are
    // reported by position, counted from 1. With ':' in place of '=' the text is no option name at
    // all, so not even the part before the ':' is quoted.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--salt=s3cr3t-s4lt-value"}, "unknown option: --salt"},
        {{"--no-control", "s3cr3t-s4lt-value"}, "unexpected argument 2 (not an option)"},
        {{"--salt:s3cr3t-s4lt-value"}, "unknown option: (an option that is not a name)"},
        {{"--port", "s3cr3t-s4lt-value"}, "--port needs a number from 0 to 65535"},
    };
    for (const auto& c : cases) {
        VServerSetup setup;
        std::string error;
        EXPECT_FALSE(VParseServerArgs(c.args, setup, error));
        EXPECT_EQ(error, c.error);
    }
}

// The server and the client's desktop host read the salt from one environment name.
TEST(LocalServerArgs, TheSaltVariableIsTheHostsAndTheHelpKeepsTheSaltOffTheCommandLine) {
    // The name is spelled out here on purpose of the check: a changed constant has to fail.
    EXPECT_STREQ(kServerSaltVariable, "VT_LoginSignSalt");
    const std::string usage = VServerUsage();
    EXPECT_NE(usage.find("VT_LoginSignSalt"), std::string::npos);
    EXPECT_EQ(usage.find("LOGIN_SIGN_SALT"), std::string::npos);
    // The blank after --salt matters, because the usage does contain --salt-file.
    EXPECT_EQ(usage.find("--salt "), std::string::npos);
}
