#pragma once
// A scripted game server on loopback: the test peer of the client. It frames packets (4-byte head:
// uint16 length of the whole packet, uint16 opcode), echoes heartbeats, checks and answers logins and
// obeys commands that make it refuse, drop connections or announce a login elsewhere.
//
// Single-threaded: Run() is a poll() loop that owns every socket and all state. Other threads talk to
// it only through Post(), which queues a command line on a pipe the loop reads, and read its
// counters (GetCounters).
//
// Every client is served in turn: each poll round reads at most kReadPerRound bytes from a client
// and handles the packets in them, so one client that floods cannot starve the others. A client's
// output queue holds at most kMaxQueuedOut bytes; a client that lets it fill (it sends without
// reading) is closed at the end of that round, so a close listener never runs in the middle of a
// Send (a service may be half-way through a step when it sends). A client that has not logged in within the
// login timeout (30 s at start) is closed, so silent sockets cannot take every place. Heartbeats are logged
// as counts (every 10 s and when the client goes), not one line each. The log never holds the salt, a
// signature, a token, the IMEI or an account (the account may be a build's guest key): those fields show
// their length.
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
//   login-timeout SECONDS|off      close clients that have not logged in by then (30 at start)
//   after SECONDS COMMAND          run COMMAND that many seconds from now
//   status                         log one line with the connections and the settings
//   quit                           close everything and leave Run()
// COUNT is a number or "all".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VPacket.h"
#include "VPacketText.h"

class CSPLogin;
class VServerAccounts;

class VLocalServer {
public:
    static constexpr uint16_t kDefaultPort = 7788;
    static constexpr size_t kReadPerRound = 64 * 1024;
    static constexpr size_t kMaxQueuedOut = 256 * 1024;
    static constexpr int kDefaultLoginTimeoutSeconds = 30;
    static constexpr int kHeartbeatLogSeconds = 10;

    struct Client {
        int fd = -1;
        int id = 0;
        std::vector<unsigned char> in;
        std::string out;
        bool loggedIn = false;
        std::string account;
        int64_t dropAtNanos = -1;  // on the injectable clock; -1: never
        bool closeWhenFlushed = false;
        std::string closing;  // why it is closed at the end of this round (its queue overflowed)
        bool closed = false;
        int64_t connectedAtNanos = 0;  // on the injectable clock
        uint64_t heartbeatsIn = 0;
        uint64_t heartbeatsOut = 0;
        uint64_t heartbeatsLogged = 0;  // heartbeatsIn at the last count line
    };

    // What the loop has done and holds, readable from any thread.
    struct Counters {
        uint64_t heartbeatsReceived = 0;
        uint64_t heartbeatsEchoed = 0;
        size_t queuedBytes = 0;      // output waiting in the clients' queues now
        size_t peakQueuedBytes = 0;  // the most one client's queue ever held
        size_t peakInputBytes = 0;   // the most input one client ever had buffered
        uint64_t slowReadersClosed = 0;
        uint64_t idleClosed = 0;
        size_t clients = 0;
        size_t loggedIn = 0;
    };
    Counters GetCounters() const;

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

    // Packets of an opcode go to its handler; a later registration replaces the earlier one (and says
    // so in the log: every service registers its own opcodes only).
    void RegisterHandler(uint16_t opcode, Handler handler);
    bool HasHandler(uint16_t opcode) const { return mHandlers.count(opcode) != 0; }

    // Typed form: the packet is decoded and logged first; a body that does not decode closes the
    // connection and never reaches the handler.
    template <class X>
    void On(std::function<void(Client&, const X&)> handler) {
        if (HasHandler(X::mOpcode)) Log(std::string("the handler of ") + X::mName + " is replaced");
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

    // The open, logged-in connection of an account, or null.
    Client* FindLoggedIn(const std::string& account);

    // Queues a packet for a client and logs it. A packet that would overflow the client's queue is
    // dropped and the client closed at the end of the round.
    void Send(Client& client, const VPacket& packet, const std::string& description);
    template <class X>
    void Send(Client& client, const X& packet) {
        Send(client, packet, VPacketText(packet));
    }
    void Log(const std::string& line);

    // Seams for services built on the server (the table server): each is called on the loop's thread.
    // A login listener runs after every accepted login, a close listener when a connection closes (the
    // client is still there, marked closed), a ticker once per loop pass; a command handler takes the
    // lines whose first word is its verb (false with a reason refuses the line).
    using LoginListener = std::function<void(Client&, const CSPLogin&)>;
    using CloseListener = std::function<void(Client&)>;
    using CommandHandler = std::function<bool(const std::vector<std::string>& words, std::string& error)>;
    void AddLoginListener(LoginListener listener) { mLoginListeners.push_back(std::move(listener)); }
    void AddCloseListener(CloseListener listener) { mCloseListeners.push_back(std::move(listener)); }
    void AddTicker(std::function<void()> ticker) { mTickers.push_back(std::move(ticker)); }
    void AddCommand(const std::string& verb, CommandHandler handler) { mCommands[verb] = std::move(handler); }
    // The open connection of that id, or null.
    Client* FindClient(int id);

    // The server's one account store, shared by the lobby and the table server. Made (and hooked into
    // the logins, closes and the status request) at the first call, so a bare server answers logins
    // only.
    VServerAccounts& Accounts();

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
    bool Queue(Client& client, const void* bytes, size_t size);
    void LogHeartbeats(Client& client);
    void UpdateCounters();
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
    std::vector<LoginListener> mLoginListeners;
    std::vector<CloseListener> mCloseListeners;
    std::vector<std::function<void()>> mTickers;
    std::map<std::string, CommandHandler> mCommands;
    std::unique_ptr<VServerAccounts> mAccounts;
    int mNextClientId = 1;
    bool mQuit = false;
    bool mQuitWhenIdle = false;  // stop once a client has come and every client has gone

    // Behaviour, changed by commands.
    int8_t mRefuseCode = 0;
    int mRefuseRemaining = 0;
    int8_t mBadSignCode = 1;
    int64_t mDropAfterNanos = -1;
    int mDropAfterRemaining = 0;
    int mDropAfterLoginRemaining = 0;
    int mDuplicateAfterLoginRemaining = 0;
    bool mEchoHeartbeat = true;
    int64_t mLoginTimeoutNanos = int64_t(kDefaultLoginTimeoutSeconds) * 1000000000;
    int64_t mNextHeartbeatLogNanos = 0;
    uint64_t mClosedHeartbeatsIn = 0;  // of the clients already forgotten
    uint64_t mClosedHeartbeatsOut = 0;

    mutable std::mutex mCountersMutex;
    Counters mCounters;
};
