#pragma once
// The app against the table server, in one process: a fresh app over the packaged resources logs in as
// a guest through its start-up screen, and the local game server runs on its own thread with the table
// server attached, recording the table's own view with every table packet it sends.
//
// Everything runs on the fake clock. The server's clocks are 0 except the bots' thinking time and the
// turn clock, so nothing happens on the table unless the test steps the clock (Step) or acts: the run
// is the same on every machine. After each step the test waits until the client has handled every
// table packet the server sent (Drained); frames are stepped without sleeping, with a bound in real
// time that only turns a hang into a failure.
//
// With every table packet the client handles, after the table module's own handlers, the module's
// mirror of the table is compared with the server's view recorded with that packet. On every pass of
// its loop the server is audited: the chips on the table plus the gold of everyone who ever sat there
// add up to what they were given.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VLoading.h"
#include "VAppAgainstServer.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerAccounts.h"
#include "VServerTables.h"

inline std::string CardText(const std::vector<VCard>& cards) {
    return VCardText(cards);
}

inline bool SameCards(const std::vector<VCard>& a, const std::vector<VCard>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const VCard& x, const VCard& y) {
               return x.mColor == y.mColor && x.mNumber == y.mNumber;
           });
}

inline std::string Describe(const VTableView& v) {
    std::ostringstream os;
    os << "state " << v.state << " hand " << v.handNumber << " dealer " << v.dealerSlot << " sb "
       << v.smallBlindSlot << " bb " << v.bigBlindSlot << " turn " << v.turnSlot << " pots";
    for (int64_t p : v.pots) os << ' ' << p;
    os << " board " << CardText(v.board);
    for (const VTableSeatView& s : v.seats) {
        os << " | " << s.slot << " #" << s.player.accountId << " chips " << s.chips << " bet " << s.streetBet
           << (s.inHand ? " in" : "") << (s.folded ? " folded" : "") << (s.allIn ? " allin" : "")
           << (s.left ? " left" : "") << " [" << CardText(s.holeCards) << "]";
    }
    return os.str();
}

inline std::string DescribeMirror() {
    const VGameModule* m = VGameModule::Inst();
    const VTexasGameTableSnapshot& s = m->GetSnapshot();
    const VTableHand& h = m->GetHand();
    std::ostringstream os;
    os << "state " << s.StateType << " dealer " << h.DealerSlot << " sb " << h.SmallBlindSlot << " bb "
       << h.BigBlindSlot << " turn " << h.TurnSlot << " pots";
    for (long long p : h.Pots) os << ' ' << p;
    os << " board " << CardText(h.CommonCards) << " own [" << CardText(h.HoleCards) << "] local "
       << s.LocalSlot;
    for (const VTexasGamePlayerData& p : s.Players)
        os << " | " << p.Slot << " #" << p.Player.Base.AccountId << " chips "
           << static_cast<long long>(p.SeatChip) << " bet " << h.GetStreetBet(p.Slot);
    return os.str();
}

