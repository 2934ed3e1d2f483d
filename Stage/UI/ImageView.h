#pragma once
// A picture widget. Sized by its picture unless a custom size was chosen.
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class ImageView : public Widget {
public:
    STAGE_CREATE_FUNC(ImageView)
    // Null when the picture is missing.
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& file, TextureResType type);
    const char* getDescription() const override { return "ImageView"; }

    // False (logged; the picture stays as it was) when the picture is missing.
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getRenderFile() const { return mFile; }
    const Size& getTextureSize() const { return mTextureSize; }
    void setScale9Enabled(bool on) { mScale9 = on; }
    bool isScale9Enabled() const { return mScale9; }

protected:
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override { return mFile.empty() ? getCustomSize() : mTextureSize; }

private:
    std::string mFile;
    TextureResType mType = TextureResType::LOCAL;
    Size mTextureSize;
    bool mScale9 = false;
};

}  // namespace stage::ui
