/*
 * Tests connect a VClientSession to a Listener on loopback and talk to it from the other end
 * through the PeerConnection that Accept returns. Encode turns packets into the bytes the peer
 * sends, and ReadFrame cuts the client's bytes back into a Frame by the little-endian length and
 * opcode in the 4-byte head. Everything is driven from the test thread: Tick runs one Update, and
 * the fixture's callbacks and handlers then change its counters and append to handled. Pump is for
 * conditions that need such frames, WaitFor for those that come true without them. SetUp starts
 * the session but leaves it unconnected until ConnectPeer.
 */
#pragma once
// A scripted game server on loopback for the session tests, and the session fixture that drives it
// from the test thread.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VNetwork/VClientSession.h"

namespace sessiontest {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// Generous bound for anything the network has to do on loopback.
constexpr auto kPatience = std::chrono::seconds(20);

// Encodes to 8 bytes: the 4-byte head and Seq.
struct Ping : VPacketT<Ping> {
    V_RECEIVED_PACKET(Ping, 0x0101)
    int32_t Seq = 0;
    V_FIELDS(Seq)
};

// Encodes to 12 bytes plus the characters of Data, which lets a test pick the exact packet size
// through MakeBlob.
struct Blob : VPacketT<Blob> {
    V_RECEIVED_PACKET(Blob, 0x0102)
    int32_t Seq = 0;
    std::string Data;
    V_FIELDS(Seq, Data)
};

struct Marker : VPacketT<Marker> {
    V_RECEIVED_PACKET(Marker, 0x0103)
    int32_t Tag = 0;
    V_FIELDS(Tag)
};

// A class the client never registers.
struct Stranger : VPacketT<Stranger> {
    V_PACKET(Stranger, 0x7777)
    int32_t Value = 0;
    V_FIELDS(Value)
};

template <class P>
Bytes Encode(const P& packet) {
    VByteStream s;
    packet.toStream(s);
    return Bytes(s.Contents(), s.Contents() + s.Size());
}

// Joined packets go to the peer's socket in one SendBytes, which is how tests place several of
// them in one stretch of the stream.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Ping MakePing(int32_t seq) {
    Ping p;
    p.Seq = seq;
    return p;
}

inline Marker MakeMarker(int32_t tag) {
    Marker m;
    m.Tag = tag;
    return m;
}

// A blob whose encoding is exactly `total` bytes, filled with a pattern derived from seq.
inline Blob MakeBlob(int32_t seq, unsigned int total) {
    Blob b;
    b.Seq = seq;
    // total must be at least 12, since the unsigned subtraction would wrap below that; 12 gives an
    // empty Data, 40960 gives 40948 characters.
    b.Data.resize(total - 12);
    // With seq 1 the bytes run 1, 8, 15 and so on, repeating only after 256, so data that is
    // shifted or belongs to a neighbouring seq does not compare equal.
    for (size_t i = 0; i < b.Data.size(); ++i) b.Data[i] = static_cast<char>((i * 7 + seq) & 0xff);
    return b;
}

inline bool WaitFor(const std::function<bool()>& condition, Clock::duration patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    // The condition is checked before the deadline, so it runs at least once even with no patience
    // left. It may have side effects: Pump runs a frame in it.
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct Frame {
    uint16_t length = 0;
    uint16_t opcode = 0;
    Bytes bytes;  // the whole packet, head included
    template <class P>
    P As() const {
        P packet;
        VByteStream s(bytes.data(), static_cast<unsigned int>(bytes.size()));
        // A failed parse is recorded as a test failure, but the packet is still returned. The
        // opcode is not compared here; the caller chooses P.
        EXPECT_TRUE(packet.FromStream(s));
        return packet;
    }
};

// One accepted connection of the peer.
class PeerConnection {
public:
    explicit PeerConnection(int fd) : mFd(fd) {}
    ~PeerConnection() { Close(); }
    // The descriptor has one owner; a copy would close it a second time.
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    int Fd() const { return mFd; }
    void Close() {
        if (mFd >= 0) ::close(mFd);
        // Resetting to -1 makes a repeated Close harmless, such as the destructor's after a test
        // has closed the connection itself.
        mFd = -1;
    }
    void NoDelay() {
        int one = 1;
        ::setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }

    void SendBytes(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n = ::send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0) << "peer send failed: " << std::strerror(errno);
            sent += static_cast<size_t>(n);
        }
    }
    template <class P>
    void SendPacket(const P& packet) {
        SendBytes(Encode(packet));
    }

    // Waits for readable data (or a close); false on time-out.
    bool WaitReadable(Clock::duration patience = kPatience) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            pollfd p{mFd, POLLIN, 0};
            // Polling in 10 ms slices retries after an interrupted call. Patience that is already
            // used up still gets one slice.
            if (::poll(&p, 1, 10) > 0) return true;
            if (Clock::now() > deadline) return false;
        }
    }

    // Reads exactly n bytes; false on time-out or close.
    bool ReadExact(unsigned char* out, size_t n, Clock::duration patience = kPatience) {
        size_t got = 0;
        while (got < n) {
            // The patience applies to each wait for more bytes, not to the whole read.
            if (!WaitReadable(patience)) return false;
            const ssize_t r = ::recv(mFd, out + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }

    bool ReadFrame(Frame& frame, Clock::duration patience = kPatience) {
        unsigned char head[4];
        if (!ReadExact(head, 4, patience)) return false;
        frame.length = static_cast<uint16_t>(head[0] | head[1] << 8);
        frame.opcode = static_cast<uint16_t>(head[2] | head[3] << 8);
        frame.bytes.assign(head, head + 4);
        // A shorter length would make the subtraction below wrap. Exactly 4 is a bare head, for
        // which ReadExact returns true without waiting.
        if (frame.length < 4) return false;
        frame.bytes.resize(frame.length);
        return ReadExact(frame.bytes.data() + 4, frame.length - 4u, patience);
    }

    // True once the client has closed its side (end of stream or reset).
    bool WaitClosedByClient(Clock::duration patience = kPatience) {
        // One deadline covers the whole wait, however many chunks arrive. Data the client sent
        // before closing is read and thrown away, since the end of the stream shows only behind
        // it.
        const auto deadline = Clock::now() + patience;
        unsigned char sink[4096];
        for (;;) {
            if (!WaitReadable(deadline - Clock::now())) return false;
            const ssize_t r = ::recv(mFd, sink, sizeof(sink), 0);
            if (r <= 0) return true;
        }
    }

private:
    int mFd;
};

// The listening side of the peer, on an ephemeral loopback port.
class Listener {
public:
    // receiveBuffer > 0 caps each accepted socket's receive buffer (no kernel autotuning).
    explicit Listener(int family = AF_INET, int backlog = 16, int receiveBuffer = 0) {
        mFd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mFd < 0) return;
        int one = 1;
        ::setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        // Set before listen because accepted sockets inherit the buffer size from the listening
        // one.
        if (receiveBuffer > 0)
            ::setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            length = sizeof(*a);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof(*a);
        }
        // A failure leaves mFd at -1, so Ok() is false and the test can skip or fail. The port in
        // address is still 0 here, which lets the kernel choose one; getsockname then reads it
        // back.
        if (::bind(mFd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(mFd, backlog) != 0) {
            Close();
            return;
        }
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    ~Listener() { Close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Ok() const { return mFd >= 0; }
    int Port() const { return mPort; }
    int Fd() const { return mFd; }
    void Close() {
        if (mFd >= 0) ::close(mFd);
        mFd = -1;
    }

    std::unique_ptr<PeerConnection> Accept(Clock::duration patience = kPatience) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            pollfd p{mFd, POLLIN, 0};
            // Zero patience polls without blocking, for a test that only asks whether a connection
            // is there.
            if (::poll(&p, 1, patience.count() == 0 ? 0 : 10) > 0) {
                const int fd = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) return std::make_unique<PeerConnection>(fd);
            }
            if (Clock::now() > deadline) return nullptr;
        }
    }

