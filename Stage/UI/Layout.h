#pragma once
// A panel: a widget with an optional background colour or picture, and optional clipping.
// It starts with anchor (0, 0), not touch-enabled, sized by setContentSize only.
// A touch-enabled panel swallows the touches that land on it (and so hides what is below).
// With clipping on, children are neither shown nor hit outside the panel's rectangle.
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    enum class ClippingType { STENCIL, SCISSOR };
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };

    STAGE_CREATE_FUNC(Layout)
    bool init() override;
    const char* getDescription() const override { return "Layout"; }

    void setLayoutType(Type type) { mLayoutType = type; }
    Type getLayoutType() const { return mLayoutType; }

    void setBackGroundColorType(BackGroundColorType type) { mColorType = type; }
    BackGroundColorType getBackGroundColorType() const { return mColorType; }
    void setBackGroundColor(const Color3B& color) { mBackGroundColor = color; }
    void setBackGroundColor(const Color3B& start, const Color3B& end) {
        mGradientStart = start, mGradientEnd = end;
    }
    const Color3B& getBackGroundColor() const { return mBackGroundColor; }
    const Color3B& getBackGroundStartColor() const { return mGradientStart; }
    const Color3B& getBackGroundEndColor() const { return mGradientEnd; }
    void setBackGroundColorOpacity(uint8_t opacity) { mBackGroundOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return mBackGroundOpacity; }

    // A missing picture is logged; the panel then has no background picture (size 0 x 0).
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void removeBackGroundImage();
    const std::string& getBackGroundImageFile() const { return mBackGroundImage; }
    // The picture's own size (0 x 0 when there is none); the panel's size does not follow it.
    const Size& getBackGroundImageTextureSize() const { return mBackGroundImageSize; }
    void setBackGroundImageScale9Enabled(bool on) { mBackGroundScale9 = on; }
    bool isBackGroundImageScale9Enabled() const { return mBackGroundScale9; }

    void setClippingEnabled(bool enabled) { mClipping = enabled; }
    bool isClippingEnabled() const { return mClipping; }
    void setClippingType(ClippingType type) { mClippingType = type; }
    ClippingType getClippingType() const { return mClippingType; }
    bool isClippingChildren() const override { return mClipping; }

protected:
    Widget* createCloneInstance() const override { return Layout::create(); }
    void copySpecialProperties(const Widget* model) override;

private:
    Type mLayoutType = Type::ABSOLUTE;
    BackGroundColorType mColorType = BackGroundColorType::NONE;
    Color3B mBackGroundColor, mGradientStart, mGradientEnd;
    uint8_t mBackGroundOpacity = 255;
    std::string mBackGroundImage;
    Size mBackGroundImageSize;
    bool mBackGroundScale9 = false;
    bool mClipping = false;
    ClippingType mClippingType = ClippingType::STENCIL;
};

}  // namespace stage::ui
