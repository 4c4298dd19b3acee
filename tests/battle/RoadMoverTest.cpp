// Road movers: the drawn path from its first point, the charger hitting each creep once and
// running "timer" while it moves, the airship bombing at its fire delay while it has targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/units/UnitBombingAirship.h"
#include "battle/units/UnitCharger.h"
#include "BoardTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Two states are enough here: a mover waits in "stop", and the "move" and "stop" events switch it
// back and forth, so a test can tell waiting from driving by the state id alone.
const char* kMachine = R"(
  <machine_unit start_state="stop">
    <transitions><stop move="move"/><move stop="stop"/></transitions>
  </machine_unit>)";

// The attributes are pasted unescaped into the opening tag, so they must be valid XML attribute
// text. The fixed name "mover" is what damages() and recorded() search for. Velocity 100 makes a
// frame of 0.1 s cover 10 units, the figure behind the routes and frame counts below.
std::string moverText(const std::string& attributes) {
    return R"(<unit name="mover" unittype="roadmover" velocity="100" )" + attributes + ">" + kMachine + R"(
  <events>
    <event name="timer"><record id="timer"/></event>
    <event name="on_shoot"><record id="on_shoot"/></event>
  </events>
</unit>)";
}

class RoadMoverTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The same board is held twice: "board" for code that needs the general type, "recording"
        // for reading its lines. The assignment follows the base SetUp so that the recording board
        // is the one left in place.
        recording = makeBoard<RecordingBoard>();
        board = recording;
    }
    // T has to be the class that the type string makes. EXPECT_TRUE only reports a null unit and
    // goes on, so a wrong type would crash on the next line. The unit knows its board before it is
    // added to it.
    template <class T>
    IntrusivePtr<T> mover(const std::string& type, const std::string& attributes) {
        const std::string text = moverText(attributes);
        IntrusivePtr<T> made = unitFromText<T>(text.c_str(), type);
        EXPECT_TRUE(made);
        made->setBoard(board.get());
        board->addUnit(made.get());
        return made;
    }
    // Counts the blows on one unit by line prefix. The space after the name ends the match, so
    // "creep1" would not also count a "creep10".
    int damages(const std::string& name) const {
        return static_cast<int>(std::count_if(recording->lines.begin(), recording->lines.end(), [&](const std::string& l) {
            return l.rfind("damage mover>" + name + " ", 0) == 0;
        }));
    }
    static int recorded(const std::string& id) {
        return static_cast<int>(std::count(records().begin(), records().end(), id + "@mover"));
    }

    IntrusivePtr<RecordingBoard> recording;
};

TEST_F(RoadMoverTest, APathStartsAtItsFirstPointAndAnEmptyOneIsRefused) {
    auto airship = mover<UnitBombingAirship>("bombing_airship", R"(available_distance="350")");
    EXPECT_EQ(airship->getAvailableDistance(), 350);
    airship->setPosition(Vec2(500, 500));
    // An empty route changes nothing: the unit keeps both its place and its waiting state.
    airship->setRoute({});
    EXPECT_EQ(airship->getPosition(), Vec2(500, 500));
    EXPECT_EQ(airship->getCurrentStateId(), MachineUnit::kStateStop);

    // From (500, 500) the nearer point is (100, 0), so standing at (0, 0) afterwards can only come
    // from taking the first point.
    airship->setRoute({Vec2(0, 0), Vec2(100, 0)});
    EXPECT_EQ(airship->getPosition(), Vec2(0, 0)) << "not the point nearest to the unit";
    EXPECT_EQ(airship->getCurrentStateId(), MachineUnit::kStateMove);
    EXPECT_EQ(airship->getMover().getRoute().size(), 2u);
}

