// Connecting, losing, reconnecting and stopping.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "test_peer.h"

using namespace sessiontest;

namespace {

// Sockets of this process's network namespace in SYN_SENT towards a loopback port.
int ConnectsPendingTo(int port) {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    char remote[16];
    std::snprintf(remote, sizeof(remote), "0100007F:%04X", port);
    int count = 0;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, rem, state;
        fields >> slot >> local >> rem >> state;
        if (rem == remote && state == "02") ++count;
    }
    return count;
}

// Queues enough large packets that the worker blocks in send while the peer reads nothing.
void FillSendPath(VClientSession& session, PeerConnection& peer) {
    for (int i = 0; i < 300; ++i) {
        const Blob blob = MakeBlob(i, 40000);
        session.SendPacket(&blob);
    }
    ASSERT_TRUE(peer.WaitReadable());
    ASSERT_GT(session.GetSendQueueSize(), 0u);
}

using Lifecycle = SessionFixture;

}  // namespace

TEST_F(Lifecycle, SecondInitIsRefused) {
    EXPECT_FALSE(session.Init());
}

TEST_F(Lifecycle, NothingListeningGivesConnectFailed) {
    const int port = listener.Port();
    listener.Close();
    session.SetAddress("127.0.0.1", port);
    session.AsyncConnect();
    ASSERT_TRUE(Pump([&] { return failed == 1; }));
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(Lifecycle, AnUnknownHostNameGivesConnectFailed) {
    session.SetAddress("no-such-host.invalid", listener.Port());
    session.AsyncConnect();
    ASSERT_TRUE(Pump([&] { return failed == 1; }));
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(session.IsConnected());
    // The next attempt, to an address that answers, goes through.
    session.SetAddress("127.0.0.1", listener.Port());
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
}

TEST_F(Lifecycle, EmptyAddressGivesConnectFailed) {
    session.SetAddress("", listener.Port());
    session.AsyncConnect();
    ASSERT_TRUE(Pump([&] { return failed == 1; }));
    EXPECT_EQ(connected, 0);
}

TEST_F(Lifecycle, PeerCloseGivesConnectionLost) {
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    peer->Close();
    ASSERT_TRUE(Pump([&] { return lost == 1; }));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(failed, 0);
}

TEST_F(Lifecycle, DisconnectReportsTheLossOnceAndClosesTheSocket) {
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    session.Disconnect();
    session.Disconnect();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(peer->WaitClosedByClient());
    ASSERT_TRUE(Pump([&] { return lost == 1; }));
    Tick();
    EXPECT_EQ(lost, 1);
}

TEST_F(Lifecycle, SendBeforeConnectQueuesNothing) {
    const Ping ping = MakePing(1);
    session.SendPacket(&ping);
    const unsigned char raw[4] = {4, 0, 1, 1};
    session.Send(raw, sizeof(raw));
    EXPECT_EQ(session.GetSendQueueSize(), 0u);
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    const Marker marker = MakeMarker(2);
    session.SendPacket(&marker);
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.opcode, Marker::mOpcode);
}

TEST_F(Lifecycle, ReconnectAfterALossWorksAndDropsTheOldSendQueue) {
    reconnectOnLoss = true;
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    FillSendPath(session, *peer);

    peer->Close();  // unread data: the client sees a reset
    ASSERT_TRUE(Pump([&] { return connected == 2; }));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(failed, 0);
    peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    const Marker marker = MakeMarker(5);
    session.SendPacket(&marker);
    Frame frame;
    ASSERT_TRUE(peer->ReadFrame(frame));
    EXPECT_EQ(frame.opcode, Marker::mOpcode);
    EXPECT_EQ(frame.As<Marker>().Tag, 5);
    EXPECT_EQ(session.GetSendQueueSize(), 0u);

    peer->SendPacket(MakePing(6));
    ASSERT_TRUE(Pump([&] { return HandledTag(Ping::mOpcode, 6); }));
}

