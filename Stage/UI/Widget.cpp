/*
 * Turns dispatcher touches into a highlight state, type hooks and user listeners, and also applies
 * the size rule and cloning. Touches arrive through one dispatcher listener, made when touch is
 * turned on and dropped when it is turned off. A phase updates the highlight first, then runs the
 * type's hook, then the user's touch listener; a click comes last. Cloning fills a fresh instance
 * in a fixed order: common properties, the type's own, the size, then the children.
 */
#include "Stage/UI/Widget.h"

#include "Stage/Director.h"

namespace stage::ui {

namespace {
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
}  // namespace

bool Widget::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Widget::~Widget() {
    // The listener's lambdas capture this, so it has to leave the dispatcher before the widget is
    // gone.
    if (mTouchListener) dispatcher()->removeEventListener(mTouchListener.get());
}

void Widget::setEnabled(bool enabled) {
    mEnabled = enabled;
    if (!enabled) mHighlighted = false;
}

void Widget::registerTouchListener() {
    // Can run repeatedly: the listener object is built once and added only while it is
    // unregistered. That lets onEnter put the same object back after a clean-up removed it.
    if (!mTouchListener) {
        mTouchListener = EventListenerTouchOneByOne::create();
        if (!mTouchListener) return;
        mTouchListener->setSwallowTouches(mSwallowTouches);
        mTouchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        mTouchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        mTouchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        mTouchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    }
    if (!mTouchListener->isRegistered())
        dispatcher()->addEventListenerWithSceneGraphPriority(mTouchListener.get(), this);
}

void Widget::setTouchEnabled(bool enabled) {
    // Overrides and listener setters may ask for the state already in force; the existing listener
    // then stays as it is.
    if (enabled == mTouchEnabled) return;
    mTouchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else if (mTouchListener) {
        dispatcher()->removeEventListener(mTouchListener.get());
        mTouchListener.reset();
        mHighlighted = false;
    }
}

// A clean-up removes scene-graph listeners; a widget that comes back into a scene takes touches again.
void Widget::onEnter() {
    Node::onEnter();
    if (mTouchEnabled) registerTouchListener();
}

void Widget::setSwallowTouches(bool swallow) {
    mSwallowTouches = swallow;
    if (mTouchListener) mTouchListener->setSwallowTouches(swallow);
}

void Widget::addClickEventListener(ccWidgetClickCallback callback) {
    mClickCallback = std::move(callback);
    setTouchEnabled(true);
}

void Widget::addTouchEventListener(ccWidgetTouchCallback callback) {
    mTouchCallback = std::move(callback);
    setTouchEnabled(true);
}

void Widget::setContentSize(const Size& size) {
    // Remembered even while the content decides the size. A label measuring 60x20 that is given
    // 100x40 stays 60x20, and takes 100x40 once ignoreContentAdaptWithSize(false) is called.
    mCustomSize = size;
    if (mIgnoreSize)
        Node::setContentSize(getAutoRenderSize());
    else
        Node::setContentSize(size);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    mIgnoreSize = ignore;
    refreshSize();
}

void Widget::refreshSize() {
    // Goes straight to Node, because Widget::setContentSize would overwrite the custom size with
    // the measured one.
    Node::setContentSize(mIgnoreSize ? getAutoRenderSize() : mCustomSize);
}

void Widget::updateContentSizeWithTextureSize(const Size& textureSize) {
    Node::setContentSize(mIgnoreSize ? textureSize : mCustomSize);
}

bool Widget::hitTestWithClipping(const Vec2& worldPoint) const {
    if (!hitTest(worldPoint)) return false;
    // Ancestors that are not widgets, or do not clip, are passed over without ending the walk, so
    // a clipping widget further up still counts.
    for (const Node* p = getParent(); p; p = p->getParent()) {
        auto* w = dynamic_cast<const Widget*>(p);
        if (w && w->isClippingChildren() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

// ---- touches ----
void Widget::fireTouch(TouchEventType type) {
    ccWidgetTouchCallback cb = mTouchCallback;  // the listener may replace itself
    if (cb) cb(this, type);
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    if (!mTouchEnabled || !mEnabled || !isRunning() || !isEffectivelyVisible()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTestWithClipping(p)) return false;
    RefPtr<Widget> keep(this);
    mHighlighted = true;
    onPressStateChanged();
    onTouchDown(p);
    fireTouch(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    RefPtr<Widget> keep(this);
    const Vec2 p = touch->getLocation();
    // Only the widget's own area counts here, not its clipping ancestors. The press hook runs just
    // when the finger crosses the edge, while MOVED is fired on every call.
    bool inside = hitTest(p);
    if (inside != mHighlighted) {
        mHighlighted = inside;
        onPressStateChanged();
    }
    onTouchMove(p);
    fireTouch(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    RefPtr<Widget> keep(this);
    const Vec2 p = touch->getLocation();
    // Taken before the hooks and the listener run, since they may move or resize the widget; the
    // click depends on where the touch ended at that time.
    const bool inside = hitTest(p);
    mHighlighted = false;
    onPressStateChanged();
    onTouchUp(p, inside);
    fireTouch(TouchEventType::ENDED);
    // Enabled and running are read only now, so an ENDED listener can stop the click by disabling
    // or removing the widget.
    if (inside && mEnabled && isRunning()) releaseUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch, (void)event;
    RefPtr<Widget> keep(this);
    mHighlighted = false;
    onPressStateChanged();
    onTouchCancel();
    fireTouch(TouchEventType::CANCELED);
}

void Widget::releaseUpEvent() {
    callClickListener();
}

void Widget::callClickListener() {
    // Copied for the same reason as in fireTouch: the listener may install another one while it
    // runs.
    ccWidgetClickCallback cb = mClickCallback;
    if (cb) cb(this);
}

// ---- clone ----
void Widget::copyProperties(const Widget* m) {
    setName(m->getName());
    setTag(m->getTag());
    setUserData(m->getUserData());
    setLocalZOrder(m->getLocalZOrder());
    setGlobalZOrder(m->getGlobalZOrder());
    setAnchorPoint(m->getAnchorPoint());
    setPosition(m->getPosition());
    setScaleX(m->getScaleX());
    setScaleY(m->getScaleY());
    setScaleZ(m->getScaleZ());
    setRotationSkewX(m->getRotationSkewX());
    setRotationSkewY(m->getRotationSkewY());
    setVisible(m->isVisible());
    setOpacity(m->getOpacity());
    setColor(m->getColor());
    setCascadeOpacityEnabled(m->isCascadeOpacityEnabled());
    setCascadeColorEnabled(m->isCascadeColorEnabled());
    mEnabled = m->mEnabled;
    mBright = m->mBright;
    setSwallowTouches(m->mSwallowTouches);
    // Also needed when the model has touch off: a type whose init turns touch on would otherwise
    // leave the clone with a live listener.
    setTouchEnabled(m->mTouchEnabled);
    // The size fields are set directly and the model's size goes to Node, so nothing is measured
    // here; the type's text or texture has not been copied yet.
    mIgnoreSize = m->mIgnoreSize;
    mCustomSize = m->mCustomSize;
    Node::setContentSize(m->getContentSize());
}

void Widget::copyClonedWidgetChildren(const Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (!w) continue;
        // A child that cannot be cloned is left out, and the remaining children are still copied.
        Widget* copy = w->clone();
        if (copy) addChild(copy, w->getLocalZOrder());
    }
}

Widget* Widget::clone() const {
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copySpecialProperties(this);
    // Set again because the type's copy step may have resized the clone. The Node call leaves the
    // custom size alone.
    copy->Node::setContentSize(getContentSize());
    copy->copyClonedWidgetChildren(this);
    return copy;
}

}  // namespace stage::ui
