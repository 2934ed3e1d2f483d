/*
 * Counts heap requests by replacing the global operator new and delete over malloc; callers take
 * the difference of two readings.
 */
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
size_t gAllocations = 0;
}

size_t AllocationsSoFar() {
    return gAllocations;
}

void* operator new(size_t size) {
    ++gAllocations;
    // A request for 0 bytes asks malloc for 1, because malloc(0) may return null, which would
    // throw here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
