/*
 * Runs the app's own client against a local game server in the same process, with a fault proxy
 * between them, and checks that the client recovers from each fault. Run starts the server, then
 * the proxy in front of it, then the app, and gives out shuffled faults until time is nearly up or
 * a check fails; a second login of the same account comes last. The soak's thread drives
 * everything by stepping frames, so each wait is a frame loop that also watches the screen and
 * answers its boxes. The server runs on a thread of its own and publishes the account through a
 * mutex-guarded ServerView, which is compared with the client's balances. At the end come a packet
 * count check, a memory check and the report.
 */
#include "VSoak.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VDailyRewardsView.h"
#include "Modules/VMallModule.h"
#include "PacketBase/VByteStream.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "UI/VReconnect.h"
#include "VFaultProxy.h"
#include "VLocalServer.h"
#include "VLoginSign.h"
#include "VServerAccounts.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server is built with this salt and the client gets the same one through the deploy settings;
// the raw second login signs with it too. All three must agree for the logins to be accepted.
constexpr const char* kSalt = "soak-salt-0123456";  // 17 characters, made up for the run
constexpr const char* kDeviceGuid = "soak-device-guid";
constexpr const char* kDeviceName = "soak phone";
// Forty frames a second. Settle counts frames rather than time, so its ten steady frames are a
// quarter of a second only at this value.
constexpr double kFrameSeconds = 0.025;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory of this process in KB (from /proc/self/statm), 0 when unreadable.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, both in pages. With
    // 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000 KB.
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3. No values give 0.
double Median(std::vector<long> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return static_cast<double>(values[values.size() / 2]);
}

// The server's view of the soak's account, copied by the server's loop every pass.
struct ServerView {
    bool known = false;
    int64_t gold = 0;
    int64_t diamonds = 0;
    int32_t id = 0;
    int clientId = 0;  // the connection that speaks for the account; 0 when none
    uint64_t logins = 0;
};

// The local server with its lobby and tables on a thread of its own; a restart is a new one.
class ServerBox {
public:
    // A failure is left in Error() and the constructor returns before the thread exists, so the
    // caller has to check Error() before using the box. The command, the login listener and the
    // ticker are all registered before the thread starts, while nothing else is running the
    // server.
    ServerBox(uint16_t port, std::mutex& viewMutex, ServerView& view, uint64_t& logins)
        : mViewMutex(viewMutex), mView(view), mLogins(logins) {
        server = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mLinesMutex);
            mLines.push_back(line);
            // Keeps the latest 200 lines, which Settle prints when the client does not get in
            // step.
            if (mLines.size() > 200) mLines.pop_front();
        });
        VServerConfig config;
        std::string error;
        if (!VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) {
            mError = error;
            return;
        }
        tables = std::make_unique<VServerTables>(*server, std::move(config));
        if (!lobby.Load(VT_LOBBY_DATA, &error)) {
            mError = error;
            return;
        }
        lobby.Attach(*server);
        VLocalServer* s = server.get();
        // The soak's operator: pays gold and diamonds into the account (what a purchase elsewhere, a
        // mail or a win would do), whether or not the client is connected.
        server->AddCommand("soak-pay", [s](const std::vector<std::string>& words, std::string& why) {
            // The first word is the command's own name, so two amounts make three words: "soak-pay
            // 120 2" pays 120 gold and 2 diamonds.
            if (words.size() != 3) {
                why = "soak-pay GOLD DIAMONDS";
                return false;
            }
            VServerAccount* account = s->Accounts().Find(std::string(kDeviceGuid));
            if (!account) return true;  // not opened yet: nothing to pay
            s->Accounts().AddGold(*account, std::stoll(words[1]));
            s->Accounts().AddDiamonds(*account, std::stoll(words[2]));
            return true;
        });
        server->AddLoginListener([this](VLocalServer::Client&, const CSPLogin& login) {
            if (login.Request.Account != kDeviceGuid) return;
            std::lock_guard<std::mutex> lock(mViewMutex);
            // The count belongs to Soak, not to this box, so it goes on rising over a restart and
            // a login on the new server still exceeds a count taken before the old one stopped.
            ++mLogins;
        });
        server->AddTicker([this, s] {
            const VServerAccount* account = s->Accounts().Find(std::string(kDeviceGuid));
            std::lock_guard<std::mutex> lock(mViewMutex);
            // Without an account only known is updated and the other fields keep their last
            // values, so a reader must test known first. After a restart the view still shows the
            // old server's state until the new server's first pass.
            mView.known = account != nullptr;
            if (!account) return;
            mView.gold = account->data.Base.Gold;
            mView.diamonds = account->data.Base.Diamond;
            mView.id = account->Id();
            mView.clientId = account->clientId;
            mView.logins = mLogins;
        });
        // A restart binds the port the proxy forwards to again; the old socket may linger a moment.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Up to 100 tries, 20 ms apart, so about two seconds before giving up. The port read
            // afterwards tells whether a try succeeded, and with port 0 it is also how the chosen
            // port is learned.
            if (server->Listen(port, &error)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (server->Port() == 0) {
            mError = error;
            return;
        }
        // Last step of the constructor: from here the server's state belongs to this thread, and
        // the soak reaches it through Post, the view and the log lines.
        mThread = std::thread([this] { server->Run(); });
    }
    ~ServerBox() {
        // There is no thread when the constructor gave up early. Otherwise Stop has to come before
        // the join, because the thread ends only when Run returns.
        if (mThread.joinable()) {
            server->Stop();
            mThread.join();
        }
    }
    const std::string& Error() const { return mError; }
    uint16_t Port() const { return server->Port(); }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        return {mLines.begin(), mLines.end()};
    }

    // Declared ahead of the tables and the lobby, which are set up on it, so that it is destroyed
    // after them.
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;
    VServerLobby lobby;

