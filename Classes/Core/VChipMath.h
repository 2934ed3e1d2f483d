#pragma once
// Chip arithmetic that saturates at the ends of 64 bits instead of overflowing, for amounts that come
// from the server and may be anything.
#include <climits>

inline long long VChipAdd(long long a, long long b) {
    long long r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? LLONG_MAX : LLONG_MIN;
    return r;
}

inline long long VChipSub(long long a, long long b) {
    long long r = 0;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? LLONG_MAX : LLONG_MIN;
    return r;
}

inline long long VChipMul(long long a, long long b) {
    long long r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
    return r;
}
