/*
 * Serves game clients on the loopback address from one poll loop and lets text commands change how
 * it treats them. In Run, bytes go through ReadClient, Frame and Dispatch to a handler; answers go
 * through Send into a queue per client, which WriteClient empties at the end of the round. Closed
 * clients stay in mClients until then, so references held during a round remain valid. Commands
 * come from control inputs, from timers, or from other threads through Post and a pipe. Listen has
 * to succeed before Run. Only the counters are shared between threads under a lock.
 */
#include "VLocalServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>

#include "PacketBase/VByteStream.h"
#include "Packets/VLoginPackets.h"
#include "VClock.h"
#include "VLoginSign.h"
#include "VPacketCatalogue.h"
#include "VPacketText.h"
#include "VServerAccounts.h"

namespace {

constexpr size_t kMaxClients = 64;
// Used on both sides: Post refuses a command of this length or more, and ReadLines throws away a
// line that grows beyond it.
constexpr size_t kMaxCommandLine = 1024;
constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int kPollMillis = 50;  // timers run on the injectable clock, so the loop looks often

bool SetNonBlocking(int fd) {
    // The flags are read first, so that adding O_NONBLOCK keeps the ones already set.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream is(line);
    std::vector<std::string> words;
    std::string w;
    while (is >> w) words.push_back(w);
    return words;
}

// The whole text has to be a number within lo..hi: "12x", an empty text and a value beyond long
// long are refused, and `out` is then left alone. errno is cleared first because strtoll sets it
// on overflow but does not reset it.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// "all" or omitted: -1 (every time); "off": 0; else a positive count.
bool ParseCount(const std::vector<std::string>& w, size_t at, int& out) {
    // The count must be the last word. For "refuse 3 2" with `at` 2 the result is 2; for "refuse
    // 3" it is -1. Take reads these values: negative for no limit, zero for none left.
    if (w.size() <= at || w[at] == "all") {
        out = -1;
        return w.size() <= at + 1;
    }
    if (w[at] == "off") {
        out = 0;
        return w.size() == at + 1;
    }
    long long n = 0;
    if (!ParseInt(w[at], 1, 1000000, n) || w.size() != at + 1) return false;
    out = static_cast<int>(n);
    return true;
}

bool ParseSeconds(const std::string& text, int64_t& nanos) {
    char* end = nullptr;
    errno = 0;
    const double s = std::strtod(text.c_str(), &end);
    // Written as !(s >= 0) so that NaN is refused as well. The limit of 1e6 seconds keeps the
    // product at 1e15 nanoseconds, well inside int64_t, and also refuses infinity. "1.5" gives
    // 1500000000.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !(s >= 0) || s > 1e6) return false;
    nanos = static_cast<int64_t>(s * 1e9);
    return true;
}

// "YYYY-MM-DD HH:MM:SS.mmm", wall time, for the lines on standard output.
std::string TimeStamp() {
    // Seconds and milliseconds both come from this one reading, so they cannot fall on different
    // sides of a second.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld", millis);
    return stamp;
}

bool SameText(const std::string& a, const std::string& b) {
    // Length and content without an early exit: the signature check leaks no prefix timing.
    if (a.size() != b.size()) return false;
    // Each differing byte leaves at least one bit set, and OR never clears it again, so zero at
    // the end means that all bytes were equal.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

VLocalServer::VLocalServer(std::string salt, LogSink log) : mSalt(std::move(salt)), mLog(std::move(log)) {
    // If the pipe cannot be made, the constructor goes on without it and Listen reports the
    // failure.
    int fds[2] = {-1, -1};
    if (pipe(fds) == 0) {
        mWakeRead = fds[0];
        mWakeWrite = fds[1];
        // Only the reading end is non-blocking: ReadLines reads the pipe until nothing is left and
        // would otherwise hang the loop. The writing end may block a posting thread while the pipe
        // is full.
        SetNonBlocking(mWakeRead);
        fcntl(mWakeRead, F_SETFD, FD_CLOEXEC);
        fcntl(mWakeWrite, F_SETFD, FD_CLOEXEC);
        LineInput wake;
        wake.fd = mWakeRead;
        // The pipe is an input like any other, so posted commands take the same way through
        // ReadLines as typed ones.
        mInputs.push_back(wake);
    }
    // The login is handled through the same table as other packets; registering its opcode again
    // would replace this handler.
    On<CSPLogin>([this](Client& c, const CSPLogin& login) { HandleLogin(c, login); });
}

VLocalServer::~VLocalServer() {
    // Descriptors are closed directly here, without the close listeners. Inputs given to
    // AddControlInput are not closed and stay with the caller.
    for (auto& c : mClients) {
        if (c->fd >= 0) close(c->fd);
    }
    if (mListenFd >= 0) close(mListenFd);
    if (mWakeRead >= 0) close(mWakeRead);
    if (mWakeWrite >= 0) close(mWakeWrite);
}

bool VLocalServer::Listen(uint16_t port, std::string* error) {
    // The message is built first because close may change errno. The descriptor is reset so that
    // the destructor does not close it a second time.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (mListenFd >= 0) close(mListenFd);
        mListenFd = -1;
        return false;
    };
    if (mWakeRead < 0) return fail("pipe");
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mListenFd < 0) return fail("socket");
    const int one = 1;
    // Lets a restarted server bind the port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return fail("bind");
    if (listen(mListenFd, 16) != 0) return fail("listen");
    // Accept takes connections until the call fails, so a blocking socket would stop the loop
    // there.
    if (!SetNonBlocking(mListenFd)) return fail("fcntl");
    socklen_t len = sizeof(addr);
    // With port 0 the system picks a free one, and this reads back which. mPort holds the real
    // number in both cases.
    if (getsockname(mListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail("getsockname");
    mPort = ntohs(addr.sin_port);
    Log("listening on 127.0.0.1:" + std::to_string(mPort));
    return true;
}

// Can be called from other threads: it touches nothing but the pipe, and the command runs later in
// the loop's thread. There is no answer, so a command that is too long is dropped silently and a
// refused one shows only in the log.
void VLocalServer::Post(const std::string& command) {
    if (mWakeWrite < 0 || command.size() >= kMaxCommandLine) return;
    const std::string line = command + "\n";
    // Shorter than PIPE_BUF, so the write is atomic among posting threads.
    ssize_t n;
    do {
        n = write(mWakeWrite, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
}

// mInputs has no lock, so this belongs in the thread that runs the loop, or before Run.
void VLocalServer::AddControlInput(int fd) {
    LineInput input;
    input.fd = fd;
    mInputs.push_back(input);
}

VServerAccounts& VLocalServer::Accounts() {
    // Made on the first call and kept, so later calls give the same object.
    if (!mAccounts) mAccounts = std::make_unique<VServerAccounts>(*this);
    return *mAccounts;
}

void VLocalServer::RegisterHandler(uint16_t opcode, Handler handler) {
    // The last registration for an opcode wins.
    mHandlers[opcode] = std::move(handler);
}

void VLocalServer::Log(const std::string& line) {
    if (mLog) {
        mLog(line);
    } else {
        std::cout << TimeStamp() << " localserver: " << line << std::endl;
    }
}

// Uses up one turn of a count set by ParseCount. A count of 2 gives true, true, then false; a
// negative one gives true without end.
bool VLocalServer::Take(int& remaining) {
    if (remaining == 0) return false;
    if (remaining > 0) --remaining;
    return true;
}

void VLocalServer::Run() {
    std::vector<pollfd> fds;
    while (!mQuit) {
        fds.clear();
        // The poll list has a fixed layout: the listening socket at 0, then the inputs, then the
        // clients from clientBase on. The results below are matched by position, so the three
        // parts must be filled in this order.
        const size_t inputBase = 1;
        fds.push_back({mListenFd, POLLIN, 0});
        // poll skips a negative descriptor. An input that has ended therefore keeps its place
        // without waking the loop.
        for (const LineInput& in : mInputs) fds.push_back({in.open ? in.fd : -1, POLLIN, 0});
        const size_t clientBase = fds.size();
        for (const auto& c : mClients) {
            // A client that is only waiting to be flushed is no longer read. POLLOUT is asked for
            // only while something is queued, since a writable socket would otherwise wake the
            // loop at once every time.
            short events = c->closeWhenFlushed ? 0 : POLLIN;
            if (!c->out.empty()) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
        }
        const int ready = poll(fds.data(), fds.size(), kPollMillis);
        // A signal is no failure: the round goes on with its timers and flushing.
        if (ready < 0 && errno != EINTR) {
            Log(std::string("poll failed: ") + std::strerror(errno));
            break;
        }
        if (ready > 0) {
            // Clients first: the vectors below may grow (new connections, commands).
            const size_t clientCount = mClients.size();
            for (size_t i = 0; i < clientCount; ++i) {
                Client& c = *mClients[i];
                const short got = fds[clientBase + i].revents;
                // A handler or listener may have closed this client earlier in the same round. Its
                // poll result is then stale.
                if (c.closed || !c.closing.empty() || got == 0) continue;
                // Hang-ups and errors are also sent to ReadClient, where recv tells which it is
                // and closes with the reason.
                if (got & (POLLIN | POLLHUP | POLLERR)) ReadClient(c);
                if (!c.closed && c.closing.empty() && (got & POLLOUT)) WriteClient(c);
            }
            const size_t inputCount = mInputs.size();
            for (size_t i = 0; i < inputCount; ++i) {
                if (fds[inputBase + i].revents != 0) ReadLines(mInputs[i]);
            }
            // New clients come last because they have no place in this round's poll list. They are
            // read from the next round on.
            if (fds[0].revents & POLLIN) Accept();
        }
        RunTimers();
        for (auto& tick : mTickers) tick();
        UpdateCounters();
        // Flush what the handlers and commands queued, then forget closed clients.
        for (auto& c : mClients) {
            // Carries out the close that Queue asked for when too much was waiting.
            if (!c->closed && !c->closing.empty()) Close(*c, c->closing);
            if (!c->closed && !c->out.empty()) WriteClient(*c);
            if (!c->closed && c->closeWhenFlushed && c->out.empty()) Close(*c, "closed after the login");
            if (c->closed) {
                // The totals of clients that are about to be removed are kept here. UpdateCounters
                // adds these sums to the clients still in the list, so it must not run between
                // this step and the erase, or they would count twice.
                mClosedHeartbeatsIn += c->heartbeatsIn;
                mClosedHeartbeatsOut += c->heartbeatsOut;
            }
        }
        mClients.erase(std::remove_if(mClients.begin(), mClients.end(),
                                      [](const std::unique_ptr<Client>& c) { return c->closed; }),
                       mClients.end());
        UpdateCounters();
        // Ids are handed out upwards, so this holds only after a client has been accepted. Without
        // it the server would stop before the first one came.
        if (mQuitWhenIdle && mClients.empty() && mNextClientId > 1) {
            Log("every client has gone: stopping");
            mQuit = true;
        }
    }
    for (auto& c : mClients) {
        if (!c->closed) {
            // One last try to send what is queued. What the socket does not take now is lost with
            // the close.
            WriteClient(*c);
            Close(*c, "server stopping");
        }
    }
    mClients.clear();
    Log("stopped");
}

void VLocalServer::Accept() {
    for (;;) {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Above the limit the connection is still accepted and closed at once, so the peer learns
        // of it instead of waiting in the backlog.
        if (mClients.size() >= kMaxClients) {
            Log("refused a connection: " + std::to_string(kMaxClients) + " clients already");
            close(fd);
            continue;
        }
        const int one = 1;
        // Packets are small and often wait for an answer, so they are sent without being gathered
        // first.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto c = std::make_unique<Client>();
        c->fd = fd;
        c->id = mNextClientId++;
        c->connectedAtNanos = VClock::NowNanos();
        // The time is tested before Take, so a count is not used up while the drop is off.
        if (mDropAfterNanos >= 0 && Take(mDropAfterRemaining))
            c->dropAtNanos = VClock::NowNanos() + mDropAfterNanos;
        Log("client #" + std::to_string(c->id) + " connected");
        mClients.push_back(std::move(c));
    }
}

// At most kReadPerRound bytes a round: a client that sends without pause gets its turn like the
// others, and the rest waits in the kernel (which in the end makes the sender wait).
void VLocalServer::ReadClient(Client& c) {
    unsigned char buf[4096];
    size_t taken = 0;
    while (taken < kReadPerRound) {
        // The last read is cut to what is left of the round's share.
        const ssize_t n = recv(c.fd, buf, std::min(sizeof(buf), kReadPerRound - taken), 0);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            c.in.insert(c.in.end(), buf, buf + n);
            {
                std::lock_guard<std::mutex> lock(mCountersMutex);
                mCounters.peakInputBytes = std::max(mCounters.peakInputBytes, c.in.size());
            }
            // Runs after each read, so complete packets leave the buffer before more bytes are
            // added.
            Frame(c);
            // A handler may have closed the client, or a login may have marked it for closing. Its
            // socket must not be read again.
            if (c.closed || c.closeWhenFlushed) return;
            continue;
        }
        if (n == 0) {
            Close(c, "peer closed");
            return;
        }
        if (errno == EINTR) continue;
        // EAGAIN only means that nothing is left for now. Other errors end the connection.
        if (errno != EAGAIN && errno != EWOULDBLOCK) Close(c, std::string("recv: ") + std::strerror(errno));
        return;
    }
}

// Cuts whole packets off the front of the input. The buffer never holds more than one packet's
// worth plus one read, because complete packets are taken out as soon as they are there.
void VLocalServer::Frame(Client& c) {
    size_t used = 0;
    // Two bytes are needed to know the length, which covers the whole packet with its header. With
    // 10 bytes in the buffer, a first packet of 6 and a second of 8, one is dispatched and 4 bytes
    // wait for the next read.
    while (!c.closed && !c.closeWhenFlushed && c.in.size() - used >= 2) {
        const unsigned char* p = c.in.data() + used;
        const unsigned int length = VPeekU16(p);
        // After a wrong length there is no way to tell where the next packet begins, so the
        // connection is given up.
        if (!VIsPacketLength(length)) {
            Log("client #" + std::to_string(c.id) + " bad packet length " + std::to_string(length));
            Close(c, "framing error");
            return;
        }
        if (c.in.size() - used < length) break;
        // `p` points into c.in. A handler must not change that buffer; the used bytes are erased
        // after the loop, in one go.
        Dispatch(c, p, length);
        used += length;
    }
    if (!c.closed) c.in.erase(c.in.begin(), c.in.begin() + used);
}

void VLocalServer::Dispatch(Client& c, const unsigned char* packet, unsigned int length) {
    const uint16_t opcode = VPeekU16(packet + 2);
    const std::string who = "#" + std::to_string(c.id);
    if (opcode == kVHeartBeatOpcode) {
        // Counted, not logged one by one: a client may send thousands a second.
        ++c.heartbeatsIn;
        if (!mEchoHeartbeat) return;
        // Counted as echoed only when it was really queued, so the two totals may differ.
        if (Queue(c, kVHeartBeat, sizeof(kVHeartBeat))) ++c.heartbeatsOut;
        return;
    }
    auto it = mHandlers.find(opcode);
    // An unknown packet is logged and skipped, and the connection stays open. Its length was
    // valid, so the next packet is still found.
    if (it == mHandlers.end()) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "0x%04x", opcode);
        const VPacketInfo* info = VFindPacketInfo(opcode);
        const std::string name = info ? std::string(info->name) + " " : std::string();
        Log("recv " + who + " " + name + "opcode " + hex + ", " + std::to_string(length) +
            " bytes: no handler");
        return;
    }
    it->second(c, packet, length);
}

void VLocalServer::WriteClient(Client& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a broken connection into an error here, where SIGPIPE would end the
        // process. The call may take only part of the data, so the loop erases what went out and
        // tries again until the socket is full.
        const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // Queue bounds what waits
        Close(c, std::string("send: ") + std::strerror(errno));
        return;
    }
}

