/*
 * Turns the server's command-line arguments into a VServerSetup, looks up the login salt and holds
 * the help text. The argument loop stores a few options as fields and rewrites the behaviour
 * options as command lines, appended to setup.commands in the order the arguments came, so options
 * and script pieces run in the order they were typed. The salt lookup is a separate step that must
 * follow the parsing, because it reads setup.saltFile. Both steps report failure as false plus a
 * reason in the error string.
 */
#include "VServerCommand.h"

#include <cstdlib>
#include <fstream>

namespace {

// "A[:B]" -> "A B"; "A" -> "A".
std::string Pair(const std::string& value) {
    // The split is at the first colon and nothing checks the parts here: "4:2" becomes "4 2",
    // while "1:2:3" becomes "1 2:3" and is left for the command itself to judge.
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return value;
    return value.substr(0, colon) + " " + value.substr(colon + 1);
}

// An option's name as an error may show it: the part before '=', when it is a plain name.
std::string OptionName(const std::string& arg) {
    // Without an '=' find gives npos and substr keeps the whole text, which is the usual case
    // here: the parser has already cut "--name=value" at the '='.
    std::string name = arg.substr(0, arg.find('='));
    // One character outside ASCII letters, digits, '-' and '_' hides the whole text, so a value
    // typed in an option's place is not echoed.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return "(an option that is not a name)";
    // The limit of 40 bytes includes the leading dashes; a longer run of plain letters could still
    // be a pasted key.
    return name.size() <= 40 ? name : "(an option that is not a name)";
}

// Cuts a script at ';' and at line ends and appends the pieces: "drop-after-login 1; after 60
// quit" adds "drop-after-login 1" and "after 60 quit". Leading blanks are dropped, the rest of a
// piece is kept as written.
void AddScript(const std::string& script, std::vector<std::string>& out) {
    size_t start = 0;
    // The test is <= because start may equal the size after a trailing ';'. That last pass sees an
    // empty piece, adds nothing and moves start past the size, which ends the loop.
    while (start <= script.size()) {
        size_t end = script.find_first_of(";\n", start);
        if (end == std::string::npos) end = script.size();
        std::string one = script.substr(start, end - start);
        const size_t first = one.find_first_not_of(" \t\r");
        // Blank pieces are dropped, so ";;" is harmless. The '#' test runs after the split, so a
        // comment reaches to the next ';' or line end: "# a; quit" still adds "quit".
        if (first != std::string::npos && one[first] != '#') out.push_back(one.substr(first));
        start = end + 1;
    }
}

}  // namespace

// Stops at the first argument it cannot use. Options before that one have already been stored in
// setup by then, so after a false result setup is half filled and should not be run.
bool VParseServerArgs(const std::vector<std::string>& args, VServerSetup& setup, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Arguments that start with "--" are split at their first '=', so the value may hold more
        // of them: "--script=a=b" has the value "a=b".
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        // Gives an option its value. An inline value wins, even an empty one; otherwise the next
        // argument is consumed whatever it looks like, so "--port --help" tries "--help" as the
        // port. The lambda moves the loop's own index, which keeps the consumed value from being
        // read as an option.
        auto need = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            setup.help = true;
        } else if (arg == "--port") {
            if (!need(v)) return false;
            char* end = nullptr;
            const long port = std::strtol(v.c_str(), &end, 10);
            // The whole text must be a number: "80x" stops at the 'x', and the empty text needs
            // its own test because strtol leaves end on the terminator there. A number too large
            // for long comes back as the type's limit, which the range test refuses.
            if (v.empty() || *end != '\0' || port < 0 || port > 65535) {
                error = "--port needs a number from 0 to 65535";
                return false;
            }
            setup.port = static_cast<uint16_t>(port);
        } else if (arg == "--salt-file") {
            if (!need(setup.saltFile)) return false;
        } else if (arg == "--refuse") {
            if (!need(v)) return false;
            // "--refuse 4:2" becomes the command "refuse 4 2", and "--refuse 4" becomes "refuse
            // 4".
            setup.commands.push_back("refuse " + Pair(v));
        } else if (arg == "--bad-sign-code") {
            if (!need(v)) return false;
            setup.commands.push_back("bad-sign-code " + v);
        } else if (arg == "--drop-after") {
            if (!need(v)) return false;
            setup.commands.push_back("drop-after " + Pair(v));
        } else if (arg == "--drop-after-login") {
            // The count is taken from the inline form alone, since it is optional:
            // "--drop-after-login=2" works, but in "--drop-after-login 2" the 2 is read as the
            // next argument and refused.
            setup.commands.push_back("drop-after-login " + (inlineValue ? value : std::string("all")));
        } else if (arg == "--duplicate-after-login") {
            setup.commands.push_back("duplicate-after-login " + (inlineValue ? value : std::string("all")));
        } else if (arg == "--no-heartbeat") {
            setup.commands.push_back("heartbeat off");
        } else if (arg == "--login-timeout") {
            if (!need(v)) return false;
            setup.commands.push_back("login-timeout " + v);
        } else if (arg == "--quit-after") {
            if (!need(v)) return false;
            // "--quit-after 60" becomes "after 60 quit", the same delayed command a script can
            // give.
            setup.commands.push_back("after " + v + " quit");
        } else if (arg == "--script") {
            if (!need(v)) return false;
            AddScript(v, setup.commands);
        } else if (arg == "--script-file") {
            if (!need(v)) return false;
            std::ifstream in(v);
            if (!in) {
                error = "cannot read the script file " + v;
                return false;
            }
            // The file is read whole and goes through the same splitter as --script, so a line may
            // hold several commands separated by ';'.
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            AddScript(all, setup.commands);
        } else if (arg == "--rooms") {
            if (!need(setup.roomsFile)) return false;
        } else if (arg == "--no-tables") {
            setup.tables = false;
        } else if (arg == "--no-control") {
            setup.readControl = false;
        } else {
            // Named, never repeated whole: the argument may be a secret typed in the wrong place.
            error = arg.rfind("--", 0) == 0
                        ? "unknown option: " + OptionName(arg)
                        : "unexpected argument " + std::to_string(i + 1) + " (not an option)";
            return false;
        }
    }
    return true;
}

