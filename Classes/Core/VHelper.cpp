/*
 * Formats amounts and times, checks and cuts text, and decodes UTF-8, keeping no state of its own
 * between calls. Length, stepping and cutting all advance through the one decoder,
 * CVTDecodeUTF8Text(), so they agree on where a character ends even when bytes are malformed. The
 * private helpers above the class functions are plain scans and floor arithmetic that the checks
 * and the count-down build on.
 */
#include "Core/VHelper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "VClock.h"

namespace {

// Space, tab, line feed, vertical tab, form feed, carriage return; never a byte of 0x80 and above.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Matches bytes of the form 10xxxxxx. The terminating zero is not one, so a loop over continuation
// bytes stops at the end of the text.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Words joined by single separators from `separators`; with needDot, at least one separator is a '.'.
bool IsJoinedWords(const char* begin, const char* end, const char* separators, bool needDot) {
    // A separator can neither lead nor trail. The empty test comes first because end[-1] would
    // otherwise read before the range.
    if (begin == end || !IsWordChar(*begin) || !IsWordChar(end[-1])) return false;
    bool sawDot = false;
    bool prevWord = true;
    for (const char* p = begin; p != end; ++p) {
        if (IsWordChar(*p)) {
            prevWord = true;
            continue;
        }
        bool isSeparator = false;
        for (const char* s = separators; *s; ++s) isSeparator = isSeparator || *s == *p;
        // prevWord is false right after a separator, so "a..b" fails at its second dot.
        if (!isSeparator || !prevWord) return false;
        sawDot = sawDot || *p == '.';
        prevWord = false;
    }
    return sawDot || !needDot;
}

// snprintf stops at the buffer size, so a longer result is cut to 63 characters. The arguments
// must match the conversions in type, as nothing here converts them.
template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// localtime_r fills the caller's struct rather than a shared static one.
bool LocalTime(long t, std::tm& out) {
    const std::time_t time = static_cast<std::time_t>(t);
    return localtime_r(&time, &out) != nullptr;
}

// Remainder with the sign of the divisor, so a negative count-down reads like the clock would.
long FloorMod(long v, long m) {
    const long r = v % m;
    return r < 0 ? r + m : r;
}

// Pairs with FloorMod for a positive m: -5 seconds gives -1 and 55 here, where plain division
// gives 0 and -5, so DateTime4(-5) reads "59:55".
long FloorDiv(long v, long m) {
    return v / m - (v % m < 0 ? 1 : 0);
}

}  // namespace

int VHelper::GetTime() {
    return static_cast<int>(VClock::NowSeconds());
}

// Hours do not wrap at a day: 90000 seconds gives "25:00".
std::string VHelper::TimeS2HM(int seconds) {
    return Format("%02d:%02d", seconds / 3600, (seconds % 3600) / 60);
}