void VLocalServer::Close(Client& c, const std::string& why) {
    // Makes a second close harmless, for instance when a listener closes the same client again.
    if (c.closed) return;
    close(c.fd);
    c.fd = -1;
    // Set before the listeners run, so what they try to send to this client is dropped. The object
    // itself is removed by Run at the end of the round.
    c.closed = true;
    c.out.clear();
    c.out.shrink_to_fit();
    std::string line = "client #" + std::to_string(c.id) + " closed: " + why;
    if (c.heartbeatsIn > 0)
        line += " (" + std::to_string(c.heartbeatsIn) + " heartbeats received, " +
                std::to_string(c.heartbeatsOut) + " echoed)";
    Log(line);
    for (auto& listener : mCloseListeners) listener(c);
}

bool VLocalServer::Queue(Client& c, const void* bytes, size_t size) {
    if (c.closed || !c.closing.empty()) return false;
    // A packet is queued whole or not at all, so the peer never gets a cut one. False tells the
    // caller that nothing was queued.
    if (c.out.size() + size > kMaxQueuedOut) {
        {
            std::lock_guard<std::mutex> lock(mCountersMutex);
            ++mCounters.slowReadersClosed;
        }
        // Closed when the round ends, not here: the sender may be in the middle of a step that the
        // close listeners would change under it.
        c.closing = "does not read (" + std::to_string(c.out.size()) + " bytes queued)";
        return false;
    }
    c.out.append(static_cast<const char*>(bytes), size);
    std::lock_guard<std::mutex> lock(mCountersMutex);
    mCounters.peakQueuedBytes = std::max(mCounters.peakQueuedBytes, c.out.size());
    return true;
}

