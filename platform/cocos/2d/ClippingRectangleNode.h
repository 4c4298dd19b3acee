#pragma once
#include "2d/Node.h"

namespace cocos2d {

// Clips its children to a rectangle (node space, taken to the world) with the view's scissor,
// intersected with any scissor already on.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    ClippingRectangleNode() = default;

    Rect _clippingRegion;
    bool _clippingEnabled = true;
};

} // namespace cocos2d
