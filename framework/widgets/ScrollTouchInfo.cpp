/*
 * Limits a scrolled node's position so that its edges do not come inside the visible area, and
 * gives it half the spare room on an axis where it is smaller.
 */
#include "framework/widgets/ScrollTouchInfo.h"

#include <algorithm>
#include <cmath>

namespace cocos2d {

Vec2 ScrollTouchInfo::clampPosition(const Vec2& position, float visibleWidth, float visibleHeight) const {
    if (!node) return position;
    float scale = 1;
    for (const Node* n = node; n; n = n->getParent()) scale *= std::fabs(n->getScaleX());
    // A zero scale would make the division for k fail.
    if (scale == 0) return position;
    const Size size(node->getContentSize().width * scale, node->getContentSize().height * scale);
    // Back into the parent's units; the x scale serves both axes.
    const float k = std::fabs(node->getScaleX()) / scale;
    // With 300 visible, a node 200 wide at scale 1 under a parent at scale 2 measures 400; k is
    // 0.5, so the lowest x is -50 in the parent's units.
    const float minX = (std::fabs(visibleWidth) - std::fabs(size.width)) * k;
    const float minY = (std::fabs(visibleHeight) - std::fabs(size.height)) * k;
    Vec2 result(std::max(std::min(position.x, 0.0f), minX), std::max(std::min(position.y, 0.0f), minY));
    if (visibleHeight > size.height) result.y = minY * 0.5f;
    if (visibleWidth > size.width) result.x = minX * 0.5f;
    return result;
}

IntrusivePtr<ScrollTouchInfo> newScrollTouchInfo() { return makeIntrusive<ScrollTouchInfo>(); }

} // namespace cocos2d
