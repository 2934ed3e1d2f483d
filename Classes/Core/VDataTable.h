#pragma once
// Reading of the XML data tables loaded at start-up (texts, effects, faces, emoji).
//
// A table is the child elements of the document's root, in document order, whatever the element
// names; every value is an attribute. A missing text reads as an empty text, a missing or unreadable
// number as 0. Frame-name patterns from the tables are filled without handing them to printf.
//
// A row type declares its columns once, as a static member function:
//     static auto Columns() {
//         return std::make_tuple(VDataTable::Column("id", &VFaceData::id), ...);
//     }
// and ReadTable<Row> fills one Row per element from them; nothing else names the attributes.
#include <tinyxml2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace VDataTable {

using RowFn = std::function<void(const tinyxml2::XMLElement& row)>;

// Reads the whole file through the engine's file utilities and calls `row` for each child element
// of the root. False when there are no bytes (missing or empty file), on a parse error and when
// there is no root element.
bool ForEachRow(const std::string& file, const RowFn& row);
// The same over bytes already read.
bool ForEachRowOfData(const std::vector<uint8_t>& data, const RowFn& row);

std::string Text(const tinyxml2::XMLElement& row, const char* name);
int32_t Int(const tinyxml2::XMLElement& row, const char* name);
// Infinite or not-a-number values read as 0: they would turn into endless or undefined timings.
float Float(const tinyxml2::XMLElement& row, const char* name);

// The pattern with its first integer conversion (%d, %02d, %i, %u, %x, ...) filled with `value`,
// and "%%" turned into "%": what snprintf would give for a well-formed pattern. Any other
// conversion, and any conversion after the first, is kept as literal text; widths and precisions
// are bounded.
std::string FillPattern(const std::string& pattern, int value);

// One column: the attribute's name and the member it fills (text, 32-bit integer or float).
template <class Row, class T>
struct ColumnOf {
    const char* name;
    T Row::*member;
};
template <class Row, class T>
constexpr ColumnOf<Row, T> Column(const char* name, T Row::*member) {
    return {name, member};
}

inline void ReadValue(const tinyxml2::XMLElement& row, const char* name, std::string& out) {
    out = Text(row, name);
}
inline void ReadValue(const tinyxml2::XMLElement& row, const char* name, int32_t& out) {
    out = Int(row, name);
}
inline void ReadValue(const tinyxml2::XMLElement& row, const char* name, float& out) {
    out = Float(row, name);
}

// One row read by its type's columns.
template <class Row>
Row ReadRow(const tinyxml2::XMLElement& element) {
    Row row{};
    std::apply([&](const auto&... column) { (ReadValue(element, column.name, row.*(column.member)), ...); },
               Row::Columns());
    return row;
}

// Every row of the file, in order, handed to `take`; false as ForEachRow.
template <class Row, class Take>
bool ReadTable(const std::string& file, Take&& take) {
    return ForEachRow(file, [&take](const tinyxml2::XMLElement& element) { take(ReadRow<Row>(element)); });
}

}  // namespace VDataTable