TEST_F(Lifecycle, StopWhileConnectedFreesBothQueuesAndCallsNoCallback) {
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    peer->SendBytes(Concat({Encode(MakePing(1)), Encode(MakePing(2)), Encode(MakePing(3))}));
    ASSERT_TRUE(WaitFor([&] { return session.GetReceivedQueueSize() == 3; }));
    FillSendPath(session, *peer);

    session.Stop();  // the worker is blocked in send
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetSendQueueSize(), 0u);
    EXPECT_EQ(session.GetReceivedQueueSize(), 0u);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(peer->WaitClosedByClient());
}

// The peer's accept queue is full, so the connect hangs in the handshake; Stop must not wait for it.
TEST(LifecycleConnecting, StopDuringAConnectReturnsPromptly) {
    Listener full(AF_INET, 0);
    ASSERT_TRUE(full.Ok());
    // Fill the accept queue until further handshakes hang.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(full.Port()));
    std::vector<int> fillers;
    while (fillers.size() < 8 && ConnectsPendingTo(full.Port()) == 0) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
        WaitFor([&] { return ConnectsPendingTo(full.Port()) > 0; }, std::chrono::milliseconds(100));
    }
    const int pending = ConnectsPendingTo(full.Port());
    ASSERT_GT(pending, 0);

    VClientSession session;
    int callbacks = 0;
    session.SetConnectedCallback([&] { ++callbacks; });
    session.SetConnectFailedCallback([&] { ++callbacks; });
    session.SetConnectionLostCallback([&] { ++callbacks; });
    ASSERT_TRUE(session.Init());
    session.SetAddress("127.0.0.1", full.Port());
    session.AsyncConnect();
    ASSERT_TRUE(WaitFor([&] { return ConnectsPendingTo(full.Port()) > pending; }));

    const auto start = Clock::now();
    session.Stop();
    const auto took = Clock::now() - start;
    // A hung connect would wait out the kernel's SYN retries (minutes); a loaded machine may be slow.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_FALSE(session.IsConnected());
    session.Update();
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(WaitFor([&] { return ConnectsPendingTo(full.Port()) <= pending; }));
    for (int filler : fillers) ::close(filler);
}

TEST_F(Lifecycle, StoppedSessionCanStartAgain) {
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    session.Stop();
    EXPECT_TRUE(peer->WaitClosedByClient());
    ASSERT_TRUE(session.Init());
    peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    peer->SendPacket(MakePing(4));
    ASSERT_TRUE(Pump([&] { return HandledTag(Ping::mOpcode, 4); }));
}

// A callback may replace or empty the stored callbacks, itself included, while it runs.
TEST_F(Lifecycle, CallbackThatEmptiesItselfWhileRunning) {
    std::string trace;
    session.SetConnectionLostCallback([&] {
        trace += "lost;";
        session.SetConnectionLostCallback({});
        session.SetConnectedCallback({});
        trace += "still here;";
        session.AsyncConnect();
    });
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    peer->Close();
    ASSERT_TRUE(Pump([&] { return !trace.empty() && session.IsConnected(); }));
    EXPECT_EQ(trace, "lost;still here;");
    peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    peer->Close();
    ASSERT_TRUE(WaitFor([&] { return !session.IsConnected(); }));
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(trace, "lost;still here;");
    EXPECT_EQ(connected, 1);
}

