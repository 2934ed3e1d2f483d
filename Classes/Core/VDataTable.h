#pragma once
// Reading of the XML data tables loaded at start-up (texts, effects, faces, emoji).
//
// A table is the child elements of the document's root, in document order, whatever the element
// names; every value is an attribute. A missing text reads as an empty text, a missing or unreadable
// number as 0. Frame-name patterns from the tables are filled without handing them to printf.
#include <tinyxml2.h>

#include <cstdint>
#include <functional>
#include <string>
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

}  // namespace VDataTable
