/*
 * Holds a stencil outside the child list and passes enter, exit and cleanup on to it by hand.
 * Visibility is decided by the stencil's bounding box in world coordinates; the alpha threshold is
 * stored but plays no part in it.
 */
#include "Stage/ClippingNode.h"

#include <algorithm>

namespace stage {

ClippingNode* ClippingNode::create(Node* stencil) {
    return createAndInit<ClippingNode>(stencil);
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == mStencil.get()) return;
    // The old stencil exits before the assignment, which may drop the last reference to it.
    if (mStencil && isRunning()) mStencil->onExit();
    mStencil = stencil;
    if (mStencil && isRunning()) mStencil->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    mAlphaThreshold = std::clamp(threshold, 0.0f, 1.0f);
}

Rect ClippingNode::getStencilWorldRect() const {
    if (!mStencil) return Rect();
    AffineTransform t = getNodeToWorldTransform() * mStencil->getNodeToParentTransform();
    const Size& s = mStencil->getContentSize();
    Vec2 c[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}),
                 t.apply({s.width, s.height})};
    // Rotation can put any corner at an extreme, so all four are compared: a 10 by 10 stencil
    // turned 45 degrees at scale 1 gives a box about 14.1 wide.
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec2& v : c) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool ClippingNode::isWorldPointVisible(const Vec2& worldPoint) const {
    bool inside = mStencil && getStencilWorldRect().containsPoint(worldPoint);
    // Without a stencil no point is inside, so content is hidden everywhere, or shown everywhere
    // when inverted.
    return mInverted ? !inside : inside;
}

// The stencil lives with the clipping node: its actions run while the node is in the scene.
void ClippingNode::onEnter() {
    Node::onEnter();
    if (mStencil && !mStencil->isRunning()) mStencil->onEnter();
}

void ClippingNode::onExit() {
    if (mStencil && mStencil->isRunning()) mStencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (mStencil) mStencil->cleanup();
    Node::cleanup();
}

}  // namespace stage