// Where the table module's mirror differs from the server's view of the table; empty when it agrees.
// Between two hands (no hand, or the count-down) the last hand's cards are not compared: the server
// keeps them until the next deal and its snapshot leaves them out, the mirror shows them until the deal.
// The own cards are those the server dealt the local player into this hand (`dealt`, remembered from
// earlier views): they stay the player's when it stands up mid-hand or sits again at another seat.
inline std::string Disagreement(const VTableView& v, int32_t localAccount, const std::vector<VCard>& dealt) {
    const VGameModule* m = VGameModule::Inst();
    const VTexasGameTableSnapshot& s = m->GetSnapshot();
    const VTableHand& h = m->GetHand();
    std::ostringstream d;
    if (s.RoomId != v.roomId) d << "room " << s.RoomId << " against " << v.roomId << "; ";
    if (s.MaxPlayerNum != v.seatCount) d << "seats " << s.MaxPlayerNum << " against " << v.seatCount << "; ";

    int occupied = 0;
    int serverLocal = -1;
    for (int slot = 0; slot < VTableHand::kMaxSeats; ++slot) {
        const VTableSeatView* seat = v.Seat(slot);
        const bool taken = seat != nullptr && !seat->left;
        const VTexasGamePlayerData* p = m->GetPlayerData(slot);
        occupied += taken ? 1 : 0;
        if (taken && seat->player.accountId == localAccount) serverLocal = slot;
        if (taken != (p != nullptr)) {
            d << "seat " << slot << (taken ? " is missing" : " should be empty") << "; ";
        } else if (p != nullptr) {
            if (p->Player.Base.AccountId != seat->player.accountId)
                d << "seat " << slot << " account " << p->Player.Base.AccountId << " against "
                  << seat->player.accountId << "; ";
            if (p->Player.Base.Name != seat->player.name)
                d << "seat " << slot << " name \"" << p->Player.Base.Name << "\" against \""
                  << seat->player.name << "\"; ";
            if (p->SeatChip != seat->chips)
                d << "seat " << slot << " chips " << static_cast<long long>(p->SeatChip) << " against "
                  << seat->chips << "; ";
        }
        const long long bet = seat != nullptr ? seat->streetBet : 0;
        if (h.GetStreetBet(slot) != bet)
            d << "seat " << slot << " street bet " << h.GetStreetBet(slot) << " against " << bet << "; ";
        // Cards the client may see: its own, and the others' only once they are shown.
        if (p != nullptr && slot != s.LocalSlot) {
            const bool backs = std::all_of(p->HandCards.begin(), p->HandCards.end(),
                                           [](const VCard& c) { return !c.IsValid(); });
            if (!backs && !(seat->shown && SameCards(p->HandCards, seat->holeCards)))
                d << "seat " << slot << " shows [" << CardText(p->HandCards) << "] unshown; ";
        }
    }
    if (static_cast<int>(s.Players.size()) != occupied)
        d << s.Players.size() << " seat entries for " << occupied << " players; ";
    if (s.LocalSlot != serverLocal) d << "local seat " << s.LocalSlot << " against " << serverLocal << "; ";

    const std::vector<long long> pots(v.pots.begin(), v.pots.end());
    if (h.Pots != pots) d << "pots differ; ";
    if (h.TurnSlot != v.turnSlot) d << "turn " << h.TurnSlot << " against " << v.turnSlot << "; ";
    if (h.DealerSlot != v.dealerSlot) d << "dealer " << h.DealerSlot << " against " << v.dealerSlot << "; ";
    if (h.SmallBlindSlot >= 0 && (h.SmallBlindSlot != v.smallBlindSlot || h.BigBlindSlot != v.bigBlindSlot))
        d << "blinds " << h.SmallBlindSlot << "/" << h.BigBlindSlot << " against " << v.smallBlindSlot << "/"
          << v.bigBlindSlot << "; ";

    const bool betweenHands = v.state == VTableState_Idle || v.state == VTableState_CountDown;
    // With no hand dealt the mirror may still show the last hand's state (0), count-down or result.
    const bool stateAgrees = s.StateType == v.state ||
                             (v.state == VTableState_Idle &&
                              (s.StateType == VTableState_CountDown || s.StateType == VTableState_Result));
    if (!stateAgrees) d << "table state " << s.StateType << " against " << v.state << "; ";
    if (!betweenHands) {
        if (!SameCards(h.CommonCards, v.board))
            d << "board [" << CardText(h.CommonCards) << "] against [" << CardText(v.board) << "]; ";
        const bool known = h.HoleCards.empty() || SameCards(h.HoleCards, dealt);
        if (!known) d << "own cards [" << CardText(h.HoleCards) << "] against [" << CardText(dealt) << "]; ";
        // Seated in the hand, the player has its cards.
        const VTableSeatView* own = serverLocal >= 0 ? v.Seat(serverLocal) : nullptr;
        if (own != nullptr && own->inHand && !SameCards(h.HoleCards, own->holeCards))
            d << "own cards [" << CardText(h.HoleCards) << "] against the seat's ["
              << CardText(own->holeCards) << "]; ";
    }
    return d.str();
}

