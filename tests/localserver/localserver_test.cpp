// The local server run in-process on a thread, driven by a client on a plain socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "VClock.h"
#include "VLocalServer.h"

namespace {

// A test value only: 17 ASCII characters like the deployed one.
const std::string kSalt = "unit-test-salt-17";
const int32_t kTime = 1700000000;
// MD5("unit-test-salt-17" "1700000000"), worked out independently of the code under test.
const std::string kGoodSign = "0af26c4e5d3a1a0a7bd52dc5279fe5d4";

using Bytes = std::vector<unsigned char>;

Bytes Encode(const VPacket& p) {
    VByteStream s;
    p.toStream(s);
    return Bytes(s.Contents(), s.Contents() + s.Size());
}

Bytes Login(const std::string& account, const std::string& sign, int32_t time = kTime) {
    CSPLogin login;
    login.Request.Account = account;
    login.Request.Sign = sign;
    login.Request.Time = time;
    login.Request.Name = "Tester";
    login.Request.Token = "token-not-for-logs";
    login.Request.Reserved7 = 1;
    login.Request.Imei = "imei-not-for-logs";
    return Encode(login);
}

const Bytes kHeartbeat = {4, 0, 0, 0};

class Client {
public:
    explicit Client(uint16_t port) {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        // A safety net only: a correct server answers well within it.
        timeval tv{10, 0};
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        mConnected = connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~Client() {
        if (mFd >= 0) close(mFd);
    }
    bool Connected() const { return mConnected; }

    void Send(const Bytes& bytes) {
        ASSERT_EQ(send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // One whole packet, head included; empty when the server closed the connection (or timed out).
    Bytes ReadPacket() {
        Bytes head(4);
        if (!ReadExactly(head.data(), 4)) return {};
        const unsigned length = head[0] | (head[1] << 8);
        Bytes packet = head;
        packet.resize(length < 4 ? 4 : length);
        if (length > 4 && !ReadExactly(packet.data() + 4, length - 4)) return {};
        return packet;
    }

    // True when the server closed the connection without sending anything more.
    bool ClosedByServer() {
        unsigned char b;
        const ssize_t n = recv(mFd, &b, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    int8_t LoginResult() {
        const Bytes p = ReadPacket();
        if (p.size() < 4 || (p[2] | (p[3] << 8)) != SCPLoginResponse::mOpcode) {
            ADD_FAILURE() << "expected a login response, got " << p.size() << " bytes";
            return 99;
        }
        SCPLoginResponse r;
        VByteStream view(p.data(), static_cast<unsigned>(p.size()));
        EXPECT_TRUE(r.FromStream(view));
        return r.Result;
    }

private:
    bool ReadExactly(unsigned char* out, size_t n) {
        size_t got = 0;
        while (got < n) {
            const ssize_t r = recv(mFd, out + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    int mFd = -1;
    bool mConnected = false;
};

class LocalServerTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& commands = {}) {
        mServer = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLog.push_back(line);
        });
        for (const std::string& c : commands) ASSERT_TRUE(mServer->RunCommand(c)) << c;
        std::string error;
        ASSERT_TRUE(mServer->Listen(0, &error)) << error;
        mThread = std::thread([this] { mServer->Run(); });
    }
    void TearDown() override {
        if (mThread.joinable()) {
            mServer->Stop();
            mThread.join();
        }
        // Neither the salt nor a signature ever reaches the log, nor do the token or the IMEI.
        for (const std::string& line : Log()) {
            EXPECT_EQ(line.find(kSalt), std::string::npos) << line;
            EXPECT_EQ(line.find(kGoodSign), std::string::npos) << line;
            EXPECT_EQ(line.find("not-for-logs"), std::string::npos) << line;
        }
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLog;
    }
    bool Logged(const std::string& part) {
        for (const std::string& line : Log()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    uint16_t Port() const { return mServer->Port(); }

    std::unique_ptr<VLocalServer> mServer;
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mLog;
};

TEST_F(LocalServerTest, CorrectlySignedLoginIsAcceptedAndLoggedWithoutSecrets) {
    Start();
    Client c(Port());
    ASSERT_TRUE(c.Connected());
    c.Send(Login("guest-1", kGoodSign));
    EXPECT_EQ(c.LoginResult(), 0);
    // The session goes on: heartbeats are answered.
    c.Send(kHeartbeat);
    EXPECT_EQ(c.ReadPacket(), kHeartbeat);
    EXPECT_TRUE(Logged("recv #1 CSPLogin"));
    EXPECT_TRUE(Logged("Account=<7 bytes>"));
    EXPECT_FALSE(Logged("guest-1"));
    EXPECT_TRUE(Logged("send #1 SCPLoginResponse Result=0"));
    // Heartbeats are counted, not logged one by one.
    EXPECT_FALSE(Logged("heartbeat"));
    EXPECT_EQ(mServer->GetCounters().heartbeatsReceived, 1u);
    EXPECT_EQ(mServer->GetCounters().heartbeatsEchoed, 1u);
}

TEST_F(LocalServerTest, WrongSignaturesGetTheGeneralFailure) {
    Start({"bad-sign-code 1"});
    std::string upper = kGoodSign;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    const struct {
        const char* name;
        Bytes login;
    } cases[] = {
        {"another salt", Login("g", "c4ca4238a0b923820dcc509a6f75849b")},
        {"uppercase hex", Login("g", upper)},
        {"signed for another time", Login("g", kGoodSign, kTime + 1)},
        {"empty", Login("g", "")},
        {"one digit short", Login("g", kGoodSign.substr(1))},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Client c(Port());
        c.Send(tc.login);
        EXPECT_EQ(c.LoginResult(), 1);
    }
    EXPECT_TRUE(Logged("refused: signature does not match"));
}

TEST_F(LocalServerTest, EachConfiguredRefusalCodeArrivesThenLoginsAreAcceptedAgain) {
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 9, -1, 127, -128};
    Start();
    // A command posted before the client connects is run before that connection is read.
    for (int code : codes) {
        SCOPED_TRACE(code);
        mServer->Post("refuse " + std::to_string(code) + " 1");
        Client c(Port());
        c.Send(Login("g", kGoodSign));
        EXPECT_EQ(c.LoginResult(), code);
    }
    Client c(Port());
    c.Send(Login("g", kGoodSign));
    EXPECT_EQ(c.LoginResult(), 0);
}

TEST_F(LocalServerTest, RefusalWithoutCountHoldsUntilAccept) {
    Start({"refuse 3"});
    for (int i = 0; i < 2; ++i) {
        Client c(Port());
        c.Send(Login("g", kGoodSign));
        EXPECT_EQ(c.LoginResult(), 3);
    }
    mServer->Post("accept");
    Client c(Port());
    c.Send(Login("g", kGoodSign));
    EXPECT_EQ(c.LoginResult(), 0);
}

TEST_F(LocalServerTest, HeartbeatsAreEchoedOneForOneEvenWhenSplitOrBatched) {
    Start();
    Client c(Port());
    c.Send({4, 0});  // a head split across two writes
    c.Send({0, 0, 4, 0, 0, 0, 4, 0, 0, 0});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.ReadPacket(), kHeartbeat);
}

TEST_F(LocalServerTest, SilentHeartbeatStillAnswersTheLogin) {
    Start({"heartbeat off"});
    Client c(Port());
    Bytes both = kHeartbeat;
    const Bytes login = Login("g", kGoodSign);
    both.insert(both.end(), login.begin(), login.end());
    c.Send(both);
    // The first thing back is the login answer: the heartbeat was not echoed.
    EXPECT_EQ(c.LoginResult(), 0);
}

TEST_F(LocalServerTest, DropAfterLoginClosesOnceTheAnswerIsOut) {
    Start({"drop-after-login 1"});
    {
        Client c(Port());
        c.Send(Login("g", kGoodSign));
        EXPECT_EQ(c.LoginResult(), 0);
        EXPECT_TRUE(c.ClosedByServer());
    }
    // Only the first login was to be dropped: the reconnect stays up.
    Client again(Port());
    again.Send(Login("g", kGoodSign));
    EXPECT_EQ(again.LoginResult(), 0);
    again.Send(kHeartbeat);
    EXPECT_EQ(again.ReadPacket(), kHeartbeat);
}

TEST_F(LocalServerTest, RefusedLoginIsNotDropped) {
    Start({"refuse 3 1", "drop-after-login 1"});
    Client c(Port());
    c.Send(Login("g", kGoodSign));
    EXPECT_EQ(c.LoginResult(), 3);
    c.Send(kHeartbeat);
    EXPECT_EQ(c.ReadPacket(), kHeartbeat);
}

const Bytes kDuplicateNotice = {0x05, 0x00, 0xDB, 0x33, 0x00};

TEST_F(LocalServerTest, DuplicateLoginNoticeAfterLoginOnCommandAndOnASecondLogin) {
    Start({"duplicate-after-login 1"});
    Client first(Port());
    first.Send(Login("acct", kGoodSign));
    EXPECT_EQ(first.LoginResult(), 0);
    EXPECT_EQ(first.ReadPacket(), kDuplicateNotice);

    // On command, to every logged-in connection.
    mServer->Post("duplicate");
    EXPECT_EQ(first.ReadPacket(), kDuplicateNotice);

    // The same account logging in elsewhere tells the older connection.
    Client second(Port());
    second.Send(Login("acct", kGoodSign));
    EXPECT_EQ(second.LoginResult(), 0);
    EXPECT_EQ(first.ReadPacket(), kDuplicateNotice);
    // The newer one heard nothing more: its next packet is its heartbeat echo.
    second.Send(kHeartbeat);
    EXPECT_EQ(second.ReadPacket(), kHeartbeat);
}

TEST_F(LocalServerTest, BadFramingClosesThatClientOnly) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"length 3", {3, 0, 0, 0}},
        {"length 0", {0, 0}},
        {"length 40961", {0x01, 0xA0, 0x44, 0x78}},
        {"length 65535", {0xFF, 0xFF}},
        {"login body cut short", {6, 0, 0x44, 0x78, 0, 1}},
    };
    Start();
    Client bystander(Port());
    bystander.Send(Login("bystander", kGoodSign));
    ASSERT_EQ(bystander.LoginResult(), 0);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Client bad(Port());
        bad.Send(tc.bytes);
        EXPECT_TRUE(bad.ClosedByServer());
        bystander.Send(kHeartbeat);
        EXPECT_EQ(bystander.ReadPacket(), kHeartbeat);
    }
}

TEST_F(LocalServerTest, LargestLegalPacketAndUnknownOpcodesPassWithoutHarm) {
    Start();
    Client c(Port());
    Bytes big(40960, 0);
    big[0] = 0x00;
    big[1] = 0xA0;  // 40960
    big[2] = 0x34;
    big[3] = 0x12;
    c.Send(big);
    c.Send({4, 0, 0x59, 0xa2});  // a catalogue request the server does not answer yet
    c.Send(kHeartbeat);
    EXPECT_EQ(c.ReadPacket(), kHeartbeat);
    EXPECT_TRUE(Logged("recv #1 opcode 0x1234, 40960 bytes: no handler"));
    EXPECT_TRUE(Logged("recv #1 CSPUpdatePlayerStatus opcode 0xa259, 4 bytes: no handler"));
}

TEST_F(LocalServerTest, DropAfterSecondsOnTheInjectableClock) {
    VFakeClockScope clock(5000);
    Start({"drop-after 5 1", "login-timeout off"});
    Client c(Port());
    c.Send(kHeartbeat);
    ASSERT_EQ(c.ReadPacket(), kHeartbeat);  // came at 5000: due to be dropped at 5005
    VClock::AdvanceNanos(4999999999);
    // The echo is sent only by a loop pass that found the connection still due later.
    c.Send(kHeartbeat);
    EXPECT_EQ(c.ReadPacket(), kHeartbeat);
    VClock::AdvanceNanos(1);
    EXPECT_TRUE(c.ClosedByServer());
    // The count was 1: the next connection is kept.
    Client next(Port());
    VClock::AdvanceSeconds(100);
    next.Send(kHeartbeat);
    EXPECT_EQ(next.ReadPacket(), kHeartbeat);
}

TEST_F(LocalServerTest, ScheduledCommandsRunOnTheClock) {
    VFakeClockScope clock(100);
    Start({"after 10 refuse 5"});
    {
        Client c(Port());
        c.Send(Login("g", kGoodSign));
        EXPECT_EQ(c.LoginResult(), 0);
    }
    VClock::AdvanceSeconds(10);
    Client c(Port());
    c.Send(Login("g", kGoodSign));
    // The pass that accepts the connection runs the due timer before the login is read.
    EXPECT_EQ(c.LoginResult(), 5);
}

// Told to, the server stops once every client has gone, and not before the first one came.
TEST_F(LocalServerTest, QuitWhenIdleStopsOnceTheLastClientHasGone) {
    Start({"quit-when-idle"});
    {
        Client a(Port());
        Client b(Port());
        a.Send(Login("a", kGoodSign));
        EXPECT_EQ(a.LoginResult(), 0);
        b.Send(Login("b", kGoodSign));
        EXPECT_EQ(b.LoginResult(), 0);
        EXPECT_FALSE(Logged("every client has gone"));
    }
    mThread.join();  // Run returns by itself
    EXPECT_TRUE(Logged("every client has gone: stopping"));
    EXPECT_TRUE(Logged("stopped"));
}

// A client that sends heartbeats without pause and never reads: it is closed once its output queue
// is full, while a logged-in client keeps its session and gets every echo in its turn. What the server
// held stays within its bounds (its own counters say so; no clock is read).
TEST_F(LocalServerTest, AFloodingClientIsClosedWhileALoggedInClientKeepsItsSession) {
    Start();
    Client player(Port());
    player.Send(Login("player", kGoodSign));
    ASSERT_EQ(player.LoginResult(), 0);

    const int flood = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;  // it reads nothing anyway; a small window fills the server's queue sooner
    setsockopt(flood, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    timeval tv{10, 0};
    setsockopt(flood, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(Port());
    ASSERT_EQ(connect(flood, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    std::atomic<bool> stop{false};
    std::atomic<bool> cut{false};
    std::thread flooder([&] {
        Bytes chunk;
        for (int i = 0; i < 16384; ++i) chunk.insert(chunk.end(), kHeartbeat.begin(), kHeartbeat.end());
        size_t sent = 0;
        while (!stop && sent < (size_t(1) << 30)) {
            const ssize_t n = send(flood, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                cut = errno == EPIPE || errno == ECONNRESET;
                return;
            }
            sent += static_cast<size_t>(n);
        }
    });

    // The player's echoes keep coming while the flood goes on.
    for (int i = 0; i < 300 && !cut; ++i) {
        player.Send(kHeartbeat);
        const Bytes echo = player.ReadPacket();
        EXPECT_EQ(echo, kHeartbeat) << "echo " << i;
        if (echo != kHeartbeat) break;
    }
    // A safety net only: the server closes the flooder as soon as its queue is full.
    for (int i = 0; i < 2000 && !cut; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    flooder.join();
    close(flood);
    EXPECT_TRUE(cut) << "the flooding client was not closed";

    player.Send(kHeartbeat);
    EXPECT_EQ(player.ReadPacket(), kHeartbeat);
    const VLocalServer::Counters counters = mServer->GetCounters();
    EXPECT_EQ(counters.slowReadersClosed, 1u);
    EXPECT_EQ(counters.loggedIn, 1u);
    EXPECT_LE(counters.peakQueuedBytes, VLocalServer::kMaxQueuedOut);
    EXPECT_LE(counters.peakInputBytes, VLocalServer::kReadPerRound + 65535);
    EXPECT_GT(counters.heartbeatsReceived, 100000u);
    EXPECT_TRUE(Logged("client #2 closed: does not read"));
    // Heartbeats are counts: the log stays a handful of lines whatever the flood.
    EXPECT_LT(Log().size(), 30u);
}

// A service may be half-way through a step when it sends: the client whose queue overflows is closed
// (and the close listeners run) only once the handler has returned.
TEST_F(LocalServerTest, AQueueThatOverflowsInAHandlerClosesTheClientAfterTheHandlerReturns) {
    mServer = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLog.push_back(line);
    });
    std::atomic<bool> handlerDone{false}, closedInsideHandler{false}, closed{false};
    mServer->On<CSPFeedBack>([&](VLocalServer::Client& c, const CSPFeedBack&) {
        SCPMallBuyResponse big;
        big.ProductId.assign(30000, 'x');
        for (int i = 0; i < 12; ++i) {  // 360 KB, more than the queue holds
            mServer->Send(c, big);
            if (closed) closedInsideHandler = true;
        }
        handlerDone = true;
    });
    mServer->AddCloseListener([&](VLocalServer::Client&) {
        if (!handlerDone) closedInsideHandler = true;
        closed = true;
    });
    std::string error;
    ASSERT_TRUE(mServer->Listen(0, &error)) << error;
    mThread = std::thread([this] { mServer->Run(); });

    Client c(Port());
    c.Send(Login("flooded", kGoodSign));
    ASSERT_EQ(c.LoginResult(), 0);
    CSPFeedBack ask;
    ask.Text = "more, please";
    c.Send(Encode(ask));
    while (!c.ReadPacket().empty()) {
    }
    mServer->Stop();
    mThread.join();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(closedInsideHandler);
    EXPECT_EQ(mServer->GetCounters().slowReadersClosed, 1u);
    EXPECT_TRUE(Logged("closed: does not read"));
}

TEST_F(LocalServerTest, ClientsThatNeverLogInAreClosedAfterTheLoginTimeout) {
    VFakeClockScope clock(1000);
    Start();
    Client silent(Port());
    Client player(Port());
    player.Send(Login("player", kGoodSign));
    ASSERT_EQ(player.LoginResult(), 0);
    VClock::AdvanceSeconds(29);
    player.Send(kHeartbeat);  // a loop pass at 29 s
    ASSERT_EQ(player.ReadPacket(), kHeartbeat);
    EXPECT_EQ(mServer->GetCounters().idleClosed, 0u);
    VClock::AdvanceSeconds(1);
    EXPECT_TRUE(silent.ClosedByServer());
    // The logged-in client stays (and its echo comes from a later pass, after the close was logged).
    player.Send(kHeartbeat);
    EXPECT_EQ(player.ReadPacket(), kHeartbeat);
    EXPECT_TRUE(Logged("client #1 closed: no login within 30 s"));
    EXPECT_EQ(mServer->GetCounters().idleClosed, 1u);
}

TEST_F(LocalServerTest, HeartbeatsAreLoggedAsCountsOnTheClock) {
    VFakeClockScope clock(1000);
    Start();
    Client c(Port());
    c.Send(Login("player", kGoodSign));
    ASSERT_EQ(c.LoginResult(), 0);
    for (int i = 0; i < 5; ++i) {
        c.Send(kHeartbeat);
        ASSERT_EQ(c.ReadPacket(), kHeartbeat);
    }
    VClock::AdvanceSeconds(10);
    c.Send(kHeartbeat);
    ASSERT_EQ(c.ReadPacket(), kHeartbeat);
    EXPECT_TRUE(Logged("heartbeats #1: 6 received, 6 echoed"));
}

TEST(LocalServerLog, LinesOnStandardOutputCarryTheTimeAndTheSource) {
    VLocalServer server(kSalt);
    testing::internal::CaptureStdout();
    server.Log("a line");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(
        std::regex_match(out, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} localserver: a line\n)")))
        << out;
}

TEST(LocalServerCommands, UnknownOrMalformedCommandsAreRefused) {
    VLocalServer server(kSalt, [](const std::string&) {});
    for (const char* bad : {"refuse", "refuse x", "refuse 200", "refuse 3 0", "drop-after -1", "drop-after",
                            "heartbeat maybe", "after x quit", "fly", "drop-after-login 0"}) {
        std::string error;
        EXPECT_FALSE(server.RunCommand(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    for (const char* good : {"", "refuse 3", "refuse -1 all", "drop-after 2.5 3", "drop-after off",
                             "drop-after-login off", "drop-after-login", "duplicate-after-login 2",
                             "heartbeat on", "after 1 status", "accept", "status"}) {
        EXPECT_TRUE(server.RunCommand(good)) << good;
    }
}

}  // namespace
