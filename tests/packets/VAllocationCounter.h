#pragma once
// Counts the heap requests made through operator new on this thread while a scope is open (the test
// binary replaces the global operator new, in allocation_counter.cpp).
#include <cstddef>

struct AllocationScope {
    AllocationScope();
    ~AllocationScope();
    size_t Requests() const;
    size_t Largest() const;
};