private:
    int mFd = -1;
    int mPort = 0;
};

// A started session pointed at a loopback listener, with counted callbacks and recorded packets.
class SessionFixture : public ::testing::Test {
protected:
    // Marker's Tag is stored in seq, and data is filled for blobs only.
    struct Handled {
        uint16_t opcode;
        int32_t seq;
        int frame;  // number of the Update() that delivered it
        std::string data;
    };

    void SetUp() override {
        ASSERT_TRUE(listener.Ok());
        session.SetConnectedCallback([this] { ++connected; });
        session.SetConnectFailedCallback([this] { ++failed; });
        session.SetConnectionLostCallback([this] {
            ++lost;
            // Connects again from inside the callback, after the loss has been counted.
            if (reconnectOnLoss) session.AsyncConnect();
        });
        VPacketFactory& factory = session.GetPacketFactory();
        factory.RegisterPacket<Ping>(
            [this](const VPacket* p) {
                handled.push_back({Ping::mOpcode, static_cast<const Ping*>(p)->Seq, frames, {}});
            },
            this);
        factory.RegisterPacket<Blob>(
            [this](const VPacket* p) {
                const auto* b = static_cast<const Blob*>(p);
                handled.push_back({Blob::mOpcode, b->Seq, frames, b->Data});
            },
            this);
        factory.RegisterPacket<Marker>(
            [this](const VPacket* p) {
                handled.push_back({Marker::mOpcode, static_cast<const Marker*>(p)->Tag, frames, {}});
            },
            this);
        ASSERT_TRUE(session.Init());
        session.SetAddress("127.0.0.1", listener.Port());
    }

    void Tick() {
        // Counted before Update, so handlers running inside it record the current frame's number;
        // packets delivered by the same Update share it.
        ++frames;
        session.Update();
    }

    // Runs frames until the condition holds (bounded).
    bool Pump(const std::function<bool()>& condition, Clock::duration patience = kPatience) {
        return WaitFor(
            [&] {
                // The frame comes before the check, so at least one Update runs even if the
                // condition already holds.
                Tick();
                return condition();
            },
            patience);
    }

    // Connects and returns the peer's side of the new connection.
    std::unique_ptr<PeerConnection> ConnectPeer() {
        // Compared with the earlier count because a test may connect several times.
        const int before = connected;
        session.AsyncConnect();
        EXPECT_TRUE(Pump([&] { return connected == before + 1; }));
        EXPECT_TRUE(session.IsConnected());
        // The kernel completes the handshake in the listen backlog, so the client can be connected
        // before Accept is called. A failed Accept returns null, which the caller has to check.
        auto peer = listener.Accept();
        EXPECT_NE(peer, nullptr);
        return peer;
    }

    bool HandledTag(uint16_t opcode, int32_t seq) const {
        for (const Handled& h : handled) {
            if (h.opcode == opcode && h.seq == seq) return true;
        }
        return false;
    }

    // The peer's small receive buffer makes the client's sends back up quickly when it reads nothing.
    Listener listener{AF_INET, 16, 64 * 1024};
    VClientSession session;
    // Running totals for the whole test; the fixture does not reset them between connections.
    int connected = 0, failed = 0, lost = 0, frames = 0;
    bool reconnectOnLoss = false;
    // In delivery order across connections, until a test clears it.
    std::vector<Handled> handled;
};

}  // namespace sessiontest
