/*
 * Carries one mouse event's type, button, scroll amounts and cursor position. The current and
 * previous points are stored unconverted; the InView getters return them as they are, while
 * getLocation() and its partner convert on each call.
 */
#pragma once
#include "base/Event.h"
#include "math/Vec2.h"

namespace cocos2d {

// Cursor in design points with a bottom-left origin. getLocation() passes that point through
// convertToGL, so it reads top-left: the quirk of this engine generation, kept on purpose.
class EventMouse : public Event {
public:
    enum class MouseEventType { MOUSE_NONE, MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_SCROLL };

    explicit EventMouse(MouseEventType mouseEventCode) : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

    // The first call sets both points alike, so the delta starts at zero. After (10, 20) and then
    // (13, 25), the previous point is (10, 20) and the current one (13, 25).
    void setCursorPosition(float x, float y) {
        if (!_startPointCaptured) {
            _prevPoint = Vec2(x, y);
            _startPointCaptured = true;
        } else {
            _prevPoint = _point;
        }
        _point = Vec2(x, y);
    }
    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }
    float getCursorX() const { return _point.x; }
    float getCursorY() const { return _point.y; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    // Measured between converted points, so do not mix it with the InView values.
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }

private:
    MouseEventType _mouseEventType;
    int _mouseButton = -1;
    float _scrollX = 0, _scrollY = 0;
    bool _startPointCaptured = false;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace cocos2d
