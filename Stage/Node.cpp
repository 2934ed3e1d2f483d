/*
 * Keeps a tree of reference-counted nodes and hands schedules, actions and listeners to the
 * Director's managers, with the node as target. Public child operations resolve childContainer()
 * first; attachChild and detachChild then change the real list, references and parent pointers,
 * and fire enter and exit hooks for running nodes. World transforms, visibility and displayed
 * opacity or colour are not cached but computed by walking mParent upwards. Hooks may change the
 * tree, so hook loops go by index and attachChild and detachChild check the parent again
 * afterwards.
 */
#include "Stage/Node.h"

#include <algorithm>
#include <cmath>

#include "Stage/ActionManager.h"
#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Log.h"
#include "Stage/Scheduler.h"

namespace stage {

namespace {
// Shared by all parents and raised before use, so the first node attached gets 1 and a node never
// attached still has 0.
unsigned gOrderOfArrival = 0;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

bool childBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    // A node may die holding schedules or listeners (it was never added, or removed without
    // clean-up); nothing may call it afterwards.
    scheduler()->unscheduleAllForTarget(this);
    dispatcher()->removeEventListenersForTarget(this);
    for (Node* child : mChildren) {
        // A child can outlive this node through another reference, so its parent pointer is
        // cleared before the release.
        child->mParent = nullptr;
        child->release();
    }
    mChildren.clear();
    if (mUserObject) mUserObject->release();
}

// ---- tree ----
void Node::addChild(Node* child) {
    if (child) addChild(child, child->mLocalZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    Node* container = childContainer();
    container->attachChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before attaching so that onEnter can see the tag; it stays set even if attachChild
    // refuses the child.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertSorted(Node* child) {
    // The list must already be sorted. A new child goes behind its equals: adding z 1 to children
    // with z 0, 1, 2 puts it at index 2.
    auto pos = std::upper_bound(mChildren.begin(), mChildren.end(), child, childBefore);
    mChildren.insert(pos, child);
}

void Node::attachChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child->mParent) {
        log("stage: addChild of a node that already has a parent (name \"%s\")", child->mName.c_str());
        return;
    }
    for (const Node* p = this; p; p = p->mParent) {
        if (p == child) {
            log("stage: addChild would make a cycle (name \"%s\")", child->mName.c_str());
            return;
        }
    }
    // The list owns this reference until detachChild or the destructor gives it back. The z and
    // arrival number must be set before insertSorted, which compares by them.
    child->retain();
    child->mLocalZOrder = localZOrder;
    child->mOrderOfArrival = ++gOrderOfArrival;
    child->mParent = this;
    insertSorted(child);
    if (mRunning) {
        child->onEnter();
        // onEnter may have removed the child or stopped this node, so both are tested before the
        // second hook.
        if (child->mParent == this && mRunning) child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    if (!child || child->mParent != this) return;
    // The hooks below could drop other references; this one keeps the child alive until the
    // function ends.
    RefPtr<Node> keep(child);
    if (child->mRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    if (child->mParent != this) return;  // an exit hook moved it already
    // Looked up only now, since the hooks may have inserted or erased siblings.
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end()) mChildren.erase(it);
    child->mParent = nullptr;
    onChildDetached(child);
    // Gives back the reference taken in attachChild; if no other remains, the child is deleted
    // when keep goes out of scope.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    Node* container = childContainer();
    container->detachChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    Node* container = childContainer();
    // Front to back would be as good; back to front keeps the remaining indices valid.
    while (!container->mChildren.empty()) {
        Node* child = container->mChildren.back();
        size_t before = container->mChildren.size();
        container->detachChild(child, cleanup);
        if (container->mChildren.size() == before) break;  // defensive: never spin
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // mParent is the node whose list really holds this one, possibly an inner container, so no
    // childContainer() redirect is wanted here.
    if (mParent) mParent->detachChild(this, cleanup);
}

const std::vector<Node*>& Node::getChildren() const {
    return childContainer()->mChildren;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->mName == name) return child;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->mTag == tag) return child;
    return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
    std::vector<const Node*> queue{this};
    // Goes by index because push_back may reallocate the queue. getChildren() follows each node's
    // redirect, so the search steps straight to the children of an inner container.
    for (size_t head = 0; head < queue.size(); ++head) {
        for (Node* child : queue[head]->getChildren()) {
            if (child->mName == name) return child;
            queue.push_back(child);
        }
    }
    return nullptr;
}

Node* Node::getChildByPath(const std::string& path) const {
    const Node* node = this;
    size_t start = 0;
    // For "A/B", start is 0 and then 2, finding A and then B inside it. Empty parts are skipped,
    // so "A//B" and "A/B/" lead to the same node.
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) node = node->getChildByName(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // An empty path gives this node, but a path of slashes alone matches no step and gives null.
    return const_cast<Node*>(node == this && !path.empty() ? nullptr : node);
}

