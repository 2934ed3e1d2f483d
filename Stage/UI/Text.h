#pragma once
// Labels. Their size follows the text by the stand-in's text-metric model (Stage/TextMetrics.h)
// unless a custom size was chosen (ignoreContentAdaptWithSize(false) or setTextAreaSize).
#include <functional>
#include <string>

#include "Stage/TextMetrics.h"
#include "Stage/UI/Widget.h"

namespace stage::ui {

// How many bytes of `text` fit in `width` pixels with the font definition. The default counts by
// the text-metric model (always a whole number of characters); the application may install its
// own measure.
using WidthLimiter = std::function<size_t(const std::string& text, int width, const FontDefinition& font)>;
void setWidthLimiter(WidthLimiter limiter);
size_t limitWidth(const std::string& text, int width, const FontDefinition& font);
// The text shown for `text` clamped to `width`: the first n bytes and "..." when bytes were cut.
std::string clampToWidth(const std::string& text, int width, const FontDefinition& font);

class Text : public Widget {
public:
    static constexpr float kDefaultFontSize = 10;

    STAGE_CREATE_FUNC(Text)
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);
    const char* getDescription() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const { return mText; }
    // In characters.
    size_t getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return mFontSize; }
    void setFontName(const std::string& name) { mFontName = name; }
    const std::string& getFontName() const { return mFontName; }
    void setTextColor(const Color4B& color) { mTextColor = color; }
    const Color4B& getTextColor() const { return mTextColor; }
    void setTextHorizontalAlignment(TextHAlignment a) { mHAlign = a; }
    TextHAlignment getTextHorizontalAlignment() const { return mHAlign; }
    void setTextVerticalAlignment(TextVAlignment a) { mVAlign = a; }
    TextVAlignment getTextVerticalAlignment() const { return mVAlign; }
    // A fixed text area: the label keeps this size whatever its text.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return mAreaSize; }
    void enableShadow(bool on = true) { mShadow = on; }
    void enableOutline(const Color4B& color, int size) { mOutlineColor = color, mOutline = float(size); }
    void disableEffect() { mShadow = false, mOutline = 0; }

    // The measured size of the current text (what the label renderer would draw).
    Size getRendererSize() const;
    // The inner label renderer's font definition.
    FontDefinition getFontDefinition() const;

    // Shows `text` cut to what fits in `width` pixels ("..." appended when cut), and resizes.
    void setStringLimitDisplayWidth(const std::string& text, int width);

protected:
    Widget* createCloneInstance() const override { return Text::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override { return getRendererSize(); }

private:
    std::string mText;
    std::string mFontName;
    float mFontSize = kDefaultFontSize;
    Color4B mTextColor = Color4B::WHITE;
    Color4B mOutlineColor = Color4B::BLACK;
    TextHAlignment mHAlign = TextHAlignment::LEFT;
    TextVAlignment mVAlign = TextVAlignment::TOP;
    Size mAreaSize;
    bool mShadow = false;
    float mOutline = 0;
};

// A bitmap-font label. Every glyph follows the text-metric model at the font's nominal size.
class TextBMFont : public Widget {
public:
    static constexpr float kDefaultGlyphSize = 24;

    STAGE_CREATE_FUNC(TextBMFont)
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);
    const char* getDescription() const override { return "BitmapLabel"; }

    void setFntFile(const std::string& file) { mFntFile = file; }
    const std::string& getFntFile() const { return mFntFile; }
    void setString(const std::string& text);
    const std::string& getString() const { return mText; }
    size_t getStringLength() const;
    // The nominal glyph size used for measuring.
    void setGlyphSize(float size);
    float getGlyphSize() const { return mGlyphSize; }

protected:
    Widget* createCloneInstance() const override { return TextBMFont::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override { return TextMetrics::measure(mText, mGlyphSize); }

private:
    std::string mText, mFntFile;
    float mGlyphSize = kDefaultGlyphSize;
};

}  // namespace stage::ui
