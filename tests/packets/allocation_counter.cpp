/*
 * Replaces the global operator new and delete with malloc and free, counting requests per thread
 * while gTracking is set. Opening a scope zeroes both counters; they stay readable until the next
 * scope opens on that thread.
 */
#include <algorithm>
#include <cstdlib>
#include <new>

#include "VAllocationCounter.h"

namespace {
thread_local bool gTracking = false;
thread_local size_t gRequests = 0;
thread_local size_t gLargest = 0;
}  // namespace

AllocationScope::AllocationScope() {
    gRequests = gLargest = 0;
    gTracking = true;
}
AllocationScope::~AllocationScope() {
    gTracking = false;
}
size_t AllocationScope::Requests() const {
    return gRequests;
}
size_t AllocationScope::Largest() const {
    return gLargest;
}

void* operator new(size_t size) {
    if (gTracking) {
        ++gRequests;
        gLargest = std::max(gLargest, size);
    }
    // malloc(0) may return null without having failed, so a zero size asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
