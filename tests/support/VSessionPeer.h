#pragma once
// A loopback peer for the game object's session: the session connects to it, and a test reads the
// requests the session sent, in order, as whole packets. A fence packet sent after a call shows that
// the call sent nothing (the session keeps the order of sends). The peer also plays the server: what
// it sends reaches the session's packet factory, and Deliver() pumps the session until all of it
// was handled.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "App/VGame.h"
#include "PacketBase/VByteStream.h"
#include "PacketBase/VPacket.h"

// The peer's fence: the session hands it to the peer's own handler after everything sent before it.
class VPeerFence : public VPacketT<VPeerFence> {
    V_RECEIVED_PACKET(VPeerFence, 0xFEEE)
    int32_t Id = 0;
    V_FIELDS(Id)
};

class VSessionPeer {
public:
    using Bytes = std::vector<unsigned char>;

    VSessionPeer() {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(mListen, 4) != 0 || ::getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        mPort = ntohs(a.sin_port);
    }
    ~VSessionPeer() {
        if (auto* item = VGame::Inst()->GetSession()->GetPacketFactory().GetPacketItem(VPeerFence::mOpcode))
            item->handlers.Remove(this);
        VGame::Inst()->GetSession()->Stop();
        if (mPeer >= 0) ::close(mPeer);
        if (mListen >= 0) ::close(mListen);
    }
    VSessionPeer(const VSessionPeer&) = delete;
    VSessionPeer& operator=(const VSessionPeer&) = delete;

    // Connects the game object's session here; true once both ends see the connection.
    bool Connect() {
        if (mPort == 0) return false;
        VClientSession* session = VGame::Inst()->GetSession();
        session->Init();
        session->SetAddress("127.0.0.1", mPort);
        session->AsyncConnect();
        if (!Readable(mListen)) return false;
        mPeer = ::accept(mListen, nullptr, nullptr);
        const auto deadline = Clock::now() + kPatience;
        while (!session->IsConnected() && Clock::now() < deadline) {
            session->Update();
            Readable(mListen, 5);  // a short wait between looks, not a timing assumption
        }
        session->Update();
        return mPeer >= 0 && session->IsConnected();
    }

    // The next packet the session sent (head included), heartbeats skipped; nothing after the
    // patience runs out or when the connection ends.
    std::optional<Bytes> NextPacket() {
        for (;;) {
            Bytes head;
            if (!ReadExactly(4, head)) return std::nullopt;
            const unsigned length = head[0] | (head[1] << 8);
            const unsigned opcode = head[2] | (head[3] << 8);
            Bytes body;
            if (length < 4 || !ReadExactly(length - 4, body)) return std::nullopt;
            if (opcode == 0) continue;
            head.insert(head.end(), body.begin(), body.end());
            return head;
        }
    }

    // The next packet decoded as X; false when it is another packet or does not decode.
    template <class X>
    bool Next(X& out) {
        const std::optional<Bytes> bytes = NextPacket();
        if (!bytes || bytes->size() < 4 || (((*bytes)[2] | ((*bytes)[3] << 8)) != X::mOpcode)) return false;
        VByteStream view(bytes->data(), static_cast<unsigned>(bytes->size()));
        return out.FromStream(view);
    }

    // Sends a fence through the session; true when the next packet to arrive is that fence, so
    // nothing was sent in between.
    bool NothingSentBeforeFence() {
        static const unsigned char kFence[] = {6, 0, 0xEE, 0xFE, 0x5A, 0xA5};
        VGame::Inst()->GetSession()->Send(kFence, sizeof(kFence));
        const std::optional<Bytes> next = NextPacket();
        return next && *next == Bytes(kFence, kFence + sizeof(kFence));
    }

    // Sends bytes to the session as the server would; false when the connection is gone.
    bool SendBytes(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(mPeer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    static Bytes Encode(const VPacket& packet) {
        VByteStream stream;
        packet.toStream(stream);
        return Bytes(stream.Contents(), stream.Contents() + stream.Size());
    }
    bool Send(const VPacket& packet) { return SendBytes(Encode(packet)); }

    // Pumps the session (its Update, as a frame would) until everything sent to it so far has been
    // handed to the handlers: a fence follows and is waited for.
    bool Deliver() {
        VClientSession* session = VGame::Inst()->GetSession();
        if (!mFenceRegistered) {
            session->GetPacketFactory().RegisterPacket<VPeerFence>(
                [this](VPacket const* packet) {
                    if (const auto* fence = dynamic_cast<const VPeerFence*>(packet)) mFenceSeen = fence->Id;
                },
                this);
            mFenceRegistered = true;
        }
        VPeerFence fence;
        fence.Id = ++mFenceSent;
        if (!Send(fence)) return false;
        const auto deadline = Clock::now() + kPatience;
        while (mFenceSeen != mFenceSent && Clock::now() < deadline) {
            session->Update();
            if (mFenceSeen != mFenceSent) Readable(mListen, 1);  // a short wait between looks
        }
        return mFenceSeen == mFenceSent;
    }
    // Sends the packet and waits until the session has handled it.
    bool Deliver(const VPacket& packet) { return Send(packet) && Deliver(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kPatience = std::chrono::seconds(20);

    static bool Readable(int fd, int waitMs = static_cast<int>(kPatience / std::chrono::milliseconds(1))) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, waitMs) == 1;
    }
    bool ReadExactly(size_t n, Bytes& out) {
        out.resize(n);
        size_t got = 0;
        while (got < n) {
            if (!Readable(mPeer)) return false;
            const ssize_t r = ::recv(mPeer, out.data() + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }

    int mListen = -1;
    int mPeer = -1;
    bool mFenceRegistered = false;
    int32_t mFenceSent = 0;
    int32_t mFenceSeen = 0;
    uint16_t mPort = 0;
};