private:
    std::mutex& mViewMutex;
    ServerView& mView;
    uint64_t& mLogins;
    std::string mError;
    std::mutex mLinesMutex;
    std::deque<std::string> mLines;
    std::thread mThread;
};

// Count is the number of faults and fills the bag in Run, so a new fault added before it is drawn
// without further work. It also needs a name in FaultName and a case in Inject: with the default
// case nothing is broken, and the check for a lost connection then fails the run.
enum class Fault {
    Drop,
    ShortStall,
    LongStall,
    CutPacket,
    BadLength,
    ForgedPackets,
    SwallowHeartbeats,
    ServerRestart,
    Refuse,
    ReconnectStorm,
    Count
};

// The texts are the keys of mFaults and the lines of the report. Those that name a duration repeat
// the seconds used in Inject, so change both together.
const char* FaultName(Fault f) {
    switch (f) {
        case Fault::Drop:
            return "connection dropped";
        case Fault::ShortStall:
            return "server not reading 1 s";
        case Fault::LongStall:
            return "server not reading 8 s";
        case Fault::CutPacket:
            return "packet cut short";
        case Fault::BadLength:
            return "bad length field";
        case Fault::ForgedPackets:
            return "undecodable and unknown packets";
        case Fault::SwallowHeartbeats:
            return "heartbeats swallowed";
        case Fault::ServerRestart:
            return "server restarted";
        case Fault::Refuse:
            return "connects refused";
        case Fault::ReconnectStorm:
            return "reconnect storm";
        default:
            return "?";
    }
}

// One run from start to exit code. Its methods run on the caller's thread; what it shares with the
// server's thread is mView and mLogins, both under mViewMutex.
class Soak {
public:
    // The seed fixes the order of the faults and their random parameters. How many of them fit
    // into the run still depends on timing.
    explicit Soak(const VSoakOptions& options) : mOptions(options), mRandom(options.seed) {}

    int Run();

private:
    // ---- the frame loop ----
    void Frame();
    // Steps a frame first and tests afterwards, so a condition that already holds still costs one
    // frame, and zero seconds return false without a frame or a test. The deadline is looked at
    // between frames, so a slow frame can overrun it.
    template <class F>
    bool PumpUntil(F done, double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }
    void Observe();

    // ---- the pieces ----
    bool StartServer(uint16_t port);
    // Copies the whole view under the lock, so gold, diamonds and login count come from the same
    // pass of the server.
    ServerView View() {
        std::lock_guard<std::mutex> lock(mViewMutex);
        return mView;
    }
    bool Connected() { return VGame::Inst()->GetSession()->IsConnected(); }
    static stage::Scene* Scene() { return stage::Director::getInstance()->getRunningScene(); }
    static stage::Node* SceneChild(const char* name) {
        return Scene() ? Scene()->getChildByName(name) : nullptr;
    }
    // Connected, no overlay, the server's account spoken for and its balances on the client.
    bool InStep();
    // Both counts must be read before whatever may break the connection; read later, they could
    // already include the reconnect and its login, and Settle would wait for a further login.
    bool Settle(uint64_t loginsBefore, uint64_t connectsBefore);
    void Activity();
    void Inject(Fault fault);
    void DuplicateLogin();
    void Fail(const std::string& what);
    bool LoginRaw();
    void Report(long rssStart, long rssEnd, double growthMb, double slopeKbPerMinute);

    VSoakOptions mOptions;
    std::mt19937 mRandom;
    stage::test::TempWritableFolder mFolder;
    std::unique_ptr<AppDelegate> mApp;
    VFaultProxy mProxy;
    std::unique_ptr<ServerBox> mServer;
    // Kept because a restarted server has to listen on the same port as the one before it.
    uint16_t mServerPort = 0;
    std::mutex mViewMutex;
    ServerView mView;
    uint64_t mLogins = 0;  // accepted logins of the account, over every server of the run

    Clock::time_point mNextFrame{};
    Clock::time_point mStart{};
    bool mOverlayUp = false;
    uint64_t mOverlaysShown = 0;
    uint64_t mRetryBoxesAnswered = 0;
    bool mDuplicatePhase = false;
    int mDuplicateBoxes = 0;
    std::map<std::string, int> mBoxes;  // every box shown, by text
    Clock::time_point mRetryBoxSince{};
    bool mRetryBoxSeen = false;
    std::map<std::string, int> mFaults;
    std::vector<std::string> mFailures;
    std::vector<std::pair<double, long>> mRss;  // seconds into the run, KB
    double mNextRssSample = 0;
    uint64_t mPaidGold = 0;
    uint64_t mExchanges = 0;
    int mRawLogin = -1;  // the second device's connection
    bool mDailySeen = false;
    Clock::time_point mDailySince{};
    uint64_t mDailyClosed = 0;
};

