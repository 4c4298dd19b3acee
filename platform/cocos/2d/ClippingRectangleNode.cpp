/*
 * Draws a node's subtree between the start and the end of a scissor region. The region is worked
 * out again at each visit, so it follows the node as it moves.
 */
#include "2d/ClippingRectangleNode.h"

#include "renderer/Renderer.h"
#include "renderer/ScissorBracket.h"

namespace cocos2d {

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::ZERO); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    const bool ok = node->init();
    if (ok) node->setClippingRegion(clippingRegion);
    return autoreleasedIf(node, ok);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clippingEnabled) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 world = parentTransform * getNodeToParentTransform();
    Rect region = RectApplyTransform(_clippingRegion, world);

    ScissorBracket clip;
    clip.begin(renderer, _globalZOrder, region);
    // Takes parentTransform, not world, because world already includes this node's own transform
    // and serves only to place the region.
    Node::visit(renderer, parentTransform, parentFlags);
    clip.end(renderer, _globalZOrder);
}

} // namespace cocos2d
