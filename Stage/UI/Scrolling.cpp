// ScrollView and ListView.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Stage/Actions.h"
#include "Stage/Log.h"
#include "Stage/UI/ListView.h"
#include "Stage/UI/ScrollView.h"

namespace stage::ui {

namespace {
// Marks the timed scroll on the inner container, so that scrollTo and a drag can stop it by tag
// without naming other actions.
constexpr int kScrollActionTag = 0x5C011;

// The room a node takes up after scaling. The sign is dropped because a mirrored node fills the
// same room: width 100 at scale -0.5 counts as 50.
Size scaledSize(const Node* n) {
    const Size& s = n->getContentSize();
    return {s.width * std::fabs(n->getScaleX()), s.height * std::fabs(n->getScaleY())};
}
}  // namespace

// ---- ScrollView ----
bool ScrollView::init() {
    Layout::init();
    setClippingEnabled(true);
    mInner = Layout::create();
    if (!mInner) return false;
    // childContainer() already returns mInner here, so addChild would aim at the container itself;
    // attachChild makes it a child of the view.
    attachChild(mInner, 0);
    setTouchEnabled(true);
    return true;
}

const Size& ScrollView::getInnerContainerSize() const {
    return mInner->getContentSize();
}
const Vec2& ScrollView::getInnerContainerPosition() const {
    return mInner->getPosition();
}

// On each axis the range runs from view minus inner up to 0. With a view 100 high and an inner
// container 250 high, y goes from -150 (top edges meet) to 0 (bottom edges meet). The min with 0
// keeps the lower bound from passing the upper one, which std::clamp requires.
Vec2 ScrollView::clampPosition(const Vec2& p) const {
    const Size& view = getContentSize();
    const Size& inner = mInner->getContentSize();
    float minX = std::min(0.0f, view.width - inner.width), minY = std::min(0.0f, view.height - inner.height);
    return {std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, 0.0f)};
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    // Keep the top edge where it is relative to the view's top.
    float top = mInner->getPositionY() + mInner->getContentSize().height;
    // The size must change first because clampPosition reads it. Example: in a view 100 high, a
    // container 200 high at y -100 has its top at 100; growing it to 300 gives y = 100 - 300 =
    // -200, and the top stays put.
    mInner->setContentSize(s);
    mInner->setPosition(clampPosition(Vec2(mInner->getPositionX(), top - s.height)));
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    mInner->setPosition(clampPosition(position));
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // A size set before init has made the container has nothing to fit yet.
    if (!mInner) return;
    Size inner = mInner->getContentSize();
    // The container grows with the view but does not shrink with it: a view going from 300 to 200
    // wide leaves a container 300 wide, with 100 to scroll.
    mInner->setContentSize(Size(std::max(inner.width, size.width), std::max(inner.height, size.height)));
    // A new view size shows the top-left corner.
    mInner->setPosition(clampPosition(Vec2(0, size.height - mInner->getContentSize().height)));
}

// The jump and scroll calls all end here. A running scroll is stopped first, or it would carry the
// container away from the new target. The target is clamped against the sizes at the time of the
// call.
void ScrollView::scrollTo(const Vec2& target, float seconds, bool attenuated) {
    mInner->stopActionByTag(kScrollActionTag);
    Vec2 p = clampPosition(target);
    if (seconds <= 0) {
        mInner->setPosition(p);
        return;
    }
    FiniteTimeAction* move = MoveTo::create(seconds, p);
    Action* action = attenuated ? static_cast<Action*>(EaseSineOut::create(move)) : move;
    action->setTag(kScrollActionTag);
    mInner->runAction(action);
}