std::string VHelper::DateTime(long t) {
    std::tm tm;
    if (!LocalTime(t, tm)) return std::string();
    return Format("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
}

std::string VHelper::DateTime2(long t) {
    std::tm tm;
    if (!LocalTime(t, tm)) return std::string();
    return Format("%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
}

std::string VHelper::DateTime3(long t) {
    std::tm tm;
    if (!LocalTime(t, tm)) return std::string();
    return Format("%02d:%02d", tm.tm_hour, tm.tm_min);
}

std::string VHelper::DateTime4(long t) {
    // A count-down, not a date: minutes and seconds straight from the number, so zones with
    // a half-hour offset do not shift the minutes.
    return Format("%02ld:%02ld", FloorMod(FloorDiv(t, 60), 60), FloorMod(t, 60));
}

std::string VHelper::TransferTime(int t) {
    // 64-bit so a far-off time from the server cannot overflow.
    const long long d = static_cast<long long>(VClock::NowSeconds()) - t;
    // The largest unit with a non-zero count is shown and the remainder dropped: 7199 seconds is
    // "1 Hours", 59 seconds "0 Mins".
    if (d / 86400 != 0) return Format("%lld Days", d / 86400);
    if (d / 3600 != 0) return Format("%lld Hours", d / 3600);
    return Format("%lld Mins", d / 60);
}

// x holds the amount in thousandths of the chosen unit, so one division by 1000 serves all three
// units. For 1234567, x is 1234 and the text "1.23M". Amounts below 1000, negative ones included,
// are printed as they are.
std::string VHelper::GetChipNumShow(long long amount) {
    long long x;
    const char* unit;
    if (amount > 999999999LL) {
        x = amount / 1000000;
        unit = "B";
    } else if (amount > 999999LL) {
        x = amount / 1000;
        unit = "M";
    } else if (amount >= 1000) {
        x = amount;
        unit = "K";
    } else {
        return Format("%lld", amount);
    }
    const float value = static_cast<float>(x) / 1000.0f;
    // The hundredths digit of x asks for two decimals, otherwise the tenths digit for one: 1250
    // gives "1.25K", 1200 "1.2K" and 1005 "1K".
    if ((x / 10) % 10 > 0) return Format("%.2f%s", static_cast<double>(value), unit);
    if ((x / 100) % 10 > 0) return Format("%.1f%s", static_cast<double>(value), unit);
    return Format("%lld%s", x / 1000, unit);
}

std::string VHelper::GetCardResName(const VCard& card) {
    if (card.mNumber == ECardNumber_None) return "Card/card_back.png";
    // The file number is the enum value plus 2, padded to two digits: colour 1 with value 0 gives
    // "Card/card_big_102.png".
    return Format("Card/card_big_%d%02d.png", static_cast<int>(card.mColor),
                  static_cast<int>(card.mNumber) + 2);
}

int VHelper::Rand(int max, int min) {
    const double r = static_cast<double>(lrand48());
    const double span = static_cast<double>(max) - static_cast<double>(min);
    // lrand48 yields 0 to 2^31 - 1, so the quotient stays below 1. With max 10 and min 5, a draw
    // of 2^30 gives 2.5, truncated to 2, and returns 7. The 64-bit clamp keeps max - 1 from
    // overflowing.
    const long long value = static_cast<long long>(std::trunc(r / 2147483648.0 * span)) + min;
    return static_cast<int>(Clamp<long long>(value, min, static_cast<long long>(max) - 1));
}

float VHelper::PointToAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Zero degrees points along +y and angles grow toward +x. atan covers only the half with dy >=
    // 0, so the next line moves the other half: (1, -1) gives -45 here and 135 in the end, (-1,
    // -1) gives 225. For dy of zero the quotient is infinite and the angle 90 or -90. The two
    // points must differ.
    const float a = std::atan(dx / dy) * 57.29578f;
    if (dy < 0) return dx < 0 ? std::fabs(a) + 180.0f : 180.0f - std::fabs(a);
    return a;
}

bool VHelper::IsValidEmail(const char* text) {
    // A linear scan in place of a backtracking regular expression: it runs on every keystroke
    // and must not blow the stack on long input.
    if (!text) return false;
    const char* at = nullptr;
    const char* end = text;
    for (; *end; ++end) {
        if (*end != '@') continue;
        // A second '@' fails at once, so after the loop `at` splits the text in two and `end` is
        // its terminator.
        if (at) return false;
        at = end;
    }
    if (!at) return false;
    return IsJoinedWords(text, at, "-+.", false) && IsJoinedWords(at + 1, end, "-.", true);
}

bool VHelper::IsValidName(const std::string& name) {
    // Single spaces inside a name pass.
    if (name.empty() || HasBlankChar(name)) return false;
    for (char c : name) {
        if (c == '"' || c == '/' || c == '\\') return false;
    }
    return true;
}

bool VHelper::HasBlankChar(const std::string& text) {
    if (text.empty()) return false;
    if (IsWhite(text.front()) || IsWhite(text.back())) return true;
    return text.find("  ") != std::string::npos;
}

std::string VHelper::trim(std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && IsWhite(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && IsWhite(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    return text;
}

unsigned int VHelper::CVTDecodeUTF8Text(const char*& p) {
    if (!p || *p == '\0') return 0;
    const unsigned char lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80) return lead;
    // A stray continuation byte is no lead byte; the whole run of them is swallowed and counts as
    // one '?'.
    if (lead < 0xC0) {
        while (IsContinuation(*p)) ++p;
        return '?';
    }
    // The lead byte's high bits tell how many continuation bytes follow, and its low bits start
    // the value. The older five- and six-byte forms are accepted too. For C3 A9 the value starts
    // at 3 and becomes 3 << 6 | 0x29 = 0xE9.
    int expected;
    unsigned int value;
    if (lead < 0xE0) {
        expected = 1;
        value = lead & 0x1F;
    } else if (lead < 0xF0) {
        expected = 2;
        value = lead & 0x0F;
    } else if (lead < 0xF8) {
        expected = 3;
        value = lead & 0x07;
    } else if (lead < 0xFC) {
        expected = 4;
        value = lead & 0x03;
    } else {
        expected = 5;
        value = lead & 0x01;
    }
    for (int i = 0; i < expected; ++i) {
        if (!IsContinuation(*p)) return '?';  // the offending byte starts the next character
        value = value << 6 | (static_cast<unsigned char>(*p++) & 0x3F);
    }
    return value;
}

int VHelper::LengthUTF8Text(const char* text) {
    if (!text) return 0;
    int length = 0;
    while (*text) {
        // Moves the local pointer by at least one byte each time, so the loop ends on malformed
        // text too.
        CVTDecodeUTF8Text(text);
        ++length;
    }
    return length;
}

unsigned int VHelper::NextUTF8CharText(const char* text, int& offset) {
    if (!text) return 0;
    // The offset must lie within the text, on the start of a character; at the terminator it stays
    // where it is.
    const char* p = text + offset;
    const unsigned int code = CVTDecodeUTF8Text(p);
    offset = static_cast<int>(p - text);
    return code;
}

// A text of n characters or fewer comes back whole; for a longer one, n of zero or below gives an
// empty text.
std::string VHelper::ClampText(const std::string& text, int n) {
    if (n >= LengthUTF8Text(text.c_str())) return text;
    int offset = 0;
    for (int i = 0; i < n; ++i) NextUTF8CharText(text.c_str(), offset);
    return text.substr(0, static_cast<size_t>(offset));
}

// A 'Z' (0x5A) turns into a zero byte, so the result must be carried with its length and not as a
// C string.
std::string VHelper::StrCode(const std::string& text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(static_cast<unsigned char>(c) ^ kStrCodeKey);
    return result;
}
