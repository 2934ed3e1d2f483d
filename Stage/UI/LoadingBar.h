/*
 * Declares a progress bar widget that holds a picture file, that picture's size, a percent and a
 * fill direction. Its automatic size depends on whether a file name is stored.
 */
#pragma once
// A progress bar; the percent is a float clamped to [0, 100].
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    STAGE_CREATE_FUNC(LoadingBar)
    static LoadingBar* create(const std::string& file, float percent = 0);
    bool init() override;
    bool init(const std::string& file, float percent);
    const char* getDescription() const override { return "LoadingBar"; }

    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getRenderFile() const { return mFile; }
    void setPercent(float percent);
    float getPercent() const { return mPercent; }
    void setDirection(Direction d) { mDirection = d; }
    Direction getDirection() const { return mDirection; }

protected:
    Widget* createCloneInstance() const override { return LoadingBar::create(); }
    void copySpecialProperties(const Widget* model) override;
    // Without a picture there is no texture size to follow, so the custom size is used instead.
    Size getAutoRenderSize() const override { return mFile.empty() ? getCustomSize() : mTextureSize; }

private:
    std::string mFile;
    Size mTextureSize;
    // The field begins at 100, while create(file) passes 0 unless the caller gives a percent.
    float mPercent = 100;
    Direction mDirection = Direction::LEFT;
};

}  // namespace stage::ui
