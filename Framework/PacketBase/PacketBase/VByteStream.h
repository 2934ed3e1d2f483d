#pragma once
// The byte buffer of the wire format: a growable writer that owns its memory, or a read-only view over
// bytes somebody else owns. Little-endian, no alignment, no tags. A failed read is sticky: decoders chain
// reads and test Failed() once at the end, and a short read never touches memory outside the buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Integers, bools and enumerations with a fixed width are written as their raw bytes. No floating point
// value travels on the wire.
template <class T>
inline constexpr bool VIsWireScalar = std::is_integral_v<T> || std::is_enum_v<T>;

// The fewest bytes one value of T takes on the wire (records add theirs in VFields.h). It bounds how
// many elements the bytes left in a packet can hold.
template <class T, class = void>
struct VWireMinSize : std::integral_constant<unsigned int, 1> {};
template <class T>
struct VWireMinSize<T, std::enable_if_t<VIsWireScalar<T>>>
    : std::integral_constant<unsigned int, std::is_same_v<T, bool> ? 1u : unsigned(sizeof(T))> {};
template <>
struct VWireMinSize<std::string> : std::integral_constant<unsigned int, 4> {};
template <class T>
struct VWireMinSize<std::vector<T>> : std::integral_constant<unsigned int, 2> {};

class VByteStream {
public:
    VByteStream() { Resize(512); }
    VByteStream(const void* data, unsigned int length)
        : mData(static_cast<unsigned char*>(const_cast<void*>(data))),
          mCapacity(length),
          mSize(length),
          mReadOnly(true) {}
    ~VByteStream() { FreeBuffer(); }
    VByteStream(const VByteStream&) = delete;
    VByteStream& operator=(const VByteStream&) = delete;

    void FreeBuffer() {
        if (!mReadOnly) std::free(mData);
        mData = nullptr;
        mCapacity = mReadPos = mSize = 0;
        mReadOnly = false;
        mFailed = false;
    }

    const unsigned char* Contents() const { return mData; }
    unsigned int Size() const { return mSize; }
    unsigned int Capacity() const { return mCapacity; }
    unsigned int ReadPosition() const { return mReadPos; }
    unsigned int Remaining() const { return mSize - mReadPos; }
    bool IsReadOnly() const { return mReadOnly; }
    // True once any read has failed; stays true.
    bool Failed() const { return mFailed; }

    static unsigned int Align(unsigned int x, unsigned int a) { return (x + a - 1) / a * a; }
    static unsigned int Clamp(unsigned int x, unsigned int lo, unsigned int hi) {
        return x < lo ? lo : (x > hi ? hi : x);
    }

    // Grows to hold at least n bytes: n rounded up to 64, plus a spare of capacity/8 (64..256).
    // Sizes are worked out in 64 bits so that a request near 4 GiB cannot wrap into a small block;
    // a request that cannot be met leaves the buffer as it was, and Write checks the room it got.
    void Resize(unsigned int n) {
        if (mReadOnly) return;
        const uint64_t need = (uint64_t{n} + 63) / 64 * 64;
        if (mCapacity >= need) return;
        const unsigned int spare = Clamp(Align(mCapacity / 8, 64), 64, 256);
        const uint64_t capacity = need + spare;
        if (capacity > UINT32_MAX) return;
        auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
        if (block == nullptr) return;
        if (mSize > 0) std::memcpy(block, mData, mSize);
        std::free(mData);
        mData = block;
        mCapacity = static_cast<unsigned int>(capacity);
    }

    // ---- writing ----
    void Write(const void* bytes, unsigned int length) {
        if (mReadOnly || length == 0) return;
        if (length > UINT32_MAX - mSize) return;
        if (mCapacity - mSize < length) Resize(mSize + length);
        if (mCapacity - mSize < length) return;
        std::memcpy(mData + mSize, bytes, length);
        mSize += length;
    }

