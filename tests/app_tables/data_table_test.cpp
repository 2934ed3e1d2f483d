/*
 * Checks the helpers that turn XML table data into C++ values. A table goes in as bytes,
 * ForEachRowOfData hands each child element of the root to a callback, and there the attributes
 * are read one by one with Int, Float and Text or all at once with ReadRow. FillPattern is
 * separate: it puts a number into a name pattern written in printf style. Much of the input is
 * broken, since such text comes from data files: the helpers have to return a bounded or empty
 * value instead of failing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Core/VDataTable.h"

namespace {

// One pattern, the number to fill in and the text that must come out; two tests share it.
struct PatternCase {
    const char* pattern;
    int value;
    const char* expected;
};

TEST(FillPattern, GivesWhatPrintfGivesForWellFormedPatterns) {
    // A length modifier narrows the number first: %hhd keeps the low 8 bits of 300, 300 - 256 =
    // 44, and %hd turns 70000 into 70000 - 65536 = 4464. One conversion is filled per pattern, so
    // the "%X" and "%hu" behind it stay as text, while "%%" shrinks to a single percent sign.
    const PatternCase cases[] = {
        {"win1_%02d.png", 3, "win1_03.png"},
        {"%d.png", 12, "12.png"},
        {"frame%04d", 7, "frame0007"},
        {"%i", -4, "-4"},
        {"%5d|", 42, "   42|"},
        {"%-4d|", 42, "42  |"},
        {"%.3d", 5, "005"},
        {"%+d", 5, "+5"},
        {"%x-%X", 255, "ff-%X"},
        {"%ld", 9, "9"},
        {"%hhd|%hu", 300, "44|%hu"},
        {"%hd", 70000, "4464"},
        {"100%%_%d", 1, "100%_1"},
        {"no conversion", 1, "no conversion"},
        {"", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VDataTable::FillPattern(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(FillPattern, KeepsWhatItDoesNotExpandAsText) {
    // A conversion that is kept as text doesn't use up the number: in "%n%d" the "%n" is copied
    // and the 2 goes to the "%d" after it.
    const PatternCase cases[] = {
        {"%s.png", 1, "%s.png"},  // not an integer conversion
        {"%d_%d", 1, "1_%d"},     // only the first is filled
        {"%n%d", 2, "%n2"},       // never writes through the argument list
        {"%*d", 3, "%*d"},        // the width is not taken from an argument
        {"tail %", 3, "tail %"},  // a lone % at the end
        {"%05", 3, "%05"},        // a conversion cut short
        {"%#d", 3, "3"},          // a flag that does not apply to %d is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(VDataTable::FillPattern(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(FillPattern, BoundsHugeWidthsAndPrecisions) {
    // Results stop at 64 characters. The width here doesn't even fit in an int, so reading its
    // digits must not overflow either.
    EXPECT_EQ(VDataTable::FillPattern("%999999999999d", 1).size(), 64u);
    EXPECT_EQ(VDataTable::FillPattern("%.999999d", 1).size(), 64u);
    // INT_MIN has no positive counterpart in int, so code that negates before printing digits
    // would overflow on it.
    EXPECT_EQ(VDataTable::FillPattern("%d", INT_MIN), "-2147483648");
}

// The returned pointers belong to doc, which has to outlive them and must not be parsed into again
// meanwhile. The XML needs a root element, because the loop starts from it without a check.
std::vector<const tinyxml2::XMLElement*> Rows(tinyxml2::XMLDocument& doc, const char* xml) {
    std::vector<const tinyxml2::XMLElement*> rows;
    EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
    for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) rows.push_back(e);
    return rows;
}

TEST(DataTableValues, MissingOrUnreadableValuesReadAsEmptyOrZero) {
    tinyxml2::XMLDocument doc;
    auto rows = Rows(doc,
                     "<t><r n='12' f='0.25' s=' a &amp; b '/>"
                     "<r n='abc' f='x'/>"
                     "<r n='99999999999' f='1e999'/>"
                     "<r n='-99999999999' f='nan'/>"
                     "<r/></t>");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(VDataTable::Int(*rows[0], "n"), 12);
    EXPECT_FLOAT_EQ(VDataTable::Float(*rows[0], "f"), 0.25f);
    EXPECT_EQ(VDataTable::Text(*rows[0], "s"), " a & b ");
    EXPECT_EQ(VDataTable::Int(*rows[1], "n"), 0);
    EXPECT_EQ(VDataTable::Float(*rows[1], "f"), 0.0f);
    // Integers beyond the range go to the nearest end: 99999999999 becomes 2147483647. Floats
    // follow another rule, as 1e999 and nan both read as 0.
    EXPECT_EQ(VDataTable::Int(*rows[2], "n"), INT_MAX);
    EXPECT_EQ(VDataTable::Float(*rows[2], "f"), 0.0f);
    EXPECT_EQ(VDataTable::Int(*rows[3], "n"), INT_MIN);
    EXPECT_EQ(VDataTable::Float(*rows[3], "f"), 0.0f);
    EXPECT_EQ(VDataTable::Int(*rows[4], "n"), 0);
    EXPECT_EQ(VDataTable::Float(*rows[4], "f"), 0.0f);
    EXPECT_EQ(VDataTable::Text(*rows[4], "s"), "");
}

TEST(DataTableRows, OnlyTheRootsChildrenInDocumentOrder) {
    std::vector<std::string> seen;
    auto collect = [&](const tinyxml2::XMLElement& row) { seen.push_back(VDataTable::Text(row, "k")); };
    const std::string xml =
        "<?xml version='1.0'?><!-- c --><anything><a k='1'><deep k='x'/></a>text<b k='2'/><!-- c --><a "
        "k='3'/>"
        "</anything>";
    // Element names don't matter, so both a and b count as rows. The nested deep element, the
    // loose text and the comments are passed over, which leaves 1, 2, 3 and no x.
    EXPECT_TRUE(VDataTable::ForEachRowOfData(std::vector<uint8_t>(xml.begin(), xml.end()), collect));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));

    // None of these gives a well-formed document with a root element, so there are no rows to walk
    // and the result is false.
    const char* bad[] = {"", "   ", "<a><b></a>", "<!-- only a comment -->", "\xEF\xBB\xBF"};
    for (const char* text : bad) {
        const std::string s(text);
        EXPECT_FALSE(VDataTable::ForEachRowOfData(std::vector<uint8_t>(s.begin(), s.end()), collect)) << text;
    }
}

}  // namespace

namespace {
// The defaults 7 and 1.5 are non-zero, so a member that ReadRow left alone can be told from one it
// set to 0.
struct SampleRow {
    std::string name;
    int32_t count = 7;
    float rate = 1.5f;

    // Pairs each attribute name with the member it fills. ReadRow works from this list, so the
    // three members get text, integer and float reading.
    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(Column("name", &SampleRow::name), Column("count", &SampleRow::count),
                               Column("rate", &SampleRow::rate));
    }
};
}  // namespace

TEST(DataTableRows, EachColumnIsFilledFromItsAttributeAndAMissingOneReadsAsEmpty) {
    // The attribute "other" has no column and must be ignored without spoiling its row.
    const std::string xml =
        "<t><r name='a' count='3' rate='0.25' other='x'/><r count='99999999999' rate='inf'/><r name='c'/></t>";
    std::vector<SampleRow> rows;
    ASSERT_TRUE(VDataTable::ForEachRowOfData(std::vector<uint8_t>(xml.begin(), xml.end()),
                                             [&](const tinyxml2::XMLElement& e) {
                                                 rows.push_back(VDataTable::ReadRow<SampleRow>(e));
                                             }));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_FLOAT_EQ(rows[0].rate, 0.25f);
    // Out-of-range numbers are clamped, endless ones read as 0, and a missing column is not the
    // member's default but the table's empty value.
    EXPECT_EQ(rows[1].name, "");
    EXPECT_EQ(rows[1].count, INT32_MAX);
    EXPECT_EQ(rows[1].rate, 0.0f);
    EXPECT_EQ(rows[2].count, 0);
    EXPECT_EQ(rows[2].rate, 0.0f);
}
