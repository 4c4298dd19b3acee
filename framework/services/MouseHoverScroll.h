#pragma once
// The world map's edge scroller: while the pointer rests near an edge of the window it pushes
// the registered node the other way, faster towards the edge, keeping it inside the view.
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class MouseHoverScroll : public Singlton<MouseHoverScroll> {
public:
    // Its listener belongs to one run of the engine's dispatcher.
    static constexpr bool kRebuiltBetweenTests = true;

    MouseHoverScroll() = default;
    virtual ~MouseHoverScroll();
    MouseHoverScroll(const MouseHoverScroll&) = delete;
    MouseHoverScroll& operator=(const MouseHoverScroll&) = delete;

    // Takes the view size and starts listening to the mouse, ahead of the scene.
    void onCreate() override;

    // Called by the owner every frame.
    void scrollBy(float dt);

    virtual IntrusivePtr<ScrollTouchInfo> getTouchInfo() const { return _touchInfo; }
    virtual void setTouchInfo(const IntrusivePtr<ScrollTouchInfo>& info) { _touchInfo = info; }
    virtual IntrusivePtr<Node> getNode() const { return _node; }
    virtual void setNode(const IntrusivePtr<Node>& node) { _node = node; }
    virtual float getSpeed() const { return _speed; }
    virtual void setSpeed(float speed) { _speed = speed; }
    virtual float getEdgeMargin() const { return _edgeMargin; }
    virtual void setEdgeMargin(float margin) { _edgeMargin = margin; }

    // The battle scene and the world map switch the scroller on and off.
    void setEnabled(bool enabled) { _active = enabled; }
    bool isActive() const { return _active; }
    const Vec2& getVelocity() const { return _velocity; }

    void onMouseMove(EventMouse* event);
    void onMouseDown(EventMouse* event);
    void onMouseUp(EventMouse* event);

private:
    Vec2 _velocity;
    Size _viewSize;
    IntrusivePtr<EventListenerMouse> _listener;
    bool _active = true;
    IntrusivePtr<ScrollTouchInfo> _touchInfo;
    IntrusivePtr<Node> _node;
    float _speed = 300;
    float _edgeMargin = 100;
};

} // namespace cocos2d
