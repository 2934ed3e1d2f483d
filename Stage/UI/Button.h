/*
 * Keeps the picture names, title and flags as stored values, while the loaders accept a picture
 * only when its size can be found. Only the normal picture's size is kept, and it feeds
 * getAutoRenderSize; the pressed and disabled pictures leave just their file names. The title
 * setters store values without touching the content size. For cloning, createCloneInstance
 * supplies a default button and copySpecialProperties fills in the button's own fields.
 */
#pragma once
// A push button: normal, pressed and disabled pictures and an optional title. Sized by its normal
// picture unless a custom size was chosen (or no picture is set). Starts touch-enabled.
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class Button : public Widget {
public:
    STAGE_CREATE_FUNC(Button)
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              TextureResType type);
    const char* getDescription() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled = "",
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return mNormal; }
    const std::string& getPressedFile() const { return mPressed; }
    const std::string& getDisabledFile() const { return mDisabled; }

    void setTitleText(const std::string& text) { mTitle = text; }
    const std::string& getTitleText() const { return mTitle; }
    void setTitleFontSize(float size) { mTitleFontSize = size; }
    float getTitleFontSize() const { return mTitleFontSize; }
    void setTitleFontName(const std::string& name) { mTitleFont = name; }
    const std::string& getTitleFontName() const { return mTitleFont; }
    void setTitleColor(const Color3B& color) { mTitleColor = color; }
    const Color3B& getTitleColor() const { return mTitleColor; }
    void setScale9Enabled(bool on) { mScale9 = on; }
    bool isScale9Enabled() const { return mScale9; }
    void setPressedActionEnabled(bool on) { mZoomOnPress = on; }
    bool isPressedActionEnabled() const { return mZoomOnPress; }

protected:
    // Without arguments this picks the create from STAGE_CREATE_FUNC, since the other overload
    // requires a normal picture.
    Widget* createCloneInstance() const override { return Button::create(); }
    void copySpecialProperties(const Widget* model) override;
    // The test is on the file name, not the size: an empty name means there is no picture to size
    // by, so the custom size stands in.
    Size getAutoRenderSize() const override { return mNormal.empty() ? getCustomSize() : mNormalSize; }

private:
    std::string mNormal, mPressed, mDisabled;
    // Size from the last successful normal load, kept so that automatic sizing needs no new
    // picture lookup.
    Size mNormalSize;
    std::string mTitle, mTitleFont;
    float mTitleFontSize = 14;
    Color3B mTitleColor;
    bool mScale9 = false, mZoomOnPress = false;
};

}  // namespace stage::ui
