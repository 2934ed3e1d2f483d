// The fault proxy: what passes, what each fault does to the stream, and where injected bytes land.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VFaultProxy.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Builds a packet with two little-endian 16-bit fields, the length and the opcode, followed by the
// body. The length counts the four header bytes too: Packet(0x101, "abc") gives 7 0 1 1 'a' 'b'
// 'c'. The body may have at most 65531 bytes, or the length no longer fits its field.
Bytes Packet(uint16_t opcode, const std::string& body) {
    const uint16_t length = static_cast<uint16_t>(4 + body.size());
    Bytes p(length);
    p[0] = static_cast<unsigned char>(length & 0xff);
    p[1] = static_cast<unsigned char>(length >> 8);
    p[2] = static_cast<unsigned char>(opcode & 0xff);
    p[3] = static_cast<unsigned char>(opcode >> 8);
    std::copy(body.begin(), body.end(), p.begin() + 4);
    return p;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process. A failed ASSERT here returns from this helper only, not from the calling test.
void SendAll(int fd, const Bytes& bytes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Reads until `count` bytes came, the peer closed, or the time ran out; `closed` tells which.
Bytes Receive(int fd, size_t count, double seconds, bool* closed = nullptr) {
    Bytes got;
    if (closed) *closed = false;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (got.size() < count && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Short waits of 10 ms let the loop look at the deadline even when nothing arrives.
        if (poll(&p, 1, 10) <= 0) continue;
        unsigned char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        // Everything read is kept, even beyond count, so unexpected extra bytes show up in the
        // caller's comparison.
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// Returns a descriptor the caller has to close, or -1 when the connection is refused.
int ConnectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Puts the proxy between two sockets the test holds itself: bytes written to client come out at
// server and the other way round. upstream is the listening socket that stands for the real
// server.
class Proxy : public ::testing::Test {
protected:
    void SetUp() override {
        upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port stays zero, so the system picks a free one, and getsockname reads it back for
        // the proxy.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(listen(upstream, 16), 0);
        socklen_t len = sizeof(addr);
        getsockname(upstream, reinterpret_cast<sockaddr*>(&addr), &len);
        std::string error;
        ASSERT_TRUE(proxy.Start(ntohs(addr.sin_port), 0, &error)) << error;
        Open();
    }
    void TearDown() override {
        proxy.Stop();
        CloseBoth();
        close(upstream);
    }
    void Open() {
        client = ConnectTo(proxy.Port());
        ASSERT_GE(client, 0);
        // Blocks until the proxy has made its own connection upstream, so both halves of the path
        // exist when Open() returns.
        server = accept(upstream, nullptr, nullptr);
        ASSERT_GE(server, 0);
    }
    void CloseBoth() {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
        // Setting both to -1 lets TearDown() call this again after a test has closed its sockets,
        // without closing a descriptor number reused since.
        client = server = -1;
    }
    template <class F>
    bool WaitFor(F done) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    VFaultProxy proxy;
    int upstream = -1;
    int client = -1;
    int server = -1;
};

TEST_F(Proxy, PassesBothWaysAndSwallowsHeartbeatAnswersOnlyWhileTold) {
    const Bytes heartbeat = Packet(0, "");
    const Bytes a = Packet(0x101, "abc");
    SendAll(client, heartbeat);
    EXPECT_EQ(Receive(server, heartbeat.size(), 5), heartbeat);
    SendAll(server, Join({heartbeat, a}));
    EXPECT_EQ(Receive(client, heartbeat.size() + a.size(), 5), Join({heartbeat, a}));

    proxy.SwallowHeartbeats(60);
    // Gives the proxy time to take up the command before the bytes arrive; the other tests pause
    // for the same reason.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SendAll(server, Join({heartbeat, a, heartbeat}));
    EXPECT_EQ(Receive(client, a.size(), 5), a);
    // The heartbeat behind the packet must not arrive late either, which makes two swallowed.
    EXPECT_TRUE(Receive(client, 1, 0.2).empty());
    EXPECT_TRUE(WaitFor([&] { return proxy.GetCounters().heartbeatsSwallowed == 2; }));
}

// A forged packet never lands inside one of the server's, however the server's bytes are split.
TEST_F(Proxy, InjectedBytesLandBetweenTwoPackets) {
    const Bytes a = Packet(0x101, std::string(100, 'a'));
    // The length field says 3, less than a header, so injected bytes have to go out as they are,
    // without being parsed as a packet.
    const Bytes forged = {3, 0, 9, 9};
    SendAll(server, Bytes(a.begin(), a.begin() + 40));
    // Only 40 of the 104 bytes were sent, and the proxy holds an incomplete packet back instead of
    // passing on pieces.
    ASSERT_EQ(Receive(client, 1, 0.2).size(), 0u);
    proxy.Inject(forged);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Receive(client, 1, 0.1).empty());
    SendAll(server, Bytes(a.begin() + 40, a.end()));
    EXPECT_EQ(Receive(client, a.size() + forged.size(), 5), Join({a, forged}));
    // With nothing half-sent, an injection goes out at once.
    proxy.Inject(forged);
    EXPECT_EQ(Receive(client, forged.size(), 5), forged);
    EXPECT_EQ(proxy.GetCounters().injected, 2u);
}

TEST_F(Proxy, ACutPacketGoesOutShortThenTheConnectionCloses) {
    proxy.CutNextPacket(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Bytes a = Packet(0x101, "0123456789");
    SendAll(server, Join({a, Packet(0x102, "x")}));
    bool closed = false;
    const Bytes got = Receive(client, 100, 5, &closed);
    // Five bytes are the four of the header and the '0' of the body. Asking for 100 makes
    // Receive() run until the close, so any part of the second packet would show.
    EXPECT_EQ(got, Bytes(a.begin(), a.begin() + 5));
    EXPECT_TRUE(closed);
    EXPECT_EQ(proxy.GetCounters().framesCut, 1u);
}

TEST_F(Proxy, AStallHoldsTheClientsBytesUntilItEnds) {
    proxy.StallClients(0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Bytes a = Packet(0x101, "late");
    SendAll(client, a);
    // The pause and this wait take about 0.25 s of the 0.5 s stall, so the check ends while the
    // stall still holds.
    EXPECT_TRUE(Receive(server, 1, 0.2).empty());
    // The server's way stays open meanwhile.
    const Bytes b = Packet(0x102, "now");
    SendAll(server, b);
    EXPECT_EQ(Receive(client, b.size(), 0.3), b);
    EXPECT_EQ(Receive(server, a.size(), 5), a);
}

TEST_F(Proxy, DropRefuseAndAStormOfShortConnections) {
    proxy.DropAll();
    bool closed = false;
    Receive(client, 1, 5, &closed);
    EXPECT_TRUE(closed);
    CloseBoth();

    proxy.Refuse(0.4);
    // Waits for the first refused attempt, closing those that still got through; the next wait
    // ends when connections are accepted again.
    ASSERT_TRUE(WaitFor([&] {
        const int fd = ConnectTo(proxy.Port());
        if (fd >= 0) close(fd);
        return fd < 0;
    }));
    ASSERT_TRUE(WaitFor([&] {
        client = ConnectTo(proxy.Port());
        return client >= 0;
    }));
    server = accept(upstream, nullptr, nullptr);
    CloseBoth();
    // Connections accepted during the refusal's last attempts may have come and gone; the storm
    // counts from here.
    proxy.DropNewConnections(2, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 3; ++i) {
        Open();
        // The first two connections must be closed and get up to 5 s for it. The third must stay
        // open, so a short wait is enough, and Receive() sets closed back to false each time.
        Receive(client, 1, i < 2 ? 5 : 0.3, &closed);
        EXPECT_EQ(closed, i < 2) << "connection " << i;
        CloseBoth();
    }
}

TEST_F(Proxy, WithoutTheServerAConnectionIsClosedAtOnce) {
    // A port bound but not listening: connects to it are refused, and no one else can take it.
    const int nowhere = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(nowhere, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    getsockname(nowhere, reinterpret_cast<sockaddr*>(&addr), &len);
    proxy.SetUpstreamPort(ntohs(addr.sin_port));
    CloseBoth();
    const uint64_t failedBefore = proxy.GetCounters().upstreamFailed;
    client = ConnectTo(proxy.Port());
    // The connection to the proxy itself succeeds; that the server is out of reach shows only in
    // the close that follows.
    ASSERT_GE(client, 0);
    bool closed = false;
    Receive(client, 1, 5, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(proxy.GetCounters().upstreamFailed, failedBefore + 1);
    close(nowhere);
}

}  // namespace