// The hands shown at a showdown are the live hands, as the server holds them.
inline std::string ShownDisagreement(const VTableView& v) {
    std::ostringstream d;
    const VTableHand& h = VGameModule::Inst()->GetHand();
    size_t live = 0;
    for (const VTableSeatView& s : v.seats) live += s.shown ? 1 : 0;
    if (h.ShownHands.size() != live) d << h.ShownHands.size() << " hands shown for " << live << "; ";
    for (const VTexasGamePlayerHand& shown : h.ShownHands) {
        const VTableSeatView* seat = v.Seat(shown.Slot);
        if (seat == nullptr || !seat->shown || !SameCards(shown.HandCards, seat->holeCards))
            d << "seat " << shown.Slot << " shown as [" << CardText(shown.HandCards) << "]; ";
    }
    return d.str();
}

class TableRoadFixture : public VAppAgainstServer {
protected:
    static constexpr const char* kSalt = "test-salt-0123456";  // 17 characters
    static constexpr int kRoom = 1;
    static constexpr double kBotSeconds = 1;
    static constexpr int kTurnSeconds = 15;

    // One table packet as the server sent it, with its view of the table at that moment.
    struct Recorded {
        uint16_t opcode = 0;
        std::vector<unsigned char> bytes;
        VTableView view;
    };

    TableRoadFixture() {
        options.salt = kSalt;
        options.deviceGuid = "guid-table-road";
        options.fakeClockStart = 1700000000;
        options.keepServerLog = false;  // OnServerLine reads what the tests need
        options.tables = true;
        options.startServer = false;  // a test starts it (StartServer) once it has set `config`
    }

    void TearDown() override {
        if (hooked) {
            VPacketFactory& factory = VGame::Inst()->GetSession()->GetPacketFactory();
            for (const auto& item : factory.Items()) factory.GetPacketItem(item.first)->handlers.Remove(this);
        }
        VAppAgainstServer::TearDown();
    }

    // One 9-seat room with five bots; a test may change `config` before it starts the server.
    static VServerConfig NineSeats() {
        VServerConfig config = VDefaultServerConfig();
        VRoomRules room;
        room.id = kRoom;
        room.seats = 9;
        room.bigBlind = 20;
        room.minBuyin = 200;  // short stacks: all-ins, side pots and busted seats are common
        room.maxBuyin = 800;
        room.bots = 5;
        config.rooms = {room};
        config.timing.turnSeconds = kTurnSeconds;
        config.timing.countDownSeconds = 0;
        config.timing.resultSeconds = 0;
        config.timing.botSeconds = kBotSeconds;
        config.timing.timeoutsToStand = 2;
        config.startGold = 200000;
        config.botGold = 100000000;
        return config;
    }

    // The table server over `config`, dealing from `seed`.
    void StartServer(uint64_t seed) {
        mStartGold = config.startGold;
        mBotGold = config.botGold;
        options.roomConfig = config;
        options.seed = seed;
        VAppAgainstServer::StartServer();
    }
    void WireServer() override {
        tables->SetRecorder(
            [this](int, const VPacket& packet, const VTableView& view) { OnRecorded(packet, view); });
        server->AddCommand("sync", [this](const std::vector<std::string>& words, std::string&) {
            mSyncAsked = words.size() == 2 ? std::stoll(words[1]) : 0;
            return true;
        });
        // After the table server's own ticker: the tables have done what was due.
        server->AddTicker([this] {
            Audit();
            mSyncDone.store(mSyncAsked);
        });
    }

    // ---- frames ----

