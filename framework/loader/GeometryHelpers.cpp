#include "framework/loader/GeometryHelpers.h"

#include <cmath>

#include "compat_crt.h"

namespace cocos2d {

namespace {
const float kPi = 3.14159265358979f;
}

float getDirectionAngle(const Vec2& direction) { return -std::atan2(direction.y, direction.x) * 180.f / kPi; }

float distanceToSegment(const Vec2& a, const Vec2& b, const Vec2& point) {
    Vec2 d = b - a;
    Vec2 e = point - a;
    float length = d.dot(d);
    // A segment shrunk to a point: the distance to that point, not a division by zero.
    if (length == 0) return e.length();
    float t = e.dot(d) / length;
    if (t < 0 || t > 1) return 1e37f;
    return point.distance(a + d * t);
}

Vec2 getRandomPointOnCircle(const Vec2& centre, float radius) {
    float angle = static_cast<float>(compat::rand()) / compat::kRandMax * 2 * kPi;
    return Vec2(std::cos(angle) * radius + centre.x, std::sin(angle) * radius + centre.y);
}

} // namespace cocos2d
