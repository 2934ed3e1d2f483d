#pragma once
// The local server's command line: every behaviour option becomes one of the server's commands, so
// options, scripts and the control input speak one language.
#include <cstdint>
#include <string>
#include <vector>

struct VServerSetup {
    uint16_t port = 7788;
    std::string saltFile;               // empty: the salt comes from the environment
    std::vector<std::string> commands;  // run in order before the first connection
    bool readControl = true;            // commands from standard input, one per line
    bool help = false;
};

// The environment variable that holds the login signature salt when no file is named: the same
// name the client's desktop host reads it from.
constexpr const char* kServerSaltVariable = "VT_LoginSignSalt";

// False with a reason for an option that is not understood.
bool VParseServerArgs(const std::vector<std::string>& args, VServerSetup& setup, std::string& error);

// The salt: first line of the file, or the environment variable. False with a reason when neither
// gives a non-empty text. The reason never contains the salt.
bool VLoadServerSalt(const VServerSetup& setup, std::string& salt, std::string& error);

const char* VServerUsage();
