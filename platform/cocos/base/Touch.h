#pragma once
#include "base/Ref.h"
#include "math/Vec2.h"

namespace cocos2d {

// One finger (or the mouse) from began to ended. Locations given in UI points (top-left
// origin); getLocation answers in GL points (bottom-left).
class Touch : public Ref {
public:
    Touch() = default;
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    int getID() const { return _id; }
    void setTouchInfo(int id, float x, float y);

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace cocos2d
