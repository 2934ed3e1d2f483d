/*
 * Pins the results of the VHelper functions for time, text, cards, numbers and UTF-8, and of the
 * chip arithmetic in VChipMath. Many tests walk a table and stream the failing input into the
 * message, so a new edge case is one more row. Tests that depend on the current time hold it with
 * a fake clock, and those that depend on the zone run in a fixture that sets TZ and restores it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
// GCC's sanitizer builds warn falsely inside <regex>'s own std::function members.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <set>
#include <string>

#include "Core/VChipMath.h"
#include "Core/VHelper.h"
#include "VClock.h"

namespace {

// The unit is chosen before rounding, so 999999 stays in K and shows 1000.00K. B is the largest
// unit: LLONG_MAX / 10^9 is about 9223372036.85, and floats of that size lie 1024 apart, which
// gives 9223371776.
TEST(Helper, ChipAmounts) {
    const struct {
        long long amount;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {-5000, "-5000"},
        {LLONG_MIN, "-9223372036854775808"},
        {1000, "1K"},
        {1010, "1.01K"},
        {1095, "1.10K"},  // single-precision rounding shows the second decimal as 0
        {1100, "1.1K"},
        {1500, "1.5K"},
        {12345, "12.35K"},
        {999999, "1000.00K"},  // rounds across the unit boundary
        {1000000, "1M"},
        {1005000, "1M"},
        {1050000, "1.05M"},
        {999999999, "1000.00M"},
        {1000000000, "1B"},
        {2000000000, "2B"},
        {1234567890123LL, "1234.57B"},
        {LLONG_MAX, "9223371776.00B"},  // the quotient is a float
    };
    for (const auto& c : cases) EXPECT_EQ(VHelper::GetChipNumShow(c.amount), c.text) << c.amount;
}

// Seconds are dropped, not rounded: 3725 s is 1 h 2 min 5 s. Hours do not wrap at a day, so 360000
// / 3600 shows as 100.
TEST(Helper, DurationsAndCountDowns) {
    EXPECT_EQ(VHelper::TimeS2HM(3725), "01:02");
    EXPECT_EQ(VHelper::TimeS2HM(0), "00:00");
    EXPECT_EQ(VHelper::TimeS2HM(59), "00:00");
    EXPECT_EQ(VHelper::TimeS2HM(360000), "100:00");
}

TEST(Helper, GetTimeReadsTheInjectableClock) {
    VFakeClockScope clock(1700000000);
    EXPECT_EQ(VHelper::GetTime(), 1700000000);
    VClock::AdvanceNanos(999999999);
    EXPECT_EQ(VHelper::GetTime(), 1700000000);
    VClock::AdvanceNanos(1);
    EXPECT_EQ(VHelper::GetTime(), 1700000001);
}

// Ages are cut toward zero, so 90 minutes is 1 Hours, and future times come out negative. For
// INT_MIN the age is 1700000000 + 2147483648 = 3847483648 s, too much for a 32-bit int; divided by
// 86400 it is 44531 days.
TEST(Helper, TransferTimeGivesTheAge) {
    const int now = 1700000000;
    VFakeClockScope clock(now);
    const struct {
        long long t;
        const char* text;
    } cases[] = {
        {now - 30, "0 Mins"},
        {now, "0 Mins"},
        {now - 59 * 60, "59 Mins"},
        {now - 90 * 60, "1 Hours"},
        {now - 2 * 86400 - 5, "2 Days"},
        {now + 7200, "-2 Hours"},
        {now + 300, "-5 Mins"},
        {INT_MIN, "44531 Days"},  // far past: no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(VHelper::TransferTime(static_cast<int>(c.t)), c.text) << c.t;
}

// Local-time texts depend on the zone: each case sets TZ explicitly (POSIX rules, no zone files).
class LocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz = old != nullptr;
        // The pointer from getenv may go stale once setenv runs, so the text is copied.
        if (old) oldTz = old;
    }
    void TearDown() override {
        if (hadTz) {
            setenv("TZ", oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // POSIX offsets are positive west of Greenwich, so IST-5:30 is ahead of UTC and EST5 behind
    // it. Without tzset, conversions such as localtime_r may keep using the previous zone.
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Tells an unset TZ from an empty one; oldTz matters only when this is true.
    bool hadTz = false;
    std::string oldTz;
};

TEST_F(LocalTimeTest, DatesInTheLocalZone) {
    const long t = 1700000000;  // 2023-11-14 22:13:20 UTC
    Zone("UTC0");
    EXPECT_EQ(VHelper::DateTime(0), "1970-01-01 00:00:00");
    EXPECT_EQ(VHelper::DateTime(t), "2023-11-14 22:13:20");
    EXPECT_EQ(VHelper::DateTime2(t), "2023-11-14 22:13");
    EXPECT_EQ(VHelper::DateTime3(t), "22:13");

    Zone("IST-5:30");  // UTC+5:30: the next day
    EXPECT_EQ(VHelper::DateTime(t), "2023-11-15 03:43:20");
    EXPECT_EQ(VHelper::DateTime2(t), "2023-11-15 03:43");
    EXPECT_EQ(VHelper::DateTime3(t), "03:43");

    Zone("EST5");  // UTC-5
    EXPECT_EQ(VHelper::DateTime(t), "2023-11-14 17:13:20");
    // Here -1 is a real time, one second before the epoch: 23:59:59 UTC less five hours.
    EXPECT_EQ(VHelper::DateTime(-1), "1969-12-31 18:59:59");

    EXPECT_EQ(VHelper::DateTime(LONG_MAX), "");  // beyond what the C library represents
}

// Only minutes and seconds within the hour are shown, so 3725 gives 02:05. The half-hour and
// 45-minute zones would shift the minutes if the value passed through a local-time conversion.
TEST_F(LocalTimeTest, CountDownIgnoresTheZone) {
    const char* zones[] = {"UTC0", "IST-5:30", "NPT-5:45", "EST5", "NZST-12"};
    for (const char* zone : zones) {
        Zone(zone);
        EXPECT_EQ(VHelper::DateTime4(80), "01:20") << zone;
        EXPECT_EQ(VHelper::DateTime4(0), "00:00") << zone;
        EXPECT_EQ(VHelper::DateTime4(3725), "02:05") << zone;
        EXPECT_EQ(VHelper::DateTime4(-5), "59:55") << zone;  // as a clock would read it
    }
    // With a 64-bit long, LONG_MIN leaves a remainder of -1808 s within the hour; 3600 - 1808 =
    // 1792 s is 29:52.
    EXPECT_EQ(VHelper::DateTime4(LONG_MIN), "29:52");  // no overflow at the extreme
}

// The three digits are the suit, then the number in two digits: hearts are 2, so the ten of hearts
// is 210, and the ace counts as 14. A card without a number shows the back even if its suit is
// set.
TEST(Helper, CardPictures) {
    EXPECT_EQ(VHelper::GetCardResName(VCard()), "Card/card_back.png");
    EXPECT_EQ(VHelper::GetCardResName(VCard(ECardColor_Spade, ECardNumber_None)), "Card/card_back.png");
    EXPECT_EQ(VHelper::GetCardResName(VCard(ECardColor_Diamond, ECardNumber_2)), "Card/card_big_002.png");
    EXPECT_EQ(VHelper::GetCardResName(VCard(ECardColor_Heart, ECardNumber_10)), "Card/card_big_210.png");
    EXPECT_EQ(VHelper::GetCardResName(VCard(ECardColor_Spade, ECardNumber_A)), "Card/card_big_314.png");
    EXPECT_EQ(VHelper::GetCardResName(VCard(ECardColor_Club, ECardNumber_K)), "Card/card_big_113.png");
}

// The first argument is the exclusive upper bound and the second the inclusive lower one, so
// Rand(10, 3) has seven possible values, 3 to 9. After 2000 draws each should have turned up,
// which the set's size checks.
TEST(Helper, RandStaysInItsRange) {
    srand48(12345);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = VHelper::Rand(10, 3);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 9);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(VHelper::Rand(1, 0), 0);
    EXPECT_EQ(VHelper::Rand(5, 5), 4);  // equal bounds: the upper clamp wins
    for (int i = 0; i < 100; ++i) {
        const int v = VHelper::Rand(INT_MAX, 0);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Helper, Clamp) {
    EXPECT_EQ(VHelper::Clamp<int>(-3, 0, 10), 0);
    EXPECT_EQ(VHelper::Clamp<int>(11, 0, 10), 10);
    EXPECT_EQ(VHelper::Clamp<int>(5, 0, 10), 5);
    EXPECT_EQ(VHelper::Clamp<int>(5, 5, 5), 5);
    EXPECT_EQ(VHelper::Clamp<int>(7, 8, 4), 8);  // reversed bounds: the lower one is tested first
}

// Angles run clockwise from the positive y axis. The expected values fit atan(dx / dy) in degrees,
// plus 180 when dy is negative: (-1, -1) gives 45 + 180 = 225, yet (-1, 0) gives -90. Equal points
// lead to 0 / 0, hence NaN.
TEST(Helper, PointToAngle) {
    const struct {
        float x2, y2, angle;
    } cases[] = {
        {0, 1, 0},     {1, 1, 45},   {1, 0, 90},   {1, -1, 135}, {0, -1, 180},
        {-1, -1, 225}, {-1, 1, -45}, {-1, 0, -90}, {2, -2, 135},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VHelper::PointToAngle(3, 4, 3 + c.x2, 4 + c.y2), c.angle, 1e-3) << c.x2 << "," << c.y2;
    }
    EXPECT_TRUE(std::isnan(VHelper::PointToAngle(1, 1, 1, 1)));  // no direction
}

TEST(Helper, EmailChecks) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"john@example.com", true},
        {"john.smith-jr+tag@mail.example-host.co.uk", true},
        {"a_b@c_d.e", true},
        {"j@e.c", true},
        {"john@example", false},  // no dot-separated part after the at-sign
        {"john@example-host", false},
        {"john@@example.com", false},
        {"john@ex@ample.com", false},
        {"@example.com", false},
        {"john@.com", false},
        {"john.@example.com", false},
        {"jo..hn@example.com", false},
        {"john@example..com", false},
        {"john@example.com.", false},
        {"john@exa+mple.com", false},  // '+' only in the local part
        {"jo hn@example.com", false},
        {"j\xC3\xB6hn@example.com", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VHelper::IsValidEmail(c.text), c.valid) << c.text;
    EXPECT_FALSE(VHelper::IsValidEmail(nullptr));
}

TEST(Helper, EmailCheckAgreesWithTheRegularExpression) {
    // The checker replaces a backtracking regular expression; on short random texts both agree.
    const std::regex pattern("\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*");
    // Near-addresses: words joined by separators around an at-sign, then a few random edits.
    const std::string wordChars = "aZ9_";
    const std::string others = "-+.@ !";
    std::mt19937 random(7);
    auto pick = [&random](const std::string& from) { return from[random() % from.size()]; };
    // Joins one to three words of one or two characters, so a part has at most 8 characters and
    // the regular expression stays cheap. As a domain, a part without a dot is still invalid.
    auto joined = [&](const std::string& separators) {
        std::string part;
        for (int w = 0, words = 1 + random() % 3; w < words; ++w) {
            if (w > 0) part += pick(separators);
            for (int k = 0, n = 1 + random() % 2; k < n; ++k) part += pick(wordChars);
        }
        return part;
    };
    int validSeen = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = joined("-+.") + "@" + joined("-.");
        // The shortest start has three characters, as in a@Z, so two erasures leave one. The empty
        // test guards the modulo by the size.
        for (int e = 0, edits = random() % 3; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            const char c = random() % 2 ? pick(others) : pick(wordChars);
            switch (random() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    // The position is below the size, so an insertion lands before an existing
                    // character, never at the end.
                    text.insert(text.begin() + at, c);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        const bool expected = std::regex_match(text, pattern);
        validSeen += expected;
        ASSERT_EQ(VHelper::IsValidEmail(text.c_str()), expected) << '"' << text << '"';
    }
    // Both outcomes are well represented.
    EXPECT_GT(validSeen, 2000);
    EXPECT_LT(validSeen, 18000);
}

// A matcher that recurses per character could exhaust the stack here. The second text is 400000
// characters long before the '!' that breaks it, so the fault shows only after a long run of
// well-formed input.
TEST(Helper, EmailCheckOnVeryLongInput) {
    std::string longValid(1000000, 'a');
    longValid += "@example.com";
    EXPECT_TRUE(VHelper::IsValidEmail(longValid.c_str()));
    std::string longInvalid;
    for (int i = 0; i < 200000; ++i) longInvalid += "a.";
    longInvalid += "!@example.com";
    EXPECT_FALSE(VHelper::IsValidEmail(longInvalid.c_str()));
}

// HasBlankChar reports white space at either end or two spaces in a row. IsValidName refuses those
// and also the empty name, slashes, backslashes and double quotes.
TEST(Helper, NamesAndBlanks) {
    const struct {
        const char* name;
        bool hasBlank;
        bool valid;
    } cases[] = {
        {"Lucky Joe", false, true},
        {"J", false, true},
        {"\xE7\x8E\x8B \xE4\xBA\x94", false, true},  // multi-byte with one inner space
        {"", false, false},
        {" Joe", true, false},
        {"Joe ", true, false},
        {"Joe\t", true, false},
        {"\nJoe", true, false},
        {"Lucky  Joe", true, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"say \"hi\"", false, false},
        {"Joe\xC2\xA0", false, true},  // bytes of 0x80 and above are never white space
        {"a\tb", false, true},         // only two spaces in a row count inside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VHelper::HasBlankChar(c.name), c.hasBlank) << '"' << c.name << '"';
        EXPECT_EQ(VHelper::IsValidName(c.name), c.valid) << '"' << c.name << '"';
    }
}

TEST(Helper, TrimInPlace) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  hello world \t\r\n", "hello world"},
        {"x", "x"},
        {"", ""},
        {" ", ""},
        {" \t\n\v\f\r ", ""},  // white space only trims to nothing
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {"a  b", "a  b"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        const std::string result = VHelper::trim(text);
        EXPECT_EQ(result, c.out) << '"' << c.in << '"';
        EXPECT_EQ(text, c.out);
    }
}

// Each call moves the pointer past the bytes it used. For E4 B8 AD the payloads are 4, 0x38 and
// 0x2D: 0x4000 + 0xE00 + 0x2D = 0x4E2D. Octal escapes are needed before an 'A', because a hex
// escape would take it in as another digit.
TEST(Helper, DecodeOneUtf8Character) {
    const struct {
        const char* bytes;
        unsigned int code;
        int consumed;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE4\xB8\xAD", 0x4E2D, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
        {"\xC0\x80", 0, 2},  // overlong forms are not rejected
        {"\344A", '?', 1},   // the byte that breaks the sequence is left for the next step
        {"\360\237A", '?', 2},
        {"\200\277\201A", '?', 3},  // a stray continuation run is one step
        {"\xE4\xB8", '?', 2},       // cut by the end of the text: stops at the terminator
        {"", 0, 0},                 // the terminator itself is never stepped over
    };
    for (const auto& c : cases) {
        const char* p = c.bytes;
        EXPECT_EQ(VHelper::CVTDecodeUTF8Text(p), c.code) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.consumed) << c.bytes;
    }
    const char* null = nullptr;
    EXPECT_EQ(VHelper::CVTDecodeUTF8Text(null), 0u);
    EXPECT_EQ(null, nullptr);
}

// The length counts decoding steps, broken ones included: 'a', a run of three stray bytes and 'b'
// make 3.
TEST(Helper, Utf8LengthAndSteps) {
    EXPECT_EQ(VHelper::LengthUTF8Text(nullptr), 0);
    EXPECT_EQ(VHelper::LengthUTF8Text(""), 0);
    EXPECT_EQ(VHelper::LengthUTF8Text("abc"), 3);
    EXPECT_EQ(VHelper::LengthUTF8Text("\344\270\255\346\226\207ab"), 4);
    EXPECT_EQ(VHelper::LengthUTF8Text("a\200\200\200b"), 3);
    EXPECT_EQ(VHelper::LengthUTF8Text("\344A"), 2);

    const char* text = "a\xC3\xA9\xF0\x9F\x98\x80";
    int offset = 0;
    // The offset counts bytes: steps of 1, 2 and 4 lead to 1, 3 and 7. A loop must stop on the
    // returned 0.
    EXPECT_EQ(VHelper::NextUTF8CharText(text, offset), 'a');
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(VHelper::NextUTF8CharText(text, offset), 0xE9u);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(VHelper::NextUTF8CharText(text, offset), 0x1F600u);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(VHelper::NextUTF8CharText(text, offset), 0u);  // at the end it stays there
    EXPECT_EQ(offset, 7);
}

// The limit counts characters, not bytes. Four of them take 1 + 2 + 3 + 4 = 10 bytes, so 16 take
// 40; a cut at byte 16 would keep only seven.
TEST(Helper, ClampTextCutsBetweenCharacters) {
    // 20 characters of 1 to 4 bytes.
    const std::string chars[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    std::string text;
    std::string first16;
    for (int i = 0; i < 20; ++i) {
        text += chars[i % 4];
        if (i < 16) first16 += chars[i % 4];
    }
    ASSERT_EQ(VHelper::LengthUTF8Text(text.c_str()), 20);
    EXPECT_EQ(VHelper::ClampText(text, 16), first16);
    EXPECT_EQ(VHelper::ClampText(text, 0), "");
    EXPECT_EQ(VHelper::ClampText(text, 20), text);
    EXPECT_EQ(VHelper::ClampText(text, 100), text);
    EXPECT_EQ(VHelper::ClampText("ab\344Acd", 4), "ab\344A");  // a broken sequence is one step
}

TEST(Helper, StrCodeIsItsOwnInverse) {
    std::string text = "secret-key/ABC\x7F\xFF";
    // A byte XORed with itself is 0, so the coded text ends in a zero byte and must be handled by
    // its size, not as a C string.
    text += static_cast<char>(VHelper::kStrCodeKey);
    const std::string coded = VHelper::StrCode(text);
    ASSERT_EQ(coded.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and 0xFF would then promote to -1 instead of 255.
        EXPECT_EQ(static_cast<unsigned char>(coded[i]),
                  static_cast<unsigned char>(text[i]) ^ VHelper::kStrCodeKey);
    }
    EXPECT_NE(coded, text);
    EXPECT_EQ(coded.back(), '\0');  // a byte equal to the key becomes zero and survives
    EXPECT_EQ(VHelper::StrCode(coded), text);
}

}  // namespace

// Results outside the range stop at the nearer end instead of overflowing. 5000000000 * 2000000000
// is 10^19, above LLONG_MAX at about 9.22 * 10^18. -5 - LLONG_MIN is 2^63 - 5, which just fits as
// LLONG_MAX - 4, while 0 - LLONG_MIN is one too large.
TEST(ChipMath, SumsDifferencesAndProductsStopAtTheEndsOfSixtyFourBits) {
    struct Case {
        long long a, b, sum, difference, product;
    };
    const Case cases[] = {
        {1000, 250, 1250, 750, 250000},
        {LLONG_MAX, 1, LLONG_MAX, LLONG_MAX - 1, LLONG_MAX},
        {LLONG_MIN, 1, LLONG_MIN + 1, LLONG_MIN, LLONG_MIN},
        {LLONG_MAX, LLONG_MAX, LLONG_MAX, 0, LLONG_MAX},
        {LLONG_MIN, LLONG_MAX, -1, LLONG_MIN, LLONG_MIN},
        {-5, LLONG_MIN, LLONG_MIN, LLONG_MAX - 4, LLONG_MAX},
        {1, LLONG_MIN, LLONG_MIN + 1, LLONG_MAX, LLONG_MIN},
        {5000000000LL, 2000000000LL, 7000000000LL, 3000000000LL, LLONG_MAX},
        {0, LLONG_MIN, LLONG_MIN, LLONG_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(VChipAdd(c.a, c.b), c.sum);
        EXPECT_EQ(VChipSub(c.a, c.b), c.difference);
        EXPECT_EQ(VChipMul(c.a, c.b), c.product);
    }
}
