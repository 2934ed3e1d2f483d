// Decoding speed of the two largest everyday messages, a full 9-seat table snapshot and a 50-entry
// rank list, as the session does it: create, decode, release. Reports bytes per second and heap
// allocations per decode.
#include <benchmark/benchmark.h>

#include <string>

#include "VPacketCatalogue.h"

// Heap requests so far through operator new (replaced in allocation_counter.cpp).
size_t AllocationsSoFar();

namespace {

// The caller owns the returned stream. DecodeBench deletes it only after its loop, because the
// data pointer it decodes from belongs to this stream.
VByteStream* EncodeOnce(const VPacket& packet) {
    auto* s = new VByteStream();
    packet.toStream(*s);
    return s;
}

// Derives the varying fields from i, so a run always decodes the same bytes. For i = 8: account
// 100008, Sex 1 + 0 = 1, VipLevel 8 % 5 = 3, and Gold 123456789 * 9 = 1111111101, multiplied in 64
// bits.
VPlayerBaseData Player(int i) {
    VPlayerBaseData base;
    base.AccountId = 100000 + i;
    base.Name = "Player_" + std::to_string(i) + "_name";
    base.Icon = "https://avatars.example.com/player/" + std::to_string(100000 + i) + ".jpg";
    base.Sex = static_cast<int8_t>(1 + i % 2);
    base.Gold = 123456789LL * (i + 1);
    base.Diamond = 500 + i;
    base.Level = 10 + i;
    base.VipLevel = i % 5;
    base.FieldSign = "good luck at the tables";
    return base;
}

SCPTexasGameTableSnapshot FullTable() {
    SCPTexasGameTableSnapshot packet;
    VTexasGameTableSnapshot& t = packet.Snapshot;
    t.BigBlind = 200;
    t.MinBuyin = 4000;
    t.MaxBuyin = 40000;
    t.MaxPlayerNum = 9;
    t.RoomId = 7001;
    t.StateType = 4;
    t.TurnSlot = 3;
    t.TurnTimeLeft = 12;
    t.LocalSlot = 0;
    t.DealerSlot = 5;
    t.Pots = {12000, 3400, 800, 200};
    for (int seat = 0; seat < 9; ++seat) {
        VTexasGamePlayerData p;
        p.Player.Base = Player(seat);
        p.Player.Chip = 20000 + seat;
        // Five cards but four colours: the fifth, c = 4, wraps back to colour 0, while the numbers
        // run from 8 to 12 without repeating.
        for (int c = 0; c < 5; ++c) {
            p.Player.Statistics.BestHand.emplace_back(static_cast<ECardColor>(c % 4),
                                                      static_cast<ECardNumber>(8 + c));
        }
        p.Player.Statistics.WinTimes = 100 + seat;
        p.Slot = seat;
        p.SeatChip = 15000 + seat;
        p.StreetBet = 400;
        p.Playing = true;
        p.HandCards = {VCard(ECardColor_Heart, ECardNumber_A), VCard(ECardColor_Spade, ECardNumber_K)};
        t.Players.push_back(p);
    }
    for (int c = 0; c < 4; ++c)
        t.CommonCards.emplace_back(static_cast<ECardColor>(c), static_cast<ECardNumber>(c));
    t.OwnerId = 100000;
    t.TableTime = 3600;
    return packet;
}

SCPRankList RankList() {
    SCPRankList packet;
    for (int i = 0; i < 50; ++i) {
        VRankData r;
        r.Rank = i + 1;
        r.AccountId = 200000 + i;
        r.Name = "Ranked_" + std::to_string(i);
        r.Icon = "https://avatars.example.com/player/" + std::to_string(200000 + i) + ".jpg";
        // The LL keeps the arithmetic in 64 bits, as these amounts do not fit in 32. They fall by
        // 1000 per entry, so the list is in descending order like its ranks.
        r.Amount = 9876543210LL - i * 1000;
        r.LastRank = i + 3;
        packet.Ranks.push_back(r);
    }
    // Own repeats a listed entry: index 17 is rank 18, account 200017. The list must be filled
    // before this line.
    packet.Own = packet.Ranks[17];
    packet.RankType = 0;
    return packet;
}

// X supplies the static CreatePacket, so the decoded type is that of the sample. The sample is
// built and encoded before the loop, which leaves only create, decode and release in the timing.
template <class X>
void DecodeBench(benchmark::State& state, const X& sample) {
    VByteStream* encoded = EncodeOnce(sample);
    const unsigned char* data = encoded->Contents();
    const unsigned int size = encoded->Size();
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = AllocationsSoFar();
        VPacket* packet = X::CreatePacket();
        // A new stream each time starts reading at the first byte again; one shared stream would
        // be used up after the first decode.
        VByteStream view(data, size);
        const bool ok = packet->FromStream(view);
        benchmark::DoNotOptimize(ok);
        packet->Release();
        // Read after Release so that the whole life of the packet is covered. The counter counts
        // requests only, so the frees do not lower the figure.
        allocations += AllocationsSoFar() - before;
        if (!ok) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["bytes"] = size;
    // The divisor falls back to 1 when no iteration ran, which avoids dividing by zero.
    state.counters["allocs_per_decode"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    delete encoded;
}

void BM_DecodeNineSeatSnapshot(benchmark::State& state) {
    DecodeBench(state, FullTable());
}
void BM_DecodeFiftyEntryRankList(benchmark::State& state) {
    DecodeBench(state, RankList());
}

// The table is built once, outside the timing; the stream is created and destroyed inside it. The
// bytes are summed per iteration, so the total needs no multiplication by the iteration count,
// unlike in DecodeBench.
void BM_EncodeNineSeatSnapshot(benchmark::State& state) {
    const SCPTexasGameTableSnapshot table = FullTable();
    size_t bytes = 0;
    for (auto _ : state) {
        VByteStream s;
        table.toStream(s);
        bytes += s.Size();
        benchmark::DoNotOptimize(s.Contents());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_DecodeNineSeatSnapshot);
BENCHMARK(BM_DecodeFiftyEntryRankList);
BENCHMARK(BM_EncodeNineSeatSnapshot);