    // Frames until `done` holds; false after `realSeconds` of real time (a hang, not a wait). Unlike
    // Pump it looks before the first frame and does not sleep between frames: the run is the same
    // on every machine.
    template <class F>
    bool PumpUntil(F done, double realSeconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            stage::Director::getInstance()->step(0.025f);
            std::this_thread::yield();
        }
    }
    static stage::Node* SceneChild(const char* name) {
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        return scene ? scene->getChildByName(name) : nullptr;
    }

    // The app starts, connects and logs in as a guest through its start-up screen.
    void LogIn() {
        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(PumpUntil([] {
            return VGame::Inst()->GetSession()->IsConnected() && SceneChild("VStartupView") &&
                   !SceneChild(VLoading::kName);
        }));
        ASSERT_TRUE(stage::test::click(SceneChild("VStartupView"),
                                       "login_ui/Panel_1/Panel_facebook_login/Button_quick_start"));
        ASSERT_TRUE(PumpUntil([] {
            return !SceneChild("VStartupView") && VLocalPlayer::Inst()->GetState() == PlayerState_Hall &&
                   VLocalPlayer::Inst()->GetAccountId() != 0;
        }));
        localAccount = VLocalPlayer::Inst()->GetAccountId();
        mLocalAccount.store(localAccount);
        // The clock jumps by whole turns here; the heartbeat is tested on its own.
        VGame::Inst()->GetSession()->SetHeartBeatInterval(0);
        Hook();
    }

    // ---- the server's side ----

    // The server has done what the clock made due (and queued its packets); then the client has
    // handled every table packet sent so far.
    void Sync() {
        const long long n = ++mSyncNext;
        server->Post("sync " + std::to_string(n));
        ASSERT_TRUE(PumpUntil([&] { return mSyncDone.load() >= n; }))
            << "the server did not answer sync " << n;
        Drained();
    }
    void Drained() {
        ASSERT_TRUE(PumpUntil([this] {
            std::lock_guard<std::mutex> lock(mMutex);
            return mRecorded.empty();
        })) << "table packets did not arrive";
    }
    // The clock moves on and the server does what came due.
    void Step(double seconds) {
        VClock::AdvanceSeconds(seconds);
        Sync();
    }

    int Refusals() const { return mRefusals.load(); }
    // The result of the last sit-down answer (-1 before any).
    int LastSitResult() const { return mLastSitResult.load(); }
    int SitAnswers() const { return mSitAnswers.load(); }
    std::vector<std::string> AuditFailures() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAuditFailures;
    }
    int HandsAudited() const { return mHandsAudited.load(); }
    int64_t ServerGoldOfLocal() const { return mLocalGold.load(); }
    int BotRefusals() const { return mBotRefusals.load(); }
    // The audit stops before the player leaves: a table that closes takes its bots' chips with it.
    void StopAudit() { mAuditOn.store(false); }

    // ---- the client's side ----

    // Mirror disagreements so far (the first few are kept whole).
    std::vector<std::string> disagreements;
    int disagreementCount = 0;
    int packetsCompared = 0;
    // The server's view with the last table packet handled.
    VTableView lastView;
    std::map<uint16_t, int> handled;  // table packets handled, by opcode
    int ownPolls = 0;                 // turns given to the local seat
    int ownActions = 0;               // actions of the local seat the table announced
    int handsPlayed = 0;              // results of hands the local seat was dealt into
    int ownStandUps = 0;
    std::function<void(uint16_t opcode, const VPacket& packet)> onTablePacket;

    VServerConfig config = NineSeats();
    int32_t localAccount = 0;
    bool hooked = false;

