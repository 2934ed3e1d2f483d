#pragma once
// A scrolling panel. Its children live in an inner container (a Layout): addChild, removeChild,
// getChildren, getChildByName and getChildByTag act on the inner container, so a child's
// getParent() is the inner container, whose size is at least the view's (the "width of the
// parent" of a child is the inner container's width). The inner container's top edge starts at
// the view's top edge; scrolling moves it within the view. Clipping is on by default, and the view
// starts touch-enabled: a drag that no child takes scrolls it.
#include "Stage/UI/Layout.h"

namespace stage::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    STAGE_CREATE_FUNC(ScrollView)
    bool init() override;
    const char* getDescription() const override { return "ScrollView"; }

    void setDirection(Direction d) { mDirection = d; }
    Direction getDirection() const { return mDirection; }
    Layout* getInnerContainer() const { return mInner; }
    // Clamped to at least the view's size; the top-left corner stays in view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Clamped so that the inner container covers the view.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    void setContentSize(const Size& size) override;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Over `seconds` of the frame clock (eased when attenuated); at once when seconds <= 0.
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);

    void setBounceEnabled(bool on) { mBounce = on; }
    bool isBounceEnabled() const { return mBounce; }
    void setScrollBarEnabled(bool on) { mScrollBar = on; }
    bool isScrollBarEnabled() const { return mScrollBar; }
    void setInertiaScrollEnabled(bool on) { mInertia = on; }
    bool isInertiaScrollEnabled() const { return mInertia; }

protected:
    Node* childContainer() override { return mInner ? static_cast<Node*>(mInner) : this; }
    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void onTouchDown(const Vec2& worldPoint) override { mLastTouch = worldPoint; }
    void onTouchMove(const Vec2& worldPoint) override;

private:
    Vec2 clampPosition(const Vec2& p) const;
    void scrollTo(const Vec2& target, float seconds, bool attenuated);
    Layout* mInner = nullptr;  // an own child
    Direction mDirection = Direction::VERTICAL;
    Vec2 mLastTouch;
    bool mBounce = false, mScrollBar = true, mInertia = true;
};

}  // namespace stage::ui
