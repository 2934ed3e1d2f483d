#pragma once
// Events and the event dispatcher.
//
// Listener order for touches and keys:
//   1. fixed-priority listeners with a priority below 0, lowest first;
//   2. scene-graph listeners, front-most node first: the children drawn above a node (local z >= 0)
//      in reverse child order, then the node itself, then its children with z < 0 in reverse order.
//      So a higher local z comes first, then the later sibling, and a child before its parent.
//      Only nodes in the running scene take part;
//   3. fixed-priority listeners with a priority above 0, lowest first.
// Equal places keep the order of registration.
// Touches are one-by-one: a listener whose onTouchBegan returns true claims the touch and receives
// its moved, ended or cancelled phase; a claiming listener that swallows stops the touch there.
// Keys are not swallowed: every listener gets them unless one calls stopPropagation().
// Custom events go to every listener of the name, in order of registration.
// During a dispatch each listener and its node are kept alive while the listener's callback runs;
// a listener removed during a dispatch is not called later in it; one added is first called by the
// next event.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type type) : mType(type) {}
    virtual ~Event() = default;
    Type getType() const { return mType; }
    void stopPropagation() { mStopped = true; }
    bool isStopped() const { return mStopped; }
    // The node of the scene-graph listener being called, else null.
    Node* getCurrentTarget() const { return mCurrentTarget; }

private:
    friend class EventDispatcher;
    Type mType;
    bool mStopped = false;
    Node* mCurrentTarget = nullptr;
};

class Touch {
public:
    Touch(int id, const Vec2& location)
        : mId(id), mLocation(location), mPrevious(location), mStart(location) {}
    int getID() const { return mId; }
    Vec2 getLocation() const { return mLocation; }
    Vec2 getPreviousLocation() const { return mPrevious; }
    Vec2 getStartLocation() const { return mStart; }
    Vec2 getDelta() const { return mLocation - mPrevious; }
    void moveTo(const Vec2& location) { mPrevious = mLocation, mLocation = location; }

private:
    int mId;
    Vec2 mLocation, mPrevious, mStart;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };
    EventTouch(EventCode code, Touch* touch) : Event(Type::TOUCH), mCode(code), mTouch(touch) {}
    EventCode getEventCode() const { return mCode; }
    Touch* getTouch() const { return mTouch; }

private:
    EventCode mCode;
    Touch* mTouch;
};

enum class KeyCode : int { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_MENU = 15, KEY_ENTER = 35 };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), mCode(code), mPressed(pressed) {}
    KeyCode getKeyCode() const { return mCode; }
    bool isPressed() const { return mPressed; }

private:
    KeyCode mCode;
    bool mPressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name, void* userData = nullptr)
        : Event(Type::CUSTOM), mName(name), mUserData(userData) {}
    const std::string& getEventName() const { return mName; }
    void* getUserData() const { return mUserData; }
    void setUserData(void* data) { mUserData = data; }

private:
    std::string mName;
    void* mUserData;
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };
    Type getType() const { return mType; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    bool isRegistered() const { return mRegistered; }
    // The node of a scene-graph listener, else null.
    Node* getSceneGraphNode() const { return mNode; }
    int getFixedPriority() const { return mFixedPriority; }

protected:
    explicit EventListener(Type type) : mType(type) {}

private:
    friend class EventDispatcher;
    Type mType;
    bool mEnabled = true;
    bool mRegistered = false;
    Node* mNode = nullptr;
    int mFixedPriority = 0;
    uint64_t mSerial = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    void setSwallowTouches(bool swallow) { mSwallow = swallow; }
    bool isSwallowTouches() const { return mSwallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool mSwallow = false;
    std::vector<int> mClaimed;  // touch ids this listener took
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> callback);
    bool init(const std::string& name, std::function<void(EventCustom*)> callback);
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    const std::string& getEventName() const { return mName; }

private:
    friend class EventDispatcher;
    std::string mName;
    std::function<void(EventCustom*)> mCallback;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is active while the node is in the running scene and goes with the node's
    // clean-up. A listener is registered once; a second registration is ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene-graph band).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A custom listener at fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    // Scene-graph listeners of the node (and of its subtree when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    bool hasSceneGraphListeners(const Node* node) const;
    size_t getListenerCount() const { return mListeners.size(); }

    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    // Convenience for touch input: returns true when some listener claimed a BEGAN (even one that
    // removed itself while claiming).
    bool dispatchTouch(EventTouch::EventCode code, Touch* touch);

private:
    void registerListener(EventListener* listener);
    // Retained listeners of `type` in dispatch order.
    void collect(EventListener::Type type, std::vector<EventListener*>& out) const;
    void collectSceneGraph(Node* node, EventListener::Type type, std::vector<EventListener*>& out) const;
    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);

    std::vector<EventListener*> mListeners;  // retained, in order of registration
    std::unordered_map<const Node*, std::vector<EventListener*>> mByNode;
    uint64_t mSerial = 0;
    bool mEnabled = true;
    bool mBeganClaimed = false;
};

}  // namespace stage
