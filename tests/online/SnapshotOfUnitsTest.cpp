// What a snapshot takes from a unit of the battle model.
#include "online/SnapshotOfUnits.h"

#include <gtest/gtest.h>

#include "battle/units/Unit.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

TEST(SnapshotOfUnits, ACreepGivesItsRouteStateAndHealth) {
    // Declared first and so destroyed last, after the smart pointer has let go of the unit.
    platform::test::Harness h;
    IntrusivePtr<Unit> creep = Unit::create();
    creep->setName("creep/walker");
    creep->setId(11);
    creep->setRouteSubType(2);
    creep->setRouteIndex(1);
    creep->setHealthRate(1.5f);
    creep->setHealth(30);
    Mover& mover = creep->getMover();
    mover.setVelocity(50);
    mover.setRoute({Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)});
    mover.update(1.0f);   // half way along the first segment
    CreepSnapshot s = makeCreepSnapshot(*creep);
    EXPECT_EQ("creep/walker", s.name);
    EXPECT_EQ(11, s.id);
    EXPECT_FLOAT_EQ(30, s.health);
    EXPECT_FLOAT_EQ(1.5f, s.rate);
    EXPECT_EQ(2, s.rst);
    EXPECT_EQ(1, s.routeindex);
    // The snapshot is compared with the mover first and with fixed numbers after that, so a change
    // in the mover's own counting shows up as well.
    EXPECT_EQ(mover.getIndex(), s.routesegment);
    EXPECT_FLOAT_EQ(mover.getSegmentProgress(), s.routesegmentpersent);
    // The index is already 1 on the way from (0, 0) to (100, 0), the first segment.
    EXPECT_EQ(1, s.routesegment);
    EXPECT_NEAR(0.25f, s.routesegmentpersent, 0.01f);   // squared: (50/100)^2
}

TEST(SnapshotOfUnits, ATowerGivesItsPlaceAndLevel) {
    platform::test::Harness h;
    IntrusivePtr<Unit> tower = Unit::create();
    tower->setName("tower/gun");
    tower->setId(4);
    tower->setPosition(Vec2(120, 45.5f));
    tower->setLevel(2);
    TowerSnapshot s = makeTowerSnapshot(*tower);
    EXPECT_EQ("tower/gun", s.name);
    EXPECT_EQ(4, s.id);
    // 120 and 45.5 are exact as floats, so the position can be compared without a tolerance.
    EXPECT_EQ(Point(120, 45.5f), s.pos);
    EXPECT_EQ(2, s.level);
}

} // namespace