void ScrollView::jumpToTop() {
    scrollToTop(0, false);
}
void ScrollView::jumpToBottom() {
    scrollToBottom(0, false);
}
void ScrollView::jumpToLeft() {
    scrollToLeft(0, false);
}
void ScrollView::jumpToRight() {
    scrollToRight(0, false);
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    // y grows upwards, so the top of the content is the lowest position: view 100 and inner 250
    // give -150.
    float y = getContentSize().height - mInner->getContentSize().height;
    scrollTo(Vec2(mInner->getPositionX(), y), seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    scrollTo(Vec2(mInner->getPositionX(), 0), seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    scrollTo(Vec2(0, mInner->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    float x = getContentSize().width - mInner->getContentSize().width;
    scrollTo(Vec2(x, mInner->getPositionY()), seconds, attenuated);
}

void ScrollView::onTouchMove(const Vec2& worldPoint) {
    Vec2 d = worldPoint - mLastTouch;
    // Stored even when the direction is NONE, so that allowing scrolling in mid-drag does not
    // apply the earlier movement as one jump.
    mLastTouch = worldPoint;
    if (mDirection == Direction::NONE) return;
    if (mDirection == Direction::VERTICAL) d.x = 0;
    if (mDirection == Direction::HORIZONTAL) d.y = 0;
    // The drag takes over from a timed scroll, which would otherwise keep setting the position.
    mInner->stopActionByTag(kScrollActionTag);
    mInner->setPosition(clampPosition(mInner->getPosition() + d));
}

void ScrollView::copySpecialProperties(const Widget* model) {
    Layout::copySpecialProperties(model);
    auto* m = dynamic_cast<const ScrollView*>(model);
    if (!m) return;
    mDirection = m->mDirection;
    mBounce = m->mBounce, mScrollBar = m->mScrollBar, mInertia = m->mInertia;
    // Layout's version is called because the override would send the container back to the
    // top-left corner. The model's container size and position are then copied as they are, which
    // keeps its scroll.
    Layout::setContentSize(m->getContentSize());
    mInner->setContentSize(m->mInner->getContentSize());
    mInner->setPosition(m->mInner->getPosition());
}

// ---- ListView ----
bool ListView::init() {
    Layout::init();
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ListView::syncItems() const {
    // Every item is a child; widgets added with addChild count as items too, after the others.
    const auto& children = ownChildren();
    // Equal counts are taken to mean nothing new, since onChildDetached drops departed children
    // from mItems. A child that is not a widget keeps the counts unequal, so the scan below then
    // runs on every call.
    if (mItems.size() == children.size()) return;
    std::unordered_set<const Node*> known(mItems.begin(), mItems.end());
    for (Node* child : children) {
        auto* w = dynamic_cast<Widget*>(child);
        if (w && known.insert(w).second) mItems.push_back(w);
    }
}

void ListView::onChildDetached(Node* child) {
    mItems.erase(std::remove(mItems.begin(), mItems.end(), child), mItems.end());
    // removeAllItems does one layout at its end instead of one per removed child.
    if (!mRemovingAll) doLayout();
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<long>(getItemCount()));
}

void ListView::insertCustomItem(Widget* item, long index) {
    if (!item) return;
    if (item->getParent()) {
        log("stage: ListView: item \"%s\" already has a parent", item->getName().c_str());
        return;
    }
    // Takes in widgets added with addChild beforehand, so that index counts them too.
    syncItems();
    addChild(item);
    if (item->getParent() != this) return;
    // A syncItems call during addChild may already have appended the item; dropping it here keeps
    // it from being listed twice. With 3 other items, index 9 then becomes 3 and -1 becomes 0.
    mItems.erase(std::remove(mItems.begin(), mItems.end(), item), mItems.end());
    long count = static_cast<long>(mItems.size());
    index = std::clamp(index, 0L, count);
    mItems.insert(mItems.begin() + index, item);
    doLayout();
}

void ListView::removeItem(long index) {
    if (Widget* item = getItem(index)) removeChild(item, true);  // the detach lays the rest out
}

void ListView::removeLastItem() {
    // An empty list gives index -1, for which getItem returns null and nothing is removed.
    removeItem(static_cast<long>(getItemCount()) - 1);
}

void ListView::removeAllItems() {
    mRemovingAll = true;
    removeAllChildrenWithCleanup(true);
    mRemovingAll = false;
    mItems.clear();
    mOffset = 0;
    doLayout();
}

std::vector<Widget*> ListView::getItems() const {
    syncItems();
    return mItems;
}

size_t ListView::getItemCount() const {
    syncItems();
    return mItems.size();
}

Widget* ListView::getItem(long index) const {
    syncItems();
    if (index < 0 || index >= static_cast<long>(mItems.size())) return nullptr;
    return mItems[static_cast<size_t>(index)];
}

long ListView::getIndex(Widget* item) const {
    syncItems();
    auto it = std::find(mItems.begin(), mItems.end(), item);
    return it == mItems.end() ? -1 : static_cast<long>(it - mItems.begin());
}

// A gravity that belongs to the other axis is replaced by the centred one: RIGHT becomes
// CENTER_VERTICAL in a horizontal list, while TOP is kept there.
void ListView::setDirection(Direction d) {
    mDirection = d;
    if (d == Direction::HORIZONTAL &&
        (mGravity == Gravity::LEFT || mGravity == Gravity::RIGHT || mGravity == Gravity::CENTER_HORIZONTAL))
        mGravity = Gravity::CENTER_VERTICAL;
    if (d == Direction::VERTICAL &&
        (mGravity == Gravity::TOP || mGravity == Gravity::BOTTOM || mGravity == Gravity::CENTER_VERTICAL))
        mGravity = Gravity::CENTER_HORIZONTAL;
    doLayout();
}

void ListView::setGravity(Gravity g) {
    mGravity = g;
    doLayout();
}

void ListView::setItemsMargin(float margin) {
    mMargin = margin;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    doLayout();
}

float ListView::getItemsLength() const {
    syncItems();
    float total = 0;
    for (const Widget* item : mItems) {
        Size s = scaledSize(item);
        total += mDirection == Direction::VERTICAL ? s.height : s.width;
    }
    // Margins lie between neighbours only: 3 items of 40 with margin 10 make 120 + 20 = 140.
    if (mItems.size() > 1) total += mMargin * float(mItems.size() - 1);
    return total;
}

Size ListView::getInnerContainerSize() const {
    const Size& view = getContentSize();
    float length = getItemsLength();
    return mDirection == Direction::VERTICAL ? Size(view.width, std::max(view.height, length))
                                             : Size(std::max(view.width, length), view.height);
}

// A length of 140 in a view of 100 leaves 40 to scroll; a list that fits gives 0.
float ListView::maxOffset() const {
    const Size& view = getContentSize();
    return std::max(0.0f, getItemsLength() - (mDirection == Direction::VERTICAL ? view.height : view.width));
}

void ListView::setScrollOffset(float offset) {
    mOffset = std::clamp(offset, 0.0f, maxOffset());
    doLayout();
}

void ListView::doLayout() {
    syncItems();
    // Items may have shrunk or gone since the last pass, so the offset is pulled back into range
    // before it is used.
    mOffset = std::clamp(mOffset, 0.0f, maxOffset());
    const Size& view = getContentSize();
    float along = 0;
    for (Widget* item : mItems) {
        const Size s = scaledSize(item);
        const Vec2 a = item->getAnchorPoint();
        if (mDirection == Direction::VERTICAL) {
            // In a view 100 high with items of 40, margin 10 and offset 40, the third item has
            // along = 100, so its top is at 40 and its bottom at 0.
            float top = view.height - along + mOffset;
            float x = 0;
            if (mGravity == Gravity::RIGHT) x = view.width - s.width;
            if (mGravity == Gravity::CENTER_HORIZONTAL) x = (view.width - s.width) / 2;
            // The position is that of the anchor, so its share of the scaled size is added to the
            // item's lower left corner.
            item->setPosition(Vec2(x + a.x * s.width, top - s.height + a.y * s.height));
            along += s.height + mMargin;
        } else {
            float left = along - mOffset;
            float y = 0;
            if (mGravity == Gravity::TOP) y = view.height - s.height;
            if (mGravity == Gravity::CENTER_VERTICAL) y = (view.height - s.height) / 2;
            item->setPosition(Vec2(left + a.x * s.width, y + a.y * s.height));
            along += s.width + mMargin;
        }
    }
}

void ListView::onTouchMove(const Vec2& worldPoint) {
    Vec2 d = worldPoint - mLastTouch;
    mLastTouch = worldPoint;
    // Dragging up (positive d.y) moves on through a vertical list, and dragging left (negative
    // d.x) through a horizontal one.
    setScrollOffset(mOffset + (mDirection == Direction::VERTICAL ? d.y : -d.x));
}

// Size and offset are left to copyClonedWidgetChildren, as the offset means nothing before the
// items exist.
void ListView::copySpecialProperties(const Widget* model) {
    Layout::copySpecialProperties(model);
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return;
    mDirection = m->mDirection;
    mGravity = m->mGravity;
    mMargin = m->mMargin;
    mBounce = m->mBounce, mScrollBar = m->mScrollBar;
}

void ListView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return Layout::copyClonedWidgetChildren(model);
    Layout::setContentSize(m->getContentSize());
    for (Widget* item : m->getItems())
        if (Widget* copy = item->clone()) addChild(copy);  // an item in order of arrival
    // Set after the children are added, because a layout of an empty list would clamp it to 0.
    mOffset = m->mOffset;
    doLayout();
}

}  // namespace stage::ui
