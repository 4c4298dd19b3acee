/*
 * Distances, angles and range tests on points, with small fixed tables for level, layer and unit
 * names. The route test passes its main lane to the polyline test, which keeps the smallest of the
 * clamped segment distances. The isometric test without a factor takes it from a singleton filled
 * from Config, so the configuration has to be loaded before the first such call.
 */
#include "framework/loader/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "framework/loader/TripleRoute.h"
#include "compat_crt.h"
#include "framework/services/Config.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

namespace {
const float kPi = 3.14159265358979f;
// What a lane too short to measure is away from everything.
const float kFarAway = 2e36f;

// The map's vertical compression, read once per run of the engine: the range test is asked
// for every unit every frame.
class IsometricValue : public Singlton<IsometricValue> {
public:
    static constexpr bool kRebuiltBetweenTests = true;
    void onCreate() override { value = Singlton<Config>::shared().get<float>("isometricValue"); }
    float value = 0;
};

// Unlike distanceToSegment, a point off the segment's span is measured to the nearer end.
float distanceToSegmentOrEnds(const Vec2& a, const Vec2& b, const Vec2& point) {
    Vec2 d = b - a;
    Vec2 e = point - a;
    // This is the squared length, which is what the projection below divides by, so no square root
    // is needed.
    float length = d.dot(d);
    if (length == 0) return e.length();
    // Clamping picks the nearer end: for a segment from (0,0) to (10,0) and the point (13,4), t is
    // 130 / 100, cut to 1, and the distance is 5. distanceToSegment gives 1e37 for the same point.
    float t = std::min(1.f, std::max(0.f, e.dot(d) / length));
    return point.distance(a + d * t);
}
} // namespace

// The sign is turned because atan2 counts counter-clockwise: (0,1) gives -90 and (1,0) gives 0.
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
    // One random number picks the angle alone, so the point lies on the rim and not inside the
    // circle.
    float angle = static_cast<float>(compat::rand()) / compat::kRandMax * 2 * kPi;
    return Vec2(std::cos(angle) * radius + centre.x, std::sin(angle) * radius + centre.y);
}

std::string levelTypeName(int type) {
    switch (type) {
    case 1: return "normal";
    case 2: return "hard";
    case 3: return "survival";
    case 4: return "multiplayer";
    default: return "undefined";
    }
}

bool isInIsometricRadius(const Vec2& a, const Vec2& b, float radius) {
    return isInIsometricRadius(a, b, radius, IsometricValue::shared().value);
}

float isometricFactor() { return IsometricValue::shared().value; }

bool isNearPolyline(const Vec2& point, const std::vector<Vec2>& polyline, float limit, float* distance) {
    float nearest = kFarAway;
    for (size_t i = 1; i < polyline.size(); ++i)
        nearest = std::min(nearest, distanceToSegmentOrEnds(polyline[i - 1], polyline[i], point));
    // Written whether or not the test passes, so a caller can use the distance after a false
    // result.
    if (distance) *distance = nearest;
    return limit > nearest;
}

bool distanceToRoute(const Vec2& point, const TripleRoute& route, float maximum, float* distance) {
    return isNearPolyline(point, route.main, maximum, distance);
}

float polylineLength(const std::vector<Vec2>& points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += points[i - 1].distance(points[i]);
    return length;
}

int strToUnitLayer(const std::string& text) {
    // Each layer is one bit, and "any" is all three together: 1 + 2 + 4 = 7.
    static const std::unordered_map<std::string, int> kLayers = {{"earth", 1}, {"sky", 2}, {"sea", 4}, {"any", 7}};
    auto it = kLayers.find(text);
    return it == kLayers.end() ? 1 : it->second;
}

int strToUnitType(const std::string& text) {
    static const std::unordered_map<std::string, int> kTypes = {
        {"creep", 1}, {"tower", 2},         {"skill", 4},       {"desant", 8},
        {"hero", 16}, {"airbomb", 32}, {"unstoppable", 64}, {"roadmover", 128},
    };
    auto it = kTypes.find(text);
    return it == kTypes.end() ? 352 : it->second;
}

} // namespace cocos2d
