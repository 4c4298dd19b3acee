// The shipped robot, its parts, skill and rocket, the road movers and the creeps' effect nodes
// load into their classes and find every file they name.
#include <gtest/gtest.h>

#include "profile/ScoreCounter.h"
#include "base/PlatformLog.h"
#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "framework/services/Config.h"
#include "battle/units/UnitBombingAirship.h"
#include "battle/units/UnitCharger.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitRocket.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "cards/CardsController.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Loads shipped unit files through the real loader and checks the class each one becomes, by a
// dynamic cast that gives null for a wrong type. The log is cleared before each test, so the
// checks at a test's end cover everything loaded in it. The last test goes further and puts the
// robot on a board, where its health drives the player's score.
class BundledRobotUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBattleTypes();
        platform::Log::clear();
    }
    platform::test::Harness harness{fixtureOptions("Resources")};
};

TEST_F(BundledRobotUnitsTest, TheRobotAssemblesFromTheStartingPartsAndLaunchesItsRocket) {
    // The starting deck fits the three default parts.
    EXPECT_EQ(CardsController::shared().getDeckCards(kCardHangar).size(), 3u);
    // Parts add their values from level 1 on.
    for (const char* part : {"hangar_foot_0", "hangar_gun_0", "hangar_axe_0"}) CardsController::shared().addCard(part, 1);
    // Both robot files go through the same steps: build the parts, apply their values, then
    // release. The parts added above serve both.
    for (const char* name : {"robot", "robot_45"}) {
        // The temporary that loadUnit returns lives to the end of this statement, so the new
        // pointer takes its own hold before the first one lets go.
        IntrusivePtr<UnitRobot> robot(dynamic_cast<UnitRobot*>(loadUnit(name).get()));
        ASSERT_TRUE(robot) << name;
        EXPECT_EQ(robot->getParts().size(), 5u) << name;
        // Counted before buildParts, so that children the unit file already brought do not spoil
        // the difference of four.
        const size_t before = robot->getChildrenCount();
        robot->buildParts();
        EXPECT_EQ(robot->getChildrenCount(), before + 4) << name << ": legs, body, gun and axe";
        // Read before the part values are applied: only a radius that grows shows that they
        // reached the robot.
        const float radius = robot->getRadius();
        robot->applyPartsParams();
        EXPECT_GT(robot->getRadius(), radius) << name;
        ASSERT_EQ(robot->getRobotSkills().count("rocket"), 1u) << name;
        robot->releaseSelf();
    }
    IntrusivePtr<Unit> rocket = xmlLoader::loadNode<Unit>("ini/units/robot_rocket.xml");
    EXPECT_TRUE(dynamic_cast<UnitRocket*>(rocket.get()));
    // These log checks look back over both robots and the rocket, so they have to stay after the
    // loop.
    EXPECT_EQ(logLinesWith("param:"), 0) << "every part value is a robot property";
    EXPECT_EQ(logLinesWith("gives no node"), 0);
    EXPECT_FALSE(platform::Log::contains("file not found"));
}

TEST_F(BundledRobotUnitsTest, RoadMoversAndCreepsLoadIntoTheirClasses) {
    IntrusivePtr<Unit> charger = loadUnit("charger");
    // Being an ASSERT, this ends the test on a wrong class, which is what makes the static_cast
    // below valid.
    ASSERT_TRUE(dynamic_cast<UnitCharger*>(charger.get()));
    EXPECT_GT(static_cast<UnitCharger*>(charger.get())->getAvailableDistance(), 0);
    IntrusivePtr<Unit> airship = loadUnit("airship");
    ASSERT_TRUE(dynamic_cast<UnitBombingAirship*>(airship.get()));
    EXPECT_GT(airship->getReadyFireDelay(), 0);
    for (const char* name : {"creep_soldier", "creep_runner", "creep_tank", "creep_flyer", "creep_medic", "creep_rager"}) {
        IntrusivePtr<Unit> unit = loadUnit(name);
        auto* creep = dynamic_cast<UnitWithFadeEffects*>(unit.get());
        ASSERT_TRUE(creep) << name;
        // Kinds run from 0 to kKindCount - 1, so a newly added kind fails here until every listed
        // creep has an icon and an animation for it.
        for (int kind = 0; kind < UnitDamageParams::kKindCount; ++kind) {
            EXPECT_TRUE(creep->getEffectIcon(kind)) << name << " " << kind;
            EXPECT_TRUE(creep->getEffectAnimation(kind)) << name << " " << kind;
        }
        EXPECT_EQ(creep->getIconsPerLine(), 3) << name;
    }
    EXPECT_TRUE(xmlLoader::loadNode("ini/effects/fireworks_0.xml"));
    EXPECT_FALSE(platform::Log::contains("file not found"));
}

TEST_F(BundledRobotUnitsTest, TheSecondLevelsRobotStandsForThePlayersHealth) {
    Config::shared().set("isometricValue", "1");
    RecordingBattleView view;
    auto board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.setBoard(board.get());
    board->loadLevel(1, 1);
    board->update(1.0f / 60);
    UnitRobot* robot = board->getRobot();
    ASSERT_TRUE(robot);
    EXPECT_TRUE(robot->getUseAsHealth());
    EXPECT_EQ(robot->getStartHealths(), 20);
    EXPECT_EQ(robot->getPosition(), Vec2(860, 580));
    // Half of the robot's health is half of the 20 it starts with: 20 / 2 = 10 in the score.
    robot->setHealth(robot->getMaxHealth() / 2);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreHealth), 10);
    board->clear();
}

} // namespace
