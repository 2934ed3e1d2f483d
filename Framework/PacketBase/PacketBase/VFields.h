#pragma once
// One declaration of a record's or packet's fields, in wire order, from which encoding, decoding,
// comparison and the tests' value fillers are all derived:
//
//     struct VSetting {
//         bool Flag = false;
//         int Number = 0;
//         V_FIELDS(Flag, Number)
//     };
//
// Fields() returns a tuple of references; FieldNames() the declaration as written (for diagnostics).
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "PacketBase/VByteStream.h"

// clang-format off
#define V_FIELDS(...)                                                 \
    auto Fields() { return std::tie(__VA_ARGS__); }                   \
    auto Fields() const { return std::tie(__VA_ARGS__); }             \
    static constexpr const char* FieldNames() { return #__VA_ARGS__; }
// clang-format on

// The names of a FieldNames() list, in order, without the spaces around them; none for an empty list.
inline std::vector<std::string> VSplitFieldNames(const char* names) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        const size_t first = current.find_first_not_of(" \t\n");
        const size_t last = current.find_last_not_of(" \t\n");
        if (first != std::string::npos) out.push_back(current.substr(first, last - first + 1));
        current.clear();
    };
    for (const char* p = names; *p != '\0'; ++p) {
        if (*p == ',') {
            flush();
        } else {
            current += *p;
        }
    }
    flush();
    return out;
}

template <class T, class = void>
struct VHasFields : std::false_type {};
template <class T>
struct VHasFields<T, std::void_t<decltype(std::declval<const T&>().Fields())>> : std::true_type {};

template <class T>
inline constexpr bool VHasFieldsV = VHasFields<T>::value;

template <class R>
void VWriteFields(VByteStream& s, const R& record) {
    std::apply([&s](const auto&... field) { (void(s << field), ...); }, record.Fields());
}

// Stops at the first failed field; the stream's failure flag tells the caller.
template <class R>
bool VReadFields(VByteStream& s, R& record) {
    std::apply([&s](auto&... field) { ((s.Failed() ? void() : void(s >> field)), ...); }, record.Fields());
    return !s.Failed();
}

template <class Tuple>
struct VFieldsMinSize;
template <class... F>
struct VFieldsMinSize<std::tuple<F...>>
    : std::integral_constant<unsigned int, (0u + ... + VWireMinSize<std::decay_t<F>>::value)> {};
template <class R>
struct VWireMinSize<R, std::enable_if_t<VHasFieldsV<R>>>
    : VFieldsMinSize<decltype(std::declval<const R&>().Fields())> {};

// Records: fields one after the other, nested records inline.
template <class R, std::enable_if_t<VHasFieldsV<R>, int> = 0>
VByteStream& operator<<(VByteStream& s, const R& record) {
    VWriteFields(s, record);
    return s;
}
template <class R, std::enable_if_t<VHasFieldsV<R>, int> = 0>
VByteStream& operator>>(VByteStream& s, R& record) {
    VReadFields(s, record);
    return s;
}

// Field-wise equality of two declared values (records compare their nested records the same way).
template <class R, std::enable_if_t<VHasFieldsV<R>, int> = 0>
bool operator==(const R& a, const R& b) {
    return a.Fields() == b.Fields();
}
template <class R, std::enable_if_t<VHasFieldsV<R>, int> = 0>
bool operator!=(const R& a, const R& b) {
    return !(a == b);
}
