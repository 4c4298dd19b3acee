// The rocket: its Bezier flight from the launch direction to the target in length / velocity
// seconds, its nose along the path, frozen timers and effects in flight, "ready" at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "battle/units/UnitRocket.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// The cocking state lasts only 0.1 s, far less than the flights of 2 s below. If its countdown ran
// during the flight, it would be over long before the rocket landed.
std::string rocketText(const char* velocity) {
    return std::string(R"(<unit name="rocket" unittype="skill" velocity=")") + velocity + R"(" additionalzorder="5">
  <machine_unit start_state="sleep">
    <transitions><sleep charge="cocking"/><cocking ready="stop"/></transitions>
    <params><state_cocking duration="0.1"/></params>
  </machine_unit>
</unit>)";
}

class RocketTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        harness.step(0);
    }
    // Start, target and direction must all be set before the charge event, because entering the
    // cocking state plans the flight from them. The rocket is in the running scene first, so that
    // its actions are stepped.
    IntrusivePtr<UnitRocket> launch(const char* velocity, const Vec2& from, const Vec2& to, const Vec2& direction) {
        const std::string text = rocketText(velocity);
        IntrusivePtr<UnitRocket> rocket = unitFromText<UnitRocket>(text.c_str(), "unitrocket");
        EXPECT_TRUE(rocket);
        scene->addChild(rocket.get());
        rocket->setPosition(from);
        rocket->setLastPosition(from);
        rocket->setTargetPoint(to);
        rocket->setDirection(direction);
        rocket->pushAndProcess(MachineUnit::kEventCharge);
        EXPECT_EQ(rocket->getCurrentStateId(), MachineUnit::kStateCocking);
        // An action's first step only starts it.
        harness.step(0);
        return rocket;
    }
    // One frame: the engine's actions, then the board's call of the unit's update.
    void frame(UnitRocket* rocket, float dt) {
        harness.step(dt);
        rocket->update(dt);
    }

    IntrusivePtr<Scene> scene;
};

TEST_F(RocketTest, TheDirectionIsNormalisedAndTurnsTheNode) {
    auto rocket = launch("150", Vec2(0, 0), Vec2(300, 0), Vec2(0, 5));
    EXPECT_EQ(rocket->getDirection(), Vec2(0, 1));
    // Rotation is clockwise with 0 pointing right, so straight up is -90 and positive angles point
    // down.
    EXPECT_FLOAT_EQ(rocket->getRotation(), -90);
}

TEST_F(RocketTest, ACurvedFlightOfTwoSecondsWithItsNoseAlongThePath) {
    auto rocket = launch("150", Vec2(100, 100), Vec2(400, 100), Vec2(0, 1));
    // The length is the straight distance from start to target: 300 / 150 = 2 s, even though the
    // curve itself is longer.
    EXPECT_FLOAT_EQ(rocket->getFlightDuration(), 2.0f);

    frame(rocket.get(), 0.25f);
    // It leaves upwards: its first control point is 150 above the start.
    EXPECT_GT(rocket->getPosition().y, 100);
    // In the first frame it has climbed more than it has moved sideways, which a straight flight
    // to the target could not do.
    EXPECT_LT(rocket->getPosition().x - 100, rocket->getPosition().y - 100);
    EXPECT_LT(rocket->getRotation(), -45) << "nose up";
    // The extra z-order of 5 minus the height, cut to a whole number and renewed as the rocket
    // moves.
    EXPECT_EQ(rocket->getLocalZOrder(), static_cast<int>(5 - rocket->getPosition().y));

    for (int i = 0; i < 6; ++i) frame(rocket.get(), 0.25f);
    EXPECT_EQ(rocket->getQueueSize(), 0u) << "still flying at 1.75 s";
    EXPECT_GT(rocket->getRotation(), 0) << "nose down onto the target";

    frame(rocket.get(), 0.25f);
    // Eight frames of 0.25 s make the full 2 s; this small extra step lets the end of the action
    // be reached and "ready" be queued.
    harness.step(0.01f);
    EXPECT_NEAR(rocket->getPosition().x, 400, 1e-3);
    EXPECT_NEAR(rocket->getPosition().y, 100, 1e-3);
    EXPECT_EQ(rocket->getCurrentStateId(), MachineUnit::kStateCocking) << "\"ready\" waits for the next processing";
    EXPECT_EQ(rocket->getQueueSize(), 1u);
    // Setting the targets also processes the queue, even with an empty list, and so takes the
    // rocket from "cocking" to "stop".
    rocket->setTargets({});
    EXPECT_EQ(rocket->getCurrentStateId(), MachineUnit::kStateStop);
}

TEST_F(RocketTest, AimedStraightAtTheTargetItFliesALine) {
    // With the launch direction along the line to the target, the curve's control points lie on
    // that line too. The flight lasts 2 s and the seven frames end at 1.75 s, so every check is
    // made in the air.
    auto rocket = launch("100", Vec2(0, 0), Vec2(200, 0), Vec2(1, 0));
    for (int i = 0; i < 7; ++i) {
        frame(rocket.get(), 0.25f);
        EXPECT_NEAR(rocket->getPosition().y, 0, 1e-3);
        EXPECT_NEAR(rocket->getRotation(), 0, 1e-3);
    }
}

TEST_F(RocketTest, InFlightTimersAndEffectsStandStillAndAStillNoseKeepsItsAngle) {
    auto rocket = launch("150", Vec2(0, 0), Vec2(300, 0), Vec2(0, 1));
    // One second of flight would bring a running effect down from 5 to 4, so an unchanged 5 shows
    // that it stands still.
    rocket->getDamageParams().states[UnitDamageParams::kFire].time = 5;
    for (int i = 0; i < 4; ++i) frame(rocket.get(), 0.25f);
    EXPECT_FLOAT_EQ(rocket->getTimer(), 0.1f) << "the cocking countdown stands";
    EXPECT_FLOAT_EQ(rocket->getDamageParams().states[UnitDamageParams::kFire].time, 5);
    const float rotation = rocket->getRotation();
    // Without movement there is no direction to take an angle from, so the last one must be kept.
    rocket->update(0.25f);   // no action step: it has not moved
    EXPECT_FLOAT_EQ(rocket->getRotation(), rotation);
}

TEST_F(RocketTest, AVelocityNotAboveZeroIsRefusedAndTheRocketLandsAtOnce) {
    // Zero would mean a division by zero and -20 a negative flight time. Both give a duration of 0
    // and one log line, and the rocket still arrives and queues "ready", so its state machine does
    // not get stuck.
    for (const char* velocity : {"0", "-20"}) {
        platform::Log::clear();
        auto rocket = launch(velocity, Vec2(0, 0), Vec2(300, 0), Vec2(0, 1));
        EXPECT_EQ(rocket->getFlightDuration(), 0) << velocity;
        EXPECT_EQ(logLinesWith("rocket [rocket]: velocity"), 1) << velocity;
        harness.step(0.01f);
        harness.step(0.01f);
        EXPECT_EQ(rocket->getPosition(), Vec2(300, 0)) << velocity;
        EXPECT_EQ(rocket->getQueueSize(), 1u) << velocity;
    }
}

} // namespace
