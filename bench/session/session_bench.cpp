// Loopback figures of the client session: the round trip of a small packet through the session
// (sent on the main thread, echoed by a peer, handled in Update) with the frame loop at 40 frames per
// second and unthrottled, the same round trip over a plain blocking socket, and the CPU time a
// connected, idle client uses with its frame loop at 40 frames per second: the whole process (every
// thread, the frame loop included) and the session's worker and receive threads on their own.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "PacketBase/VPacket.h"
#include "VNetwork/VClientSession.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ping : VPacketT<Ping> {
    V_RECEIVED_PACKET(Ping, 0x0101)
    int32_t Seq = 0;
    V_FIELDS(Seq)
};

// Accepts connections one after the other and sends every byte back.
class EchoPeer {
public:
    EchoPeer() {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(mListener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(mListener, 16);
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Run(); });
    }
    ~EchoPeer() {
        mStopping = true;
        ::shutdown(mListener, SHUT_RDWR);
        const int fd = mConnection.load();
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        mThread.join();
        ::close(mListener);
    }
    int Port() const { return mPort; }
    pid_t Tid() const { return mTid.load(); }

private:
    void Run() {
        mTid = static_cast<pid_t>(::gettid());
        while (!mStopping) {
            const int fd = ::accept(mListener, nullptr, nullptr);
            if (fd < 0) return;
            mConnection = fd;
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                if (::send(fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
            }
            mConnection = -1;
            ::close(fd);
        }
    }

    int mListener = -1;
    int mPort = 0;
    std::atomic<int> mConnection{-1};
    std::atomic<bool> mStopping{false};
    std::atomic<pid_t> mTid{0};
    std::thread mThread;
};

EchoPeer& Peer() {
    static EchoPeer peer;
    return peer;
}

std::set<pid_t> Threads() {
    std::set<pid_t> tids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') tids.insert(static_cast<pid_t>(std::stol(entry->d_name)));
        }
        ::closedir(dir);
    }
    return tids;
}

// Nanoseconds a thread of this process has run on a CPU.
int64_t ThreadCpuNanos(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    int64_t nanos = 0;
    stat >> nanos;
    return nanos;
}

// CPU time of the whole process, every thread.
int64_t ProcessCpuNanos() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A session connected to the echo peer, counting the pings it handles.
struct ConnectedSession {
    ConnectedSession() {
        const std::set<pid_t> before = Threads();
        session.GetPacketFactory().RegisterPacket<Ping>(
            [this](const VPacket* p) { lastSeq = static_cast<const Ping*>(p)->Seq; }, this);
        session.SetConnectedCallback([this] { connected = true; });
        session.Init();
        session.SetAddress("127.0.0.1", Peer().Port());
        session.AsyncConnect();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!connected && Clock::now() < deadline) {
            session.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        for (pid_t tid : Threads()) {
            if (!before.count(tid) && tid != Peer().Tid()) sessionThreads.insert(tid);
        }
    }
    VClientSession session;
    bool connected = false;
    int32_t lastSeq = -1;
    std::set<pid_t> sessionThreads;  // the worker and the receive thread
};

void SessionRoundTrip(benchmark::State& state) {
    const bool throttled = state.range(0) != 0;
    const auto frame = std::chrono::microseconds(25000);
    ConnectedSession c;
    if (!c.connected) {
        state.SkipWithError("no connection");
        return;
    }
    int32_t seq = 0;
    for (auto _ : state) {
        Ping ping;
        ping.Seq = ++seq;
        auto nextFrame = Clock::now() + frame;
        const auto sent = Clock::now();
        c.session.SendPacket(&ping);
        for (;;) {
            if (throttled) {
                std::this_thread::sleep_until(nextFrame);
                nextFrame += frame;
            }
            c.session.Update();
            if (c.lastSeq == seq) break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
    }
    state.SetLabel(throttled ? "frame loop at 40 fps" : "frame loop unthrottled");
}
BENCHMARK(SessionRoundTrip)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(SessionRoundTrip)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);

void BlockingSocketRoundTrip(benchmark::State& state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(Peer().Port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    Ping ping;
    VByteStream stream;
    ping.toStream(stream);
    unsigned char back[64];
    for (auto _ : state) {
        ::send(fd, stream.Contents(), stream.Size(), MSG_NOSIGNAL);
        size_t got = 0;
        while (got < stream.Size()) {
            const ssize_t n = ::recv(fd, back + got, stream.Size() - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}
BENCHMARK(BlockingSocketRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Connected, nothing to send or receive but the heartbeat (answered by the echo), the frame loop at
// 40 fps: CPU of the whole process in percent of one core, and per second of each session thread.
void SessionIdleCpu(benchmark::State& state) {
    ConnectedSession c;
    if (!c.connected || c.sessionThreads.size() != 2) {
        state.SkipWithError("session threads not found");
        return;
    }
    c.session.SetHeartBeatInterval(3);
    const auto window = std::chrono::seconds(5);
    for (auto _ : state) {
        std::map<pid_t, int64_t> start;
        for (pid_t tid : c.sessionThreads) start[tid] = ThreadCpuNanos(tid);
        const int64_t processStart = ProcessCpuNanos();
        const auto begin = Clock::now();
        auto nextFrame = begin;
        while (Clock::now() - begin < window) {
            c.session.Update();
            nextFrame += std::chrono::microseconds(25000);
            std::this_thread::sleep_until(nextFrame);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        const int64_t processUsed = ProcessCpuNanos() - processStart;
        int64_t total = 0;
        std::string perThread;
        for (pid_t tid : c.sessionThreads) {
            const int64_t used = ThreadCpuNanos(tid) - start[tid];
            total += used;
            char line[64];
            std::snprintf(line, sizeof(line), "%s%.3f", perThread.empty() ? "" : " / ", used / 1e6 / seconds);
            perThread += line;
        }
        state.counters["process_cpu_percent"] = processUsed / 1e7 / seconds;
        state.counters["session_threads_ms_per_s"] = total / 1e6 / seconds;
        state.SetLabel("worker / receive thread, ms of CPU per s: " + perThread);
    }
}
BENCHMARK(SessionIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The floor under the figure above: the same 40 fps loop with nothing in its frames.
void EmptyFrameLoopCpu(benchmark::State& state) {
    const auto window = std::chrono::seconds(5);
    for (auto _ : state) {
        const int64_t processStart = ProcessCpuNanos();
        const auto begin = Clock::now();
        auto nextFrame = begin;
        while (Clock::now() - begin < window) {
            nextFrame += std::chrono::microseconds(25000);
            std::this_thread::sleep_until(nextFrame);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.counters["process_cpu_percent"] = (ProcessCpuNanos() - processStart) / 1e7 / seconds;
    }
}
BENCHMARK(EmptyFrameLoopCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
