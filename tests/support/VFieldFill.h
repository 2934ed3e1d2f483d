#pragma once
// Test support for any type that declares its fields with V_FIELDS (records and packets):
//
//   VFieldFiller::Filled<T>()   a T whose every field, recursively, holds a distinct non-default value;
//   VFieldDiff(a, b)            the paths ("Base.Name", "Players[1].Slot") of the fields that differ;
//   VFieldSame(a, b)            the paths of the fields that are equal.
//
// Values: integers of every width come from one running counter (the top byte of wider integers is set
// too, so a field written narrower than it is read loses information and is caught); bools are flipped;
// strings are "s<counter>"; vectors get two filled elements; cards are distinct valid cards; nested
// declared types are filled field by field. A type the rules do not cover gets a hook found by
// argument-dependent lookup:
//
//   void VFillCustom(VFieldFiller& filler, MyType& value);   // may call filler.FillFields(value)
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "PacketBase/VFields.h"
#include "VCard.h"

class VFieldFiller;

namespace vfieldfill_detail {
struct NoHook {};
void VFillCustom(VFieldFiller&, NoHook&);  // declared only so the hook's name is known

template <class T, class = void>
struct HasHook : std::false_type {};
template <class T>
struct HasHook<T, std::void_t<decltype(VFillCustom(std::declval<VFieldFiller&>(), std::declval<T&>()))>>
    : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

template <class>
inline constexpr bool kAlwaysFalse = false;

inline std::string Join(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
}
}  // namespace vfieldfill_detail

class VFieldFiller {
public:
    explicit VFieldFiller(uint32_t start = 1) : mCounter(start) {}

    template <class T>
    static T Filled(uint32_t start = 1) {
        T value{};
        VFieldFiller(start).Fill(value);
        return value;
    }

    template <class T>
    void Fill(T& value) {
        if constexpr (vfieldfill_detail::HasHook<T>::value) {
            VFillCustom(*this, value);
        } else if constexpr (std::is_same_v<T, VCard>) {
            const uint32_t index = mCards++ % 52;
            value = VCard(static_cast<ECardColor>(index % 4), static_cast<ECardNumber>(index / 4));
        } else if constexpr (std::is_same_v<T, bool>) {
            value = !value;
        } else if constexpr (std::is_integral_v<T>) {
            value = NextInt(value);
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            value = static_cast<T>(NextInt(static_cast<U>(value)));
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = "s" + std::to_string(mCounter++);
        } else if constexpr (vfieldfill_detail::IsVector<T>::value) {
            value.clear();
            for (int i = 0; i < 2; ++i) {
                typename T::value_type element{};
                Fill(element);
                value.push_back(std::move(element));
            }
        } else if constexpr (VHasFieldsV<T>) {
            FillFields(value);
        } else {
            static_assert(vfieldfill_detail::kAlwaysFalse<T>,
                          "no fill rule: declare V_FIELDS or a VFillCustom hook");
        }
    }

    // Fills the declared fields only (for hooks that handle the rest of a type themselves).
    template <class T>
    void FillFields(T& value) {
        std::apply([&](auto&... field) { (Fill(field), ...); }, value.Fields());
    }

    // The next integer of type T, never equal to `current` and never 0.
    template <class T>
    T NextInt(T current) {
        for (;;) {
            const uint64_t c = mCounter++;
            uint64_t bits = c & 0xFF;
            if constexpr (sizeof(T) > 1) {
                constexpr unsigned kTopShift = 8 * (sizeof(T) - 1);
                bits = (c & ((uint64_t(1) << kTopShift) - 1)) | (uint64_t(0xA5) << kTopShift);
            }
            const T v = static_cast<T>(bits);
            if (v != current && v != T(0)) return v;
        }
    }

    uint32_t Counter() const { return mCounter; }

private:
    uint32_t mCounter;
    uint32_t mCards = 0;
};

namespace vfieldfill_detail {
template <class TA, class Leaf, size_t... I>
void WalkTuple(const TA& fa, const TA& fb, const std::string& path, const std::vector<std::string>& names,
               Leaf& leaf, std::index_sequence<I...>);

// Calls leaf(path, equal) for every leaf field: scalars, strings, cards, types with a hook, and vectors
// whose sizes differ or that are both empty; equal-sized vectors are compared element by element.
template <class T, class Leaf>
void Walk(const T& a, const T& b, const std::string& path, Leaf& leaf) {
    if constexpr (IsVector<T>::value) {
        if (a.size() != b.size() || a.empty()) {
            leaf(path, a.size() == b.size());
            return;
        }
        for (size_t i = 0; i < a.size(); ++i) Walk(a[i], b[i], path + "[" + std::to_string(i) + "]", leaf);
    } else if constexpr (VHasFieldsV<T> && !std::is_same_v<T, VCard> && !HasHook<T>::value) {
        const std::vector<std::string> names = VSplitFieldNames(T::FieldNames());
        const auto fa = a.Fields();
        const auto fb = b.Fields();
        constexpr size_t kCount = std::tuple_size_v<std::decay_t<decltype(fa)>>;
        WalkTuple(fa, fb, path, names, leaf, std::make_index_sequence<kCount>{});
    } else {
        leaf(path, a == b);
    }
}

template <class TA, class Leaf, size_t... I>
void WalkTuple(const TA& fa, const TA& fb, const std::string& path, const std::vector<std::string>& names,
               Leaf& leaf, std::index_sequence<I...>) {
    auto name = [&](size_t i) { return Join(path, i < names.size() ? names[i] : "#" + std::to_string(i)); };
    (void)name;  // unused when the type declares no fields
    (Walk(std::get<I>(fa), std::get<I>(fb), name(I), leaf), ...);
}

template <class T>
std::vector<std::string> Collect(const T& a, const T& b, bool wantEqual) {
    std::vector<std::string> out;
    auto leaf = [&](const std::string& path, bool equal) {
        if (equal == wantEqual) out.push_back(path);
    };
    Walk(a, b, std::string(), leaf);
    return out;
}
}  // namespace vfieldfill_detail

template <class T>
std::vector<std::string> VFieldDiff(const T& a, const T& b) {
    return vfieldfill_detail::Collect(a, b, false);
}

template <class T>
std::vector<std::string> VFieldSame(const T& a, const T& b) {
    return vfieldfill_detail::Collect(a, b, true);
}
