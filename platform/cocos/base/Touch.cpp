/*
 * Stores a touch's current, previous and start points in UI coordinates and converts them through
 * the Director only when they are read.
 */
#include "base/Touch.h"

#include "base/Director.h"

namespace cocos2d {

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(_point); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prevPoint); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(_startPoint); }

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point = Vec2(x, y);
    // The first report sets all three points alike, so the first delta is zero.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

} // namespace cocos2d
