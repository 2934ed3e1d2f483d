#pragma once
// Static helpers shared by the screens: chip amounts, times and dates, card pictures, UTF-8 length
// and cutting, name and e-mail checks, a bounded random number, a direction angle, a clamp and a
// one-byte scrambler. Every function that builds text returns a new string.
#include <string>

#include "VCard.h"

class VHelper {
public:
    VHelper() = delete;

    // Whole seconds since 1970-01-01 UTC on the system clock (32-bit, as the login record carries it).
    static int GetTime();

    // "hh:mm" of a duration in seconds.
    static std::string TimeS2HM(int seconds);
    // Local time of a Unix time: "YYYY-MM-DD hh:mm:ss", "YYYY-MM-DD hh:mm" and "hh:mm". Empty for a
    // time the C library cannot represent.
    static std::string DateTime(long t);
    static std::string DateTime2(long t);
    static std::string DateTime3(long t);
    // "mm:ss" of a count-down in seconds (no time zone involved).
    static std::string DateTime4(long t);
    // Age of a Unix time: "%d Days", "%d Hours" or "%d Mins".
    static std::string TransferTime(int t);

    // An amount for display with the suffix K, M or B and up to two decimals.
    static std::string GetChipNumShow(long long amount);
    // Picture file of a card; the back for "no card".
    static std::string GetCardResName(const VCard& card);

    // Pseudo-random value from min up to max - 1 (callers pass max > 0, 0 <= min <= max).
    static int Rand(int max, int min);

    template <class T>
    static T Clamp(const T& v, const T& lo, const T& hi) {
        if (v < lo) return lo;
        if (hi < v) return hi;
        return v;
    }

    // Direction in degrees from (x1, y1) to (x2, y2).
    static float PointToAngle(float x1, float y1, float x2, float y2);

    // The whole text is words joined by single "-", "+" or "." , an "@", and words joined by single
    // "-" or "." with at least one ".".
    static bool IsValidEmail(const char* text);
    static bool IsValidName(const std::string& name);
    // True when the text starts or ends with white space or holds two spaces in a row.
    static bool HasBlankChar(const std::string& text);
    // Strips leading and trailing white space in place and returns the result.
    static std::string trim(std::string& text);

    // Decodes one UTF-8 character and moves p past it; '?' for a malformed sequence. At the
    // terminating zero it returns 0 and leaves p there.
    static unsigned int CVTDecodeUTF8Text(const char*& p);
    // Number of characters before the terminating zero; 0 for null.
    static int LengthUTF8Text(const char* text);
    // Decodes the character at text + offset and moves offset past it.
    static unsigned int NextUTF8CharText(const char* text, int& offset);
    // The first n characters of a UTF-8 text, never cutting inside one.
    static std::string ClampText(const std::string& text, int n);

    // XOR of every byte with kStrCodeKey; applying it twice gives the text back.
    static std::string StrCode(const std::string& text);
    static constexpr unsigned char kStrCodeKey = 0x5A;
};