stage::Node* FindNamed(stage::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (stage::Node* child : root->getChildren())
        if (stage::Node* found = FindNamed(child, name)) return found;
    return nullptr;
}

void Soak::Fail(const std::string& what) {
    const std::string line = "[" + std::to_string(static_cast<int>(Since(mStart))) + " s] " + what;
    std::fprintf(stderr, "soak: FAILED: %s\n", line.c_str());
    mFailures.push_back(line);
}

void Soak::Frame() {
    const Clock::time_point now = Clock::now();
    if (mNextFrame > now) std::this_thread::sleep_for(mNextFrame - now);
    // The next frame is planned from the last plan, not from now, so small delays are made up. The
    // backlog is capped at 100 ms: planned for 1000 ms but reached at 1300 ms, the next is due at
    // max(1000, 1200) + 25 = 1225 ms, and a few frames run without sleeping instead of twelve. The
    // step gets the fixed frame time however long the frame really took.
    mNextFrame = std::max(mNextFrame, Clock::now() - std::chrono::milliseconds(100)) +
                 std::chrono::microseconds(static_cast<int>(kFrameSeconds * 1e6));
    stage::Director::getInstance()->step(static_cast<float>(kFrameSeconds));
    Observe();
    const double t = Since(mStart);
    // A sample about every two seconds of run time, the first one in the first frame.
    if (t >= mNextRssSample) {
        mRss.emplace_back(t, ResidentKb());
        mNextRssSample = t + 2;
    }
}

// What the player sees, every frame: the reconnect overlay with its text, and the boxes, which the
// soak answers as a player would.
void Soak::Observe() {
    stage::Node* overlay = SceneChild(VReconnect::kName);
    if (overlay && !mOverlayUp) {
        // Counts appearances, not frames: mOverlayUp holds the state of the previous frame. The
        // text is checked once, in the frame where the overlay is first seen.
        ++mOverlaysShown;
        const std::string expected = VLocalize::Inst()->GetText("server_reconnecting");
        if (stage::test::dumpTree(overlay).find(expected) == std::string::npos)
            Fail("the reconnect overlay does not show \"" + expected + "\"");
    }
    mOverlayUp = overlay != nullptr;

    const std::string retry = VLocalize::Inst()->GetText("server_reconnecting_failed");
    stage::Scene* scene = Scene();
    if (!scene) return;
    stage::Node* box = nullptr;
    for (stage::Node* child : scene->getChildren()) {
        if (!child->getChildByName("Panel_root")) continue;
        auto* label = stage::test::find<stage::ui::Text>(child, "Panel_root/Panel_center/Image_bg/Label");
        if (label && label->getString() == retry) box = child;
    }
    // The daily sign-in popup opens after a login while today is not signed, above the boxes: a
    // player closes it.
    if (stage::Node* daily = SceneChild(VDailyRewardsView::kName)) {
        // The popup has to be up for 0.3 s before its button is clicked. Clearing mDailySeen after
        // the click starts the wait again, so a popup that is still there gets another click 0.3 s
        // later.
        if (!mDailySeen) {
            mDailySeen = true;
            mDailySince = Clock::now();
        } else if (Since(mDailySince) >= 0.3) {
            if (stage::Node* close = FindNamed(daily, "Button_1")) stage::test::click(close);
            mDailySeen = false;
            ++mDailyClosed;
        }
    } else {
        mDailySeen = false;
    }
    if (!box) {
        // With no retry box on screen the reading time starts anew for the next one.
        mRetryBoxSeen = false;
        return;
    }
    if (!mRetryBoxSeen) {
        mRetryBoxSeen = true;
        mRetryBoxSince = Clock::now();
    }
    // A player reads it for a moment, then asks for another try.
    if (Since(mRetryBoxSince) < 0.3) return;
    stage::test::click(box, "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure");
    // The click may have destroyed the box, so its pointer is only compared with the scene's
    // current children and not followed. A box still listed did not react to the button.
    const auto& children = scene->getChildren();
    if (std::find(children.begin(), children.end(), box) != children.end()) {
        Fail("the retry box did not close on yes");
        return;
    }
    ++mRetryBoxesAnswered;
    mRetryBoxSeen = false;
}

bool Soak::StartServer(uint16_t port) {
    // The new box is built before the assignment releases an old one. On a restart the caller must
    // therefore reset mServer first, or the old server would still hold the port the new one tries
    // to bind.
    mServer = std::make_unique<ServerBox>(port, mViewMutex, mView, mLogins);
    if (!mServer->Error().empty()) {
        std::fprintf(stderr, "soak: the local server did not start: %s\n", mServer->Error().c_str());
        return false;
    }
    mServerPort = mServer->Port();
    mProxy.SetUpstreamPort(mServerPort);
    return true;
}

