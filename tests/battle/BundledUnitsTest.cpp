// The unit files the game ships load through their templates into working units.
#include <gtest/gtest.h>

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitInfo.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// The harness is a member, so it is built before SetUp registers the battle types and stays up
// until the test body has finished. Each test gets a new fixture and loads its units afresh by
// name.
class BundledUnitsTest : public ::testing::Test {
protected:
    void SetUp() override { registerBattleTypes(); }
    platform::test::Harness harness{fixtureOptions("Resources")};
};

TEST_F(BundledUnitsTest, CreepsAndTowersLoadWithTheirTemplates) {
    struct Case {
        const char* name;
        int type;
        int layer;
        const char* startState;
    };
    // The flyer alone sits on layer 2. Creeps (type 1) begin in stop, towers (type 2) in sleep.
    const Case cases[] = {
        {"creep_soldier", 1, 1, "stop"}, {"creep_runner", 1, 1, "stop"}, {"creep_tank", 1, 1, "stop"},
        {"creep_flyer", 1, 2, "stop"},   {"tower_gun", 2, 1, "sleep"},   {"tower_ice", 2, 1, "sleep"},
    };
    for (const Case& c : cases) {
        IntrusivePtr<Unit> unit = loadUnit(c.name);
        ASSERT_TRUE(unit) << c.name;
        EXPECT_EQ(unit->getName(), c.name);
        EXPECT_EQ(unit->getUnitType(), c.type) << c.name;
        EXPECT_EQ(unit->getUnitLayer(), c.layer) << c.name;
        ASSERT_NE(unit->getCurrentState(), nullptr) << c.name;
        EXPECT_EQ(unit->getCurrentState()->getName(), c.startState) << c.name;
        EXPECT_EQ(unit->getMover().getAllowAngles().size(), 4u) << c.name;
        // The same type and layer are read a second time by name through the shared UnitInfo,
        // which must agree with the loaded unit.
        const UnitInfo::Info& info = UnitInfo::shared().getInfo(c.name);
        EXPECT_EQ(info.unitType, c.type) << c.name;
        EXPECT_EQ(info.unitLayer, c.layer) << c.name;
    }
}

TEST_F(BundledUnitsTest, CreepsStepWhileWalkingAndFadeWhenTheyDie) {
    for (const char* name : {"creep_soldier", "creep_runner", "creep_tank", "creep_flyer"}) {
        SCOPED_TRACE(name);
        IntrusivePtr<Unit> creep = loadUnit(name);
        ASSERT_TRUE(creep);
        // The walk must be an endless repeat around a frame animation; both casts are asserted
        // because the lines after them dereference the result.
        auto* walk = dynamic_cast<RepeatForever*>(creep->getAction("walk").get());
        ASSERT_TRUE(walk);
        auto* cycle = dynamic_cast<Animate*>(walk->getInnerAction());
        ASSERT_TRUE(cycle);
        // Both pictures of the cycle exist.
        EXPECT_EQ(cycle->getAnimation()->getFrames().size(), 2u);

        Node* skin = creep->getChildByName("skin");
        ASSERT_TRUE(skin);
        creep->setRoute({Vec2(0, 0), Vec2(200, 0)});
        creep->pushEvent(MachineUnit::kEventMove);
        creep->update(1.0f / 30);
        EXPECT_EQ(skin->getNumberOfRunningActions(), 1);
        creep->pushEvent(MachineUnit::kEventStop);
        creep->update(1.0f / 30);
        // Stopping takes the walk off the skin completely, so the single action counted after the
        // die event can only be the one started by death.
        EXPECT_EQ(skin->getNumberOfRunningActions(), 0);
        creep->pushEvent(MachineUnit::kEventDie);
        creep->update(1.0f / 30);
        EXPECT_EQ(skin->getNumberOfRunningActions(), 1);
    }
    EXPECT_FALSE(loadertest::logged("not found"));
}

TEST_F(BundledUnitsTest, ACreepWalksAndDiesAndATowerFires) {
    IntrusivePtr<Unit> creep = loadUnit("creep_soldier");
    ASSERT_TRUE(creep->getHealthIndicator());
    creep->setRoute({Vec2(0, 0), Vec2(200, 0)});
    creep->pushEvent(MachineUnit::kEventMove);
    // Thirty steps make one second, which takes the creep about 40 of the route's 200 units, so it
    // is still on its way.
    for (int i = 0; i < 30; ++i) creep->update(1.0f / 30);
    EXPECT_NEAR(creep->getPositionX(), 40, 2);

    IntrusivePtr<Unit> tower = loadUnit("tower_gun");
    EXPECT_EQ(tower->getUpgradeBranches().size(), 2u);   // both branches of its bundled card
    tower->setTargets({creep});
    // Aims for 0.2 s, fires three shots 0.4 s apart, then charges for 0.8 s.
    for (int i = 0; i < 50; ++i) tower->update(1.0f / 30);
    // Fifty steps are about 1.67 s. With shots near 0.2, 0.6 and 1.0 s, the 0.8 s charge has begun
    // and not yet ended.
    EXPECT_EQ(tower->getCurrentState()->getName(), "charging");

    creep->pushEvent(MachineUnit::kEventStop);
    creep->pushEvent(MachineUnit::kEventDie);
    for (int i = 0; i < 30; ++i) creep->update(1.0f / 30);
    // Once death is over the state is stop again, as for a creep that merely stands; only the
    // health of 0 tells them apart.
    EXPECT_EQ(creep->getCurrentState()->getName(), "stop");
    EXPECT_EQ(creep->getHealth(), 0);
}

} // namespace
