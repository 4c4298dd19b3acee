/*
 * Converts the stored cursor points through the Director, so the Director must be usable.
 */
#include "base/EventMouse.h"

#include "base/Director.h"

namespace cocos2d {

Vec2 EventMouse::getLocation() const { return Director::getInstance()->convertToGL(_point); }
Vec2 EventMouse::getPreviousLocation() const { return Director::getInstance()->convertToGL(_prevPoint); }

} // namespace cocos2d
