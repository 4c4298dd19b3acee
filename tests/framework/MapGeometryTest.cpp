// The battle map's geometry helpers: level mode names, the isometric range test, distances to
// routes and polylines, polyline lengths and the unit layer and type masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/TripleRoute.h"
#include "framework/services/Config.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

TEST(MapGeometry, LevelTypeNames) {
    // 0 and 5 lie just outside the named range of 1 to 4.
    const std::pair<int, const char*> rows[] = {{1, "normal"},      {2, "hard"},      {3, "survival"},
                                                {4, "multiplayer"}, {0, "undefined"}, {5, "undefined"},
                                                {-1, "undefined"}};
    for (const auto& row : rows) EXPECT_EQ(row.second, levelTypeName(row.first)) << row.first;
}

TEST(MapGeometry, IsometricRadiusCountsVerticalDistanceTimesTheIsoValue) {
    struct Row {
        const char* iso;   // nullptr: no key
        Vec2 a, b;
        float radius;
        bool inside;
    };
    // A point is inside when dx² + (dy * iso)² <= radius². With 2.01 the vertical part becomes
    // 40.2, which gives 2516.04 against 2500 and falls just outside; 26 * 2 = 52 is also too far,
    // while 90 * 0.5 = 45 fits.
    const Row rows[] = {
        {"2", Vec2(0, 0), Vec2(30, 20), 50, true},   // 30² + 40² = 50²: the boundary is inside
        {"2.01", Vec2(0, 0), Vec2(30, 20), 50, false},
        {"2", Vec2(30, 20), Vec2(0, 0), 50, true},
        {"2", Vec2(10, 10), Vec2(10, 36), 50, false},
        {"0.5", Vec2(0, 0), Vec2(0, 90), 50, true},
        {nullptr, Vec2(0, 0), Vec2(0, 1000), 1, true},   // without the key vertical distance is 0
        {nullptr, Vec2(0, 0), Vec2(2, 0), 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.iso ? row.iso : "no key");
        // A new harness for each row, because the iso value is read once per run and the first
        // row's value would otherwise serve them all.
        platform::test::Harness harness;
        if (row.iso) Singlton<Config>::shared().set("isometricValue", row.iso);
        EXPECT_EQ(row.inside, isInIsometricRadius(row.a, row.b, row.radius));
    }
}

TEST(MapGeometry, IsoValueIsReadOncePerRun) {
    platform::test::Harness harness;
    Config& config = Singlton<Config>::shared();
    config.set("isometricValue", "2");
    EXPECT_TRUE(isInIsometricRadius(Vec2(0, 0), Vec2(30, 20), 50));
    config.set("isometricValue", "3");
    // With 3 the sum would be 30² + 60² = 4500, above 2500, so a true result shows that the first
    // value is still in use.
    EXPECT_TRUE(isInIsometricRadius(Vec2(0, 0), Vec2(30, 20), 50));
}

TEST(MapGeometry, DistanceToRouteMeasuresTheMainLaneWithItsEndPoints) {
    TripleRoute route;
    // An L: (0, 0) -> (100, 0) -> (100, 100). Left and right lanes lie far away and never count.
    route.main = {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)};
    route.left = {Vec2(500, 500), Vec2(600, 500)};
    route.right = {Vec2(-500, -500), Vec2(-400, -500)};
    struct Row {
        const char* what;
        Vec2 point;
        float distance;
    };
    // The ends count as points, not as lines running on: (-3, -4) is 5 from the start, though only
    // 4 from the line through the first segment, and (100, 106) is 6 from the end, though it lies
    // on the line through the last one.
    const Row rows[] = {
        {"beside the first segment", Vec2(50, 10), 10},
        {"inside the corner", Vec2(90, 10), 10},
        {"beside the outer corner", Vec2(103, -4), 5},
        {"before the start", Vec2(-3, -4), 5},
        {"past the end", Vec2(100, 106), 6},
        {"on the lane", Vec2(100, 50), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        float out = -1;
        // The limit is a little above the expected distance, as a limit equal to it is refused.
        EXPECT_TRUE(distanceToRoute(row.point, route, row.distance + 0.01f, &out));
        EXPECT_NEAR(row.distance, out, 1e-4f);
        // The maximum must lie strictly above the distance.
        EXPECT_FALSE(distanceToRoute(row.point, route, out));
        // The output pointer may be left out; the answer is the same.
        EXPECT_TRUE(distanceToRoute(row.point, route, row.distance + 0.01f));
    }
}