VLocalServer::Client* VLocalServer::FindClient(int id) {
    for (auto& c : mClients) {
        // Ids are not reused, so the search can end here. A closed client still in the list counts
        // as gone.
        if (c->id == id) return c->closed ? nullptr : c.get();
    }
    return nullptr;
}

void VLocalServer::Send(Client& c, const VPacket& packet, const std::string& description) {
    if (c.closed) return;
    VByteStream s;
    packet.toStream(s);
    // Only queues; the bytes leave when Run flushes or the socket becomes writable. A packet that
    // was turned away is not logged as sent.
    if (Queue(c, s.Contents(), s.Size())) Log("send #" + std::to_string(c.id) + " " + description);
}

void VLocalServer::LogHeartbeats(Client& c) {
    // Skips clients whose count has not moved since their last line. The numbers logged are totals
    // since the connection began, not since that line.
    if (c.closed || c.heartbeatsIn == c.heartbeatsLogged) return;
    Log("heartbeats #" + std::to_string(c.id) + ": " + std::to_string(c.heartbeatsIn) + " received, " +
        std::to_string(c.heartbeatsOut) + " echoed");
    c.heartbeatsLogged = c.heartbeatsIn;
}

void VLocalServer::UpdateCounters() {
    // The sums are built outside the lock, and only the fields computed here are written back.
    // Peaks and close counts are kept up where they happen and must not be overwritten from this
    // copy.
    Counters now;
    {
        std::lock_guard<std::mutex> lock(mCountersMutex);
        now = mCounters;
    }
    now.queuedBytes = 0;
    now.clients = 0;
    now.loggedIn = 0;
    now.heartbeatsReceived = mClosedHeartbeatsIn;
    now.heartbeatsEchoed = mClosedHeartbeatsOut;
    for (const auto& c : mClients) {
        now.heartbeatsReceived += c->heartbeatsIn;
        now.heartbeatsEchoed += c->heartbeatsOut;
        // A closed client not yet removed still adds its heartbeats above, but no longer counts as
        // connected.
        if (c->closed) continue;
        now.queuedBytes += c->out.size();
        ++now.clients;
        if (c->loggedIn) ++now.loggedIn;
    }
    std::lock_guard<std::mutex> lock(mCountersMutex);
    mCounters.queuedBytes = now.queuedBytes;
    mCounters.clients = now.clients;
    mCounters.loggedIn = now.loggedIn;
    mCounters.heartbeatsReceived = now.heartbeatsReceived;
    mCounters.heartbeatsEchoed = now.heartbeatsEchoed;
}