bool Soak::InStep() {
    if (!Connected() || mOverlayUp || SceneChild("VStartupView")) return false;
    VClientSession* session = VGame::Inst()->GetSession();
    // A packet still queued on the client could change a balance right after the comparison, so
    // both queues have to be empty before the figures count.
    if (session->GetSendQueueSize() != 0 || session->GetReceivedQueueSize() != 0) return false;
    const ServerView view = View();
    const VLocalPlayer* player = VLocalPlayer::Inst();
    // The view can be one pass of the server old, so a single match may be luck; Settle asks for a
    // run of them.
    return view.known && view.clientId != 0 && player->GetGold() == view.gold &&
           player->GetDiamond() == view.diamonds && player->GetData().Base.AccountId == view.id;
}

// Settled: in step for a quarter of a second on end, and logged in again if it reconnected.
bool Soak::Settle(uint64_t loginsBefore, uint64_t connectsBefore) {
    int steady = 0;
    const bool settled = PumpUntil(
        [&] {
            // Looked at in each frame, because the reconnect may come while this waits. With 5
            // connects and 3 logins before, a sixth connect means the view has to show at least 4
            // logins. This keeps balances left over from before the loss from passing as a
            // recovery.
            const bool reconnected = VGame::Inst()->GetSession()->GetCounters().connects > connectsBefore;
            const bool ok = InStep() && (!reconnected || View().logins > loginsBefore);
            // One frame out of step sets the count back to zero, so the ten have to be
            // consecutive.
            steady = ok ? steady + 1 : 0;
            return steady >= 10;
        },
        mOptions.settleSeconds);
    if (!settled) {
        const ServerView view = View();
        std::ostringstream why;
        why << "did not settle in " << mOptions.settleSeconds << " s: connected " << Connected()
            << ", overlay " << mOverlayUp << ", client gold " << VLocalPlayer::Inst()->GetGold()
            << " diamonds " << VLocalPlayer::Inst()->GetDiamond() << ", server gold " << view.gold
            << " diamonds " << view.diamonds << " spoken for by #" << view.clientId;
        Fail(why.str());
        for (const std::string& line : mServer->Lines()) std::fprintf(stderr, "  server: %s\n", line.c_str());
    }
    return settled;
}

// What moves the balances between faults: the server pays in, the client exchanges a diamond.
void Soak::Activity() {
    // Both amounts are drawn before the connection is looked at, so each call uses the same number
    // of draws and the seeded schedule does not shift with the client's state.
    const int gold = std::uniform_int_distribution<int>(1, 500)(mRandom);
    const int diamonds = std::uniform_int_distribution<int>(0, 3)(mRandom);
    mServer->server->Post("soak-pay " + std::to_string(gold) + " " + std::to_string(diamonds));
    mPaidGold += static_cast<uint64_t>(gold);
    if (Connected() && VLocalPlayer::Inst()->GetDiamond() >= 1) {
        VMallModule::Inst()->RequestExchange(1);
        ++mExchanges;
    }
}