// Stop landing at any moment of a connect (before, during, right after it completes) returns, and
// leaves nothing behind.
TEST(LifecycleConnecting, StopRacingAConnectNeverHangs) {
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (!doneSignal.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "Stop hung during a connect\n");
            std::abort();
        }
    });
    constexpr int kRounds = 2000;
    // Stops land anywhere from before the request is taken to well after the connect completed.
    Clock::duration connectTakes{};
    {
        VClientSession session;
        ASSERT_TRUE(session.Init());
        session.SetAddress("127.0.0.1", listener.Port());
        const auto start = Clock::now();
        session.AsyncConnect();
        ASSERT_TRUE(WaitFor([&] { return session.IsConnected(); }));
        connectTakes = Clock::now() - start;
        auto peer = listener.Accept();
    }
    const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(connectTakes).count() * 2 + 50;
    std::mt19937 rng(11);
    int connectedAtStop = 0;
    for (int i = 0; i < kRounds; ++i) {
        VClientSession session;
        ASSERT_TRUE(session.Init());
        session.SetAddress("127.0.0.1", listener.Port());
        session.AsyncConnect();
        const auto until = Clock::now() + std::chrono::microseconds(rng() % spread);
        while (Clock::now() < until) {
        }
        connectedAtStop += session.IsConnected() ? 1 : 0;
        session.Stop();
        EXPECT_FALSE(session.IsConnected());
        while (auto peer = listener.Accept(std::chrono::milliseconds(0))) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
    }
    doneSignal.notify_one();
    watchdog.join();
    // Both sides of the race were exercised.
    EXPECT_GT(connectedAtStop, 0);
    EXPECT_LT(connectedAtStop, kRounds);
}

// A reconnect that completes while the loss callback still runs is reported in the next frame, so
// whatever the loss callback put on screen is there for at least one frame.
TEST_F(Lifecycle, SignalArrivingDuringACallbackWaitsForTheNextFrame) {
    int lossFrame = -1, connectedFrame = -1;
    session.SetConnectionLostCallback([&] {
        lossFrame = frames;
        session.AsyncConnect();
        // The worker connects and queues its signal while this callback still runs.
        ASSERT_TRUE(WaitFor([&] { return session.IsConnected(); }));
    });
    auto peer = ConnectPeer();
    ASSERT_NE(peer, nullptr);
    session.SetConnectedCallback([&] { connectedFrame = frames; });
    peer->Close();
    ASSERT_TRUE(Pump([&] { return connectedFrame >= 0; }));
    EXPECT_EQ(connectedFrame, lossFrame + 1);
}

// A packet longer than the receive ring can hold fills it: the connection is dropped like any other
// loss (reported once, socket closed, nothing half-received handed on), and the next one works.
TEST(LifecycleSmallRing, AFullReceiveRingDropsTheConnectionCleanly) {
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    VClientSession session(64);
    int connected = 0, lost = 0;
    std::vector<int32_t> pings;
    session.SetConnectedCallback([&] { ++connected; });
    session.SetConnectionLostCallback([&] { ++lost; });
    session.GetPacketFactory().RegisterPacket<Ping>(
        [&](const VPacket* p) { pings.push_back(static_cast<const Ping*>(p)->Seq); }, nullptr);
    session.GetPacketFactory().RegisterPacket<Blob>(
        [&](const VPacket*) { ADD_FAILURE() << "blob handed on"; }, nullptr);
    ASSERT_TRUE(session.Init());
    session.SetAddress("127.0.0.1", listener.Port());
    auto tick = [&](const std::function<bool()>& done) {
        return WaitFor([&] {
            session.Update();
            return done();
        });
    };
    session.AsyncConnect();
    ASSERT_TRUE(tick([&] { return connected == 1; }));
    auto peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    peer->SendBytes(Concat({Encode(MakePing(1)), Encode(MakeBlob(2, 200))}));
    ASSERT_TRUE(tick([&] { return lost == 1; }));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_TRUE(peer->WaitClosedByClient());
    EXPECT_EQ(pings, std::vector<int32_t>{1});
    EXPECT_EQ(session.GetReceivedQueueSize(), 0u);

    session.AsyncConnect();
    ASSERT_TRUE(tick([&] { return connected == 2; }));
    peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    peer->SendPacket(MakePing(3));
    ASSERT_TRUE(tick([&] { return pings.size() == 2; }));
    EXPECT_EQ(pings.back(), 3);
    EXPECT_EQ(lost, 1);
}
