/*
 * Each walk over a text starts at byte 0 and moves on by the byte count that decodeAt reports, so
 * counting, measuring, fitting and offset mapping agree on where characters begin. Since decodeAt
 * consumes at least one byte even for broken input, these loops end. Widths are running float sums
 * of advance, and no state is kept between calls.
 */
#include "Stage/TextMetrics.h"

#include <algorithm>

namespace stage::TextMetrics {

namespace {
// Absorbs float rounding in the summed advances, so that a text still fits a width that equals its
// own.
constexpr float kTolerance = 1e-3f;
}

Glyph decodeAt(const std::string& text, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, 1, true};
    // The lead byte fixes the length and the range of the second byte; later bytes are 80..BF.
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong below
        if (b0 == 0xED) hi = 0x9F;  // surrogates above
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong below
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF above
    } else {
        return {0xFFFD, 1, 1, false};  // a continuation byte, C0, C1 or F5..FF
    }
    // k counts the accepted bytes, lead byte included. For E2 82 41 the loop stops at k = 2, so
    // two bytes become one replacement and 41 is decoded by the next call.
    size_t k = 1;
    for (; k < len && pos + k < text.size(); ++k) {
        const unsigned char b = byte(pos + k);
        if (b < lo || b > hi) break;
        cp = (cp << 6) | (b & 0x3F);
        lo = 0x80, hi = 0xBF;
    }
    // A broken sequence is one replacement for the bytes that could still have begun a character.
    if (k < len) return {0xFFFD, k, 1, false};
    return {cp, len, cp >= 0x10000 ? size_t(2) : size_t(1), true};
}

size_t countCharacters(const std::string& text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) pos += decodeAt(text, pos).bytes;
    return n;
}

float advance(char32_t cp, float fontSize) {
    if (cp < 0x20) return 0;
    if (cp < 0x7F) return 0.5f * fontSize;
    return fontSize;
}

float lineHeight(float fontSize) {
    return 1.25f * fontSize;
}

// A trailing '\n' opens one more, empty line: "ab\n" at size 20 measures 20 wide and 2 x 25 = 50
// high.
Size measure(const std::string& text, float fontSize) {
    if (text.empty()) return Size::ZERO;
    float widest = 0, line = 0;
    int lines = 1;
    for (size_t pos = 0; pos < text.size();) {
        Glyph g = decodeAt(text, pos);
        pos += g.bytes;
        if (g.codePoint == '\n') {
            widest = std::max(widest, line), line = 0, ++lines;
            continue;
        }
        line += advance(g.codePoint, fontSize);
    }
    // The last line has no '\n' to close it, so its width is compared here.
    widest = std::max(widest, line);
    return {widest, lines * lineHeight(fontSize)};
}

float measureWidth(const std::string& text, float fontSize) {
    return measure(text, fontSize).width;
}

Fit fit(const std::string& text, float width, float fontSize) {
    Fit result;
    float used = 0;
    for (size_t pos = 0; pos < text.size();) {
        Glyph g = decodeAt(text, pos);
        if (g.codePoint == '\n') break;
        float next = used + advance(g.codePoint, fontSize);
        // At size 20 and width 25, "abc" reaches 10, 20, then 30, so the fit is 2 bytes.
        if (next > width + kTolerance) break;
        used = next;
        pos += g.bytes;
        result.bytes = pos;
        result.utf16Units += g.utf16Units;
    }
    return result;
}

size_t byteOffsetForUtf16Units(const std::string& text, size_t units) {
    size_t pos = 0, counted = 0;
    while (pos < text.size()) {
        Glyph g = decodeAt(text, pos);
        if (counted + g.utf16Units > units) break;
        counted += g.utf16Units;
        pos += g.bytes;
    }
    return pos;
}

}  // namespace stage::TextMetrics