TEST_F(RoadMoverTest, AChargerHitsEachCreepOnceAndNothingElse) {
    // All three types are allowed as targets on purpose: the tower and the hero must be spared by
    // the charger itself, not by its target filter.
    auto charger = mover<UnitCharger>("charger", R"(damage="1" targettypes="creep,tower,hero")");
    std::vector<IntrusivePtr<Unit>> creeps;
    for (int i = 0; i < 5; ++i) {
        creeps.push_back(plainUnit("creep" + std::to_string(i), Unit::kTypeCreep, Vec2(100 + 50 * i, 0)));
        // With damage 1 against 1000 health no creep dies, so a second hit on the same creep would
        // still be possible and would show in the count.
        creeps.back()->setHealth(1000);
        board->addUnit(creeps.back().get());
    }
    // The tower and the hero stand 5 units off the road, in line with creeps 2 and 3, so the
    // charger passes right beside them.
    IntrusivePtr<Unit> tower = plainUnit("tower", Unit::kTypeTower, Vec2(200, 5));
    IntrusivePtr<Unit> hero = plainUnit("hero", Unit::kTypeHero, Vec2(250, -5));
    board->addUnit(tower.get());
    board->addUnit(hero.get());

    charger->setRoute({Vec2(0, 0), Vec2(450, 0)});
    // The road takes 450 / 100 = 4.5 s and the loop runs 6 s, so the charger passes all five
    // creeps and reaches the end.
    for (int frame = 0; frame < 60; ++frame) charger->update(0.1f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(damages("creep" + std::to_string(i)), 1) << i;
        EXPECT_TRUE(charger->hasStruck(creeps[i].get()));
    }
    EXPECT_EQ(damages("tower"), 0);
    EXPECT_EQ(damages("hero"), 0);
    std::vector<std::string> order;
    // "damage " is 7 characters long, so the search from 7 finds the space after the target's name
    // and the cut leaves "damage mover>creep0" without the rest of the line.
    for (const std::string& line : recording->lines) order.push_back(line.substr(0, line.find(' ', 7)));
    EXPECT_EQ(order.front(), "damage mover>creep0");
    EXPECT_EQ(order.back(), "damage mover>creep4");
}

TEST_F(RoadMoverTest, CreepsInReachTogetherAreHitInTheBoardsOrder) {
    auto charger = mover<UnitCharger>("charger", R"(damage="1" radius="100")");
    // Both creeps stand on the same spot within the radius of 100, so one frame hits both. "late"
    // is added first; sorting by name would put "early" first and fail the test.
    for (const char* name : {"late", "early"}) {
        IntrusivePtr<Unit> creep = plainUnit(name, Unit::kTypeCreep, Vec2(50, 0));
        creep->setHealth(1000);
        board->addUnit(creep.get());
    }
    charger->setRoute({Vec2(0, 0), Vec2(10, 0)});
    charger->update(0.1f);
    ASSERT_EQ(recording->lines.size(), 2u);
    EXPECT_EQ(recording->lines[0].rfind("damage mover>late", 0), 0u);
    EXPECT_EQ(recording->lines[1].rfind("damage mover>early", 0), 0u);
}

TEST_F(RoadMoverTest, ASectorChargerDamagesAroundItselfOncePerNewCreep) {
    // The creeps are 15 apart and the radius is 10. On reaching the first, the charger is still
    // too far from the second; between x = 105 and 110 both are within 10, so the second blow
    // hurts the first creep again.
    auto charger = mover<UnitCharger>("charger", R"(damage="1" radius="10" damagebysector="yes" targettypes="creep" maxtargets="5")");
    for (const auto& place : {std::make_pair("first", 100.0f), std::make_pair("second", 115.0f)}) {
        IntrusivePtr<Unit> creep = plainUnit(place.first, Unit::kTypeCreep, Vec2(place.second, 0));
        creep->setHealth(1000);
        board->addUnit(creep.get());
    }
    charger->setRoute({Vec2(0, 0), Vec2(200, 0)});
    for (int frame = 0; frame < 30; ++frame) charger->update(0.1f);
    // The first creep in reach brings one sector blow (it alone stands in it); the second one
    // another, which hurts both.
    EXPECT_EQ(damages("first"), 2);
    EXPECT_EQ(damages("second"), 1);
}