VLocalServer::Counters VLocalServer::GetCounters() const {
    // Gives a copy made under the lock, so a caller in another thread sees one consistent set.
    std::lock_guard<std::mutex> lock(mCountersMutex);
    return mCounters;
}

void VLocalServer::ReadLines(LineInput& input) {
    char buf[1024];
    for (;;) {
        const ssize_t n = read(input.fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // EAGAIN on the wake pipe; a control input error is treated as its end below
        if (n == 0) {
            // The entry stays in mInputs so that positions do not shift; Run stops polling it.
            input.open = false;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                // After an overlong line the rest is swallowed up to its newline. Otherwise its
                // tail would be run as a command of its own.
                if (!input.discarding) {
                    std::string error;
                    if (!RunCommand(input.partial, &error)) Log("command refused: " + error);
                }
                input.partial.clear();
                input.discarding = false;
            } else if (!input.discarding) {
                input.partial += buf[i];
                if (input.partial.size() > kMaxCommandLine) {
                    input.partial.clear();
                    input.discarding = true;
                    Log("command refused: line too long");
                }
            }
        }
        // A blocking control input (stdin) gives what it has; do not wait for more here.
        if (input.fd != mWakeRead) return;
    }
}

void VLocalServer::RunTimers() {
    const int64_t now = VClock::NowNanos();
    for (auto& c : mClients) {
        // Close only marks the client, so the loop can go on over the same list. The next test
        // skips a client closed here.
        if (!c->closed && c->dropAtNanos >= 0 && now >= c->dropAtNanos) Close(*c, "drop time reached");
        if (!c->closed && !c->loggedIn && mLoginTimeoutNanos >= 0 &&
            now - c->connectedAtNanos >= mLoginTimeoutNanos) {
            {
                std::lock_guard<std::mutex> lock(mCountersMutex);
                ++mCounters.idleClosed;
            }
            Close(*c, "no login within " + std::to_string(mLoginTimeoutNanos / kNanosPerSecond) + " s");
        }
    }
    if (now >= mNextHeartbeatLogNanos) {
        for (auto& c : mClients) LogHeartbeats(*c);
        mNextHeartbeatLogNanos = now + int64_t(kHeartbeatLogSeconds) * kNanosPerSecond;
    }
    // Commands due now run in the order they were scheduled; they may schedule more.
    std::vector<Timed> due;
    // Timers still to come stay in front and the due ones move to the back, each group in its old
    // order. Two commands that fall due in the same round therefore run as they were scheduled,
    // even if the second had the earlier time.
    auto split = std::stable_partition(mTimers.begin(), mTimers.end(),
                                       [now](const Timed& t) { return t.atNanos > now; });
    // Moved out before any of them runs, because an "after" command adds to mTimers and would
    // invalidate iterators into it.
    due.assign(std::make_move_iterator(split), std::make_move_iterator(mTimers.end()));
    mTimers.erase(split, mTimers.end());
    for (const Timed& t : due) {
        std::string error;
        if (!RunCommand(t.command, &error)) Log("command refused: " + error);
    }
}

