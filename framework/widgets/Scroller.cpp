/*
 * Pans and zooms a large content inside a view by keeping a target position and a target scale
 * apart from what the node shows. Touches, the wheel and zoomAt change the targets, and update
 * writes them to the node each frame, adding the movement of held keys. The touch state is 0 when
 * idle, 1 while one finger pans and 2 during a pinch. Clamping depends on the view and content
 * sizes.
 */
#include "framework/widgets/Scroller.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "base/GLView.h"

namespace cocos2d {
namespace {

// Points a touch travels (or a pinch changes its spread) before it counts as a drag.
const float kDragThreshold = 50;
// Added to the scale per unit of wheel scroll: one unit takes 0.5 to 0.7 and 1.5 to 1.7.
const float kWheelZoomStep = 0.2f;

} // namespace

Scroller::~Scroller() = default;

IntrusivePtr<Scroller> Scroller::create() { return make<Scroller>(); }

bool Scroller::init() {
    if (!Layer::init()) return false;
    // Scaled about its origin, as the clamping of the position reckons (a layer scales about its
    // middle, which would leave bands at the left and bottom of a scaled-down map).
    setAnchorPoint(Vec2::ZERO);
    _scaleTarget = getScaleX();
    _positionTarget = getPosition();

    EventListenerMouse* mouse = EventListenerMouse::create();
    mouse->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(mouse, this);

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode key, Event*) { onKeyPressed(key); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) { onKeyReleased(key); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

Vec2 Scroller::clampPosition(const Vec2& position) const {
    // The view size is in the parent's points, as the position is: only this node's own scale
    // counts (a scaled parent, as a duel's half-size board, scales view and map alike).
    const float scale = std::fabs(getScaleX());
    // Room left on the axis, negative where the content is larger. View 1000 and content 2000 at
    // scale 1 give -1000, so x may run from -1000 to 0; at scale 0.4 the bound is 200 and x is
    // fixed at 100.
    const float boundX = _viewSize.width - _scrollContentSize.width * scale;
    const float boundY = _viewSize.height - _scrollContentSize.height * scale;
    auto clampAxis = [](float value, float bound) {
        if (bound < 0) return std::min(std::max(value, bound), 0.0f);
        return bound * 0.5f;
    };
    return Vec2(clampAxis(position.x, boundX), clampAxis(position.y, boundY));
}

void Scroller::setPosition(const Vec2& position) {
    _positionTarget = clampPosition(position);
    Layer::setPosition(_positionTarget);
}

void Scroller::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(Vec2(position.x, position.y));
}

void Scroller::zoomAt(float scale, const Vec2& pivot) {
    // The floor lets the content fill the view at a zoom-out factor of 1. View 1000 by 600 over
    // content 2000 by 1000 gives 0.5 and 0.6, and the larger counts. The maximum is applied last,
    // so it wins over the floor.
    const float minX = _scrollContentSize.width == 0 ? 1 : _viewSize.width / (_zoomOutFactor * _scrollContentSize.width);
    const float minY =
        _scrollContentSize.height == 0 ? 1 : _viewSize.height / (_zoomOutFactor * _scrollContentSize.height);
    scale = std::max(scale, minX);
    scale = std::max(scale, minY);
    scale = std::min(scale, _maxScale);

    // The point under the pivot stays under it.
    Vec2 position = _positionTarget;
    // With the pivot at 300, the position at -100 and a zoom from 1 to 2 this gives -500: content
    // point 400 stays under the pivot.
    if (_scaleTarget != 0) position = pivot + (_positionTarget - pivot) * (scale / _scaleTarget);

    // clampPosition reads the node's own scale, so the new one is put on for that call and the
    // previous target restored afterwards.
    Layer::setScale(scale);
    Vec2 clamped = clampPosition(position);
    Layer::setScale(_scaleTarget);
    _positionTarget = clamped;
    _scaleTarget = scale;
}

// Two touches in one call go from state 0 through 1 to 2, and further fingers are ignored. _moved
// is cleared when a gesture starts from idle, so a second finger does not undo a drag.
bool Scroller::touchesBegan(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        if (_touchState == 2) continue;
        if (!_firstTouch) _firstTouch = touch;
        else if (!_secondTouch) _secondTouch = touch;
        if (_touchState == 0) {
            _panStart = _positionTarget;
            _touchState = 1;
            _moved = false;
        } else if (_firstTouch && _secondTouch) {
            _pinchDistance = _startPinchDistance = _firstTouch->getLocation().distance(_secondTouch->getLocation());
            _touchState = 2;
        }
    }
    return _moved;
}

