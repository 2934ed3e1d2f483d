/*
 * Relays TCP connections on loopback between clients and an upstream server, and disturbs them on
 * request. One thread, in Run, owns the links, the listener and the fault deadlines; the fault
 * calls only queue closures through Post, which that thread runs between poll and the socket work,
 * so this state needs no lock. The action queue and the counters are shared between threads, each
 * under its own mutex. Client bytes pass through unparsed, while server bytes are cut into
 * length-prefixed packets so that a fault can hit a chosen packet or the gap between two.
 */
#include "VFaultProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Bounds how late a timed fault acts: with no socket activity the loop still wakes after 5 ms and
// looks at the deadlines again.
constexpr int kPollMillis = 5;
constexpr size_t kReadChunk = 64 * 1024;

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Low byte first: 0x2C 0x01 gives 0x012C, which is 300. The casts stop a byte above 0x7F from
// turning negative where char is signed. The caller makes sure that at + 1 is inside the string.
uint16_t PeekU16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

// One client connection paired with its own upstream connection. It has no destructor that closes
// the two descriptors, so Close has to run before a link is erased.
struct VFaultProxy::Link {
    int client = -1;
    int server = -1;
    // Bytes the peer has not taken yet; while a queue is not empty, Run polls that socket for
    // POLLOUT.
    std::string toServer;
    std::string toClient;
    std::string fromServer;  // the server's bytes not yet cut into a whole packet
    std::vector<std::string> injected;
    unsigned int cutKeep = 0;  // above 0: the next packet goes out cut to this many bytes
    bool closeWhenFlushed = false;
    // A closed link stays in mLinks until Run's sweep at the end of the pass, so code looping over
    // mLinks may close links as it goes.
    bool closed = false;
    bool hasDropAt = false;
    Clock::time_point dropAt{};
};

VFaultProxy::VFaultProxy() {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        mWakeRead = fds[0];
        mWakeWrite = fds[1];
    }
}

VFaultProxy::~VFaultProxy() {
    Stop();
    if (mWakeRead >= 0) close(mWakeRead);
    if (mWakeWrite >= 0) close(mWakeWrite);
}

// The listener opens before the thread starts, so a bind error reaches the caller and mPort is
// already the real port on return. Fails when the proxy is running.
bool VFaultProxy::Start(uint16_t upstreamPort, uint16_t listenPort, std::string* error) {
    if (mThread.joinable()) {
        if (error) *error = "already started";
        return false;
    }
    if (mWakeRead < 0) {
        if (error) *error = "no wake-up pipe";
        return false;
    }
    mUpstreamPort = upstreamPort;
    mPort = listenPort;
    if (!OpenListener(error)) return false;
    mQuit = false;
    mThread = std::thread([this] { Run(); });
    return true;
}

// Does nothing when not running. The empty action wakes poll so the loop sees mQuit without
// waiting for its timeout. The links are touched only after the join, when no other thread uses
// them.
void VFaultProxy::Stop() {
    if (!mThread.joinable()) return;
    mQuit = true;
    Post([] {});
    mThread.join();
    for (auto& link : mLinks) Close(*link, false);
    mLinks.clear();
    if (mListenFd >= 0) close(mListenFd);
    mListenFd = -1;
}

bool VFaultProxy::OpenListener(std::string* error) {
    // The message is built before close, which could overwrite errno. Resetting mListenFd to -1
    // also lets Run try again on its next pass.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (mListenFd >= 0) close(mListenFd);
        mListenFd = -1;
        return false;
    };
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListenFd < 0) return fail("socket");
    const int one = 1;
    // Lets the same port be bound again after a refusal, while connections accepted earlier are
    // still open or in TIME_WAIT.
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(mPort);
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return fail("bind");
    if (listen(mListenFd, 64) != 0) return fail("listen");
    socklen_t len = sizeof(addr);
    if (getsockname(mListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail("getsockname");
    // For port 0 the system picks one; storing it here makes a later reopening use that same port
    // instead of picking another.
    mPort = ntohs(addr.sin_port);
    return true;
}

// Runs the action later on the loop thread, in posting order, so the closures capture their
// arguments by value.
void VFaultProxy::Post(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(mActionsMutex);
        mActions.push_back(std::move(action));
    }
    // Written after the action is queued, so the woken loop finds it. A full pipe makes the write
    // fail with EAGAIN, which is harmless: the bytes already in it wake the loop.
    const char byte = 1;
    ssize_t n;
    do {
        n = write(mWakeWrite, &byte, 1);
    } while (n < 0 && errno == EINTR);
}

