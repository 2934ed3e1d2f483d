/*
 * Draws whole numbers from a replacement function if one is set, otherwise from a Mersenne Twister
 * seeded on first use.
 */
#include "Stage/Random.h"

#include <random>

namespace stage {

namespace {
std::mt19937& engine() {
    static std::mt19937 e(std::random_device{}());
    return e;
}
std::function<int(int, int)>& source() {
    static std::function<int(int, int)> s;
    return s;
}
}  // namespace

int randomInt(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    if (source()) {
        int v = source()(lo, hi);
        // A replacement may return any number: with 1 to 6, a 9 becomes 6.
        return v < lo ? lo : (v > hi ? hi : v);
    }
    return std::uniform_int_distribution<int>(lo, hi)(engine());
}

void seedRandom(uint32_t seed) {
    engine().seed(seed);
}

void setRandomSource(std::function<int(int, int)> s) {
    source() = std::move(s);
}

}  // namespace stage
