#pragma once
// Angles in degrees, points in the engine's Vec2.
#include "math/Vec2.h"

namespace cocos2d {

float getDirectionAngle(const Vec2& direction);
// Off the segment's span the distance is "infinite" (1e37).
float distanceToSegment(const Vec2& a, const Vec2& b, const Vec2& point);
Vec2 getRandomPointOnCircle(const Vec2& centre, float radius);

} // namespace cocos2d