// Runs one line from an input or a timer. A built-in verb with the wrong number of words matches
// no branch and falls through to mCommands, then to "unknown command". False comes with a reason
// that quotes the line.
bool VLocalServer::RunCommand(const std::string& line, std::string* error) {
    const std::vector<std::string> w = Words(line);
    auto bad = [&](const std::string& why) {
        if (error) *error = why + ": " + line;
        return false;
    };
    if (w.empty()) return true;  // blank lines are allowed in scripts
    const std::string& verb = w[0];
    long long n = 0;
    if (verb == "accept" && w.size() == 1) {
        mRefuseCode = 0;
        mRefuseRemaining = 0;
    } else if (verb == "refuse" && w.size() >= 2) {
        if (!ParseInt(w[1], -128, 127, n)) return bad("refusal code must be -128..127");
        // A refusal that applies zero times makes no sense, so "off" is not taken here; "accept"
        // is the way to end refusals.
        if (!ParseCount(w, 2, mRefuseRemaining) || mRefuseRemaining == 0) return bad("bad count");
        mRefuseCode = static_cast<int8_t>(n);
        // Code 0 is the answer for success, so "refuse 0" comes to the same as "accept".
        if (mRefuseCode == 0) mRefuseRemaining = 0;
    } else if (verb == "bad-sign-code" && w.size() == 2) {
        if (!ParseInt(w[1], -128, 127, n)) return bad("code must be -128..127");
        mBadSignCode = static_cast<int8_t>(n);
    } else if (verb == "drop" && w.size() == 1) {
        for (auto& c : mClients) Close(*c, "dropped on command");
    } else if (verb == "drop-after" && w.size() == 2 && w[1] == "off") {
        mDropAfterNanos = -1;
        mDropAfterRemaining = 0;
    } else if (verb == "drop-after" && w.size() >= 2) {
        int64_t nanos = 0;
        if (!ParseSeconds(w[1], nanos)) return bad("bad seconds");
        if (!ParseCount(w, 2, mDropAfterRemaining) || mDropAfterRemaining == 0) return bad("bad count");
        mDropAfterNanos = nanos;
    } else if (verb == "drop-after-login") {
        // Here "off" is allowed, since this verb has no other way to switch it off.
        if (!ParseCount(w, 1, mDropAfterLoginRemaining)) return bad("bad count");
    } else if (verb == "duplicate" && w.size() == 1) {
        for (auto& c : mClients) {
            if (!c->closed && c->loggedIn) SendDuplicateNotice(*c);
        }
    } else if (verb == "duplicate-after-login") {
        if (!ParseCount(w, 1, mDuplicateAfterLoginRemaining)) return bad("bad count");
    } else if (verb == "heartbeat" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        mEchoHeartbeat = w[1] == "on";
    } else if (verb == "login-timeout" && w.size() == 2) {
        // Minus one means no limit and stays in place for "off".
        int64_t nanos = -1;
        if (w[1] != "off" && !ParseSeconds(w[1], nanos)) return bad("bad seconds");
        mLoginTimeoutNanos = nanos;
    } else if (verb == "after" && w.size() >= 3) {
        int64_t nanos = 0;
        if (!ParseSeconds(w[1], nanos)) return bad("bad seconds");
        // The rest of the line, as written, is the command.
        const size_t at = line.find(w[1]) + w[1].size();
        // For "after 2.5 refuse 3" this keeps " refuse 3"; Words drops the space later. The
        // command is not checked until it is due, so a mistake in it shows only then. It may be
        // another "after", whose time starts when it runs.
        mTimers.push_back({VClock::NowNanos() + nanos, line.substr(at)});
    } else if (verb == "status" && w.size() == 1) {
        Log(Status());
    } else if (verb == "quit" && w.size() == 1) {
        mQuit = true;
    } else if (verb == "quit-when-idle" && w.size() == 1) {
        mQuitWhenIdle = true;
    } else if (mCommands.count(verb) != 0) {
        std::string why;
        // Registered commands get all the words, the verb included. One that fails without giving
        // a reason is reported as "refused".
        if (!mCommands[verb](w, why)) return bad(why.empty() ? "refused" : why);
    } else {
        return bad("unknown command");
    }
    return true;
}

