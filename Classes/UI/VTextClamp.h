#pragma once
// Clamping a text to a pixel width: the labels' and text fields' setStringLimitDisplayWidth show
// the part of a text that fits, followed by "...". How much fits is measured on the app's Java
// side (StageBitmap.calcNumCharacterWithinWidth), which answers in characters, i.e. UTF-16 units.
#include <functional>
#include <string>

#include "Stage/TextMetrics.h"

// The leading bytes of `text` that fit in `width` pixels: the Java count turned into a byte
// offset on a character boundary (a character outside the BMP counts as two units, and a count
// that ends inside one leaves it out), decoded as the Java bridge decodes (one character for each
// maximal ill-formed subpart). The whole text fits when the count covers it.
size_t ClampTextByWidth(const std::string& text, int width, const stage::FontDefinition& definition);

// The Java count for `text` at `width` pixels, with the font scaled to the screen; 0 for a null or
// empty text or when the measurement is unavailable.
int LimitWidthText(const char* text, int width, const stage::FontDefinition& definition);

// Asks the Java side with the definition as it stands (its width is the limit). The alignment is
// not used. 0 for a null or empty text, or when the Java method cannot be found.
int limitLableSize(const char* text, const stage::FontDefinition& definition, stage::TextHAlignment align);

// Makes ClampTextByWidth the measure of every label's and text field's setStringLimitDisplayWidth.
void InstallTextClamp();

// The call to the Java side: false when the method is missing or the call failed; else `count` is
// the answer. Replaceable so that the native side can be driven without a JVM; null restores the
// Java call.
using VJavaTextMeasure = std::function<bool(const std::string& text, int width, const std::string& fontPath,
                                            int fontSize, int& count)>;
void SetJavaTextMeasure(VJavaTextMeasure measure);
