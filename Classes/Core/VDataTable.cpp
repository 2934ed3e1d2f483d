/*
 * Turns XML table files into rows and fills number patterns taken from them. A file's bytes are
 * parsed in memory and each child element of the root goes to the caller's function, which reads
 * attributes through Text, Int and Float; these give a default instead of failing. FillPattern
 * stands apart from the reading: it takes a pattern to pieces and hands snprintf only a format
 * rebuilt from checked parts, so table text never acts as a format string.
 */
#include "Core/VDataTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Stage/Files.h"

namespace VDataTable {

bool ForEachRow(const std::string& file, const RowFn& row) {
    return ForEachRowOfData(stage::FileUtils::getInstance()->getDataFromFile(file), row);
}

// The document lives only for this call, so a row function must copy what it needs and not keep
// the element. An empty row function is allowed and leaves just the check that the data parses. A
// root without children still returns true, with no rows.
bool ForEachRowOfData(const std::vector<uint8_t>& data, const RowFn& row) {
    if (data.empty()) return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(reinterpret_cast<const char*>(data.data()), data.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        if (row) row(*e);
    return true;
}

std::string Text(const tinyxml2::XMLElement& row, const char* name) {
    const char* v = row.Attribute(name);
    return v ? std::string(v) : std::string();
}

// Reads 64 bits first so that a value too large for 32 bits is clamped instead of being lost:
// 3000000000 becomes 2147483647.
int32_t Int(const tinyxml2::XMLElement& row, const char* name) {
    int64_t v = 0;
    if (row.QueryInt64Attribute(name, &v) != tinyxml2::XML_SUCCESS) return 0;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

float Float(const tinyxml2::XMLElement& row, const char* name) {
    float v = 0;
    if (row.QueryFloatAttribute(name, &v) != tinyxml2::XML_SUCCESS) return 0;
    return std::isfinite(v) ? v : 0.0f;
}

namespace {
constexpr int kMaxField = 64;  // bound for width and precision: frame names are short

// Reads a run of digits, bounded; returns the value or -1 when there is none.
int ReadNumber(const std::string& s, size_t& i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Digits past the bound are still consumed but no longer added, so a long run cannot
        // overflow. For "999" v goes 9, 99, then stays at 99, and 64 is returned.
        if (v <= kMaxField) v = v * 10 + (s[i] - '0');
        ++i;
    }
    return v > kMaxField ? kMaxField : v;
}
}  // namespace

// Walks the pattern once, with i at the start of the current piece and j scanning ahead through a
// conversion. For "%s_%02d" and 7, "%s" is copied as text, then "%02d" gives flag 0 and width 2,
// so the result is "%s_07".
std::string FillPattern(const std::string& pattern, int value) {
    std::string out;
    out.reserve(pattern.size() + 8);
    bool filled = false;
    size_t i = 0;
    const size_t n = pattern.size();
    while (i < n) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::string flags;
        // strchr also finds the terminating zero of its search text, so a zero byte in the pattern
        // has to be excluded separately.
        while (j < n && std::strchr("-+ 0#", pattern[j]) && pattern[j] != '\0') {
            // Each flag is kept once, which bounds the length of the rebuilt format.
            if (flags.find(pattern[j]) == std::string::npos) flags += pattern[j];
            ++j;
        }
        const int width = ReadNumber(pattern, j);
        int precision = -1;
        bool hasPrecision = false;
        if (j < n && pattern[j] == '.') {
            ++j;
            hasPrecision = true;
            precision = ReadNumber(pattern, j);
            // A dot with no digits means precision 0, as in printf.
            if (precision < 0) precision = 0;
        }
        // Length modifiers: "h" and "hh" narrow the value as printf would; the wider ones change
        // nothing for an int.
        int narrow = 0;
        for (int k = 0; k < 2 && j < n && std::strchr("hljztL", pattern[j]) && pattern[j] != '\0'; ++k, ++j)
            if (pattern[j] == 'h') ++narrow;
        const char conv = j < n ? pattern[j] : '\0';
        const bool integer = conv != '\0' && std::strchr("diouxX", conv);
        if (filled || !integer) {
            // Not ours to expand: copy the text of the conversion as it stands.
            const size_t end = j < n ? j + 1 : n;
            out.append(pattern, i, end - i);
            i = end;
            continue;
        }
        std::string format = "%";
        // C leaves '#' undefined for d and i, so it is dropped there.
        for (char f : flags)
            if (!(f == '#' && (conv == 'd' || conv == 'i'))) format += f;
        if (width >= 0) format += std::to_string(width);
        if (hasPrecision) format += "." + std::to_string(precision);
        format += conv;
        // Width and precision are at most 64 each, so the longest result, with sign or prefix,
        // fits easily.
        char buf[3 * kMaxField + 16];
        int len;
        if (conv == 'd' || conv == 'i') {
            int v = value;
            // One h keeps the low 16 bits: 70000 prints as 4464.
            if (narrow == 1) v = static_cast<short>(value);
            if (narrow == 2) v = static_cast<signed char>(value);
            len = std::snprintf(buf, sizeof buf, format.c_str(), v);
        } else {
            // A negative value wraps as it does in printf: -1 with %u prints 4294967295.
            unsigned v = static_cast<unsigned>(value);
            if (narrow == 1) v = static_cast<unsigned short>(value);
            if (narrow == 2) v = static_cast<unsigned char>(value);
            len = std::snprintf(buf, sizeof buf, format.c_str(), v);
        }
        if (len > 0) out.append(buf, std::min<size_t>(static_cast<size_t>(len), sizeof buf - 1));
        filled = true;
        i = j + 1;
    }
    return out;
}

}  // namespace VDataTable
