// Framing of received bytes into packets, and what happens to packets nobody can take.
#include "test_peer.h"

using namespace sessiontest;

namespace {

class Framing : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        peer = ConnectPeer();
        ASSERT_NE(peer, nullptr);
    }
    std::unique_ptr<PeerConnection> peer;
};

}  // namespace

TEST_F(Framing, TwoPacketsInOneSegmentAreHandledInOneFrameInOrder) {
    peer->SendBytes(Concat({Encode(MakePing(1)), Encode(MakePing(2))}));
    ASSERT_TRUE(WaitFor([&] { return session.GetReceivedQueueSize() == 2; }));
    Tick();
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].seq, 1);
    EXPECT_EQ(handled[1].seq, 2);
    EXPECT_EQ(handled[0].frame, handled[1].frame);
}

// Every byte travels alone, so the cut also happens inside each length field.
TEST_F(Framing, PacketSplitByteByByteIsQueuedOnlyWhenComplete) {
    peer->NoDelay();
    const Bytes wire = Concat({Encode(MakePing(7)), Encode(MakeMarker(8))});
    for (size_t i = 0; i < wire.size(); ++i) {
        peer->SendBytes(Bytes{wire[i]});
        // Let the receive thread take this byte on its own before the next one comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Never more than the packets completed so far (the thread may still lag behind).
        const size_t whole = i + 1 < 8 ? 0 : (i + 1 < wire.size() ? 1 : 2);
        EXPECT_LE(session.GetReceivedQueueSize(), whole) << "after byte " << i;
    }
    ASSERT_TRUE(Pump([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled[0].opcode, Ping::mOpcode);
    EXPECT_EQ(handled[0].seq, 7);
    EXPECT_EQ(handled[1].opcode, Marker::mOpcode);
    EXPECT_EQ(handled[1].seq, 8);
}

// The largest packet the framing accepts arrives whole right behind other large ones, even when each
// read brings a whole packet and the start of the next, which leaves the ring's room split in two.
TEST_F(Framing, LargestPacketAfterLargeOnesArrivesWhole) {
    const std::vector<unsigned int> sizes = {25000, 30000, 40960, 40960, 12, 40960, 40960};
    std::vector<Bytes> packets;
    for (size_t i = 0; i < sizes.size(); ++i) {
        packets.push_back(Encode(MakeBlob(static_cast<int32_t>(i), sizes[i])));
        ASSERT_EQ(packets.back().size(), sizes[i]);
    }
    size_t sentOfNext = 0;  // bytes of packets[i] already sent with the one before
    for (size_t i = 0; i < packets.size(); ++i) {
        Bytes chunk(packets[i].begin() + sentOfNext, packets[i].end());
        sentOfNext = 0;
        if (i + 1 < packets.size()) {
            sentOfNext = std::min<size_t>(100, packets[i + 1].size());
            chunk.insert(chunk.end(), packets[i + 1].begin(), packets[i + 1].begin() + sentOfNext);
        }
        peer->SendBytes(chunk);
        ASSERT_TRUE(
            WaitFor([&] { return session.GetReceivedQueueSize() >= i + 1 || !session.IsConnected(); }));
        ASSERT_TRUE(session.IsConnected()) << "dropped while packet " << i + 1 << " was arriving";
    }
    ASSERT_TRUE(Pump([&] { return handled.size() == sizes.size(); }));
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(handled[i].seq, static_cast<int32_t>(i));
        EXPECT_TRUE(handled[i].data == MakeBlob(static_cast<int32_t>(i), sizes[i]).Data) << "packet " << i;
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(Framing, LengthOutsideFourTo40960DropsTheConnectionAndQueuesNothing) {
    for (unsigned int length : {3u, 40961u}) {
        SCOPED_TRACE(length);
        if (!peer) peer = ConnectPeer();
        handled.clear();
        const int lostBefore = lost;
        // A head claiming the length, then enough bytes to complete such a packet if it were taken.
        Bytes wire = {static_cast<unsigned char>(length & 0xff), static_cast<unsigned char>(length >> 8),
                      0x01, 0x01};
        wire.resize(length + 8, 0);
        peer->SendBytes(wire);
        ASSERT_TRUE(Pump([&] { return lost == lostBefore + 1; }));
        EXPECT_FALSE(session.IsConnected());
        EXPECT_EQ(session.GetReceivedQueueSize(), 0u);
        EXPECT_TRUE(handled.empty());
        EXPECT_TRUE(peer->WaitClosedByClient());
        peer.reset();
    }
}

TEST_F(Framing, PacketsNoHandlerCanTakeAreDroppedAndTheConnectionStays) {
    Bytes truncated = Encode(MakePing(1));
    truncated.resize(6);  // the int32 body is cut to 2 bytes
    truncated[0] = 6;
    Stranger stranger;
    stranger.Value = 5;
    const Bytes heartBeatAnswer = {4, 0, 0, 0};
    peer->SendBytes(Concat({truncated, Encode(stranger), heartBeatAnswer, Encode(MakePing(2))}));
    ASSERT_TRUE(Pump([&] { return !handled.empty(); }));
    // Anything after the good packet would have arrived with it.
    Tick();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].seq, 2);
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(lost, 0);
}

// Every packet cut from the stream is counted once by what became of it, the ones a stop found
// still queued included, and a bad length field counts as a framing error, not as a packet.
TEST_F(Framing, EveryReceivedPacketIsCountedOnceByWhatBecameOfIt) {
    Bytes truncated = Encode(MakePing(1));
    truncated.resize(6);
    truncated[0] = 6;
    Stranger stranger;
    const Bytes heartBeatAnswer = {4, 0, 0, 0};
    peer->SendBytes(Concat({truncated, Encode(stranger), heartBeatAnswer, Encode(MakePing(2))}));
    ASSERT_TRUE(WaitFor([&] { return session.GetReceivedQueueSize() == 4; }));
    Tick();
    VClientSession::Counters c = session.GetCounters();
    EXPECT_EQ(c.received, 4u);
    EXPECT_EQ(c.undecoded, 1u);
    EXPECT_EQ(c.unknown, 1u);
    EXPECT_EQ(c.heartbeatAnswers, 1u);
    EXPECT_EQ(c.handled, 1u);
    EXPECT_EQ(c.connects, 1u);

    // Two more, then a length field below a head: the two stay queued until the stop frees them.
    peer->SendBytes(Concat({Encode(MakePing(3)), Encode(MakePing(4)), Bytes{3, 0, 1, 1}}));
    ASSERT_TRUE(WaitFor([&] { return !session.IsConnected(); }));
    session.Stop();
    c = session.GetCounters();
    EXPECT_EQ(c.received, 6u);
    EXPECT_EQ(c.discarded, 2u);
    EXPECT_EQ(c.framingErrors, 1u);
    EXPECT_EQ(c.connectionsLost, 1u);
    EXPECT_EQ(c.handled + c.undecoded + c.unknown + c.heartbeatAnswers + c.discarded, c.received);
}

TEST_F(Framing, PacketsGoOutInOrderAndTheLargestSendablePacketIsSent) {
    const Ping first = MakePing(1);
    session.SendPacket(&first);
    const Blob largest = MakeBlob(3, 65535);
    session.SendPacket(&largest);
    const Marker after = MakeMarker(4);
    session.SendPacket(&after);
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.As<Ping>().Seq, 1);
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.length, 65535);
    EXPECT_TRUE(frame.As<Blob>().Data == largest.Data);
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.As<Marker>().Tag, 4);
}

