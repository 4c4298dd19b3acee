#pragma once
// A node to be scrolled and the touch bookkeeping of whoever scrolls it; its clamp keeps the
// node covering the visible area (or centred where it is smaller).
#include "2d/Node.h"
#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class ScrollTouchInfo : public Ref {
public:
    // The clamped position for the node; without a node the position as given.
    Vec2 clampPosition(const Vec2& position, float visibleWidth, float visibleHeight) const;

    // Kept by the users for their own touch handling.
    Vec2 startLocation;
    Vec2 startPosition;
    Vec2 velocity;
    int touchId = 0;
    IntrusivePtr<Node> node;
};

IntrusivePtr<ScrollTouchInfo> newScrollTouchInfo();

} // namespace cocos2d
