#pragma once
// A layer that carries a large content (the battle map) and pans and zooms it inside a fixed
// view: one touch drags, two pinch about their midpoint, the wheel zooms about the pointer and
// held arrow keys pan. The owner feeds it touches and learns whether they became a drag.
#include <vector>

#include "2d/Layer.h"
#include "base/EventKeyboard.h"
#include "base/Touch.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class EventMouse;

class Scroller : public Layer {
public:
    Scroller() = default;
    ~Scroller() override;
    static IntrusivePtr<Scroller> create();
    bool init() override;

    // Each returns whether the current gesture has become a drag or a pinch.
    bool touchesBegan(const std::vector<Touch*>& touches);
    bool touchesMoved(const std::vector<Touch*>& touches);
    bool touchesEnded(const std::vector<Touch*>& touches);

    // Zooms to the clamped scale keeping the pivot where it is; applied at the next frame.
    void zoomAt(float scale, const Vec2& pivot);

    using Layer::setPosition;
    // Clamped so that the content covers the view; also becomes the position target.
    void setPosition(const Vec2& position) override;
    void setPosition3D(const Vec3& position) override;
    Vec2 clampPosition(const Vec2& position) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    virtual float getScrollSpeed() const { return _scrollSpeed; }
    virtual void setScrollSpeed(float speed) { _scrollSpeed = speed; }
    virtual float getZoomOutFactor() const { return _zoomOutFactor; }
    virtual void setZoomOutFactor(float factor) { _zoomOutFactor = factor; }

    const Size& getViewSize() const { return _viewSize; }
    void setViewSize(const Size& size) { _viewSize = size; }
    // The unscaled size of the content, apart from the layer's own content size.
    const Size& getScrollContentSize() const { return _scrollContentSize; }
    void setScrollContentSize(const Size& size) { _scrollContentSize = size; }
    float getMaxScale() const { return _maxScale; }
    void setMaxScale(float scale) { _maxScale = scale; }
    bool isZoomEnabled() const { return _zoomEnabled; }
    void setZoomEnabled(bool enabled) { _zoomEnabled = enabled; }
    // The scale the layer takes at every frame.
    float getScaleTarget() const { return _scaleTarget; }
    void setScaleTarget(float scale) { _scaleTarget = scale; }
    const Vec2& getPositionTarget() const { return _positionTarget; }
    bool isMoved() const { return _moved; }
    int getTouchState() const { return _touchState; }

protected:
    void onMouseScroll(EventMouse* event);
    void onKeyPressed(EventKeyboard::KeyCode key);
    void onKeyReleased(EventKeyboard::KeyCode key);

private:
    void releaseTouches();

    int _touchState = 0;
    bool _moved = false;
    IntrusivePtr<Touch> _firstTouch;
    IntrusivePtr<Touch> _secondTouch;
    float _pinchDistance = 0;
    float _startPinchDistance = 0;
    Size _viewSize;
    Size _scrollContentSize;
    float _maxScale = 2.0f;
    Vec2 _panStart;
    Vec2 _positionTarget;
    float _scaleTarget = 1.0f;
    bool _zoomEnabled = false;
    Vec2 _keyVelocity;
    float _scrollSpeed = 300;
    float _zoomOutFactor = 1.0f;
};

} // namespace cocos2d