TEST_F(RoadMoverTest, TheChargersTimerRunsAboutEveryThirdOfASecondWhileItMoves) {
    auto charger = mover<UnitCharger>("charger", "");
    for (int frame = 0; frame < 10; ++frame) charger->update(0.1f);
    EXPECT_EQ(recorded("timer"), 0) << "waiting: no timer";

    charger->setRoute({Vec2(0, 0), Vec2(300, 0)});
    charger->update(0.1f);
    EXPECT_EQ(recorded("timer"), 1) << "the first moving frame";
    // One frame is already done, so these make 30. Firing on frames 1, 4, 7 and so on up to 28
    // gives 10 records; the upper bound leaves room for one more.
    for (int frame = 0; frame < 29; ++frame) charger->update(0.1f);
    // Three seconds of moving: the first frame and then every 0.3 s.
    EXPECT_GE(recorded("timer"), 10);
    EXPECT_LE(recorded("timer"), 11);
    ASSERT_EQ(charger->getCurrentStateId(), MachineUnit::kStateMove);

    // Half a second is more than the rest of the road needs. The short update after it lets the
    // stop take effect before the state is read.
    charger->update(0.5f);   // the route's end
    charger->update(0.1f);
    ASSERT_EQ(charger->getCurrentStateId(), MachineUnit::kStateStop);
    // The count is taken only now because the last moving updates may still have added a record.
    const int stopped = recorded("timer");
    for (int frame = 0; frame < 10; ++frame) charger->update(0.1f);
    EXPECT_EQ(recorded("timer"), stopped) << "stopped: no timer";
}

TEST_F(RoadMoverTest, TheAirshipBombsAtItsDelayWhileItHasTargets) {
    auto airship = mover<UnitBombingAirship>("bombing_airship", R"(firedelay="1.5" damage="1")");
    // The creep is never added to the board. The airship knows it only through setTargets, which
    // lets the test decide frame by frame whether there is a target.
    IntrusivePtr<Unit> creep = plainUnit("creep", Unit::kTypeCreep, Vec2(0, 0));
    creep->setHealth(1000);
    // The road lasts 10 s and the bombing part uses 5 s, so the airship is still moving until
    // stop() is called.
    airship->setRoute({Vec2(0, 0), Vec2(1000, 0)});

    // A second without anything under it: no bomb, and the timer is not spent.
    for (int frame = 0; frame < 4; ++frame) airship->update(0.25f);
    EXPECT_EQ(recorded("on_shoot"), 0);

    std::vector<int> bombFrames;
    // A delay of 1.5 s is six frames of 0.25 s, so bombs are due at frames 0, 6 and 12; the next
    // would be frame 18, after the loop's end. Comparing the count before and after each update
    // gives the exact frame.
    for (int frame = 0; frame < 16; ++frame) {
        airship->setTargets({creep});
        const int before = recorded("on_shoot");
        airship->update(0.25f);
        if (recorded("on_shoot") > before) bombFrames.push_back(frame);
    }
    // Four seconds over the target: at 0, 1.5 and 3 s.
    EXPECT_EQ(bombFrames, (std::vector<int>{0, 6, 12}));
    EXPECT_EQ(damages("creep"), 3);

    // Not moving: no bomb even with a target.
    airship->stop();
    airship->update(0.25f);
    const int stopped = recorded("on_shoot");
    // Eight frames are 2 s, longer than the fire delay, so a bomb would fall due if standing still
    // did not prevent it.
    for (int frame = 0; frame < 8; ++frame) {
        airship->setTargets({creep});
        airship->update(0.25f);
    }
    EXPECT_EQ(recorded("on_shoot"), stopped);
}

} // namespace
