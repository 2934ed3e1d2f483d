// The lobby idle at 40 frames a second (its button effects looping, the ticker at rest), and the
// lobby while a notice crosses the ticker: time and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VHallView.h"
#include "Stage/ActionManager.h"
#include "Stage/Director.h"
#include "Stage/Testing/UITesting.h"
#include "Table/VEffect.h"
#include "VAllocationCounter.h"

namespace {

using namespace stage;

VHallView* openLobby() {
    test::resetUi();
    test::useResources(APP_RESOURCES);
    test::runEmptyScene();
    VLocalize::Inst()->Init();
    VEffect::Inst()->Init();
    VPlayerData me;
    me.Base.AccountId = 1001;
    me.Base.Name = "Guest 1001";
    me.Base.Gold = 30000;
    me.Base.Diamond = 500;
    me.Base.Level = 3;
    me.Base.Exp = 40;
    me.Base.ExpUpgrade = 300;
    me.Base.VipLevel = 1;
    VLocalPlayer::Inst()->SetData(me);
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    return VHallView::Open();
}

void lobbyFrames(benchmark::State& state, bool ticker) {
    test::TempWritableFolder folder;
    VHallView* lobby = openLobby();
    if (!lobby) {
        state.SkipWithError("the lobby did not open");
        return;
    }
    // A notice long enough to cross the ticker for the whole run.
    if (ticker) lobby->AddNotifyMessages(std::string(4000, 'x'));
    Director* d = Director::getInstance();
    for (int i = 0; i < 40; ++i) d->step(0.025f);  // warm up: the effects' first cycles, the pool
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        const size_t before = VAllocationsSoFar();
        d->step(0.025f);
        allocations += static_cast<long>(VAllocationsSoFar() - before);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations) / double(frames ? frames : 1));
    state.counters["running_actions"] = double(d->getActionManager()->getNumberOfRunningActions());
    lobby->Close();
    test::resetUi();
}

void BM_LobbyIdleFrame(benchmark::State& state) {
    lobbyFrames(state, false);
}
void BM_LobbyFrameWithTheTickerMoving(benchmark::State& state) {
    lobbyFrames(state, true);
}

BENCHMARK(BM_LobbyIdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyFrameWithTheTickerMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