std::string VLocalServer::Status() const {
    // Shows counts the way they are typed: "refuse 3 2" appears as refuse=3x2, and without a limit
    // as refuse=3xall. The login timeout is shown in whole seconds, so 1.5 reads as 1s.
    auto count = [](int n) { return n < 0 ? std::string("all") : std::to_string(n); };
    std::ostringstream os;
    size_t loggedIn = 0;
    for (const auto& c : mClients) loggedIn += (!c->closed && c->loggedIn) ? 1 : 0;
    os << "status: clients=" << mClients.size() << " logged-in=" << loggedIn
       << " refuse=" << static_cast<int>(mRefuseCode) << "x" << count(mRefuseRemaining)
       << " bad-sign-code=" << static_cast<int>(mBadSignCode) << " drop-after="
       << (mDropAfterNanos < 0 ? std::string("off")
                               : std::to_string(mDropAfterNanos / 1e9) + "s x" + count(mDropAfterRemaining))
       << " drop-after-login=" << count(mDropAfterLoginRemaining)
       << " duplicate-after-login=" << count(mDuplicateAfterLoginRemaining)
       << " heartbeat=" << (mEchoHeartbeat ? "on" : "off") << " login-timeout="
       << (mLoginTimeoutNanos < 0 ? std::string("off")
                                  : std::to_string(mLoginTimeoutNanos / kNanosPerSecond) + "s")
       << " timers=" << mTimers.size();
    return os.str();
}