void Soak::Inject(Fault fault) {
    ++mFaults[FaultName(fault)];
    VClientSession* session = VGame::Inst()->GetSession();
    // The counters are totals for the whole run, so the checks below work on differences. These
    // snapshots have to be taken before the fault is started.
    const VClientSession::Counters before = session->GetCounters();
    const uint64_t overlaysBefore = mOverlaysShown;
    const uint64_t loginsBefore = View().logins;
    const VFaultProxy::Counters proxyBefore = mProxy.GetCounters();
    // Says whether the fault has to cost the connection. Where it is false a loss is not waited
    // for, but if one happens the overlay is still required.
    bool expectLoss = true;

    switch (fault) {
        case Fault::Drop:
            mProxy.DropAll();
            break;
        case Fault::ShortStall:
            expectLoss = false;  // within the heartbeat's answer window, or just past it
            mProxy.StallClients(1.0);
            // Done during the stall on purpose: the server's payment still gets through to the
            // client, while the client's exchange request is held back until the stall ends.
            Activity();
            PumpFor(1.2);
            break;
        case Fault::LongStall:
            // Longer than a heartbeat's interval and its answer's window together: one is lost.
            mProxy.StallClients(8.0);
            PumpFor(8.2);
            break;
        case Fault::CutPacket: {
            // Between 1 and 12 bytes, so the cut can fall inside the 4-byte head or in the body
            // after it. The short wait gives the proxy time to arm the cut before the payment
            // below makes the server send something.
            mProxy.CutNextPacket(std::uniform_int_distribution<unsigned>(1, 12)(mRandom));
            PumpFor(0.05);
            Activity();  // a packet to cut
            break;
        }
        case Fault::BadLength: {
            static const uint16_t kLengths[] = {0, 1, 2, 3, 40961, 65535};
            // The first four lengths are shorter than the head itself. The length goes out low
            // byte first: 40961 is 0xa001 and is sent as 01 a0. The upper bound of the draw is the
            // last index of the table, so it must follow the table's size.
            const uint16_t length = kLengths[std::uniform_int_distribution<size_t>(0, 5)(mRandom)];
            mProxy.Inject({static_cast<unsigned char>(length & 0xff), static_cast<unsigned char>(length >> 8),
                           0x34, 0x12});
            break;
        }
        case Fault::ForgedPackets: {
            expectLoss = false;
            // A gold update whose body is two bytes short of its 64-bit value, and an opcode no
            // one registered: both released unhandled, the connection stays.
            const uint16_t gold = SCPPlayerGoldUpdate::mOpcode;
            // The length counts the head: 4 bytes of head and 6 of body make 10. The second packet
            // is 4 + 2 = 6 bytes with opcode 0xfffe.
            mProxy.Inject({10, 0, static_cast<unsigned char>(gold & 0xff),
                           static_cast<unsigned char>(gold >> 8), 1, 2, 3, 4, 5, 6});
            mProxy.Inject({6, 0, 0xfe, 0xff, 7, 7});
            // The wait takes "at least one more" so that it ends as soon as both have been
            // counted; the test after it asks for exactly one more each and so also catches a
            // packet counted twice.
            const bool counted = PumpUntil(
                [&] {
                    const VClientSession::Counters c = session->GetCounters();
                    return c.undecoded >= before.undecoded + 1 && c.unknown >= before.unknown + 1;
                },
                5);
            const VClientSession::Counters c = session->GetCounters();
            if (!counted || c.undecoded != before.undecoded + 1 || c.unknown != before.unknown + 1)
                Fail("forged packets: undecoded +" + std::to_string(c.undecoded - before.undecoded) +
                     ", unknown +" + std::to_string(c.unknown - before.unknown) + " (1 each expected)");
            if (c.connectionsLost != before.connectionsLost) Fail("forged packets dropped the connection");
            break;
        }
        case Fault::SwallowHeartbeats:
            mProxy.SwallowHeartbeats(5.0);
            PumpFor(5.2);
            break;
        case Fault::ServerRestart: {
            // While no server listens, connects are refused (the proxy stops listening too).
            const uint16_t port = mServerPort;
            const double down = std::uniform_real_distribution<double>(0.5, 2.0)(mRandom);
            // Refusal comes before the server goes down, so the client's attempts in between meet
            // a closed port. The reset joins the old server's thread and frees its port; mServer
            // is null until StartServer below, so nothing that uses it may run in this stretch.
            mProxy.Refuse(down);
            mServer.reset();
            PumpFor(down);
            if (!StartServer(port)) {
                Fail("the server did not start again");
                return;
            }
            break;
        }
        case Fault::Refuse:
            // Posted before the drop: the other way round, the client might reconnect before the
            // listener closes, and the check for a connect failure below would have nothing to
            // find.
            mProxy.Refuse(3.0);
            mProxy.DropAll();
            PumpFor(3.2);
            break;
        case Fault::ReconnectStorm: {
            const int count = std::uniform_int_distribution<int>(4, 10)(mRandom);
            // Armed before the drop, so the client's very first reconnect already counts towards
            // it. With a count of 4 the wait ends once the proxy has accepted four more
            // connections, or after 20 s.
            mProxy.DropNewConnections(count, std::uniform_real_distribution<double>(0.0, 0.3)(mRandom));
            mProxy.DropAll();
            PumpUntil([&] { return mProxy.GetCounters().accepted >= proxyBefore.accepted + count; }, 20);
            break;
        }
        default:
            break;
    }
    // A heartbeat's loss shows only when its answer's window has passed: up to 3 s after the fault.
    if (expectLoss)
        PumpUntil([&] { return session->GetCounters().connectionsLost > before.connectionsLost; }, 10);
    // Moves the balances after the fault, so that being in step again shows working traffic and
    // not merely figures that were equal before.
    Activity();
    Settle(loginsBefore, before.connects);

    const VClientSession::Counters after = session->GetCounters();
    const uint64_t losses = after.connectionsLost - before.connectionsLost;
    if (expectLoss && losses == 0) Fail(std::string(FaultName(fault)) + ": the connection was not lost");
    // Applies to each fault, also to those where a loss is allowed but not required.
    if (losses > 0 && mOverlaysShown == overlaysBefore)
        Fail(std::string(FaultName(fault)) + ": lost without the reconnect overlay");
    // These three checks make sure the client noticed the fault that was injected, and did not
    // lose the connection for some other reason.
    if (fault == Fault::BadLength && after.framingErrors == before.framingErrors)
        Fail("bad length field: no framing error counted");
    if (fault == Fault::SwallowHeartbeats && after.heartbeatsMissed == before.heartbeatsMissed)
        Fail("heartbeats swallowed: no missed heartbeat counted");
    if (fault == Fault::Refuse && after.connectFailures == before.connectFailures)
        Fail("connects refused: no connect failure counted");
    if (mOptions.verbose) {
        std::printf("soak: %6.1f s  %-32s losses %" PRIu64 ", connects %" PRIu64 ", logins %" PRIu64 "\n",
                    Since(mStart), FaultName(fault), losses, after.connects - before.connects,
                    View().logins - loginsBefore);
        std::fflush(stdout);
    }
}