void VFaultProxy::DropAll() {
    Post([this] {
        for (auto& link : mLinks) Close(*link, true);
    });
}

// Stops reading from the clients, while server data still flows to them. Unread bytes pile up in
// the socket buffers until TCP holds the client back. A new call replaces the deadline, so 0
// seconds ends a stall.
void VFaultProxy::StallClients(double seconds) {
    Post([this, seconds] {
        mStallUntil = Clock::now() +
                      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    });
}

void VFaultProxy::SwallowHeartbeats(double seconds) {
    Post([this, seconds] {
        mSwallowUntil = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    });
}

void VFaultProxy::CutNextPacket(unsigned int keep) {
    Post([this, keep] {
        // Applies to the links open at this moment. Since 0 means no cut is pending, a keep of 0
        // becomes 1.
        for (auto& link : mLinks) link->cutKeep = keep < 1 ? 1 : keep;
    });
}

void VFaultProxy::Inject(const std::vector<unsigned char>& bytes) {
    std::string copy(bytes.begin(), bytes.end());
    Post([this, copy] {
        for (auto& link : mLinks) {
            link->injected.push_back(copy);
            FlushInjected(*link);
        }
    });
}

// Closing the listener makes the system refuse new connections; open links carry on. Run opens it
// again once the deadline has passed.
void VFaultProxy::Refuse(double seconds) {
    Post([this, seconds] {
        mRefuseUntil = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (mListenFd >= 0) close(mListenFd);
        mListenFd = -1;
    });
}

// The next count connections that reach the server each get closed afterSeconds after being
// accepted. A new call replaces what was left of the previous count.
void VFaultProxy::DropNewConnections(int count, double afterSeconds) {
    Post([this, count, afterSeconds] {
        mDropNewRemaining = count;
        mDropNewAfter = afterSeconds;
    });
}

VFaultProxy::Counters VFaultProxy::GetCounters() const {
    std::lock_guard<std::mutex> lock(mCountersMutex);
    return mCounters;
}

