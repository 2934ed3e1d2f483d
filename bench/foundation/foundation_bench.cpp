// Hand ranking on random seven-card hands, and encoding/decoding of one record through the byte stream.
// With VT_HANDS_OUT=FILE the seven-card hands are also written there, one hand a line as card codes
// (number * 4 + colour), so another evaluator can be timed on the very same hands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VFields.h"
#include "VTexasDefine.h"

namespace {
// Builds the 52 cards once, then reshuffles the whole deck for each hand and takes the first 7. No
// card repeats within a hand, though hands may share cards. The deck is not reset between hands,
// so a hand depends on the seed and on the shuffles before it.
std::vector<std::vector<VCard>> RandomHands(size_t count, uint32_t seed) {
    std::vector<VCard> deck;
    for (int color = 0; color < 4; ++color) {
        for (int number = 0; number < 13; ++number) {
            deck.emplace_back(static_cast<ECardColor>(color), static_cast<ECardNumber>(number));
        }
    }
    std::mt19937 rng(seed);
    std::vector<std::vector<VCard>> hands;
    hands.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        hands.emplace_back(deck.begin(), deck.begin() + 7);
    }
    return hands;
}

const std::vector<std::vector<VCard>>& SevenCardHands() {
    // Initialised on the first call only, so dealing and writing the file happen once and stay
    // outside the timed loops.
    static const std::vector<std::vector<VCard>> hands = [] {
        // The count must match the 4095 mask in BM_GetHandType; the fixed seed repeats the same
        // hands from run to run.
        auto dealt = RandomHands(4096, 20240601);
        if (const char* path = std::getenv("VT_HANDS_OUT")) {
            std::ofstream out(path);
            for (const auto& hand : dealt) {
                // A card with mNumber 2 and mColor 3 is written as 2 * 4 + 3 = 11. Each card but
                // the first gets a space before it.
                for (size_t i = 0; i < hand.size(); ++i)
                    out << (i ? " " : "") << hand[i].mNumber * 4 + hand[i].mColor;
                out << "\n";
            }
        }
        return dealt;
    }();
    return hands;
}

void BM_GetHandType(benchmark::State& state) {
    const auto& hands = SevenCardHands();
    size_t i = 0;
    for (auto _ : state) {
        VTexasHandTypeInfo info = VTexasHelper::GetHandType(hands[i]);
        // Keeps the compiler from dropping a ranking whose result is otherwise unused.
        benchmark::DoNotOptimize(info);
        // Wraps without a division: 4095 + 1 = 4096, and 4096 & 4095 is 0. This works only while
        // the number of hands is a power of two.
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetHandType);
}  // namespace

// About the size of a player record on the wire.
struct VBenchRecord {
    int32_t Id = 0;
    int32_t Level = 0;
    int32_t Seat = 0;
    int64_t Gold = 0;
    int64_t Diamonds = 0;
    bool Online = false;
    std::string Name;
    std::string Avatar;
    std::vector<int32_t> Items;
    V_FIELDS(Id, Level, Seat, Gold, Diamonds, Online, Name, Avatar, Items)
};

namespace {
VBenchRecord SampleRecord() {
    VBenchRecord r;
    r.Id = 1234567;
    r.Level = 42;
    r.Seat = 3;
    // Larger than 32 bits can hold, so the sample exercises the full 64-bit field.
    r.Gold = 9876543210LL;
    r.Diamonds = 250;
    r.Online = true;
    r.Name = "PlayerNumberOne";
    r.Avatar = "https://images.example.com/player/1234567.jpg";
    r.Items = {1, 2, 3, 5, 8, 13, 21, 34};
    return r;
}

void BM_EncodeRecord(benchmark::State& state) {
    // Built outside the loop, so the timing covers the stream and the encoding but not the filling
    // of the record.
    const VBenchRecord record = SampleRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        VByteStream s;  // a fresh writer per message, as the sender does
        s << record;
        bytes += s.Size();
        benchmark::DoNotOptimize(s.Contents());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeRecord);

void BM_DecodeRecord(benchmark::State& state) {
    VByteStream encoded;
    encoded << SampleRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        // Every pass reads the same encoded bytes through a new stream, so decoding starts from
        // the beginning each time.
        VByteStream view(encoded.Contents(), encoded.Size());
        VBenchRecord record;
        view >> record;
        // A failed decode is reported as an error, so it cannot pass for a fast result.
        if (view.Failed()) state.SkipWithError("decode failed");
        // Counts the bytes actually read, which gives the throughput reported after the loop.
        bytes += view.ReadPosition();
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DecodeRecord);
}  // namespace

BENCHMARK_MAIN();