// A second login of the account, from a connection of its own straight to the server.
bool Soak::LoginRaw() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server's own port, not the proxy's, so a DropAll leaves this connection open.
    addr.sin_port = htons(mServerPort);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    if (ok) {
        CSPLogin login;
        login.Request.Account = kDeviceGuid;
        login.Request.Time = static_cast<int32_t>(std::time(nullptr));
        // The sign is made from the time in the same request, so the time has to be set first.
        login.Request.Sign = VMakeLoginSign(kSalt, login.Request.Time);
        login.Request.Name = "second device";
        VByteStream stream;
        login.toStream(stream);
        // A partial send counts as a failure, and a closed connection gives an error here instead
        // of a SIGPIPE that would end the process.
        ok = send(fd, stream.Contents(), stream.Size(), MSG_NOSIGNAL) == static_cast<ssize_t>(stream.Size());
    }
    const uint64_t before = View().logins;
    ok = ok && PumpUntil([&] { return View().logins > before; }, 10);
    // Kept open so the second device stays connected, and stored even after a failed login so that
    // Run closes it.
    mRawLogin = fd;
    return ok;
}

void Soak::DuplicateLogin() {
    ++mFaults["duplicate login"];
    const std::string text = VLocalize::Inst()->GetText("duplicate_login");
    // The box may have been shown earlier in the run, so a rise in its count is what matters.
    const int boxesBefore = mBoxes[text];
    if (!LoginRaw()) {
        Fail("duplicate login: the second login was not accepted");
        return;
    }
    if (!PumpUntil([&] { return mBoxes[text] > boxesBefore; }, 10)) {
        Fail("duplicate login: no \"" + text + "\" box");
        return;
    }
    // The box shows under the daily sign-in popup when a login has just opened it (a tap there closes
    // the popup, not the box): as a player does, answer it once the popup is gone (Observe closes it).
    auto findBox = [&]() -> stage::Node* {
        for (stage::Node* child : Scene()->getChildren()) {
            auto* label = stage::test::find<stage::ui::Text>(child, "Panel_root/Panel_center/Image_bg/Label");
            if (label && label->getString() == text) return child;
        }
        return nullptr;
    };
    const bool answered = PumpUntil(
        [&] {
            // Looked up anew in each frame, since a click or a scene change can remove the node.
            // If the box outlives the click, the next frame tries again, for up to 5 s.
            stage::Node* box = findBox();
            if (!box) return true;
            if (SceneChild(VDailyRewardsView::kName)) return false;
            stage::test::click(box, "Panel_root/Panel_center/Image_bg/Panel_Single/Button_sure_single");
            return findBox() == nullptr;
        },
        5);
    if (!answered) {
        Fail("duplicate login: the box did not close on its button");
        return;
    }
    if (!PumpUntil([] { return SceneChild("VStartupView") != nullptr; }, 5))
        Fail("duplicate login: the start-up screen did not open");
    // From now on the client answers no connection outcome: a drop is neither shown nor repaired.
    const uint64_t accepted = mProxy.GetCounters().accepted;
    const uint64_t overlays = mOverlaysShown;
    mProxy.DropAll();
    PumpFor(2.0);
    if (Connected() || mProxy.GetCounters().accepted != accepted)
        Fail("duplicate login: the client connected again");
    if (mOverlaysShown != overlays) Fail("duplicate login: the reconnect overlay came after the drop");
}