// Sends the notice and nothing more: the connection stays open until the peer or another step
// closes it.
void VLocalServer::SendDuplicateNotice(Client& c) {
    SCPDisconnect notice;
    notice.Reason = 0;  // the account logged in elsewhere
    Send(c, notice);
}

VLocalServer::Client* VLocalServer::FindLoggedIn(const std::string& account) {
    // At most one client matches, because HandleLogin clears the mark on an older session of the
    // same account.
    for (auto& c : mClients)
        if (!c->closed && c->loggedIn && c->account == account) return c.get();
    return nullptr;
}

void VLocalServer::CloseMalformed(Client& c, const char* name) {
    Log("recv #" + std::to_string(c.id) + " " + name + ": body does not decode");
    Close(c, "malformed packet");
}

void VLocalServer::HandleLogin(Client& c, const CSPLogin& login) {
    const std::string who = "#" + std::to_string(c.id);
    const VLoginRequest& r = login.Request;
    // Built from the salt and the time the client sent, so both sides must use the same salt to
    // agree.
    const std::string expected = VMakeLoginSign(mSalt, r.Time);
    SCPLoginResponse answer;
    // The signature is tested first, so a login that fails it does not use up one of the counted
    // refusals.
    if (!SameText(expected, r.Sign)) {
        Log("login " + who + " refused: signature does not match");
        answer.Result = mBadSignCode;
    } else if (mRefuseCode != 0 && Take(mRefuseRemaining)) {
        answer.Result = mRefuseCode;
    } else {
        answer.Result = 0;
    }
    // Queued before the listeners run, so whatever they send follows the login answer.
    Send(c, answer);
    if (answer.Result != 0) return;

    // One session per account: an older connection of the same account hears that it was replaced.
    for (auto& other : mClients) {
        if (other.get() != &c && !other->closed && other->loggedIn && other->account == r.Account) {
            SendDuplicateNotice(*other);
            // From here on FindLoggedIn no longer finds the replaced session, though its
            // connection is still open.
            other->loggedIn = false;
        }
    }
    c.loggedIn = true;
    c.account = r.Account;
    // The account and the mark are set first, so a listener can already look this client up.
    for (auto& listener : mLoginListeners) listener(c, login);
    if (Take(mDuplicateAfterLoginRemaining)) SendDuplicateNotice(c);
    // Comes last, and the close waits for the queue: the answer, the listeners' packets and a
    // duplicate notice are sent before Run closes the connection.
    if (Take(mDropAfterLoginRemaining)) c.closeWhenFlushed = true;
}
