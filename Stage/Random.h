#pragma once
// The engine's random number source, replaceable for tests.
#include <cstdint>
#include <functional>

namespace stage {

// A whole number from lo to hi, both included.
int randomInt(int lo, int hi);
// Seeds the default source.
void seedRandom(uint32_t seed);
// Replaces the source (null restores the default); it receives lo and hi.
void setRandomSource(std::function<int(int, int)> source);

}  // namespace stage