int Soak::Run() {
    mStart = Clock::now();
    stage::LogRecorder::setCapacity(64);
    stage::LogRecorder::setEcho(false);
    stage::test::resetUi();
    stage::test::useResources(VT_SOAK_RESOURCES);
    VDeploySettings& deploy = VDeploySettings::Inst();
    deploy.Reset();
    // The settings go in before the app is created, because the client takes its salt, address and
    // device id from them. The port follows once the proxy has one.
    deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);
    deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
    stage::Settings::getInstance()->setStringForKey("DeviceGuid", kDeviceGuid);
    stage::Settings::getInstance()->setStringForKey("DeviceName", kDeviceName);
    VMessageBox::mShownEvent.Add([this](const std::string& text) { ++mBoxes[text]; }, this);

    // Port 0 lets the system choose. The order is fixed by the ports: the proxy needs the
    // server's, and the client is then given the proxy's instead of the server's.
    if (!StartServer(0)) return 1;
    std::string error;
    if (!mProxy.Start(mServerPort, 0, &error)) {
        std::fprintf(stderr, "soak: the proxy did not start: %s\n", error.c_str());
        return 1;
    }
    deploy.Set(VDeploySettings::kServerPort, std::to_string(mProxy.Port()));

    mApp = std::make_unique<AppDelegate>();
    if (!mApp->launch()) {
        std::fprintf(stderr, "soak: the app did not launch\n");
        return 1;
    }
    // A failure here is recorded, not returned: the loop and the duplicate login are skipped
    // because mFailures is not empty, and the shutdown and report below still run.
    if (!PumpUntil([this] { return Connected() && !SceneChild(VLoading::kName); }, 20) ||
        !stage::test::click(SceneChild("VStartupView"),
                            "login_ui/Panel_1/Panel_facebook_login/Button_quick_start")) {
        Fail("the first connect or the guest button");
    } else if (!Settle(0, 0)) {
        Fail("the first login did not settle");
    }
    // Samples from here on are the ones judged for memory, so what start-up and the first login
    // allocate does not count as growth.
    const size_t warmSample = mRss.size();

    // Faults until the last stretch, which is the duplicate login's.
    const double faultsUntil = std::max(0.0, mOptions.seconds - 8);
    std::vector<Fault> bag;
    // Checked only between faults: a 60 s run starts its last fault before second 52 and may end
    // later than 60. With 8 seconds or less no fault is injected and only the duplicate login
    // runs.
    while (mFailures.empty() && Since(mStart) < faultsUntil) {
        if (bag.empty()) {
            // Refilled only when empty, so each fault comes once before any comes again, in a new
            // order each round.
            for (int f = 0; f < static_cast<int>(Fault::Count); ++f) bag.push_back(static_cast<Fault>(f));
            std::shuffle(bag.begin(), bag.end(), mRandom);
        }
        const Fault fault = bag.back();
        bag.pop_back();
        Inject(fault);
        // Quiet time with some traffic, then the balances again.
        const double quiet = std::uniform_real_distribution<double>(0.5, 2.0)(mRandom);
        Activity();
        PumpFor(quiet);
        const VClientSession::Counters c = VGame::Inst()->GetSession()->GetCounters();
        // Counted from after the quiet time, so only a reconnect during this wait asks for a new
        // login.
        Settle(View().logins, c.connects);
    }
    // Has to be last, because it leaves the client on the start-up screen without reconnecting,
    // and no further fault could settle.
    if (mFailures.empty()) DuplicateLogin();

    // The client is stopped before its counters are read, so no packet is between received and one
    // of the five outcomes while they are added up.
    VGame::Inst()->Stop();
    const VClientSession::Counters c = VGame::Inst()->GetSession()->GetCounters();
    const uint64_t accounted = c.heartbeatAnswers + c.handled + c.undecoded + c.unknown + c.discarded;
    if (accounted != c.received)
        Fail("packets: " + std::to_string(c.received) + " received, " + std::to_string(accounted) +
             " accounted for");
    if (mRawLogin >= 0) close(mRawLogin);
    mProxy.Stop();
    mServer.reset();
    VMessageBox::mShownEvent.Remove(this);

    // Resident memory: the first quarter after the first login against the last quarter.
    std::vector<long> first, last;
    // Zero when the run ended before another sample was taken; both medians are then 0 and so is
    // the growth.
    const size_t n = mRss.size() > warmSample ? mRss.size() - warmSample : 0;
    for (size_t i = 0; i < n; ++i) {
        // A quarter is at least one sample. With 30 samples it is 7: indexes 0 to 6 go to the
        // first and 23 to 29 to the last. A single sample lands in both, which makes the growth 0.
        if (i < std::max<size_t>(1, n / 4)) first.push_back(mRss[warmSample + i].second);
        if (i >= n - std::max<size_t>(1, n / 4)) last.push_back(mRss[warmSample + i].second);
    }
    // Medians keep one unusually high or low sample from deciding the result.
    const double growthMb = (Median(last) - Median(first)) / 1024.0;
    // The least-squares trend over the same samples, in KB a minute.
    double slope = 0;
    if (n >= 2) {
        double st = 0, sr = 0, stt = 0, str = 0;
        for (size_t i = warmSample; i < mRss.size(); ++i) {
            // Time in minutes makes the slope KB a minute. Samples of 100, 110 and 120 KB at 0, 1
            // and 2 minutes give d = 3 * 5 - 3 * 3 = 6 and a slope of (3 * 350 - 3 * 330) / 6 =
            // 10.
            const double t = mRss[i].first / 60, r = static_cast<double>(mRss[i].second);
            st += t, sr += r, stt += t * t, str += t * r;
        }
        const double k = static_cast<double>(n);
        const double d = k * stt - st * st;
        // d is zero when all the samples share one time; the slope then stays 0 instead of
        // dividing by zero.
        if (d > 0) slope = (k * str - st * sr) / d;
    }
    // From four samples on, the two quarters do not overlap. Only this growth can fail the run;
    // the slope is just reported.
    if (n >= 4 && growthMb > mOptions.rssGrowthLimitMb)
        Fail("resident memory grew by " + std::to_string(growthMb) + " MB");
    // Called while the app still exists, because the report reads its session and player.
    // warmSample can equal the number of samples when none followed the first login, so it is
    // limited to the last index.
    Report(mRss.empty() ? 0 : mRss[std::min(warmSample, mRss.size() - 1)].second,
           mRss.empty() ? 0 : mRss.back().second, growthMb, slope);

    mApp.reset();
    stage::test::resetUi();
    VDeploySettings::Inst().Reset();
    return mFailures.empty() ? 0 : 1;
}

