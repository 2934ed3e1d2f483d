/*
 * Keeps the registered listeners and delivers touch, key and custom events to them. Registration
 * retains a listener, appends it to the flat list and indexes it by node if it has one; removal
 * undoes all three. Each dispatch first takes a retained snapshot of the matching listeners, then
 * tests the registered and enabled flags again before every call, because a callback may change
 * the lists. Touches also carry state between dispatches: the ids a listener claimed at BEGAN
 * decide whether it sees the later phases.
 */
#include "Stage/Events.h"

#include <algorithm>

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"

namespace stage {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAndInit<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAndInit<EventListenerKeyboard>();
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> callback) {
    return createAndInit<EventListenerCustom>(name, std::move(callback));
}

bool EventListenerCustom::init(const std::string& name, std::function<void(EventCustom*)> callback) {
    mName = name;
    mCallback = std::move(callback);
    return true;
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// Callers set mNode and mFixedPriority first, since the node index is filled from mNode here. The
// retain is paired with the release in removeEventListener.
void EventDispatcher::registerListener(EventListener* listener) {
    listener->retain();
    listener->mRegistered = true;
    listener->mSerial = ++mSerial;
    mListeners.push_back(listener);
    if (listener->mNode) mByNode[listener->mNode].push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->mRegistered) return;
    // The node is stored without a retain, so its listeners have to be removed before it is
    // destroyed, or this pointer and the mByNode key would dangle.
    listener->mNode = node;
    listener->mFixedPriority = 0;
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->mRegistered) return;
    if (priority == 0) {
        log("stage: fixed priority 0 is reserved for scene-graph listeners; using 1");
        priority = 1;
    }
    // collect tells the two kinds of listener apart by mNode alone, so it must be null for a
    // fixed-priority one.
    listener->mNode = nullptr;
    listener->mFixedPriority = priority;
    registerListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(callback));
    if (listener) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->mRegistered) return;
    // A dispatch in progress may still hold this listener in its snapshot; the cleared flag is
    // what makes it skip the call.
    listener->mRegistered = false;
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end()) mListeners.erase(it);
    if (Node* node = listener->mNode) {
        auto found = mByNode.find(node);
        if (found != mByNode.end()) {
            auto& v = found->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            // Empty entries are dropped because hasSceneGraphListeners only tests whether the key
            // exists.
            if (v.empty()) mByNode.erase(found);
        }
        listener->mNode = nullptr;
    }
    // Comes last, as it may destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto found = mByNode.find(node);
    if (found != mByNode.end()) {
        // A copy, because removeEventListener erases from this very vector and, with the last
        // listener, erases the map entry that owns it.
        std::vector<EventListener*> listeners = found->second;
        for (EventListener* l : listeners) removeEventListener(l);
    }
    if (recursive)
        for (Node* child : node->mChildren) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Matches are gathered first, since removing inside the loop would invalidate its iterators
    // over mListeners.
    std::vector<EventListener*> matching;
    for (EventListener* l : mListeners)
        if (l->mType == EventListener::Type::CUSTOM && static_cast<EventListenerCustom*>(l)->mName == name)
            matching.push_back(l);
    for (EventListener* l : matching) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = mListeners;
    for (EventListener* l : all) removeEventListener(l);
}

bool EventDispatcher::hasSceneGraphListeners(const Node* node) const {
    return mByNode.count(node) != 0;
}

// Gives the documented order only if mChildren is sorted by ascending local z. For children with z
// -1, 0 and 2 it visits 2, then 0, then the node itself, then -1; i carries over from the first
// loop to the second, so no child is visited twice.
void EventDispatcher::collectSceneGraph(Node* node, EventListener::Type type,
                                        std::vector<EventListener*>& out) const {
    const auto& children = node->mChildren;
    size_t i = children.size();
    while (i > 0 && children[i - 1]->getLocalZOrder() >= 0) collectSceneGraph(children[--i], type, out);
    auto found = mByNode.find(node);
    if (found != mByNode.end()) {
        for (EventListener* l : found->second)
            if (l->mType == type) out.push_back(l);
    }
    while (i > 0) collectSceneGraph(children[--i], type, out);
}

// Fixed priorities 5, -2 and 1 come out as -2, then the scene-graph listeners, then 1 and 5. out
// must be empty on entry, because everything in it is retained at the end.
void EventDispatcher::collect(EventListener::Type type, std::vector<EventListener*>& out) const {
    std::vector<EventListener*> fixed;
    // Saves walking the whole scene when no listener of this type belongs to a node.
    bool anySceneGraph = false;
    for (EventListener* l : mListeners) {
        if (l->mType != type) continue;
        if (l->mNode)
            anySceneGraph = true;
        else
            fixed.push_back(l);
    }
    // The sort must be stable to keep registration order among equal priorities.
    std::stable_sort(fixed.begin(), fixed.end(), [](EventListener* a, EventListener* b) {
        return a->mFixedPriority < b->mFixedPriority;
    });
    auto firstPositive =
        std::find_if(fixed.begin(), fixed.end(), [](EventListener* l) { return l->mFixedPriority > 0; });
    out.insert(out.end(), fixed.begin(), firstPositive);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (anySceneGraph && scene) collectSceneGraph(scene, type, out);
    out.insert(out.end(), firstPositive, fixed.end());
    for (EventListener* l : out) l->retain();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !mEnabled) return;
    // The casts rely on the type tag alone, so an event tagged TOUCH must really be an EventTouch.
    switch (event->getType()) {
        case Event::Type::TOUCH:
            dispatchTouchEvent(static_cast<EventTouch*>(event));
            break;
        case Event::Type::KEYBOARD:
            dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
            break;
        case Event::Type::CUSTOM:
            dispatchCustom(static_cast<EventCustom*>(event));
            break;
    }
}

