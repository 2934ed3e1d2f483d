/*
 * Works out how many leading bytes of a text fit a width. ClampTextByWidth gets a count from
 * LimitWidthText, which scales the font and passes it to limitLableSize; that asks either the
 * replaceable measure or the Java method. The count travels back in UTF-16 units and becomes a
 * byte offset only in ClampTextByWidth. A failed measurement comes back as 0, the same as nothing
 * fitting.
 */
#include "UI/VTextClamp.h"

#include <utility>

#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"
#include "Stage/UI/Text.h"

namespace {

constexpr const char* kMeasureMethod = "calcNumCharacterWithinWidth";
// Must match the argument list in CallJava: string, int, string, int, with an int result.
constexpr const char* kMeasureSignature = "(Ljava/lang/String;ILjava/lang/String;I)I";

bool CallJava(const std::string& text, int width, const std::string& fontPath, int fontSize, int& count) {
    stage::jni::JavaCall call =
        stage::jni::JavaCall::findStatic(stage::jni::kBitmapClass, kMeasureMethod, kMeasureSignature);
    if (!call) {
        stage::log("%s %d: error to get methodInfo", __FILE__, __LINE__);
        return false;
    }
    // Texts become Java strings through UTF-16, so emoji and stray bytes in names are safe.
    return call.callInt(count, {text, width, fontPath, fontSize});
}

// Holds the replacement measure, built on first use. While it is empty, limitLableSize goes to
// Java.
VJavaTextMeasure& Measure() {
    static VJavaTextMeasure measure;
    return measure;
}

}  // namespace

void SetJavaTextMeasure(VJavaTextMeasure measure) {
    Measure() = std::move(measure);
}

int limitLableSize(const char* text, const stage::FontDefinition& definition, stage::TextHAlignment align) {
    (void)align;
    if (!text || !*text) return 0;
    std::string fontPath = stage::FileUtils::getInstance()->fullPathForFilename(definition.fontName);
    // Android's asset manager takes paths relative to the assets folder, so the prefix is cut:
    // "assets/fonts/a.ttf" becomes "fonts/a.ttf".
    static const std::string kAssets = "assets/";
    if (fontPath.compare(0, kAssets.size(), kAssets) == 0) fontPath.erase(0, kAssets.size());

    const int width = static_cast<int>(definition.dimensions.width);
    int count = 0;
    const VJavaTextMeasure& measure = Measure();
    const bool answered = measure ? measure(text, width, fontPath, definition.fontSize, count)
                                  : CallJava(text, width, fontPath, definition.fontSize, count);
    // A failed call may have touched the count, so it is dropped.
    return answered ? count : 0;
}

int LimitWidthText(const char* text, int width, const stage::FontDefinition& definition) {
    if (!text || !*text) return 0;
    const float scale = stage::Director::getInstance()->getContentScaleFactor();
    stage::FontDefinition scaled = definition;
    // The cast drops the fraction: size 15 at scale 1.5 is 22.5 and becomes 22.
    scaled.fontSize = static_cast<int>(static_cast<float>(definition.fontSize) * scale);
    scaled.dimensions.width *= scale;
    scaled.dimensions.height *= scale;
    scaled.strokeSize *= scale;
    scaled.shadowEnabled = false;
    // The limit is already in pixels, so it replaces the scaled width: at scale 2 a font of 24 is
    // measured as 48, but a width of 300 stays 300.
    scaled.dimensions.width = static_cast<float>(width);
    return limitLableSize(text, scaled, scaled.alignment);
}

size_t ClampTextByWidth(const std::string& text, int width, const stage::FontDefinition& definition) {
    const int units = LimitWidthText(text.c_str(), width, definition);
    // A negative count must stop here, since the cast to size_t would turn it into a huge one. For
    // "aéb" in UTF-8, a count of 2 gives 3 bytes.
    if (units <= 0) return 0;
    // The Java side counted the characters of the string the bridge made, so the count is turned
    // back into bytes with the bridge's own decoding (a malformed run is as many characters here as
    // there).
    return stage::TextMetrics::byteOffsetForUtf16Units(text, static_cast<size_t>(units));
}

void InstallTextClamp() {
    // The limiter has to answer in bytes, which is why LimitWidthText, with its UTF-16 count, is
    // not installed directly.
    stage::ui::setWidthLimiter(ClampTextByWidth);
}