// A named file takes the place of the environment variable; when that file cannot be read the call
// fails and does not fall back to the variable.
bool VLoadServerSalt(const VServerSetup& setup, std::string& salt, std::string& error) {
    if (!setup.saltFile.empty()) {
        std::ifstream in(setup.saltFile);
        // An empty file fails here because getline finds no line. A file whose first line is blank
        // gets through with an empty salt and is refused by the check further down.
        if (!in || !std::getline(in, salt)) {
            error = "cannot read the salt file " + setup.saltFile;
            return false;
        }
        // Signatures are MD5(salt + time), so the '\r' of a file with Windows line ends would
        // change the digest and no login would match.
        if (!salt.empty() && salt.back() == '\r') salt.pop_back();
    } else if (const char* env = std::getenv(kServerSaltVariable)) {
        salt = env;
    }
    // Catches a blank first line, an unset variable and a variable set to nothing alike.
    if (salt.empty()) {
        error = std::string("no login signature salt: give --salt-file PATH or set ") + kServerSaltVariable;
        return false;
    }
    return true;
}

// The text is a raw string, printed exactly as laid out here; a closing parenthesis followed
// directly by a double quote would end it early. The defaults it quotes, such as port 7788, are
// written by hand and must be changed together with VServerSetup.
const char* VServerUsage() {
    return R"(localserver: a scripted game server on 127.0.0.1 for the client's tests and demos.

It frames packets (uint16 length, uint16 opcode), echoes heartbeats (opcode 0), and checks each login's
signature MD5(salt + time) against its own salt. A correctly signed login gets result 0 unless told to
refuse; a wrongly signed one gets the bad-signature code (1, a general failure). Logged-in players get
their record, the lobby and the shop, the room templates, and cash tables of 5 or 9 seats where bots
fill the other seats and hands are dealt and played out by the rules; the lobby and the tables move
one balance per account (see tools/localserver/README.md). One line per packet
received or sent goes to standard output, with its time and source; heartbeats are counted (a line
every 10 s per client, and the totals when it goes). The salt, signatures, tokens, IMEIs and
accounts are never logged (they show as their length).

Each client is served in turn, at most 64 KB of its input a round; a client whose output queue
passes 256 KB (it sends without reading) is closed, and so is one that has not logged in within
30 s (login-timeout).

Usage: localserver [options]

  --port N                      port to listen on (default 7788; 0 picks a free one)
  --salt-file PATH              the salt is the first line of PATH; without it the salt is read
                                from the environment variable VT_LoginSignSalt (as the host does)
  --refuse CODE[:COUNT]         answer CODE to correctly signed logins (the next COUNT, else all);
                                the client knows 1 and 4 general failure, 2 client version refused,
                                3 server full, 5 name refused, 6 password refused
  --bad-sign-code CODE          the answer to a wrong signature (default 1)
  --drop-after SECONDS[:COUNT]  close each new connection SECONDS after it came (the next COUNT)
  --drop-after-login[=COUNT]    close the connection right after answering an accepted login
  --duplicate-after-login[=COUNT]
                                after an accepted login, send the "logged in elsewhere" notice
  --no-heartbeat                do not echo heartbeats (the client then drops the connection)
  --login-timeout SECONDS|off   close a client that has not logged in by then (default 30)
  --quit-after SECONDS          stop by itself
  --script "CMD; CMD; ..."      commands run at start (see below)
  --script-file PATH            the same, one command per line ('#' starts a comment line)
  --no-control                  do not read commands from standard input
  --rooms PATH                  the table server's rooms and rules (default: data/rooms.xml of the
                                server's source folder)
  --no-tables                   no rooms, tables or bots (logins, heartbeats and the lobby only;
                                new accounts start with the default gold and tickets)
  --help                        this text

COUNT is a number or "all". A second login of an account always sends the notice to the
account's older connection.

Commands (script, or one per line on standard input while it runs):
  accept | refuse CODE [COUNT] | bad-sign-code CODE
  drop | drop-after SECONDS [COUNT] | drop-after off | drop-after-login [COUNT|off]
  duplicate | duplicate-after-login [COUNT|off] | heartbeat on|off | login-timeout SECONDS|off
  after SECONDS COMMAND | status | quit | quit-when-idle (stop once every client has gone)
  table-seed N (tables opened later deal from a fixed seed; 0 random) | tables | close-table ID

Example (the salt in a file only you can read):
  localserver --salt-file ~/.holdem-salt --script "drop-after-login 1; after 60 quit"
)";
}
