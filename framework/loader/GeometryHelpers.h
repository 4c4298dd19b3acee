#pragma once
// Angles in degrees, points in the engine's Vec2.
#include <cmath>
#include <string>
#include <vector>

#include "math/Vec2.h"

namespace cocos2d {

struct TripleRoute;

float getDirectionAngle(const Vec2& direction);
// Off the segment's span the distance is "infinite" (1e37).
float distanceToSegment(const Vec2& a, const Vec2& b, const Vec2& point);
Vec2 getRandomPointOnCircle(const Vec2& centre, float radius);

// The name of a level mode (1 normal, 2 hard, 3 survival, 4 multiplayer); "undefined" else.
std::string levelTypeName(int type);

// Within the radius on the isometric map: vertical distances count times "isometricValue",
// read once per run of the engine. The boundary counts as inside.
bool isInIsometricRadius(const Vec2& a, const Vec2& b, float radius);
// The factor the test above uses (reading it the first time fixes it for the run).
float isometricFactor();
// The same test with the factor given, for loops that read it once.
inline bool isInIsometricRadius(const Vec2& a, const Vec2& b, float radius, float iso) {
    const float dx = std::fabs(a.x - b.x);
    const float dy = std::fabs(a.y - b.y) * iso;
    return radius * radius >= dx * dx + dy * dy;
}

// The smallest distance from the point to the polyline's segments, their end points included
// (beside an outer corner or past the ends the nearest end point counts). 2e36 for fewer than
// two points. True when strictly below the limit; the distance goes to `distance` when given.
bool isNearPolyline(const Vec2& point, const std::vector<Vec2>& polyline, float limit, float* distance = nullptr);
// The same test against a route's main lane.
bool distanceToRoute(const Vec2& point, const TripleRoute& route, float maximum, float* distance = nullptr);

// 0 for fewer than two points.
float polylineLength(const std::vector<Vec2>& points);

// Exact names, case-sensitive. Unit layers: earth 1, sky 2, sea 4, any 7, anything else 1.
int strToUnitLayer(const std::string& text);
// Unit types: creep 1, tower 2, skill 4, desant 8, hero 16, airbomb 32, unstoppable 64,
// roadmover 128; anything else 352.
int strToUnitType(const std::string& text);

} // namespace cocos2d
