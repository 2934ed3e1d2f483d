#pragma once
// A scripted game server on loopback: the test peer of the client. It frames packets (4-byte head:
// uint16 length of the whole packet, uint16 opcode), echoes heartbeats, checks and answers logins and
// obeys commands that make it refuse, drop connections or announce a login elsewhere.
//
// Single-threaded: Run() is a poll() loop that owns every socket and all state. Other threads talk to
// it only through Post(), which queues a command line on a pipe the loop reads.
//
// Commands (from Post, a control input such as stdin, or the program's --script):
//   accept                         correctly signed logins get 0 again
//   refuse CODE [COUNT]            the next COUNT correctly signed logins (all when omitted) get CODE
//   bad-sign-code CODE             the answer to a login whose signature is wrong (1 at start)
//   drop                           close every connection now
//   drop-after SECONDS [COUNT]     close each of the next COUNT new connections SECONDS after it came
//   drop-after off
//   drop-after-login [COUNT|off]   close the connection once the next COUNT accepted logins are answered
//   duplicate                      send the "logged in elsewhere" notice to every logged-in connection
//   duplicate-after-login [COUNT|off]   send that notice right after the next COUNT accepted logins
//   heartbeat on|off               whether heartbeats are echoed
//   after SECONDS COMMAND          run COMMAND that many seconds from now
//   status                         log one line with the connections and the settings
//   quit                           close everything and leave Run()
// COUNT is a number or "all".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VPacket.h"
#include "VPacketText.h"

class CSPLogin;

class VLocalServer {
public:
    static constexpr uint16_t kDefaultPort = 7788;

    struct Client {
        int fd = -1;
        int id = 0;
        std::vector<unsigned char> in;
        std::string out;
        bool loggedIn = false;
        std::string account;
        int64_t dropAtNanos = -1;  // on the injectable clock; -1: never
        bool closeWhenFlushed = false;
        bool closed = false;
    };

    // A handler gets the whole packet, head included; the bytes are valid only during the call.
    using Handler = std::function<void(Client&, const unsigned char* packet, unsigned int length)>;
    using LogSink = std::function<void(const std::string&)>;

    // The salt is used only to check signatures; it is never logged. Without a sink, lines go to stdout.
    explicit VLocalServer(std::string salt, LogSink log = LogSink());
    ~VLocalServer();
    VLocalServer(const VLocalServer&) = delete;
    VLocalServer& operator=(const VLocalServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and listens. False with a reason on failure.
    bool Listen(uint16_t port, std::string* error = nullptr);
    uint16_t Port() const { return mPort; }

    // The loop; returns after "quit". Call Listen first.
    void Run();

    // Thread-safe: queue a command for the loop.
    void Post(const std::string& command);
    void Stop() { Post("quit"); }

    // On the loop's thread (or before Run): run one command now. False with a reason when it is not
    // understood.
    bool RunCommand(const std::string& line, std::string* error = nullptr);

    // Lines read from fd are run as commands; end of input just stops reading. Before Run only.
    void AddControlInput(int fd);

    // Packets of an opcode go to its handler; a later registration replaces the earlier one.
    void RegisterHandler(uint16_t opcode, Handler handler);

    // Typed form: the packet is decoded and logged first; a body that does not decode closes the
    // connection and never reaches the handler.
    template <class X>
    void On(std::function<void(Client&, const X&)> handler) {
        RegisterHandler(X::mOpcode, [this, handler](Client& c, const unsigned char* p, unsigned int n) {
            X packet;
            VByteStream view(p, n);
            if (!packet.FromStream(view)) {
                CloseMalformed(c, X::mName);
                return;
            }
            Log("recv #" + std::to_string(c.id) + " " + VPacketText(packet));
            handler(c, packet);
        });
    }

    // Called right after each accepted login is answered (the lobby sends the player's data).
    void SetLoginListener(std::function<void(Client&)> listener) { mLoginListener = std::move(listener); }
    // The open, logged-in connection of an account, or null.
    Client* FindLoggedIn(const std::string& account);

    // Queues a packet for a client and logs it.
    void Send(Client& client, const VPacket& packet, const std::string& description);
    template <class X>
    void Send(Client& client, const X& packet) {
        Send(client, packet, VPacketText(packet));
    }
    void Log(const std::string& line);

private:
    struct LineInput {
        int fd = -1;
        std::string partial;
        bool discarding = false;  // inside an overlong line
        bool open = true;
    };
    struct Timed {
        int64_t atNanos = 0;
        std::string command;
    };
    // -1: every time; 0: off; n: the next n times.
    static bool Take(int& remaining);

    void Accept();
    void ReadClient(Client& client);
    void WriteClient(Client& client);
    void Frame(Client& client);
    void Dispatch(Client& client, const unsigned char* packet, unsigned int length);
    void Close(Client& client, const std::string& why);
    void ReadLines(LineInput& input);
    void RunTimers();
    void CloseMalformed(Client& client, const char* name);
    void HandleLogin(Client& client, const CSPLogin& login);
    void SendDuplicateNotice(Client& client);
    std::string Status() const;

    std::string mSalt;
    LogSink mLog;
    int mListenFd = -1;
    uint16_t mPort = 0;
    int mWakeRead = -1;
    int mWakeWrite = -1;
    std::vector<LineInput> mInputs;
    std::vector<std::unique_ptr<Client>> mClients;
    std::map<uint16_t, Handler> mHandlers;
    std::vector<Timed> mTimers;
    int mNextClientId = 1;
    bool mQuit = false;

    // Behaviour, changed by commands.
    int8_t mRefuseCode = 0;
    int mRefuseRemaining = 0;
    int8_t mBadSignCode = 1;
    int64_t mDropAfterNanos = -1;
    int mDropAfterRemaining = 0;
    int mDropAfterLoginRemaining = 0;
    int mDuplicateAfterLoginRemaining = 0;
    bool mEchoHeartbeat = true;
    std::function<void(Client&)> mLoginListener;
};
