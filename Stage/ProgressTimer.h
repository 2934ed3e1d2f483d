#pragma once
// A progress display over a sprite: radial (clockwise from 12 o'clock) or bar. The percentage is
// clamped to [0, 100]; the ProgressTo action drives it.
#include "Stage/Actions.h"
#include "Stage/Sprite.h"

namespace stage {

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool init() override { return true; }
    bool init(Sprite* sprite);
    ProgressTimer() = default;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return mSprite.get(); }
    void setType(Type type) { mType = type; }
    Type getType() const { return mType; }
    void setReverseDirection(bool reverse) { mReverse = reverse; }
    bool isReverseDirection() const { return mReverse; }
    void setMidpoint(const Vec2& midpoint) { mMidpoint = midpoint; }
    const Vec2& getMidpoint() const { return mMidpoint; }
    void setBarChangeRate(const Vec2& rate) { mBarChangeRate = rate; }
    const Vec2& getBarChangeRate() const { return mBarChangeRate; }

    void setPercentage(float percent) override;
    float getPercentage() const override { return mPercentage; }
    // The swept angle of a radial timer in degrees (0..360).
    float getSweepDegrees() const { return mPercentage * 3.6f; }

private:
    RefPtr<Sprite> mSprite;
    Type mType = Type::RADIAL;
    bool mReverse = false;
    Vec2 mMidpoint{0.5f, 0.5f};
    Vec2 mBarChangeRate{1, 1};
    float mPercentage = 0;
};

}  // namespace stage