void Soak::Report(long rssStart, long rssEnd, double growthMb, double slopeKbPerMinute) {
    const VClientSession::Counters c = VGame::Inst()->GetSession()->GetCounters();
    const VFaultProxy::Counters p = mProxy.GetCounters();
    std::printf("soak: %.0f s, seed %u\n", Since(mStart), mOptions.seed);
    // Includes the duplicate login, which is counted in mFaults beside the proxy's faults.
    int total = 0;
    for (const auto& f : mFaults) total += f.second;
    std::printf("soak: faults injected: %d\n", total);
    for (const auto& f : mFaults) std::printf("soak:   %-34s %d\n", f.first.c_str(), f.second);
    // The server is gone by now; View still holds what its last pass published.
    std::printf("soak: connects %" PRIu64 ", connect failures %" PRIu64 ", connections lost %" PRIu64
                ", reconnect overlays %" PRIu64 ", logins accepted %" PRIu64 "\n",
                c.connects, c.connectFailures, c.connectionsLost, mOverlaysShown, View().logins);
    std::printf("soak: retry boxes answered %" PRIu64 ", daily sign-in popups closed %" PRIu64
                ", boxes shown:",
                mRetryBoxesAnswered, mDailyClosed);
    for (const auto& b : mBoxes) std::printf(" \"%s\" %d", b.first.c_str(), b.second);
    std::printf("\n");
    std::printf("soak: packets received %" PRIu64 ": handled %" PRIu64 ", heartbeat answers %" PRIu64
                ", undecoded %" PRIu64 ", unknown %" PRIu64 ", discarded %" PRIu64 "; framing errors %" PRIu64
                ", heartbeats missed %" PRIu64 "\n",
                c.received, c.handled, c.heartbeatAnswers, c.undecoded, c.unknown, c.discarded,
                c.framingErrors, c.heartbeatsMissed);
    std::printf("soak: proxy: %" PRIu64 " connections (%" PRIu64 " without a server), %" PRIu64
                " closed by faults, %" PRIu64 " packets passed, %" PRIu64 " heartbeats swallowed, %" PRIu64
                " cut, %" PRIu64 " injected\n",
                p.accepted, p.upstreamFailed, p.closedByFault, p.framesToClient, p.heartbeatsSwallowed,
                p.framesCut, p.injected);
    std::printf("soak: gold paid in %" PRIu64 ", exchanges %" PRIu64 "; final gold %lld, diamonds %lld\n",
                mPaidGold, mExchanges, VLocalPlayer::Inst()->GetGold(), VLocalPlayer::Inst()->GetDiamond());
    std::printf(
        "soak: resident memory %ld KB after the first login, %ld KB at the end; first to last quarter "
        "%+.1f MB, trend %+.0f KB a minute (%zu samples)\n",
        rssStart, rssEnd, growthMb, slopeKbPerMinute, mRss.size());
    std::printf("soak: %s\n", mFailures.empty() ? "ok" : "FAILED");
    for (const std::string& f : mFailures) std::printf("soak:   %s\n", f.c_str());
}

}  // namespace

// Changes only the fields that are named, so the rest keep the caller's defaults. When an option
// repeats, the later one wins, and --seconds and --minutes set the same field: "--minutes 2
// --seconds 30" runs 30 s. On false, options read before the bad one have already been stored.
bool VParseSoakArgs(const std::vector<std::string>& args, VSoakOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](double& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a number";
                return false;
            }
            char* end = nullptr;
            // Takes the next argument and moves i on, so the loop does not read the number as an
            // option.
            out = std::strtod(args[++i].c_str(), &end);
            // Rejects trailing characters such as "10x". Written as !(out >= 0) so that NaN, for
            // which every ordering comparison is false, is refused along with negative numbers.
            if (!end || *end != 0 || !(out >= 0)) {
                error = a + " needs a number";
                return false;
            }
            return true;
        };
        double number = 0;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--seconds") {
            if (!value(number)) return false;
            options.seconds = number;
        } else if (a == "--minutes") {
            if (!value(number)) return false;
            options.seconds = number * 60;
        } else if (a == "--seed") {
            if (!value(number)) return false;
            // Fractions are dropped: 7.9 gives seed 7.
            options.seed = static_cast<uint32_t>(number);
        } else if (a == "--rss-growth-mb") {
            if (!value(number)) return false;
            options.rssGrowthLimitMb = number;
        } else if (a == "--settle-seconds") {
            if (!value(number)) return false;
            options.settleSeconds = number;
        } else if (a == "--verbose" || a == "-v") {
            options.verbose = true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

std::string VSoakUsage() {
    return "soak [--seconds N | --minutes N] [--seed N] [--rss-growth-mb N] [--settle-seconds N] "
           "[--verbose]\n"
           "  Runs the app against the local game server in this process, through a proxy that injects\n"
           "  faults on a seeded schedule: dropped connections, a server that stops reading, packets cut\n"
           "  short, bad length fields, undecodable and unknown packets, swallowed heartbeats, server\n"
           "  restarts, refused connects and reconnect storms; then a second login of the same account.\n"
           "  After each fault the client must show the reconnect overlay (or the retry box, which is\n"
           "  answered yes), reconnect, log in again and hold the server's gold and diamonds. Prints the\n"
           "  figures; exits 1 when a check failed. Default 60 seconds.\n";
}

int VRunSoak(const VSoakOptions& options) {
    Soak soak(options);
    return soak.Run();
}