bool Scroller::touchesMoved(const std::vector<Touch*>& touches) {
    if (_touchState == 1 && !touches.empty()) {
        _positionTarget += touches.front()->getDelta();
        // With the position as its own pivot, zoomAt just clamps here. The drag distance is
        // measured on the clamped target, so pushing against an edge adds nothing to it.
        zoomAt(_scaleTarget, _positionTarget);
        if (_panStart.distance(_positionTarget) > kDragThreshold) _moved = true;
    } else if (_touchState == 2 && _firstTouch && _secondTouch) {
        const Vec2 a = _firstTouch->getLocation();
        const Vec2 b = _secondTouch->getLocation();
        const Vec2 mid = (a + b) * 0.5f;
        const float distance = a.distance(b);
        const float ratio = _pinchDistance > 0 ? distance / _pinchDistance : 0;
        _pinchDistance = distance;
        if (_zoomEnabled) zoomAt(_scaleTarget * ratio, mid);
        if (std::fabs(_startPinchDistance - distance) > kDragThreshold) _moved = true;
    }
    return _moved;
}

// _moved keeps its value, so the owner can still tell a drag from a tap once the last finger has
// lifted.
bool Scroller::touchesEnded(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        if (_touchState == 1) {
            releaseTouches();
            _touchState = 0;
        } else if (_touchState == 2) {
            // The remaining finger pans.
            if (_firstTouch && _firstTouch->getID() == touch->getID()) _firstTouch.reset();
            else if (_secondTouch && _secondTouch->getID() == touch->getID()) _secondTouch.reset();
            else continue;
            _touchState = 1;
        }
    }
    return _moved;
}

void Scroller::releaseTouches() {
    _firstTouch.reset();
    _secondTouch.reset();
}

void Scroller::update(float dt) {
    // The scale goes first because setPosition clamps with the node's scale. At the default speed
    // a held key moves the target 5 points in a 60th of a second.
    Layer::setScale(_scaleTarget);
    _positionTarget += _keyVelocity * (dt * _scrollSpeed);
    setPosition(_positionTarget);
}

void Scroller::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
    zoomAt(_scaleTarget, _positionTarget);
    _touchState = 0;
}

void Scroller::onExit() {
    Layer::onExit();
    _touchState = 0;
    releaseTouches();
}

void Scroller::onMouseScroll(EventMouse* event) {
    Vec2 pivot = event->getLocation();
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        pivot.y = view->getDesignResolutionSize().height - pivot.y;
    }
    const float scale = getScaleX() + event->getScrollY() * kWheelZoomStep;
    if (_zoomEnabled) zoomAt(scale, pivot);
}

void Scroller::onKeyPressed(EventKeyboard::KeyCode key) {
    switch (key) {
        // The content moves against the arrow: left pushes it right, bringing its left part into
        // view.
        case EventKeyboard::KeyCode::KEY_LEFT_ARROW: _keyVelocity.x = 1; break;
        case EventKeyboard::KeyCode::KEY_RIGHT_ARROW: _keyVelocity.x = -1; break;
        case EventKeyboard::KeyCode::KEY_UP_ARROW: _keyVelocity.y = -1; break;
        case EventKeyboard::KeyCode::KEY_DOWN_ARROW: _keyVelocity.y = 1; break;
        default: break;
    }
}

void Scroller::onKeyReleased(EventKeyboard::KeyCode key) {
    switch (key) {
        case EventKeyboard::KeyCode::KEY_LEFT_ARROW:
        case EventKeyboard::KeyCode::KEY_RIGHT_ARROW: _keyVelocity.x = 0; break;
        case EventKeyboard::KeyCode::KEY_UP_ARROW:
        case EventKeyboard::KeyCode::KEY_DOWN_ARROW: _keyVelocity.y = 0; break;
        default: break;
    }
}

} // namespace cocos2d
