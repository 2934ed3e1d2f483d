/*
 * Keeps a field's text, its measured size and the input-method attachment in step. One file-wide
 * pointer tells which field is typing: attaching, detaching, leaving the scene and destruction
 * update it, and the typing calls check it before they touch the text. An edit changes the text,
 * then the size, then calls the listener, so the listener sees a finished state. A tap comes in
 * through the base widget's touch handling and ends in an attach.
 */
#include "Stage/UI/TextField.h"

#include "Stage/UI/Text.h"

namespace stage::ui {

namespace {
// A raw pointer that holds no reference, so the destructor and onExit must clear it.
TextField* gAttached = nullptr;  // the field the input method types into
}  // namespace

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return createAndInit<TextField>(placeholder, fontName, fontSize);
}

bool TextField::init() {
    Widget::init();
    // Set before refreshSize, so that the first size is already measured from the content.
    mIgnoreSize = true;
    setTouchEnabled(true);
    refreshSize();
    return true;
}

bool TextField::init(const std::string& placeholder, const std::string& fontName, float fontSize) {
    init();
    mFontName = fontName;
    setFontSize(fontSize);
    setPlaceHolder(placeholder);
    return true;
}

TextField::~TextField() {
    if (gAttached == this) gAttached = nullptr;
}

void TextField::setString(const std::string& text) {
    mText = text;
    refreshSize();
}

size_t TextField::getStringLength() const {
    return TextMetrics::countCharacters(mText);
}

void TextField::setPlaceHolder(const std::string& text) {
    mPlaceHolder = text;
    refreshSize();
}

void TextField::setFontSize(float size) {
    mFontSize = size > 0 ? size : 0;
    refreshSize();
}

Size TextField::getAutoRenderSize() const {
    return TextMetrics::measure(mText.empty() ? mPlaceHolder : mText, mFontSize);
}

void TextField::fire(EventType type) {
    // The listener may drop the last other reference to the field or replace mCallback, hence the
    // reference and the copy.
    RefPtr<TextField> keep(this);
    ccTextFieldCallback cb = mCallback;
    if (cb) cb(this, type);
}

TextField* TextField::getAttachedField() {
    return gAttached;
}

bool TextField::isAttachedWithIME() const {
    return gAttached == this;
}

void TextField::attachWithIME() {
    if (gAttached == this) return;
    // The previous field clears gAttached before it fires, so its listener finds no field
    // attached; this one takes over afterwards.
    if (TextField* previous = gAttached) previous->detachWithIME();
    gAttached = this;
    fire(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    if (gAttached != this) return;
    gAttached = nullptr;
    fire(EventType::DETACH_WITH_IME);
}

// The input method goes with a field that leaves the scene; nothing is reported.
void TextField::onExit() {
    if (gAttached == this) gAttached = nullptr;
    Widget::onExit();
}

bool TextField::insertText(const std::string& input) {
    if (gAttached != this) return false;
    RefPtr<TextField> keep(this);
    const size_t newline = input.find('\n');
    // Without a newline, find gives npos and substr takes the whole input. Text after the first
    // newline is dropped.
    std::string text = input.substr(0, newline);
    // A maximum of 0 sets no limit. With a maximum of 5 and 3 characters present, room is 2 and
    // pos stops after the bytes of two characters. If setString already went past the maximum,
    // room is 0 instead of wrapping around.
    if (mMaxLengthEnabled && mMaxLength > 0) {
        size_t have = TextMetrics::countCharacters(mText);
        size_t room = have >= size_t(mMaxLength) ? 0 : size_t(mMaxLength) - have;
        size_t pos = 0;
        for (size_t n = 0; pos < text.size() && n < room; ++n) pos += TextMetrics::decodeAt(text, pos).bytes;
        text.resize(pos);
    }
    if (!text.empty()) {
        mText += text;
        refreshSize();
        fire(EventType::INSERT_TEXT);
    }
    if (newline != std::string::npos) detachWithIME();
    return true;
}

bool TextField::deleteBackward() {
    if (gAttached != this || mText.empty()) return false;
    RefPtr<TextField> keep(this);
    // Walks from the front to find where the last character starts. For characters of 1 and 3
    // bytes, pos goes 0, 1, 4 and last ends at 1, so the cut leaves whole characters.
    size_t last = 0;
    for (size_t pos = 0; pos < mText.size();) {
        last = pos;
        pos += TextMetrics::decodeAt(mText, pos).bytes;
    }
    mText.resize(last);
    refreshSize();
    fire(EventType::DELETE_BACKWARD);
    return true;
}

void TextField::releaseUpEvent() {
    callClickListener();
    // Checked after the click listener, which may have disabled the field or taken it out of the
    // scene.
    if (isRunning() && isEnabled()) attachWithIME();
}

FontDefinition TextField::getFontDefinition() const {
    FontDefinition def;
    def.fontName = mFontName;
    def.fontSize = static_cast<int>(mFontSize);
    def.alignment = mHAlign;
    def.vertAlignment = mVAlign;
    def.dimensions = isIgnoreContentAdaptWithSize() ? Size::ZERO : getCustomSize();
    return def;
}

void TextField::setStringLimitDisplayWidth(const std::string& text, int width) {
    mText = clampToWidth(text, width, getFontDefinition());
    // If the clamped text is empty, the placeholder is measured instead.
    updateContentSizeWithTextureSize(getAutoRenderSize());
}

void TextField::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const TextField*>(model);
    if (!m) return;
    // Fields are assigned without resizing, since Widget::clone sets the content size afterwards.
    // The listener is not copied.
    mText = m->mText, mPlaceHolder = m->mPlaceHolder, mFontName = m->mFontName;
    mFontSize = m->mFontSize;
    mTextColor = m->mTextColor, mPlaceHolderColor = m->mPlaceHolderColor;
    mHAlign = m->mHAlign, mVAlign = m->mVAlign;
    mMaxLengthEnabled = m->mMaxLengthEnabled;
    mMaxLength = m->mMaxLength;
    mPassword = m->mPassword;
}

}  // namespace stage::ui
