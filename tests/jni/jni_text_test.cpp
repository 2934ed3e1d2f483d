/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, table by table, then as a
 * round trip. Rows pair an input with the exact text expected, malformed input included: what
 * can't be decoded must come out as U+FFFD, which is EF BF BD in UTF-8, with its valid neighbours
 * intact.
 */
#include <gtest/gtest.h>

#include <string>

#include "Stage/Jni/JavaBridge.h"

using stage::jni::utf16ToUtf8;
using stage::jni::utf8ToUtf16;

TEST(JavaText, Utf8ToUtf16) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // Literals are split before "b" and "B" because a hex escape would otherwise swallow those
    // letters as further digits. The number of U+FFFD counts too: the cut prefix F0 9F 98 gives
    // one, but C0 AF, ED A0 80 and F4 90 80 80 give one per byte, since their first two bytes
    // can't begin a valid sequence.
    const Case cases[] = {
        {"ascii", "Ana", u"Ana"},
        {"two and three bytes", "\xC3\xBC\xE2\x82\xAC", u"\u00FC\u20AC"},
        {"emoji is a surrogate pair",
         "A\xF0\x9F\x98\x80"
         "B",
         u"A\xD83D\xDE00"
         "B"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a\xFFFD"
         "b"},
        {"invalid lead byte",
         "a\xFF"
         "b",
         u"a\xFFFD"
         "b"},
        {"overlong", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut sequence then ascii",
         "\xF0\x9F\x98"
         "x",
         u"\xFFFD"
         "x"},
        {"cut at the end", "x\xE2\x82", u"x\xFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(JavaText, Utf16ToUtf8) {
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"ascii", u"Ana", "Ana"},
        {"bmp", u"\u00FC\u20AC", "\xC3\xBC\xE2\x82\xAC"},
        {"pair", u"\xD83D\xDC4D", "\xF0\x9F\x91\x8D"},
        {"lone high surrogate",
         u"a\xD83D"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"lone low surrogate", u"\xDC4D", "\xEF\xBF\xBD"},
        {"high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"embedded zero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

TEST(JavaText, ValidTextSurvivesTheRoundTrip) {
    const std::string name = "\xF0\x9F\x98\x80 J\xC3\xBCrgen \xE2\x82\xAC \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(name)), name);
}