void VFaultProxy::Run() {
    std::vector<pollfd> fds;
    while (!mQuit.load()) {
        const Clock::time_point now = Clock::now();
        if (mListenFd < 0 && now >= mRefuseUntil) {
            // Back after a refusal: the same port again (a client reconnects to it).
            std::string ignored;
            OpenListener(&ignored);
        }
        // Decided once per pass, so the events asked of poll and the handling of its results
        // agree; a stall set by an action below starts with the next pass.
        const bool stalled = now < mStallUntil;

        fds.clear();
        fds.push_back({mWakeRead, POLLIN, 0});
        if (mListenFd >= 0) fds.push_back({mListenFd, POLLIN, 0});
        const size_t firstLink = fds.size();
        for (auto& link : mLinks) {
            short clientEvents = stalled ? 0 : POLLIN;
            if (!link->toClient.empty()) clientEvents |= POLLOUT;
            short serverEvents = POLLIN;
            if (!link->toServer.empty()) serverEvents |= POLLOUT;
            // Link i takes slots firstLink + 2i (client) and the one after it (server). With a
            // listener firstLink is 2, so link 1 sits at 4 and 5.
            fds.push_back({link->client, clientEvents, 0});
            fds.push_back({link->server, serverEvents, 0});
        }
        if (poll(fds.data(), fds.size(), kPollMillis) < 0 && errno != EINTR) break;

        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(mWakeRead, drain, sizeof drain) > 0) {
            }
        }
        std::vector<std::function<void()>> actions;
        {
            std::lock_guard<std::mutex> lock(mActionsMutex);
            // Swapped out so that the actions run without the lock and other threads can go on
            // posting.
            actions.swap(mActions);
        }
        for (auto& action : actions) action();

        // The links polled above are the first ones of mLinks (actions never add one).
        for (size_t i = 0; i < (fds.size() - firstLink) / 2 && i < mLinks.size(); ++i) {
            Link& link = *mLinks[i];
            // An action of this pass may have closed the link after it was polled.
            if (link.closed) continue;
            const short c = fds[firstLink + 2 * i].revents;
            const short s = fds[firstLink + 2 * i + 1].revents;
            if (s & (POLLIN | POLLHUP | POLLERR)) ReadServer(link);
            if (!link.closed && (c & (POLLIN | POLLHUP | POLLERR)) && !stalled) ReadClient(link);
            // poll reports POLLHUP and POLLERR even when no events were asked for, so a client
            // that goes away during a stall is noticed here, without a read.
            if (!link.closed && (c & (POLLHUP | POLLERR)) && stalled) {
                std::lock_guard<std::mutex> lock(mCountersMutex);
                ++mCounters.closedByPeer;
            }
            if (!link.closed && (c & (POLLHUP | POLLERR)) && stalled) Close(link, false);
        }
        const Clock::time_point after = Clock::now();
        for (auto& link : mLinks) {
            if (link->closed) continue;
            FlushInjected(*link);
            {
                std::lock_guard<std::mutex> lock(mCountersMutex);
                // The lock covers the byte counters that Write advances by reference.
                if (!Write(link->client, link->toClient, mCounters.bytesToClient) ||
                    !Write(link->server, link->toServer, mCounters.bytesToServer)) {
                    ++mCounters.closedByPeer;
                    link->closed = true;
                }
            }
            // A failed write only set the flag; Close still has to release both descriptors.
            if (link->closed) {
                Close(*link, false);
                continue;
            }
            // The order matters: a cut packet is fully sent before its link closes. That close and
            // a due dropAt count as faults; the close for an overlong queue does not.
            if (link->closeWhenFlushed && link->toClient.empty())
                Close(*link, true);
            else if (link->hasDropAt && after >= link->dropAt)
                Close(*link, true);
            else if (link->toClient.size() > kMaxQueued || link->toServer.size() > kMaxQueued)
                Close(*link, false);
        }
        for (size_t i = 0; i < mLinks.size();) {
            if (mLinks[i]->closed)
                mLinks.erase(mLinks.begin() + static_cast<long>(i));
            else
                ++i;
        }
        // Without a listener slot 1 holds a link's client, and an action may have closed the
        // listener since the poll, hence the comparison. Accepting last keeps new links out of the
        // slot pairing above.
        if (mListenFd >= 0 && fds.size() > 1 && fds[1].fd == mListenFd && (fds[1].revents & POLLIN)) Accept();
        {
            std::lock_guard<std::mutex> lock(mCountersMutex);
            mCounters.open = mLinks.size();
        }
    }
}

// Takes connections until the non-blocking accept has no more. If the upstream connection fails,
// the client is closed at once and no link is made, so it does not use up a pending drop.
void VFaultProxy::Accept() {
    for (;;) {
        const int client = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        {
            std::lock_guard<std::mutex> lock(mCountersMutex);
            ++mCounters.accepted;
        }
        // Loopback: the connect succeeds or is refused at once.
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(mUpstreamPort.load());
        if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            !SetNonBlocking(server)) {
            {
                std::lock_guard<std::mutex> lock(mCountersMutex);
                ++mCounters.upstreamFailed;
            }
            if (server >= 0) close(server);
            close(client);
            continue;
        }
        const int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        if (mDropNewRemaining > 0) {
            --mDropNewRemaining;
            link->hasDropAt = true;
            link->dropAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(mDropNewAfter));
        }
        mLinks.push_back(std::move(link));
    }
}