void Node::setUserObject(Ref* object) {
    // Retaining first keeps the object alive when the same one is set again.
    if (object) object->retain();
    if (mUserObject) mUserObject->release();
    mUserObject = object;
}

void Node::setLocalZOrder(int z) {
    if (z == mLocalZOrder) return;
    mLocalZOrder = z;
    // The arrival number is kept, so a node moved from z 0 to 1 and back regains its place among
    // its equals.
    if (mParent) std::stable_sort(mParent->mChildren.begin(), mParent->mChildren.end(), childBefore);
}

// ---- geometry ----
AffineTransform Node::getNodeToParentTransform() const {
    // Angles are clockwise but the matrix turns counter-clockwise with y up, hence the minus. At
    // 90 degrees and scale 1, b is -1 and c is 1, so the direction (1, 0) becomes (0, -1).
    const double rx = -mRotationX * kDegToRad, ry = -mRotationY * kDegToRad;
    AffineTransform t;
    t.a = static_cast<float>(std::cos(ry) * mScaleX);
    t.b = static_cast<float>(std::sin(ry) * mScaleX);
    t.c = static_cast<float>(-std::sin(rx) * mScaleY);
    t.d = static_cast<float>(std::cos(rx) * mScaleY);
    Vec2 ap = getAnchorPointInPoints();
    // Makes the anchor land on mPosition: size 100 by 50, anchor (0.5, 0.5) and position (200,
    // 100), unrotated and unscaled, put the node's origin at (150, 75).
    t.tx = mPosition.x - (t.a * ap.x + t.c * ap.y);
    t.ty = mPosition.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Ancestors multiply from the left, so the node's own transform applies first and the root's
    // last.
    for (const Node* p = mParent; p; p = p->mParent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& p) const {
    return getNodeToWorldTransform().apply(p);
}
Vec2 Node::convertToNodeSpace(const Vec2& p) const {
    return getWorldToNodeTransform().apply(p);
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const {
    // The anchor offset is in node units, so it is added before the transform here and subtracted
    // after the inverse in convertToNodeSpaceAR.
    return convertToWorldSpace(p + getAnchorPointInPoints());
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const {
    return convertToNodeSpace(p) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    // Rotation can make any corner the extreme one: 100 by 50 turned by 90 degrees gives a box 50
    // wide and 100 high.
    Vec2 c[4] = {t.apply({0, 0}), t.apply({mContentSize.width, 0}), t.apply({0, mContentSize.height}),
                 t.apply({mContentSize.width, mContentSize.height})};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec2& v : c) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Node::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, mContentSize.width, mContentSize.height).containsPoint(p);
}

// ---- visibility and colour ----
bool Node::isEffectivelyVisible() const {
    for (const Node* n = this; n; n = n->mParent)
        if (!n->mVisible) return false;
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    double opacity = mOpacity;
    // Stops at the first ancestor that does not cascade, so nothing above it counts either.
    // Rounding happens once, at the end: 128 under a cascading parent of 128 gives 64.25, returned
    // as 64.
    for (const Node* p = mParent; p && p->mCascadeOpacity; p = p->mParent)
        opacity = opacity * p->mOpacity / 255.0;
    return static_cast<uint8_t>(std::lround(opacity));
}

Color3B Node::getDisplayedColor() const {
    double r = mColor.r, g = mColor.g, b = mColor.b;
    for (const Node* p = mParent; p && p->mCascadeColor; p = p->mParent) {
        r = r * p->mColor.r / 255.0, g = g * p->mColor.g / 255.0, b = b * p->mColor.b / 255.0;
    }
    return Color3B(static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
                   static_cast<uint8_t>(std::lround(b)));
}

// ---- running scene ----
void Node::onEnter() {
    // Set before the loop, so a child added by a hook is entered by attachChild at once, and the
    // mRunning test keeps it from entering twice. An index survives growth of mChildren where an
    // iterator might not.
    mRunning = true;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        Node* child = mChildren[i];
        if (!child->mRunning) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so a child attached to this node by an exit hook below is not entered.
    mRunning = false;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        Node* child = mChildren[i];
        if (child->mRunning) child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    dispatcher()->removeEventListenersForTarget(this);
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->cleanup();
}

// ---- scheduler ----
void Node::scheduleUpdateWithPriority(int priority) {
    // The node stays alive while its own update runs, even if the update removes it.
    scheduler()->scheduleUpdate(this, priority, false, [this](float dt) {
        RefPtr<Node> keep(this);
        update(dt);
    });
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0, REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(
        [this, callback](float dt) {
            // The callback may remove this node, and the lambda captures only a bare pointer, so a
            // reference is held until the callback returns.
            RefPtr<Node> keep(this);
            callback(dt);
        },
        this, interval, repeat, delay, false, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // Repeat 0 means no calls after the first, so the callback runs once, after the delay.
    schedule(callback, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

// ---- actions ----
Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actions()->addAction(action, this, false);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    // An action whose target is another node is left alone.
    if (action && action->getTarget() == this) actions()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

}  // namespace stage
