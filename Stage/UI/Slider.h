#pragma once
// A slider over [0, max percent], max any non-negative int (100 by default).
//   - setPercent clamps to [0, max] and never fires the listener;
//   - setMaxPercent clamps a negative maximum to 0 and lowers a percent above the new maximum to it
//     (no event); a percent within the new range is kept;
//   - a user touch maps its x across the slider's width to round(x / width * max), clamped; it
//     fires ON_PERCENTAGE_CHANGED (0) on the touch-down and whenever a move changes the percent,
//     then ON_SLIDEBALL_DOWN (1) on the touch-down, ON_SLIDEBALL_UP (2) on release and
//     ON_SLIDEBALL_CANCEL (3) on a cancelled touch. Starts touch-enabled.
#include <functional>
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class Slider : public Widget {
public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN = 1,
        ON_SLIDEBALL_UP = 2,
        ON_SLIDEBALL_CANCEL = 3
    };
    using ccSliderCallback = std::function<void(Ref* sender, EventType type)>;

    STAGE_CREATE_FUNC(Slider)
    bool init() override;
    const char* getDescription() const override { return "Slider"; }

    void loadBarTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& file) { mBall = file; }
    void loadProgressBarTexture(const std::string& file) { mProgressBar = file; }
    const std::string& getBarFile() const { return mBar; }

    void setMaxPercent(int max);
    int getMaxPercent() const { return mMaxPercent; }
    void setPercent(int percent);
    int getPercent() const { return mPercent; }
    // Replaces the earlier listener.
    void addEventListener(ccSliderCallback callback) { mCallback = std::move(callback); }

    // The percent a touch at the world point gives, and the world point of a percent (mid-height).
    int percentAtWorldPoint(const Vec2& worldPoint) const;
    Vec2 worldPointForPercent(int percent) const;

protected:
    Widget* createCloneInstance() const override { return Slider::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override { return mBar.empty() ? getCustomSize() : mBarSize; }
    void onTouchDown(const Vec2& worldPoint) override;
    void onTouchMove(const Vec2& worldPoint) override;
    void onTouchUp(const Vec2& worldPoint, bool inside) override;
    void onTouchCancel() override;

private:
    void fire(EventType type);
    std::string mBar, mBall, mProgressBar;
    Size mBarSize;
    int mMaxPercent = 100;
    int mPercent = 0;
    ccSliderCallback mCallback;
};

}  // namespace stage::ui
