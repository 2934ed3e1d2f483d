#pragma once
// Counts heap requests made through the global operator new, which VAllocationCounter.cpp replaces.
// Link the `vt_alloc_counter` object library into a test or benchmark binary to use it.
#include <cstddef>

// Requests made on this thread while the scope is open.
struct AllocationScope {
    AllocationScope();
    ~AllocationScope();
    size_t Requests() const;
    size_t Largest() const;
};

// Requests made by every thread since the process started.
size_t VAllocationsSoFar();
