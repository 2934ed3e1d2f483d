#pragma once
// A one-line text input. Input comes from the input method (tests call insertText and
// deleteBackward while the field is attached):
//   - attachWithIME() (or a tap on an enabled field) attaches it and fires ATTACH_WITH_IME; only one
//     field is attached at a time, attaching another detaches the first (DETACH_WITH_IME);
//   - insertText appends while attached, cut to the maximum length in characters when one is set,
//     and fires INSERT_TEXT when something was added; a '\n' ends the input: the text before it is
//     inserted and the field detaches;
//   - deleteBackward removes the last character and fires DELETE_BACKWARD (nothing on an empty text);
//   - setString never fires, and is not cut by the maximum length.
// Starts touch-enabled and sized by its text (or its placeholder while empty) unless a custom size
// was chosen.
#include <functional>
#include <string>

#include "Stage/TextMetrics.h"
#include "Stage/UI/Widget.h"

namespace stage::ui {

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using ccTextFieldCallback = std::function<void(Ref* sender, EventType type)>;

    STAGE_CREATE_FUNC(TextField)
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& placeholder, const std::string& fontName, float fontSize);
    ~TextField() override;
    const char* getDescription() const override { return "TextField"; }

    void setString(const std::string& text);
    const std::string& getString() const { return mText; }
    size_t getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return mPlaceHolder; }
    void setFontSize(float size);
    float getFontSize() const { return mFontSize; }
    void setFontName(const std::string& name) { mFontName = name; }
    const std::string& getFontName() const { return mFontName; }
    void setTextColor(const Color4B& color) { mTextColor = color; }
    const Color4B& getTextColor() const { return mTextColor; }
    void setPlaceHolderColor(const Color4B& color) { mPlaceHolderColor = color; }
    void setTextHorizontalAlignment(TextHAlignment a) { mHAlign = a; }
    TextHAlignment getTextHorizontalAlignment() const { return mHAlign; }
    void setTextVerticalAlignment(TextVAlignment a) { mVAlign = a; }
    TextVAlignment getTextVerticalAlignment() const { return mVAlign; }
    void setMaxLengthEnabled(bool on) { mMaxLengthEnabled = on; }
    bool isMaxLengthEnabled() const { return mMaxLengthEnabled; }
    void setMaxLength(int length) { mMaxLength = length < 0 ? 0 : length; }
    int getMaxLength() const { return mMaxLength; }
    void setPasswordEnabled(bool on) { mPassword = on; }
    bool isPasswordEnabled() const { return mPassword; }

    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const;
    static TextField* getAttachedField();

    // Input-method side. insertText returns false when the field is not attached.
    bool insertText(const std::string& text);
    bool deleteBackward();

    // Replaces the earlier listener.
    void addEventListener(ccTextFieldCallback callback) { mCallback = std::move(callback); }

    FontDefinition getFontDefinition() const;
    // Shows `text` cut to what fits in `width` pixels ("..." appended when cut).
    void setStringLimitDisplayWidth(const std::string& text, int width);

    void onExit() override;

protected:
    Widget* createCloneInstance() const override { return TextField::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override;
    void releaseUpEvent() override;

private:
    void fire(EventType type);
    std::string mText, mPlaceHolder, mFontName;
    float mFontSize = 20;
    Color4B mTextColor = Color4B::WHITE, mPlaceHolderColor = Color4B::WHITE;
    TextHAlignment mHAlign = TextHAlignment::LEFT;
    TextVAlignment mVAlign = TextVAlignment::TOP;
    bool mMaxLengthEnabled = false;
    int mMaxLength = 0;
    bool mPassword = false;
    ccTextFieldCallback mCallback;
};

}  // namespace stage::ui
