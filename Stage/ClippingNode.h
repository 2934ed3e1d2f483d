#pragma once
// A node whose children are seen only through a stencil node (nothing is drawn; the stencil and
// the alpha threshold are kept so tests and hit checks can read them).
//
// The stencil is retained, is not a child, and is placed in the clipping node's own coordinates.
#include "Stage/Node.h"

namespace stage {

class ClippingNode : public Node {
public:
    STAGE_CREATE_FUNC(ClippingNode)
    static ClippingNode* create(Node* stencil);
    bool init() override { return true; }
    bool init(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return mStencil.get(); }
    // Pixels of the stencil whose alpha is above the threshold let the content through; 1 means
    // the stencil's whole rectangle. Clamped to [0, 1].
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return mAlphaThreshold; }
    void setInverted(bool inverted) { mInverted = inverted; }
    bool isInverted() const { return mInverted; }

    // The stencil's rectangle in world coordinates (zero when there is no stencil).
    Rect getStencilWorldRect() const;
    // Whether content at a world point is shown through the stencil.
    bool isWorldPointVisible(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

private:
    RefPtr<Node> mStencil;
    float mAlphaThreshold = 1;
    bool mInverted = false;
};

}  // namespace stage