TEST_F(Framing, PacketTooLongForItsLengthFieldIsRefusedAndLogged) {
    const Blob tooLong = MakeBlob(1, 65536);
    ::testing::internal::CaptureStderr();
    session.SendPacket(&tooLong);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Blob"), std::string::npos) << log;
    EXPECT_NE(log.find("65536"), std::string::npos) << log;
    EXPECT_EQ(session.GetSendQueueSize(), 0u);
    const Marker after = MakeMarker(2);
    session.SendPacket(&after);
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.opcode, Marker::mOpcode);
    EXPECT_TRUE(session.IsConnected());
}

TEST(SessionIPv6, ConnectsAndExchangesOverIPv6Loopback) {
    Listener listener(AF_INET6);
    if (!listener.Ok()) GTEST_SKIP() << "no IPv6 loopback here";
    VClientSession session;
    int connected = 0;
    int32_t got = -1;
    session.SetConnectedCallback([&] { ++connected; });
    session.GetPacketFactory().RegisterPacket<Ping>(
        [&](const VPacket* p) { got = static_cast<const Ping*>(p)->Seq; }, nullptr);
    ASSERT_TRUE(session.Init());
    session.SetAddress("::1", listener.Port());
    session.AsyncConnect();
    ASSERT_TRUE(WaitFor([&] {
        session.Update();
        return connected == 1;
    }));
    auto peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    const Ping ping = MakePing(9);
    session.SendPacket(&ping);
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.As<Ping>().Seq, 9);
    peer->SendPacket(MakePing(10));
    ASSERT_TRUE(WaitFor([&] {
        session.Update();
        return got == 10;
    }));
}

namespace {

// The client's end of the peer's connection, found among this process's descriptors by its address.
int ClientSocketOf(const PeerConnection& peer) {
    sockaddr_storage wanted{};
    socklen_t wantedLength = sizeof(wanted);
    if (::getpeername(peer.Fd(), reinterpret_cast<sockaddr*>(&wanted), &wantedLength) != 0) return -1;
    for (int fd = 0; fd < 1024; ++fd) {
        if (fd == peer.Fd()) continue;
        sockaddr_storage local{};
        socklen_t localLength = sizeof(local);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
        if (localLength == wantedLength && std::memcmp(&local, &wanted, localLength) == 0) return fd;
    }
    return -1;
}

}  // namespace

// Requests and heartbeats are small: none may be held back to be coalesced with a later one.
TEST_F(Framing, SmallPacketsAreNotHeldBackForCoalescing) {
    const int fd = ClientSocketOf(*peer);
    ASSERT_GE(fd, 0);
    int noDelay = 0;
    socklen_t length = sizeof(noDelay);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
}
