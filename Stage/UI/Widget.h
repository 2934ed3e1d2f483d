#pragma once
// The base of every UI widget: enabled and touch state, click and touch listeners, custom size,
// and clone().
//
// Rules of this stand-in:
//   - A widget takes touches while it is touch-enabled, enabled and effectively visible, and the
//     point lies inside it and inside every clipping ancestor. A touch-enabled widget swallows the
//     touch by default. Hit order is the dispatcher's: front-most first, a child before its parent.
//   - Adding a click or a touch listener turns touch on (setTouchEnabled(false) afterwards turns it
//     off again). A later listener of the same kind replaces the earlier one.
//   - Phases reach the touch listener as BEGAN, MOVED, ENDED or CANCELED. A click fires after the
//     ENDED phase when the touch ends inside the widget, and only if the widget is still in the
//     running scene and enabled by then. Widget and callbacks stay alive while they run.
//   - Buttons, check boxes, sliders and text fields start touch-enabled; other widgets do not.
//   - clone() copies the widget and, recursively, its widget children; other nodes (sprites,
//     clipping nodes, plain nodes) are not copied. The clone has no parent and no listeners; it
//     keeps names, tags, geometry, visibility, opacity, enabled and touch-enabled state, and the
//     type's own properties (texts, textures, percents, ...).
//   - ignoreContentAdaptWithSize(true) sizes the widget by its content (texture or text); false
//     uses the size given with setContentSize (the custom size).
#include <functional>

#include "Stage/Events.h"
#include "Stage/Node.h"

namespace stage::ui {

enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
enum class TextureResType { LOCAL = 0, PLIST = 1 };

class Widget : public Node {
public:
    using ccWidgetClickCallback = std::function<void(Ref* sender)>;
    using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    STAGE_CREATE_FUNC(Widget)
    bool init() override;
    ~Widget() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled; }
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return mTouchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return mSwallowTouches; }
    void setBright(bool bright) { mBright = bright; }
    bool isBright() const { return mBright; }
    bool isHighlighted() const { return mHighlighted; }

    void addClickEventListener(ccWidgetClickCallback callback);
    void addTouchEventListener(ccWidgetTouchCallback callback);
    bool hasClickEventListener() const { return static_cast<bool>(mClickCallback); }
    bool hasTouchEventListener() const { return static_cast<bool>(mTouchCallback); }

    void setContentSize(const Size& size) override;
    // The size last given with setContentSize (the content size when none was given).
    const Size& getCustomSize() const { return mCustomSize; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return mIgnoreSize; }

    // A detached deep copy (see the rules above), autoreleased; null when allocation fails.
    Widget* clone() const;

    // The type's name as scene files and tree dumps spell it.
    virtual const char* getDescription() const { return "Widget"; }
    // Whether the widget hides its children outside its own rectangle.
    virtual bool isClippingChildren() const { return false; }
    // The hit rule: inside this widget and inside every clipping ancestor.
    bool hitTestWithClipping(const Vec2& worldPoint) const;

    void onEnter() override;

    // ---- input entry points of the dispatcher (and of tests that need a precise phase) ----
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

protected:
    // A fresh, initialised, autoreleased widget of the same type.
    virtual Widget* createCloneInstance() const { return Widget::create(); }
    // Copies the type's own properties from `model` (called after the common ones).
    virtual void copySpecialProperties(const Widget* model) { (void)model; }
    // Adds the clones of the model's widget children to this widget.
    virtual void copyClonedWidgetChildren(const Widget* model);
    // The size the widget has when it adapts to its content.
    virtual Size getAutoRenderSize() const { return mCustomSize; }
    // Re-applies the size rule after the content changed.
    void updateContentSizeWithTextureSize(const Size& textureSize);
    void refreshSize();

    // Phase hooks for the widget types (the user listeners are called around them).
    virtual void onPressStateChanged() {}
    virtual void onTouchDown(const Vec2& worldPoint) { (void)worldPoint; }
    virtual void onTouchMove(const Vec2& worldPoint) { (void)worldPoint; }
    virtual void onTouchUp(const Vec2& worldPoint, bool inside) { (void)worldPoint, (void)inside; }
    virtual void onTouchCancel() {}
    // The click: the user's click listener by default. Runs inside onTouchEnded, which holds the
    // widget, so the widget outlives a listener that removes it.
    virtual void releaseUpEvent();
    void callClickListener();

    bool mIgnoreSize = false;

private:
    void copyProperties(const Widget* model);
    void fireTouch(TouchEventType type);
    void registerTouchListener();

    bool mEnabled = true;
    bool mTouchEnabled = false;
    bool mSwallowTouches = true;
    bool mBright = true;
    bool mHighlighted = false;
    Size mCustomSize;
    ccWidgetClickCallback mClickCallback;
    ccWidgetTouchCallback mTouchCallback;
    RefPtr<EventListenerTouchOneByOne> mTouchListener;
};

}  // namespace stage::ui
