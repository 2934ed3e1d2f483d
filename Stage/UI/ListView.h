#pragma once
// A scrolling list of widget items, laid out one after another (top to bottom, or left to right),
// with a margin between neighbours.
//   - Items are the list view's own children: an item's getParent() is the list view, and
//     getChildren, getChildByName and getChildByTag see the items.
//   - Layout happens at once after every change made through the list view (and on
//     forceDoLayout(), for items resized afterwards). A vertical list puts item 0's top edge at the
//     view's top edge (minus the scroll offset); the gravity places items across (centred by default).
//   - removeAllItems removes every item with clean-up; items someone else retains survive it.
//   - getItem(i) is null outside [0, count).
//   - Clipping is on by default (items outside the view are not hit); the view starts
//     touch-enabled and a drag that no item takes scrolls it.
#include <vector>

#include "Stage/UI/Layout.h"

namespace stage::ui {

class ListView : public Layout {
public:
    enum class Direction { VERTICAL, HORIZONTAL };
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    STAGE_CREATE_FUNC(ListView)
    bool init() override;
    const char* getDescription() const override { return "ListView"; }

    void pushBackCustomItem(Widget* item);
    // index is clamped to [0, count].
    void insertCustomItem(Widget* item, long index);
    void removeItem(long index);
    void removeLastItem();
    void removeAllItems();
    std::vector<Widget*> getItems() const;
    size_t getItemCount() const;
    Widget* getItem(long index) const;
    long getIndex(Widget* item) const;  // -1 when not an item

    void setDirection(Direction d);
    Direction getDirection() const { return mDirection; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return mGravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return mMargin; }

    void setContentSize(const Size& size) override;
    void forceDoLayout() { doLayout(); }
    void refreshView() { doLayout(); }
    void doLayout();

    // Length of all items and margins along the direction.
    float getItemsLength() const;
    // The scrolled area: at least the view's size.
    Size getInnerContainerSize() const;
    // How far the list is scrolled from its start (0 = first item at the top or left).
    void setScrollOffset(float offset);
    float getScrollOffset() const { return mOffset; }
    void jumpToTop() { setScrollOffset(0); }
    void jumpToBottom() { setScrollOffset(maxOffset()); }
    void jumpToLeft() { setScrollOffset(0); }
    void jumpToRight() { setScrollOffset(maxOffset()); }

    void setBounceEnabled(bool on) { mBounce = on; }
    bool isBounceEnabled() const { return mBounce; }
    void setScrollBarEnabled(bool on) { mScrollBar = on; }
    bool isScrollBarEnabled() const { return mScrollBar; }

protected:
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;
    void onChildDetached(Node* child) override;
    void onTouchDown(const Vec2& worldPoint) override { mLastTouch = worldPoint; }
    void onTouchMove(const Vec2& worldPoint) override;

private:
    void syncItems() const;
    float maxOffset() const;
    mutable std::vector<Widget*> mItems;  // each one is a child; the list order
    Direction mDirection = Direction::VERTICAL;
    Gravity mGravity = Gravity::CENTER_HORIZONTAL;
    float mMargin = 0;
    float mOffset = 0;
    Vec2 mLastTouch;
    bool mBounce = false, mScrollBar = true;
    bool mRemovingAll = false;
};

}  // namespace stage::ui
