#pragma once
// The receive buffer of the session: a bip buffer. Bytes live in up to two contiguous regions, A and
// B; B, when open, starts at the block's first byte and holds bytes that came after all of A's. The
// free space handed out for writing is always contiguous, so a socket read can land in it directly.
// Not thread-safe: one thread owns it at a time.
#include <cstdint>

class VRingBuffer {
public:
    VRingBuffer() = default;
    ~VRingBuffer();
    VRingBuffer(const VRingBuffer&) = delete;
    VRingBuffer& operator=(const VRingBuffer&) = delete;

    // Allocates the block; the content starts empty.
    void Allocate(unsigned int size);
    // Discards the content and keeps the block.
    void Reset();

    unsigned int GetSize() const { return mASize + mBSize; }
    unsigned int GetCapacity() const { return static_cast<unsigned int>(mBufferEnd - mBufferStart); }

    // Writing from a socket: GetSpace() first (it settles the region and may open B), then
    // GetBuffer(), then IncrementWritten() with what was written there.
    unsigned int GetSpace();
    unsigned char* GetBuffer() const { return mBStart ? mBStart + mBSize : mAStart + mASize; }
    void IncrementWritten(unsigned int n);

    // All or nothing.
    bool Write(const void* bytes, unsigned int n);
    bool Read(void* out, unsigned int n);
    // Discards up to n bytes from the front.
    void Remove(unsigned int n);

    unsigned int GetContiguiousBytes() const { return mASize > 0 ? mASize : mBSize; }
    unsigned char* GetBufferStart() const { return mASize > 0 ? mAStart : mBStart; }
    void AllocateB() { mBStart = mBufferStart; }

    unsigned int GetAFreeSpace() const { return static_cast<unsigned int>(mBufferEnd - mAStart) - mASize; }
    unsigned int GetSpaceBeforeA() const { return static_cast<unsigned int>(mAStart - mBufferStart); }
    unsigned int GetBFreeSpace() const {
        return mBStart ? static_cast<unsigned int>(mAStart - mBStart) - mBSize : 0;
    }

    // For inspection.
    const unsigned char* GetBlock() const { return mBufferStart; }
    const unsigned char* GetAStart() const { return mAStart; }
    unsigned int GetASize() const { return mASize; }
    const unsigned char* GetBStart() const { return mBStart; }
    unsigned int GetBSize() const { return mBSize; }

private:
    // Takes up to n bytes from the front (copying them to out unless it is null), then normalises.
    void Consume(void* out, unsigned int n);
    // Once A is empty, B's bytes become region A at the block's start.
    void Normalise();

    unsigned char* mBufferStart = nullptr;
    unsigned char* mBufferEnd = nullptr;
    unsigned char* mAStart = nullptr;
    unsigned int mASize = 0;
    unsigned char* mBStart = nullptr;
    unsigned int mBSize = 0;
};
