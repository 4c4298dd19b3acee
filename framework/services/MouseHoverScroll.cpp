#include "framework/services/MouseHoverScroll.h"

#include <algorithm>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/GLView.h"

namespace cocos2d {
namespace {

// Services hear the mouse before the scene does.
const int kServicePriority = -9999;

// 1 at the very edge, falling to 0 at the inner border of the band; 0 outside the bands. A
// pointer beyond the window (before the cursor reports it at the border) scrolls no faster.
float edgeVelocity(float position, float extent, float margin) {
    float velocity = 0;
    if (position < margin) velocity = 1 - position / margin;
    else if (position > extent - margin) velocity = -(1 - (extent - position) / margin);
    return std::min(std::max(velocity, -1.0f), 1.0f);
}

} // namespace

void MouseHoverScroll::onCreate() {
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) _viewSize = view->getDesignResolutionSize();
    _listener = EventListenerMouse::create();
    _listener->onMouseMove = [this](EventMouse* event) { onMouseMove(event); };
    _listener->onMouseDown = [this](EventMouse* event) { onMouseDown(event); };
    _listener->onMouseUp = [this](EventMouse* event) { onMouseUp(event); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, kServicePriority);
}

MouseHoverScroll::~MouseHoverScroll() {
    if (_listener) Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
}

void MouseHoverScroll::onMouseMove(EventMouse* event) {
    if (_edgeMargin <= 0) {
        _velocity = Vec2::ZERO;
        return;
    }
    _velocity.x = edgeVelocity(event->getCursorX(), _viewSize.width, _edgeMargin);
    _velocity.y = edgeVelocity(event->getCursorY(), _viewSize.height, _edgeMargin);
}

void MouseHoverScroll::onMouseDown(EventMouse*) { _active = false; }

void MouseHoverScroll::onMouseUp(EventMouse*) { _active = true; }

void MouseHoverScroll::scrollBy(float dt) {
    if (!_node || !_touchInfo || !_active) return;
    Vec2 position = _node->getPosition() + _velocity * (dt * _speed);
    _touchInfo->node = _node;
    _node->setPosition(_touchInfo->clampPosition(position, _viewSize.width, _viewSize.height));
}

} // namespace cocos2d
