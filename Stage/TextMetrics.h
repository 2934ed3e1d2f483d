#pragma once
// The stand-in's text-metric model, shared by every label, text field and width measurement.
//
// Text is UTF-8. Each code point has an advance that depends only on the font size s:
//   - U+0000..U+001F (controls, but not '\n'):  0
//   - U+0020..U+007E (printable ASCII):          0.5 s
//   - anything else (including U+007F, CJK, emoji and every invalid byte): 1.0 s
// A line's width is the sum of its advances; '\n' starts a new line. A text's width is its
// widest line and its height is (number of lines) x 1.25 s; an empty text measures 0 x 0.
// Invalid UTF-8 is read as U+FFFD, one for each maximal subpart of an ill-formed sequence (the
// Unicode recommended practice, and what a Java UTF-8 decoder does): a lead byte with the
// continuation bytes that could still have completed it is one character, and any byte that can
// start nothing (a stray continuation byte, C0, C1, F5..FF) is one character. The Java bridge
// (Stage/Jni) converts with this very decoder, so a count of UTF-16 units made on the Java side
// maps back to the same bytes here.
// The font file does not matter: every font uses the same model.
#include <cstddef>
#include <string>

#include "Stage/Types.h"

namespace stage {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// What a label renderer draws with.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::LEFT;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;  // 0 x 0: sized by the text
    bool shadowEnabled = false;
    float strokeSize = 0;
};

namespace TextMetrics {

// One decoded code point, its byte length and its length in UTF-16 units.
struct Glyph {
    char32_t codePoint;
    size_t bytes;
    size_t utf16Units;
    bool valid;
};
// Decodes the code point at `pos` (pos < text.size()).
Glyph decodeAt(const std::string& text, size_t pos);
// The number of code points, each maximal ill-formed subpart counting as one.
size_t countCharacters(const std::string& text);

float advance(char32_t codePoint, float fontSize);
float lineHeight(float fontSize);
Size measure(const std::string& text, float fontSize);
float measureWidth(const std::string& text, float fontSize);

// The longest prefix of a single-line text whose width is at most `width` (widths compared with a
// tolerance of 1e-3): its length in bytes (always on a code-point boundary) and in UTF-16 units.
// A '\n' ends the fitting prefix.
struct Fit {
    size_t bytes = 0;
    size_t utf16Units = 0;
};
Fit fit(const std::string& text, float width, float fontSize);

// The UTF-8 byte offset that follows `units` UTF-16 units (a 4-byte sequence counts as 2; a unit
// count that ends inside a surrogate pair keeps the whole character out). Clamped to the text.
size_t byteOffsetForUtf16Units(const std::string& text, size_t units);

}  // namespace TextMetrics
}  // namespace stage
