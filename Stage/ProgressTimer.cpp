/*
 * Keeps a clamped percentage for a sprite and takes its content size from the sprite whenever
 * setSprite runs.
 */
#include "Stage/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace stage {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAndInit<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    mSprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percent) {
    // NaN fails every comparison and would pass through std::clamp, so it becomes 0.
    if (std::isnan(percent)) percent = 0;
    mPercentage = std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace stage