private:
    // What the table sends about the table (everything but the answers to requests).
    static bool FromTheTable(uint16_t op) {
        static const std::set<uint16_t> ops = {
            SCPChatText::mOpcode,
            SCPChatFace::mOpcode,
            SCPEmoji::mOpcode,
            SCPChatVoice::mOpcode,
            SCPGamePlayerChipUpdate::mOpcode,
            SCPGameNextBlindsNotify::mOpcode,
            SCPGameBlindsUpdate::mOpcode,
            SCPTexasGameTableSnapshot::mOpcode,
            SCPTexasPlayerSitDown::mOpcode,
            SCPTexasPlayerStandUp::mOpcode,
            SCPTexasRoundCountDown::mOpcode,
            SCPTexasPreFlop::mOpcode,
            SCPTexasFlopRound::mOpcode,
            SCPTexasTurnRound::mOpcode,
            SCPTexasRiverRound::mOpcode,
            SCPTexasPollingMenu::mOpcode,
            SCPTexasCall::mOpcode,
            SCPTexasFold::mOpcode,
            SCPTexasCheck::mOpcode,
            SCPTexasRaise::mOpcode,
            SCPTexasUpdatePots::mOpcode,
            SCPTexasPlayerHands::mOpcode,
            SCPTexasRoundResult::mOpcode,
            SCPPlayerLeave::mOpcode,
            SCPBrokeSupplyNotify::mOpcode,
        };
        return ops.count(op) != 0;
    }

    // Server thread.
    void OnRecorded(const VPacket& packet, const VTableView& view) {
        const uint16_t op = packet.Opcode();
        std::lock_guard<std::mutex> lock(mMutex);
        if (!FromTheTable(op)) {
            // Gold updates and the owner's switches also go out as direct answers, which are not recorded.
            if (op != SCPPlayerGoldUpdate::mOpcode && op != SCPLockRoomResponse::mOpcode &&
                op != SCPEnableChatResponse::mOpcode)
                mAuditFailures.push_back(std::string("recorded an answer: ") + packet.Name());
            return;
        }
        Recorded r;
        r.opcode = op;
        VByteStream s;
        packet.toStream(s);
        r.bytes.assign(s.Contents(), s.Contents() + s.Size());
        r.view = view;
        mRecorded.push_back(std::move(r));
    }
    void OnServerLine(const std::string& line) override {
        if (line.find(" refused: ") != std::string::npos) ++mRefusals;
        const size_t at = line.find("SCPTexasPlayerSitDownResponse Result=");
        if (at != std::string::npos) {
            mLastSitResult.store(
                std::atoi(line.c_str() + at + std::string("SCPTexasPlayerSitDownResponse Result=").size()));
            ++mSitAnswers;
        }
    }
    // Server thread, once per loop pass: nothing lost, nothing made.
    void Audit() {
        if (const VServerAccount* a = server->Accounts().Find(static_cast<int32_t>(mLocalAccount.load())))
            mLocalGold.store(a->data.Base.Gold);
        if (!mAuditOn.load()) return;
        if (const int32_t local = mLocalAccount.load()) mSeen.emplace(local, false);
        int64_t onTables = 0;
        for (int32_t id : tables->RoomIds()) {
            const VServerTable* table = tables->FindTable(id);
            const VTableView v = table->View();
            int64_t chips = 0;
            for (const VTableSeatView& s : v.seats) {
                chips += s.chips + s.streetBet;
                mSeen.emplace(s.player.accountId, s.player.bot);
            }
            for (int64_t p : v.pots) chips += p;
            onTables += chips;
            std::ostringstream why;
            if (chips != v.chipsIn - v.chipsOut)
                why << "table " << id << " holds " << chips << " chips, brought " << v.chipsIn << " took "
                    << v.chipsOut;
            if (v.handNumber != mLastHand[id]) {
                mLastHand[id] = v.handNumber;
                ++mHandsAudited;
            }
            mBotRefusals.store(table->BotRefusals());
            if (!why.str().empty()) Fail(why.str() + ": " + Describe(v));
        }
        int64_t gold = 0;
        int64_t given = 0;
        for (const auto& seen : mSeen) {
            // Bots keep their gold with the table server, players theirs in the account store.
            const int32_t id = static_cast<int32_t>(seen.first);
            const VServerAccount* a = server->Accounts().Find(id);
            const int64_t botGold = seen.second ? tables->BotGold(id) : -1;
            if (a == nullptr && botGold < 0) continue;
            gold += a ? a->data.Base.Gold : botGold;
            given += seen.second ? mBotGold : mStartGold;
        }
        if (onTables + gold != given) {
            std::ostringstream why;
            why << "chips on the tables " << onTables << " plus gold " << gold << " is not the " << given
                << " given";
            Fail(why.str());
        }
    }
    void Fail(const std::string& why) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mAuditFailures.size() < 20) mAuditFailures.push_back(why);
    }

    // Main thread: every packet the client handles, after the modules' handlers.
    void Hook() {
        VPacketFactory& factory = VGame::Inst()->GetSession()->GetPacketFactory();
        for (const auto& item : factory.Items()) {
            const uint16_t op = item.first;
            factory.GetPacketItem(op)->handlers.Add([this, op](VPacket const* p) { OnClientPacket(op, *p); },
                                                    this);
        }
        hooked = true;
    }
    void OnClientPacket(uint16_t op, const VPacket& packet) {
        if (!FromTheTable(op)) return;
        Recorded r;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mRecorded.empty()) {
                ADD_FAILURE() << "a table packet the server did not record: " << packet.Name();
                return;
            }
            r = std::move(mRecorded.front());
            mRecorded.pop_front();
        }
        VByteStream s;
        packet.toStream(s);
        const std::vector<unsigned char> bytes(s.Contents(), s.Contents() + s.Size());
        if (r.opcode != op || r.bytes != bytes) {
            ADD_FAILURE() << "the client got " << packet.Name() << " where the server recorded opcode "
                          << r.opcode;
            return;
        }
        ++packetsCompared;
        ++handled[op];
        if (op == SCPTexasPlayerStandUp::mOpcode) {
            const VTableSeatView* seat =
                lastView.Seat(static_cast<const SCPTexasPlayerStandUp&>(packet).Slot);
            if (seat != nullptr && seat->player.accountId == localAccount) ++ownStandUps;
        }
        lastView = r.view;
        const int local = VGameModule::Inst()->GetSnapshot().LocalSlot;
        if (op == SCPTexasPollingMenu::mOpcode && local >= 0 &&
            static_cast<const SCPTexasPollingMenu&>(packet).Slot == local)
            ++ownPolls;
        if (local >= 0 && (op == SCPTexasCall::mOpcode || op == SCPTexasCheck::mOpcode ||
                           op == SCPTexasFold::mOpcode || op == SCPTexasRaise::mOpcode)) {
            int slot = -1;
            if (op == SCPTexasCall::mOpcode) slot = static_cast<const SCPTexasCall&>(packet).Slot;
            if (op == SCPTexasCheck::mOpcode) slot = static_cast<const SCPTexasCheck&>(packet).Slot;
            if (op == SCPTexasFold::mOpcode) slot = static_cast<const SCPTexasFold&>(packet).Slot;
            if (op == SCPTexasRaise::mOpcode) slot = static_cast<const SCPTexasRaise&>(packet).Slot;
            if (slot == local) ++ownActions;
        }
        if (op == SCPTexasRoundResult::mOpcode && local >= 0) {
            const VTableSeatView* seat = r.view.Seat(local);
            if (seat != nullptr && seat->inHand) ++handsPlayed;
        }
        // The cards the local player was dealt into this hand, as the server holds them.
        if (r.view.handNumber != mDealtHand) {
            mDealtHand = r.view.handNumber;
            mDealt.clear();
        }
        for (const VTableSeatView& seat : r.view.seats)
            if (seat.player.accountId == localAccount && seat.inHand) mDealt = seat.holeCards;
        std::string d = Disagreement(r.view, localAccount, mDealt);
        if (op == SCPTexasPlayerHands::mOpcode) d += ShownDisagreement(r.view);
        if (!d.empty()) {
            ++disagreementCount;
            if (disagreements.size() < 12)
                disagreements.push_back(std::string("after ") + packet.Name() + ": " + d + "\n  server: " +
                                        Describe(r.view) + "\n  mirror: " + DescribeMirror());
        }
        if (onTablePacket) onTablePacket(op, packet);
    }

    std::mutex mMutex;
    std::deque<Recorded> mRecorded;
    std::vector<std::string> mAuditFailures;
    std::atomic<long long> mSyncDone{0};
    long long mSyncAsked = 0;  // server thread
    long long mSyncNext = 0;   // main thread
    std::atomic<int> mRefusals{0};
    std::atomic<int> mLastSitResult{-1};
    std::atomic<int> mSitAnswers{0};
    std::atomic<int32_t> mLocalAccount{0};
    std::atomic<int64_t> mLocalGold{-1};
    std::atomic<int> mHandsAudited{0};
    std::atomic<int> mBotRefusals{0};
    std::atomic<bool> mAuditOn{true};
    int64_t mStartGold = 0;  // what each player and each bot was given
    int64_t mBotGold = 0;
    // Server thread: everyone who sat at a table (bot or not), and each table's last hand.
    std::map<int32_t, bool> mSeen;
    std::map<int32_t, int> mLastHand;
    // Main thread: the cards dealt to the local player in hand mDealtHand.
    int mDealtHand = -1;
    std::vector<VCard> mDealt;
};
