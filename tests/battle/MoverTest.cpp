// The Mover: isometric speeds, routes, the choice of a facing angle.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/units/Mover.h"

using namespace cocos2d;

namespace {

Mover moverWithAngles(std::vector<uint32_t> angles, uint32_t threshold) {
    Mover mover;
    mover.setAllowAngles(angles);
    mover.setThreshold(threshold);
    return mover;
}

Vec2 directionOf(float degrees) {
    const float radians = degrees * 3.14159265358979f / 180;
    // Angles run clockwise from +x.
    return Vec2(std::cos(radians), -std::sin(radians));
}

TEST(MoverTest, HalfSpeedDownAndFullSpeedRight) {
    struct Case {
        Vec2 towards;
        Vec2 expected;
    };
    const Case cases[] = {{Vec2(0, -1000), Vec2(0, -50)}, {Vec2(1000, 0), Vec2(100, 0)}, {Vec2(0, 1000), Vec2(0, 50)}};
    for (const Case& c : cases) {
        Mover mover;
        mover.setVelocity(100);
        mover.setRoute({Vec2(0, 0), c.towards});
        for (int i = 0; i < 10; ++i) mover.update(0.1f);
        EXPECT_NEAR(mover.getPosition().x, c.expected.x, 1e-3) << c.towards.x;
        EXPECT_NEAR(mover.getPosition().y, c.expected.y, 1e-3) << c.towards.y;
    }
}

TEST(MoverTest, OnePointRouteFacesNearestZeroAndFinishesOnFirstUpdate) {
    Mover mover = moverWithAngles({45, 135, 225, 315}, 0);
    int finished = 0;
    std::vector<Vec2> moved;
    mover.setOnFinished([&] { ++finished; });
    mover.setOnMoved([&](const Vec2& position, const Vec2&) { moved.push_back(position); });
    mover.setVelocity(10);
    mover.setRoute({Vec2(30, 40)});
    // 45 and 315 are equally near 0 degrees: the later one wins.
    EXPECT_EQ(mover.getAngle(), 315u);
    EXPECT_EQ(mover.getPosition(), Vec2(30, 40));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(finished, 0);
    mover.update(0.1f);
    EXPECT_EQ(finished, 1);
    mover.update(0.1f);
    EXPECT_EQ(finished, 1);
}

TEST(MoverTest, EmptyRouteFinishesAtOnceAndStandingStillDoesNothing) {
    Mover mover;
    int finished = 0;
    mover.setOnFinished([&] { ++finished; });
    mover.setRoute({});
    EXPECT_EQ(finished, 1);
    mover.setRoute({Vec2(0, 0), Vec2(10, 0)});
    mover.update(1);   // velocity 0
    EXPECT_EQ(mover.getPosition(), Vec2(0, 0));
}

TEST(MoverTest, WalksThroughPointsCloserThanAStep) {
    Mover mover;
    mover.setVelocity(10);
    int finished = 0;
    mover.setOnFinished([&] { ++finished; });
    mover.setRoute({Vec2(0, 0), Vec2(5, 0), Vec2(8, 0), Vec2(100, 0)});
    mover.update(1);
    // Both near points are passed in one step; the step is not shortened.
    EXPECT_EQ(mover.getIndex(), 3);
    EXPECT_NEAR(mover.getPosition().x, 10, 1e-4);
    for (int i = 0; i < 20; ++i) mover.update(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(mover.getIndex(), 4);
}

// Among 45, 135, 225 and 315: the angle chosen for a direction, from the angle before.
struct ChoiceCase {
    uint32_t threshold;
    float direction;
    uint32_t before;
    uint32_t expected;
};
const ChoiceCase kChoiceCases[] = {
    {0, 90, 45, 135},     // tie between 45 and 135: the later one
    {0, 10, 135, 45},
    {0, 350, 135, 315},   // wraps below 0
    {0, 300, 45, 315},
    {45, 90, 45, 45},     // on the border of two open sectors: stays
    {45, 100, 45, 135},
    {45, 350, 135, 315},  // 45's sector starts at 0 and does not wrap
    {50, 359, 225, 45},   // with 50 it wraps: below 95 or above 355
    {50, 2, 225, 45},
    {10, 60, 225, 225},   // no sector holds it
};

TEST(MoverTest, AngleChoiceByNearestOrBySector) {
    for (const ChoiceCase& c : kChoiceCases) {
        Mover mover = moverWithAngles({45, 135, 225, 315}, c.threshold);
        mover.setAngle(c.before);
        mover.setDirection(directionOf(c.direction));
        EXPECT_EQ(mover.getAngle(), c.expected) << c.threshold << " " << c.direction;
    }
    Mover still = moverWithAngles({45, 135}, 45);
    still.setAngle(135);
    still.setDirection(Vec2(0, 0));
    EXPECT_EQ(still.getAngle(), 135u);
}

// A walker asks about the same direction step after step: asked again, the answer is the first
// one (no sector leaves the angle as it is then too); new angles or a new threshold answer anew.
TEST(MoverTest, TheSameDirectionAskedAgainIsAnsweredAsTheFirstTime) {
    for (const ChoiceCase& c : kChoiceCases) {
        Mover mover = moverWithAngles({45, 135, 225, 315}, c.threshold);
        mover.setDirection(directionOf(c.direction));
        mover.setAngle(c.before);
        mover.setDirection(directionOf(c.direction));
        EXPECT_EQ(mover.getAngle(), c.expected) << c.threshold << " " << c.direction;
    }
    Mover mover = moverWithAngles({45, 135}, 0);
    mover.setDirection(directionOf(10));
    EXPECT_EQ(mover.getAngle(), 45u);
    mover.setAllowAngles({0, 180});
    mover.setDirection(directionOf(10));
    EXPECT_EQ(mover.getAngle(), 0u);
    mover.setThreshold(5);
    mover.setAngle(180);
    mover.setDirection(directionOf(10));
    EXPECT_EQ(mover.getAngle(), 180u) << "no sector of 5 holds 10";
    pugi::xml_document doc;
    doc.load_string(R"(<mover><params><allowangles value="90,270"/></params></mover>)");
    mover.load(doc.document_element());
    mover.setDirection(directionOf(10));
    EXPECT_EQ(mover.getAngle(), 90u);
}

TEST(MoverTest, LoadReadsAnglesAndTruncatedThreshold) {
    pugi::xml_document doc;
    doc.load_string(R"(<mover><params><allowangles value="90,270,"/><thresold value="44.9"/></params></mover>)");
    Mover mover;
    mover.load(doc.document_element());
    EXPECT_EQ(mover.getAllowAngles(), (std::vector<uint32_t>{90, 270}));
    EXPECT_EQ(mover.getThreshold(), 44u);
    EXPECT_EQ(mover.getAngle(), 90u);
    pugi::xml_document empty;
    empty.load_string("<mover/>");
    mover.load(empty.document_element());
    EXPECT_TRUE(mover.getAllowAngles().empty());
    EXPECT_EQ(mover.getThreshold(), 0u);
}

TEST(MoverTest, ThresholdsBeyondTheFieldAreClamped) {
    const struct {
        const char* text;
        uint32_t threshold;
    } cases[] = {{"1e30", 4294967295u}, {"-5", 0u}, {"nan", 0u}, {"4294967296", 4294967295u}, {"12.7", 12u}};
    for (const auto& c : cases) {
        pugi::xml_document doc;
        doc.load_string((std::string(R"(<mover><params><thresold value=")") + c.text + R"("/></params></mover>)").c_str());
        Mover mover;
        mover.load(doc.document_element());
        EXPECT_EQ(mover.getThreshold(), c.threshold) << c.text;
    }
}

TEST(MoverTest, SegmentProgressIsTheSquaredShare) {
    Mover mover;
    mover.setVelocity(10);
    mover.setRoute({Vec2(0, 0), Vec2(100, 0)});
    EXPECT_EQ(mover.getSegmentProgress(), 0);
    mover.update(1);
    EXPECT_NEAR(mover.getSegmentProgress(), 0.01f, 1e-5);
}

} // namespace
