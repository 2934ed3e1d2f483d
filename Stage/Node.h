#pragma once
// The scene-graph node: tree, transform, visibility, opacity, and the node's share of the scheduler,
// the actions and the event listeners.
//
// Children are kept ordered by local z, then by order of arrival (a later child with the same z is in
// front). Widgets derive from Node; a container widget (list or scroll view) redirects the public
// child operations to an inner node by overriding childContainer().
#include <functional>
#include <string>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Action;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Repeat count meaning "until unscheduled".
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Node();
    STAGE_CREATE_FUNC(Node)
    virtual bool init() { return true; }
    ~Node() override;

    // ---- tree (acting on childContainer()) ----
    void addChild(Node* child);  // keeps the child's own local z
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes a direct child; with clean-up its actions, scheduled callbacks and scene-graph listeners
    // are stopped for the whole subtree.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return mParent; }
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return getChildren().size(); }
    // Direct children only, first match in child order; null when absent.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Breadth-first over the descendants in child order; never matches this node itself.
    Node* findDescendantByName(const std::string& name) const;
    // "A/B/C": direct-child lookups chained from this node; null when any step is missing.
    Node* getChildByPath(const std::string& path) const;

    // ---- identity ----
    void setName(const std::string& name) { mName = name; }
    const std::string& getName() const { return mName; }
    void setTag(int tag) { mTag = tag; }
    int getTag() const { return mTag; }
    void setUserData(void* data) { mUserData = data; }
    void* getUserData() const { return mUserData; }
    void setUserObject(Ref* object);  // retained
    Ref* getUserObject() const { return mUserObject; }

    // ---- order ----
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return mLocalZOrder; }
    void setGlobalZOrder(float z) { mGlobalZOrder = z; }
    float getGlobalZOrder() const { return mGlobalZOrder; }
    unsigned getOrderOfArrival() const { return mOrderOfArrival; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& p) { mPosition = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, mPosition.y)); }
    void setPositionY(float y) { setPosition(Vec2(mPosition.x, y)); }
    const Vec2& getPosition() const { return mPosition; }
    float getPositionX() const { return mPosition.x; }
    float getPositionY() const { return mPosition.y; }
    virtual void setAnchorPoint(const Vec2& anchor) { mAnchorPoint = anchor; }
    const Vec2& getAnchorPoint() const { return mAnchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {mAnchorPoint.x * mContentSize.width, mAnchorPoint.y * mContentSize.height};
    }
    virtual void setContentSize(const Size& size) { mContentSize = size; }
    const Size& getContentSize() const { return mContentSize; }

    void setScale(float s) { setScaleX(s), setScaleY(s), setScaleZ(s); }
    void setScale(float sx, float sy) { setScaleX(sx), setScaleY(sy); }
    virtual void setScaleX(float s) { mScaleX = s; }
    virtual void setScaleY(float s) { mScaleY = s; }
    void setScaleZ(float s) { mScaleZ = s; }
    // The X scale, as the engine reports a uniform scale.
    float getScale() const { return mScaleX; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    float getScaleZ() const { return mScaleZ; }

    // 2D rotation in degrees clockwise; sets both skew angles.
    void setRotation(float degrees) { mRotationX = mRotationY = degrees; }
    float getRotation() const { return mRotationX; }
    void setRotationSkewX(float degrees) { mRotationX = degrees; }
    void setRotationSkewY(float degrees) { mRotationY = degrees; }
    float getRotationSkewX() const { return mRotationX; }
    float getRotationSkewY() const { return mRotationY; }
    // 3D angles: x and y are tracked only (no projection); z is the 2D rotation.
    void setRotation3D(const Vec3& r) { mRotation3DX = r.x, mRotation3DY = r.y, setRotation(r.z); }
    Vec3 getRotation3D() const { return {mRotation3DX, mRotation3DY, mRotationX}; }

    // Parent space: position, then rotation and scale about the anchor.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;  // relative to the anchor
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Rect getBoundingBox() const;  // in parent space
    // True when the world point lies inside the node's content rectangle.
    bool hitTest(const Vec2& worldPoint) const;

    // ---- visibility and colour ----
    virtual void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }  // own flag
    bool isEffectivelyVisible() const;           // own flag and every ancestor's
    virtual void setOpacity(uint8_t opacity) { mOpacity = opacity; }
    uint8_t getOpacity() const { return mOpacity; }
    // Own opacity multiplied by the parent's displayed opacity when the parent cascades.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { mCascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
    virtual void setColor(const Color3B& color) { mColor = color; }
    const Color3B& getColor() const { return mColor; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool on) { mCascadeColor = on; }
    bool isCascadeColorEnabled() const { return mCascadeColor; }

    // ---- life in the running scene ----
    bool isRunning() const { return mRunning; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, scheduled callbacks and scene-graph listeners of this node and its subtree.
    virtual void cleanup();

    // ---- scheduler ----
    virtual void update(float dt) { (void)dt; }
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // interval 0 means every frame; repeat is the number of calls after the first.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();  // the update and every keyed callback
    bool isScheduled(const std::string& key) const;

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

protected:
    // The node whose children the public tree operations act on.
    virtual Node* childContainer() { return this; }
    const Node* childContainer() const { return const_cast<Node*>(this)->childContainer(); }
    // Tree operations on this node's own children, bypassing the container redirect.
    void attachChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    const std::vector<Node*>& ownChildren() const { return mChildren; }
    // Called after a direct child left this node (still alive; released right after the call).
    virtual void onChildDetached(Node* child) { (void)child; }

private:
    friend class ActionManager;
    friend class EventDispatcher;
    void insertSorted(Node* child);

    Node* mParent = nullptr;
    std::vector<Node*> mChildren;  // retained, ordered by (local z, arrival)
    std::string mName;
    int mTag = INVALID_TAG;
    void* mUserData = nullptr;
    Ref* mUserObject = nullptr;
    int mLocalZOrder = 0;
    unsigned mOrderOfArrival = 0;
    float mGlobalZOrder = 0;

    Vec2 mPosition;
    Vec2 mAnchorPoint;
    Size mContentSize;
    float mScaleX = 1, mScaleY = 1, mScaleZ = 1;
    float mRotationX = 0, mRotationY = 0;
    float mRotation3DX = 0, mRotation3DY = 0;

    bool mVisible = true;
    bool mRunning = false;
    bool mCascadeOpacity = true;
    bool mCascadeColor = true;
    uint8_t mOpacity = 255;
    Color3B mColor;

    void* mActionElement = nullptr;  // owned by the action manager
};

}  // namespace stage