// Takes at most one chunk per pass; poll reports the rest again. An orderly end (0) or a real
// error closes both sides.
void VFaultProxy::ReadClient(Link& link) {
    char buffer[kReadChunk];
    const ssize_t n = recv(link.client, buffer, sizeof buffer, 0);
    if (n > 0) {
        link.toServer.append(buffer, static_cast<size_t>(n));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    {
        std::lock_guard<std::mutex> lock(mCountersMutex);
        ++mCounters.closedByPeer;
    }
    Close(link, false);
}

void VFaultProxy::ReadServer(Link& link) {
    char buffer[kReadChunk];
    const ssize_t n = recv(link.server, buffer, sizeof buffer, 0);
    if (n > 0) {
        link.fromServer.append(buffer, static_cast<size_t>(n));
        FrameFromServer(link);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    {
        std::lock_guard<std::mutex> lock(mCountersMutex);
        ++mCounters.closedByPeer;
    }
    // What the server sent before it closed still goes out.
    link.toClient += link.fromServer;
    link.fromServer.clear();
    Close(link, false);
}

// Moves whole packets to toClient. A packet starts with a 16-bit length that includes its 4-byte
// header, then a 16-bit opcode. An incomplete one waits in fromServer: with length 10 and 6 bytes
// here, nothing moves until the other 4 arrive.
void VFaultProxy::FrameFromServer(Link& link) {
    const bool swallow = Clock::now() < mSwallowUntil;
    size_t at = 0;
    while (!link.closeWhenFlushed && link.fromServer.size() - at >= 4) {
        const uint16_t length = PeekU16(link.fromServer, at);
        if (length < 4) {
            // Not the framing this proxy knows: pass the rest on as it is.
            link.toClient.append(link.fromServer, at, std::string::npos);
            at = link.fromServer.size();
            break;
        }
        if (link.fromServer.size() - at < length) break;
        FlushInjected(link);
        const uint16_t opcode = PeekU16(link.fromServer, at + 2);
        std::lock_guard<std::mutex> lock(mCountersMutex);
        // A cut wins over swallowing. At least one byte is always missing: for length 10, keep 3
        // sends 3 bytes and keep 20 sends 9. Setting closeWhenFlushed ends the loop, so nothing
        // follows the fragment.
        if (link.cutKeep > 0) {
            const unsigned int keep = link.cutKeep < length ? link.cutKeep : length - 1u;
            link.toClient.append(link.fromServer, at, keep);
            link.closeWhenFlushed = true;
            ++mCounters.framesCut;
        } else if (opcode == 0 && swallow) {
            ++mCounters.heartbeatsSwallowed;
        } else {
            link.toClient.append(link.fromServer, at, length);
            ++mCounters.framesToClient;
        }
        at += length;
    }
    // Removes everything handled in one go; at counts swallowed and cut packets too.
    link.fromServer.erase(0, at);
}

// Injected bytes go out only between two packets of the server's.
void VFaultProxy::FlushInjected(Link& link) {
    // Bytes left in fromServer mean a packet is still arriving, so the injection stays queued and
    // Run tries again each pass. After a cut it is held back for good.
    if (link.injected.empty() || !link.fromServer.empty() || link.closeWhenFlushed) return;
    std::lock_guard<std::mutex> lock(mCountersMutex);
    for (const std::string& bytes : link.injected) {
        link.toClient += bytes;
        ++mCounters.injected;
    }
    link.injected.clear();
}

// False when the peer is gone.
bool VFaultProxy::Write(int fd, std::string& queue, uint64_t& counter) {
    // Sends until the queue is empty or the socket is full; in the latter case the rest stays
    // queued and the result is still true. MSG_NOSIGNAL turns a vanished peer into an error
    // instead of a SIGPIPE. The caller holds mCountersMutex.
    while (!queue.empty()) {
        const ssize_t n = send(fd, queue.data(), queue.size(), MSG_NOSIGNAL);
        if (n > 0) {
            counter += static_cast<uint64_t>(n);
            queue.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return false;
    }
    return true;
}

// Can be called again on a closed link: the descriptors are then -1 and the fault is not counted
// twice. With byFault set, the caller must not hold mCountersMutex, which is not recursive.
void VFaultProxy::Close(Link& link, bool byFault) {
    // Counted before the peers can see the close.
    if (!link.closed && byFault) {
        std::lock_guard<std::mutex> lock(mCountersMutex);
        ++mCounters.closedByFault;
    }
    if (link.client >= 0) {
        shutdown(link.client, SHUT_RDWR);
        close(link.client);
    }
    if (link.server >= 0) close(link.server);
    link.client = link.server = -1;
    link.closed = true;
}
