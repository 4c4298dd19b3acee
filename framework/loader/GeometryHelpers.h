#pragma once
// Angles in degrees, points in the engine's Vec2.
#include "math/Vec2.h"

namespace cocos2d {

float getDirectionAngle(const Vec2& direction);
// Off the segment's span the distance is "infinite" (1e37).
float distanceToSegment(const Vec2& a, const Vec2& b, const Vec2& point);
Vec2 getRandomPointOnCircle(const Vec2& centre, float radius);

} // namespace cocos2d

#include <string>

namespace cocos2d {

// Unit layer bits: "earth" 1, "sky" 2, "sea" 4, "any" 7; any other word 1.
int strToUnitLayer(const std::string& word);
// Unit type bits: "creep" 1, "tower" 2, "skill" 4, "desant" 8, "hero" 16, "airbomb" 32,
// "unstoppable" 64, "roadmover" 128; any other word 352.
int strToUnitType(const std::string& word);

} // namespace cocos2d