namespace {
// Holds the listeners of one dispatch, and releases them at the end.
struct Snapshot {
    std::vector<EventListener*> listeners;
    ~Snapshot() {
        for (EventListener* l : listeners) l->release();
    }
};
}  // namespace

// If A claims touch 3 without swallowing and B behind it claims and swallows, both record 3 and C
// behind them never sees BEGAN. A later MOVED then calls A and B and stops.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    Touch* touch = event->getTouch();
    if (!touch) return;
    const int id = touch->getID();
    Snapshot snap;
    collect(EventListener::Type::TOUCH_ONE_BY_ONE, snap.listeners);
    const auto code = event->getEventCode();
    for (EventListener* base : snap.listeners) {
        if (!base->mRegistered || !base->mEnabled) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // The callback may drop the last other reference to the node, which is still the event's
        // current target.
        RefPtr<Node> keepNode(l->mNode);
        event->mCurrentTarget = l->mNode;
        bool swallow = l->mSwallow;
        if (code == EventTouch::EventCode::BEGAN) {
            if (!l->onTouchBegan) continue;
            // Called through a copy, so the callback may replace or clear onTouchBegan while it
            // runs.
            auto began = l->onTouchBegan;
            bool claimed = began(touch, event);
            if (claimed) mBeganClaimed = true;
            // A listener that removed itself while claiming records no claim and swallows nothing,
            // so the listeners behind it still get BEGAN. mBeganClaimed is set before this test so
            // that its claim is still reported.
            if (!claimed || !l->mRegistered) continue;
            l->mClaimed.push_back(id);
            if (swallow) break;
            continue;
        }
        auto claim = std::find(l->mClaimed.begin(), l->mClaimed.end(), id);
        if (claim == l->mClaimed.end()) continue;
        std::function<void(Touch*, Event*)> cb;
        if (code == EventTouch::EventCode::MOVED) {
            cb = l->onTouchMoved;
        } else {
            // Erased before the callback runs, because the callback could change mClaimed and
            // leave this iterator invalid.
            l->mClaimed.erase(claim);
            cb = code == EventTouch::EventCode::ENDED ? l->onTouchEnded : l->onTouchCancelled;
        }
        if (cb) cb(touch, event);
        // Swallowing holds even when no callback is set for the phase.
        if (swallow) break;
    }
    event->mCurrentTarget = nullptr;
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // A claim held by a listener that was not reached (its node left the scene) ends too.
        for (EventListener* base : mListeners) {
            if (base->mType != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(base)->mClaimed;
            // This also clears claims of listeners disabled since BEGAN. A leftover id would pass
            // for a claim when the same id is used for a new touch.
            claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
        }
    }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    Snapshot snap;
    collect(EventListener::Type::KEYBOARD, snap.listeners);
    for (EventListener* base : snap.listeners) {
        if (!base->mRegistered || !base->mEnabled) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        RefPtr<Node> keepNode(l->mNode);
        event->mCurrentTarget = l->mNode;
        auto cb = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (cb) cb(event->getKeyCode(), event);
        // Tested after the call, so an event that arrives already stopped still reaches the first
        // enabled listener.
        if (event->isStopped()) break;
    }
    event->mCurrentTarget = nullptr;
}

// Takes listeners straight from mListeners instead of through collect, so fixed priority has no
// effect on the order here.
void EventDispatcher::dispatchCustom(EventCustom* event) {
    Snapshot snap;
    for (EventListener* l : mListeners) {
        if (l->mType == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->mName == event->getEventName()) {
            l->retain();
            snap.listeners.push_back(l);
        }
    }
    for (EventListener* base : snap.listeners) {
        if (!base->mRegistered || !base->mEnabled) continue;
        auto* l = static_cast<EventListenerCustom*>(base);
        auto cb = l->mCallback;
        if (cb) cb(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack, so listeners must not keep its pointer after they return.
    EventCustom event(name, userData);
    dispatchEvent(&event);
}

bool EventDispatcher::dispatchTouch(EventTouch::EventCode code, Touch* touch) {
    if (!touch || !mEnabled) return false;
    EventTouch event(code, touch);
    // dispatchEvent returns nothing, so the BEGAN result comes back through this member and has to
    // be cleared first. Other phases return false even when a listener handled them.
    mBeganClaimed = false;
    dispatchEvent(&event);
    return code == EventTouch::EventCode::BEGAN && mBeganClaimed;
}

}  // namespace stage
