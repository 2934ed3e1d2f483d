#pragma once
// A TCP proxy on loopback between the client and the game server that breaks the connection on
// request: it drops connections, stops reading the client (a server that does not read), swallows
// the server's heartbeat answers, cuts a packet short, puts a bad length field or a whole forged
// packet into the stream, refuses connections for a while and drops new connections soon after
// they come (a reconnect storm).
//
// It frames what the server sends (4-byte head: uint16 length of the whole packet, uint16 opcode),
// so whatever it injects lands between two packets, never inside one. The client's bytes pass
// unframed.
//
// One thread of its own (Start/Stop) owns every socket; the fault calls may come from any thread
// and take effect in the proxy's next round (within a few milliseconds).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VFaultProxy {
public:
    // A connection whose queue in either direction grows past this is closed.
    static constexpr size_t kMaxQueued = 4 * 1024 * 1024;

    struct Counters {
        uint64_t accepted = 0;        // client connections accepted
        uint64_t upstreamFailed = 0;  // accepted, but the server could not be reached: closed at once
        uint64_t closedByFault = 0;   // connections a fault closed (drop, cut, storm)
        uint64_t closedByPeer = 0;    // connections either side closed
        uint64_t framesToClient = 0;  // whole server packets passed on
        uint64_t heartbeatsSwallowed = 0;
        uint64_t framesCut = 0;
        uint64_t injected = 0;  // bad length fields and forged packets put into a stream
        uint64_t bytesToServer = 0;
        uint64_t bytesToClient = 0;
        size_t open = 0;
    };

    VFaultProxy();
    ~VFaultProxy();
    VFaultProxy(const VFaultProxy&) = delete;
    VFaultProxy& operator=(const VFaultProxy&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one) and starts the thread; each accepted connection is
    // passed on to 127.0.0.1:upstreamPort. False with a reason.
    bool Start(uint16_t upstreamPort, uint16_t listenPort = 0, std::string* error = nullptr);
    // Closes everything and joins the thread.
    void Stop();
    uint16_t Port() const { return mPort.load(); }
    void SetUpstreamPort(uint16_t port) { mUpstreamPort = port; }

    // Closes every open connection now.
    void DropAll();
    // For that long nothing is read from the clients, so nothing reaches the server; what the
    // server sends still passes.
    void StallClients(double seconds);
    // For that long the server's heartbeat answers (opcode 0) are dropped.
    void SwallowHeartbeats(double seconds);
    // On each open connection: the next packet from the server goes out cut to `keep` of its bytes
    // (at least 1, fewer than its length), then the connection closes.
    void CutNextPacket(unsigned int keep);
    // On each open connection: these bytes go to the client at the next packet boundary.
    void Inject(const std::vector<unsigned char>& bytes);
    // For that long the listening socket is closed: connects are refused.
    void Refuse(double seconds);
    // The next `count` accepted connections are each closed `afterSeconds` after they came.
    void DropNewConnections(int count, double afterSeconds);

    Counters GetCounters() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Link;

    void Run();
    void Post(std::function<void()> action);
    bool OpenListener(std::string* error);
    void Accept();
    void ReadClient(Link& link);
    void ReadServer(Link& link);
    void FrameFromServer(Link& link);
    void FlushInjected(Link& link);
    bool Write(int fd, std::string& queue, uint64_t& counter);
    void Close(Link& link, bool byFault);

    std::atomic<uint16_t> mUpstreamPort{0};
    std::atomic<uint16_t> mPort{0};  // rewritten (the same) when listening again after a refusal
    int mListenFd = -1;
    int mWakeRead = -1;
    int mWakeWrite = -1;
    std::thread mThread;
    std::atomic<bool> mQuit{false};

    std::mutex mActionsMutex;
    std::vector<std::function<void()>> mActions;

    // The proxy thread's own.
    std::vector<std::unique_ptr<Link>> mLinks;
    Clock::time_point mStallUntil{};
    Clock::time_point mSwallowUntil{};
    Clock::time_point mRefuseUntil{};
    int mDropNewRemaining = 0;
    double mDropNewAfter = 0;

    mutable std::mutex mCountersMutex;
    Counters mCounters;
};