TEST(MapGeometry, ALaneTooShortToMeasureIsFarAway) {
    // No point and a single point: neither makes a segment that could be measured.
    const std::vector<std::vector<Vec2>> lanes = {{}, {Vec2(0, 0)}};
    for (const auto& lane : lanes) {
        TripleRoute route;
        route.main = lane;
        // The left lane passes through the tested point, so using it by mistake would give a
        // distance of 0 and a true result.
        route.left = {Vec2(0, 0), Vec2(10, 0)};
        float out = 0;
        EXPECT_FALSE(distanceToRoute(Vec2(0, 0), route, 1e30f, &out));
        // The distance reported for such a lane is larger than even the limit of 1e30, so the
        // ordinary comparison refuses it.
        EXPECT_FLOAT_EQ(2e36f, out);
        EXPECT_FALSE(isNearPolyline(Vec2(0, 0), lane, 1e30f));
    }
}

TEST(MapGeometry, NearPolylineIsTheSameTestOnAnyPointList) {
    const std::vector<Vec2> line = {Vec2(0, 0), Vec2(0, 200)};
    float out = 0;
    EXPECT_TRUE(isNearPolyline(Vec2(99, 100), line, 100, &out));
    EXPECT_FLOAT_EQ(99, out);
    // Exactly 100 away with a limit of 100: the comparison is strict, as it is for routes.
    EXPECT_FALSE(isNearPolyline(Vec2(100, 100), line, 100));
    // The point lies 50 beyond the last one at (0, 200), and the distance is taken to that end.
    EXPECT_TRUE(isNearPolyline(Vec2(0, 250), line, 100, &out));
    EXPECT_FLOAT_EQ(50, out);
}

TEST(MapGeometry, PolylineLength) {
    struct Row {
        std::vector<Vec2> points;
        float length;
    };
    // The first row adds 5 for the 3-4-5 step and 6 for the vertical one. A repeated point adds
    // nothing.
    const Row rows[] = {
        {{Vec2(0, 0), Vec2(3, 4), Vec2(3, 10)}, 11},
        {{Vec2(5, 5), Vec2(5, 5)}, 0},
        {{Vec2(1, 1)}, 0},
        {{}, 0},
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(row.length, polylineLength(row.points)) << row.points.size();
}

TEST(MapGeometry, UnitLayerMasks) {
    // Each layer has its own bit and "any" is their sum, 1 + 2 + 4 = 7. Names are case-sensitive,
    // and an unknown or empty one falls back to 1, the same as "earth".
    const std::pair<const char*, int> rows[] = {{"earth", 1}, {"sky", 2}, {"sea", 4}, {"any", 7},
                                                {"Sky", 1},   {"", 1},    {"air", 1}};
    for (const auto& row : rows) EXPECT_EQ(row.second, strToUnitLayer(row.first)) << row.first;
}

TEST(MapGeometry, UnitTypeMasks) {
    // Each known name has a single bit. Any other text, including a wrong case or a trailing
    // space, gives 352 = 256 + 64 + 32, so a misspelt name yields a mask of several bits and not
    // 0.
    const std::pair<const char*, int> rows[] = {
        {"creep", 1},     {"tower", 2},         {"skill", 4},      {"desant", 8},  {"hero", 16},
        {"airbomb", 32},  {"unstoppable", 64},  {"roadmover", 128}, {"Tower", 352}, {"", 352},
        {"creep ", 352},
    };
    for (const auto& row : rows) EXPECT_EQ(row.second, strToUnitType(row.first)) << row.first;
}

} // namespace
