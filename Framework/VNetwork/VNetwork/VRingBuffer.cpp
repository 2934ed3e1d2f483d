/*
 * Keeps received bytes in order in one malloc'd block without wrapping any region. Writes extend
 * region A until the gap before it is larger than the room behind it, then go to region B at the
 * block's start. Reads drain A first, and once A is empty B takes its place.
 */
#include "VNetwork/VRingBuffer.h"

#include <cstdlib>
#include <cstring>

VRingBuffer::~VRingBuffer() {
    std::free(mBufferStart);
}

void VRingBuffer::Allocate(unsigned int size) {
    std::free(mBufferStart);
    mBufferStart = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    mBufferEnd = mBufferStart + size;
    Reset();
}

void VRingBuffer::Reset() {
    mAStart = mBufferStart;
    mASize = 0;
    mBStart = nullptr;
    mBSize = 0;
}

unsigned int VRingBuffer::GetSpace() {
    if (!mBStart) {
        const unsigned int afterA = GetAFreeSpace();
        // With 100 bytes and A holding 20 from offset 60, 20 are free behind A and 60 before it,
        // so B opens and 60 is returned.
        if (afterA >= GetSpaceBeforeA()) return afterA;
        AllocateB();
    }
    return GetBFreeSpace();
}

void VRingBuffer::IncrementWritten(unsigned int n) {
    if (mBStart) {
        mBSize += n;
    } else {
        mASize += n;
    }
}

bool VRingBuffer::Write(const void* bytes, unsigned int n) {
    if (!mBufferStart) return false;
    if (!mBStart && GetAFreeSpace() < GetSpaceBeforeA()) AllocateB();
    // Once B is open, writes must go there even if A has room behind it; otherwise newer bytes
    // would be read before B's.
    if (mBStart) {
        if (n > GetBFreeSpace()) return false;
        if (n > 0) std::memcpy(mBStart + mBSize, bytes, n);
        mBSize += n;
    } else {
        if (n > GetAFreeSpace()) return false;
        if (n > 0) std::memcpy(mAStart + mASize, bytes, n);
        mASize += n;
    }
    return true;
}

bool VRingBuffer::Read(void* out, unsigned int n) {
    if (!mBufferStart || GetSize() < n) return false;
    Consume(out, n);
    return true;
}

void VRingBuffer::Remove(unsigned int n) {
    if (!mBufferStart) return;
    Consume(nullptr, n);
}

void VRingBuffer::Consume(void* out, unsigned int n) {
    auto* dst = static_cast<unsigned char*>(out);
    const unsigned int fromA = n < mASize ? n : mASize;
    if (fromA > 0) {
        if (dst) {
            std::memcpy(dst, mAStart, fromA);
            dst += fromA;
        }
        mAStart += fromA;
        mASize -= fromA;
    }
    unsigned int rest = n - fromA;
    if (rest > mBSize) rest = mBSize;
    if (rest > 0) {
        if (dst) std::memcpy(dst, mBStart, rest);
        mBStart += rest;
        mBSize -= rest;
    }
    Normalise();
}

void VRingBuffer::Normalise() {
    if (mASize > 0) return;
    if (mBSize > 0) {
        // The ranges can overlap, hence memmove.
        if (mBStart != mBufferStart) std::memmove(mBufferStart, mBStart, mBSize);
        mAStart = mBufferStart;
        mASize = mBSize;
    } else {
        mAStart = mBufferStart;
        mASize = 0;
    }
    mBStart = nullptr;
    mBSize = 0;
}
