#pragma once
// One-line text of a packet's or record's fields for the server's log. Fields that carry credentials
// (the login account, which may be a build's guest key, the signature, tokens, the device IMEI) are
// shown only as their length.
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "PacketBase/VFields.h"

namespace vpackettext {

inline bool IsHidden(const std::string& name) {
    return name == "Account" || name == "Sign" || name == "Token" || name == "Imei";
}

template <class T>
void Put(std::ostringstream& os, const T& value);

template <class R, size_t... I>
void PutFields(std::ostringstream& os, const R& record, std::index_sequence<I...>) {
    const std::vector<std::string> names = VSplitFieldNames(R::FieldNames());
    const auto fields = record.Fields();
    bool first = true;
    auto one = [&](size_t i, const auto& field) {
        if (!first) os << ' ';
        first = false;
        const std::string name = i < names.size() ? names[i] : "#" + std::to_string(i);
        os << name << '=';
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
            if (IsHidden(name)) {
                os << "<" << field.size() << " bytes>";
                return;
            }
        }
        Put(os, field);
    };
    (one(I, std::get<I>(fields)), ...);
}

template <class T>
void Put(std::ostringstream& os, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        os << (value ? "true" : "false");
    } else if constexpr (std::is_enum_v<T>) {
        os << static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<T>) {
        os << static_cast<long long>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Quoted, cut at 64 bytes, control bytes escaped: the log stays one line per packet.
        os << '"';
        const size_t shown = value.size() < 64 ? value.size() : 64;
        for (size_t i = 0; i < shown; ++i) {
            const unsigned char c = static_cast<unsigned char>(value[i]);
            if (c < 0x20 || c == '"' || c == '\\' || c == 0x7f) {
                static const char hex[] = "0123456789abcdef";
                os << "\\x" << hex[c >> 4] << hex[c & 15];
            } else {
                os << value[i];
            }
        }
        if (shown < value.size()) os << "...";
        os << '"';
    } else if constexpr (VHasFieldsV<T>) {
        os << '{';
        PutFields(os, value, std::make_index_sequence<std::tuple_size_v<decltype(value.Fields())>>());
        os << '}';
    } else {
        // Vectors: their length; the log is not a dump.
        os << '[' << value.size() << ']';
    }
}

}  // namespace vpackettext

// "Name field=value ..." of a packet class with V_FIELDS.
template <class X>
std::string VPacketText(const X& packet) {
    std::ostringstream os;
    os << X::mName;
    constexpr size_t n = std::tuple_size_v<decltype(packet.Fields())>;
    if constexpr (n > 0) {
        os << ' ';
        vpackettext::PutFields(os, packet, std::make_index_sequence<n>());
    }
    return os.str();
}