    template <class T, std::enable_if_t<VIsWireScalar<T>, int> = 0>
    void Write(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            const unsigned char byte = value ? 1 : 0;
            Write(&byte, 1);
        } else {
            Write(&value, sizeof(T));
        }
    }

    void Write(const std::string& text) {
        const uint32_t length = static_cast<uint32_t>(text.size());
        Write(length);
        if (length > 0) Write(text.data(), length);
    }

    // The count is 16 bits on the wire: writers keep vectors within 65535 elements.
    template <class T>
    void Write(const std::vector<T>& values) {
        const uint16_t count = static_cast<uint16_t>(values.size());
        Write(count);
        for (const T& value : values) *this << value;
    }

    // Overwrites bytes already written (the packet head's length); the size does not change.
    bool Put(unsigned int pos, const void* bytes, unsigned int length) {
        if (mReadOnly || pos > mSize || length > mSize - pos) return false;
        if (length > 0) std::memcpy(mData + pos, bytes, length);
        return true;
    }

    // ---- reading ----
    bool Read(void* bytes, unsigned int length) {
        if (length > Remaining()) return Fail();
        if (length > 0) std::memcpy(bytes, mData + mReadPos, length);
        mReadPos += length;
        return true;
    }

    // Takes the next length bytes in place (no copy); null, with the failure state set, when fewer
    // remain. Lets a decoder check a count against the bytes left before it allocates anything.
    const unsigned char* ReadView(unsigned int length) {
        if (length > Remaining()) {
            Fail();
            return nullptr;
        }
        const unsigned char* view = mData + mReadPos;
        mReadPos += length;
        return view;
    }

    // A bool is one byte on the wire; any byte other than 0 reads as true.
    template <class T, std::enable_if_t<VIsWireScalar<T>, int> = 0>
    bool Read(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            unsigned char byte = 0;
            const bool ok = Read(byte);
            value = byte != 0;
            return ok;
        } else {
            if (sizeof(T) > Remaining()) {
                value = T();
                return Fail();
            }
            std::memcpy(&value, mData + mReadPos, sizeof(T));
            mReadPos += sizeof(T);
            return true;
        }
    }

    // A length of 0 leaves the target as it was.
    bool Read(std::string& text) {
        uint32_t length = 0;
        if (!Read(length)) return false;
        if (length == 0) return true;
        if (length > Remaining()) return Fail();
        text.assign(reinterpret_cast<const char*>(mData + mReadPos), length);
        mReadPos += length;
        return true;
    }

    // Appends to what the vector holds. The reservation is capped by what the bytes left can hold, so a
    // hostile count cannot size an allocation. An element that fails stops the loop; a failure from an
    // earlier read does not (the flag stays set either way).
    template <class T>
    bool Read(std::vector<T>& values) {
        uint16_t count = 0;
        if (!Read(count)) return false;
        if (count == 0) return true;
        const unsigned int elementBytes = VWireMinSize<T>::value > 0 ? VWireMinSize<T>::value : 1;
        const unsigned int most = Remaining() / elementBytes;
        values.reserve(values.size() + (count < most ? count : most));
        const bool failedBefore = mFailed;
        mFailed = false;
        for (uint16_t i = 0; i < count; ++i) {
            T value{};
            *this >> value;
            if (mFailed) return false;
            values.push_back(std::move(value));
        }
        mFailed = failedBefore;
        return true;
    }

    // ---- chaining ----
    template <class T, std::enable_if_t<VIsWireScalar<T>, int> = 0>
    VByteStream& operator<<(const T& value) {
        Write(value);
        return *this;
    }
    VByteStream& operator<<(const std::string& text) {
        Write(text);
        return *this;
    }
    template <class T>
    VByteStream& operator<<(const std::vector<T>& values) {
        Write(values);
        return *this;
    }
    template <class T, std::enable_if_t<VIsWireScalar<T>, int> = 0>
    VByteStream& operator>>(T& value) {
        Read(value);
        return *this;
    }
    VByteStream& operator>>(std::string& text) {
        Read(text);
        return *this;
    }
    template <class T>
    VByteStream& operator>>(std::vector<T>& values) {
        Read(values);
        return *this;
    }

private:
    bool Fail() {
        mFailed = true;
        return false;
    }

    unsigned char* mData = nullptr;
    unsigned int mCapacity = 0;
    unsigned int mReadPos = 0;
    unsigned int mSize = 0;
    bool mReadOnly = false;
    bool mFailed = false;
};
