// A recorded 9-seat hand replayed through the table screen at 40 frames a second on the stand-in.
//
// The hand is recorded first from the local server's table engine (seeded, nine seats, the local
// player at seat 3 playing by the bots' strategy): every packet the table sends the local player,
// with the frame it was sent in, from the snapshot to the next hand's count-down (which comes after
// the screen's reset, 5 s after the result). The replay hands each frame's packets to the session's packet
// factory, as the session would, and then runs the frame; both are timed together.
//
// Goals: the mean work per frame at most 1% of the 25 ms budget (250 us), the worst frame at most 10%
// (2.5 ms), and an idle frame at the table no heap allocation at all. The figures are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "App/VGame.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "PacketBase/VByteStream.h"
#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Director.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"
#include "Table/VEffect.h"
#include "Table/VGameView.h"
#include "VAllocationCounter.h"
#include "VClock.h"
#include "VServerTable.h"

namespace {

constexpr int kLocalId = 42;
constexpr int kLocalSeat = 3;
constexpr float kFrame = 0.025f;

struct Recorded {
    int frame = 0;
    std::vector<unsigned char> bytes;  // head included
};

class Bank : public VServerTable::Bank {
public:
    int64_t TakeChips(VServerTable&, int32_t, int64_t wanted) override { return wanted; }
    void CashOut(VServerTable&, int32_t, int64_t) override {}
    void Busted(VServerTable&, int32_t) override {}
};

std::vector<unsigned char> Encode(const VPacket& packet) {
    VByteStream s;
    packet.toStream(s);
    return std::vector<unsigned char>(s.Contents(), s.Contents() + s.Size());
}

// The packets of one hand at a nine-seat table as the local player receives them.
std::vector<Recorded> RecordHand(int* frames) {
    VFakeClockScope clock(1800000000);
    Bank bank;
    VRoomRules room;
    room.id = 1;
    room.seats = 9;
    room.bigBlind = 20;
    VTableTiming timing;
    timing.botSeconds = 0.5;
    VServerTable table(1001, room, timing, 17, &bank);
    table.Join(kLocalId);
    for (int slot = 0; slot < 9; ++slot) {
        VTablePlayer p;
        p.accountId = slot == kLocalSeat ? kLocalId : 900000 + slot;
        p.name = slot == kLocalSeat ? "Me" : "Bot " + std::to_string(slot);
        p.bot = true;  // the local seat plays by the bots' strategy too
        table.SitDown(p, slot, 4000, true, 4000);
    }
    table.TakeMessages();  // the sit-downs: the snapshot below holds them
    std::vector<Recorded> out;
    SCPTexasGameTableSnapshot snapshot;
    snapshot.Snapshot = table.Snapshot(kLocalId);
    out.push_back({0, Encode(snapshot)});
    int countDowns = 0, endFrame = -1;
    for (int frame = 1; frame < 40 * 600 && (endFrame < 0 || frame <= endFrame); ++frame) {
        VClock::AdvanceSeconds(kFrame);
        table.Advance();
        for (const VTableMessage& m : table.TakeMessages()) {
            if (m.account != kLocalId) continue;
            out.push_back({frame, Encode(*m.packet)});
            // The next hand's count-down comes after the screen's reset (5 s after the result).
            if (dynamic_cast<const SCPTexasRoundCountDown*>(m.packet.get()) && ++countDowns == 2)
                endFrame = frame;
        }
    }
    *frames = endFrame;
    return out;
}

void Boot() {
    stage::test::resetUi();
    stage::test::useResources(APP_RESOURCES);
    stage::Director::getInstance()->setAnimationInterval(kFrame);
    stage::test::runEmptyScene();
    VLocalize::Inst()->Init();
    VEffect::Inst()->Clear();
    VEffect::Inst()->Init();
    stage::Settings::getInstance()->setBoolForKey("Effect", true);
    static bool started = false;  // the modules register their handlers once
    if (!started) {
        VGame::Inst()->mStartEvent();
        started = true;
    }
    VPlayerData me;
    me.Base.AccountId = kLocalId;
    me.Base.Name = "Me";
    VLocalPlayer::Inst()->SetData(me);
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    VFriend::Inst()->SetFriendRefreshTime(VHelper::GetTime());
    // The app has read its list of pictures long before a table opens (its scene files not).
    stage::Sprite::create(VGameView::kDefaultAvatar);
    stage::Director::getInstance()->step(kFrame);
}

void Dispatch(const std::vector<unsigned char>& bytes) {
    const unsigned short opcode = static_cast<unsigned short>(bytes[2] | (bytes[3] << 8));
    VGame::Inst()->GetSession()->GetPacketFactory().Dispatch(opcode, bytes.data(),
                                                             static_cast<unsigned int>(bytes.size()));
}

void BM_ReplayNineSeatHand(benchmark::State& state) {
    int frames = 0;
    const std::vector<Recorded> hand = RecordHand(&frames);
    double meanMicros = 0, worstMicros = 0, openingMicros = 0, worstInHandMicros = 0;
    size_t idleAllocations = 0, packets = 0;
    for (auto _ : state) {
        Boot();
        stage::Director* d = stage::Director::getInstance();
        size_t next = 0;
        double opening = 0;
        double total = 0, worst = 0;
        for (int frame = 0; frame <= frames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            while (next < hand.size() && hand[next].frame <= frame) Dispatch(hand[next++].bytes);
            d->step(kFrame);
            const double micros =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            total += micros;
            if (frame == 0)
                opening = micros;
            else
                worst = std::max(worst, micros);
        }
        packets = next;
        meanMicros = total / (frames + 1);
        worstMicros = std::max(worst, opening);
        openingMicros = opening;
        worstInHandMicros = worst;
        // Idle at the table: nothing arrives, nothing moves.
        for (int i = 0; i < 80; ++i) d->step(kFrame);
        size_t idle = 0;
        for (int i = 0; i < 400; ++i) {
            AllocationScope scope;
            d->step(kFrame);
            idle = std::max(idle, scope.Requests());
        }
        idleAllocations = idle;
        if (!VGameView::mControl.GetView()) state.SkipWithError("the table screen did not open");
        VGameView::mControl.CloseView();
        stage::test::resetUi();
    }
    state.counters["frames"] = frames + 1;
    state.counters["packets"] = static_cast<double>(packets);
    state.counters["mean_us"] = meanMicros;
    state.counters["worst_us"] = worstMicros;
    state.counters["opening_us"] = openingMicros;
    state.counters["worst_in_hand_us"] = worstInHandMicros;
    state.counters["idle_allocs"] = static_cast<double>(idleAllocations);
    std::printf(
        "replayed %zu packets over %d frames: mean %.1f us per frame (goal <= 250), worst %.1f us "
        "(goal <= 2500: the opening frame %.1f us, the worst frame after it %.1f us), idle frame %zu "
        "heap allocations (goal 0)\n",
        packets, frames + 1, meanMicros, worstMicros, openingMicros, worstInHandMicros, idleAllocations);
}
BENCHMARK(BM_ReplayNineSeatHand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {
// Opening a nine-seat table: the screen's two scene files, nine seats and seventeen chip stacks.
void BM_OpenNineSeatTable(benchmark::State& state) {
    Boot();
    for (auto _ : state) {
        VGameView* view = VGameView::create();
        view->retain();
        VGameModule::Inst()->SetMaxPlayerNum(9);
        view->SetRoomInfo(1, 0, 20, 9);
        view->release();
        stage::Director::getInstance()->step(kFrame);
    }
    stage::test::resetUi();
}
BENCHMARK(BM_OpenNineSeatTable)->Unit(benchmark::kMicrosecond);
}  // namespace
