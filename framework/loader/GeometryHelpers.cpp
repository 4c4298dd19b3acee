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

namespace cocos2d {

int strToUnitLayer(const std::string& word) {
    if (word == "earth") return 1;
    if (word == "sky") return 2;
    if (word == "sea") return 4;
    if (word == "any") return 7;
    return 1;
}

int strToUnitType(const std::string& word) {
    static const char* const kWords[] = {"creep", "tower", "skill", "desant", "hero", "airbomb", "unstoppable", "roadmover"};
    for (int bit = 0; bit < 8; ++bit)
        if (word == kWords[bit]) return 1 << bit;
    return 352;
}

} // namespace cocos2d
