/*
 * Implements two text widgets, one with a named font and one with a font file, plus helpers that
 * cut a string to a display width. Changes of text or font size go into the fields and then
 * refresh the widget's size from the measured text. Cutting uses an installed limiter if there is
 * one, and TextMetrics otherwise; the limiter is shared by the whole program.
 */
#include "Stage/UI/Text.h"

#include "Stage/Director.h"

namespace stage::ui {

namespace {
// A function-local static is built on first use, so a limiter can be installed even while other
// globals are being initialised.
WidthLimiter& installedLimiter() {
    static WidthLimiter limiter;
    return limiter;
}
}  // namespace

void setWidthLimiter(WidthLimiter limiter) {
    installedLimiter() = std::move(limiter);
}

// The result is a count of bytes, not characters, which clampToWidth passes to substr.
size_t limitWidth(const std::string& text, int width, const FontDefinition& font) {
    if (text.empty()) return 0;
    if (const WidthLimiter& limiter = installedLimiter()) return limiter(text, width, font);
    return TextMetrics::fit(text, static_cast<float>(width), static_cast<float>(font.fontSize)).bytes;
}

// The dots come on top of the bytes that fit: if 5 of the 8 bytes in "abcdefgh" fit, the result is
// "abcde...".
std::string clampToWidth(const std::string& text, int width, const FontDefinition& font) {
    size_t n = limitWidth(text, width, font);
    if (text.size() > n) return text.substr(0, n) + "...";
    return text;
}

// ---- Text ----
Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAndInit<Text>(text, fontName, fontSize);
}

bool Text::init() {
    Widget::init();
    mIgnoreSize = true;
    refreshSize();
    return true;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    init();
    mFontName = fontName;
    setFontSize(fontSize);
    setString(text);
    return true;
}

void Text::setString(const std::string& text) {
    mText = text;
    refreshSize();
}

size_t Text::getStringLength() const {
    return TextMetrics::countCharacters(mText);
}

void Text::setFontSize(float size) {
    // Zero, negative and NaN sizes all end up as 0, since the comparison is false for them.
    mFontSize = size > 0 ? size : 0;
    refreshSize();
}

void Text::setTextAreaSize(const Size& size) {
    mAreaSize = size;
    mIgnoreSize = false;
    setContentSize(size);
}

Size Text::getRendererSize() const {
    return TextMetrics::measure(mText, mFontSize);
}

FontDefinition Text::getFontDefinition() const {
    FontDefinition def;
    def.fontName = mFontName;
    // The fraction is cut off, so 24.9 becomes 24 for width limiting, while getRendererSize
    // measures with the full float.
    def.fontSize = static_cast<int>(mFontSize);
    def.alignment = mHAlign;
    def.vertAlignment = mVAlign;
    def.dimensions = mAreaSize;
    def.shadowEnabled = mShadow;
    def.strokeSize = mOutline;
    return def;
}

// Cuts with the font set at this moment, so a later font change does not cut the text again or
// bring back what was dropped.
void Text::setStringLimitDisplayWidth(const std::string& text, int width) {
    mText = clampToWidth(text, width, getFontDefinition());
    updateContentSizeWithTextureSize(getRendererSize());
}

// Fields are assigned directly, without the setters, so no size refresh happens here.
void Text::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Text*>(model);
    if (!m) return;
    mText = m->mText;
    mFontName = m->mFontName;
    mFontSize = m->mFontSize;
    mTextColor = m->mTextColor;
    mOutlineColor = m->mOutlineColor;
    mHAlign = m->mHAlign;
    mVAlign = m->mVAlign;
    mAreaSize = m->mAreaSize;
    mShadow = m->mShadow;
    mOutline = m->mOutline;
}

// ---- TextBMFont ----
TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createAndInit<TextBMFont>(text, fntFile);
}

bool TextBMFont::init() {
    Widget::init();
    mIgnoreSize = true;
    refreshSize();
    return true;
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile) {
    // Runs first because it turns on sizing by text; setString then refreshes with the real
    // string.
    init();
    mFntFile = fntFile;
    setString(text);
    return true;
}

void TextBMFont::setString(const std::string& text) {
    mText = text;
    refreshSize();
}

size_t TextBMFont::getStringLength() const {
    return TextMetrics::countCharacters(mText);
}

void TextBMFont::setGlyphSize(float size) {
    mGlyphSize = size > 0 ? size : 0;
    refreshSize();
}

void TextBMFont::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextBMFont*>(model);
    if (!m) return;
    mText = m->mText;
    mFntFile = m->mFntFile;
    mGlyphSize = m->mGlyphSize;
}

}  // namespace stage::ui
