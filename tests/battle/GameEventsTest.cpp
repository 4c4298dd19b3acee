// The battle's commands run on a unit: created units (a ring of landing units, creeps on the
// route, reverse routes), area damage, a shot effect, destroyed targets, tower rates, hero walks
// and grid cells, each built by its XML name.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Director.h"
#include "battle/AStarGrid.h"
#include "battle/events/EventGrid.h"
#include "battle/units/UnitDesant.h"
#include "battle/BoardHost.h"
#include "framework/widgets/SmartScene.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

// Runs battle commands the way the game data does: each test builds one from an XML snippet,
// executes it on a unit standing on a loaded map, then reads the effect from the board, the units,
// the score or the view's recorded lines. The fixture's base supplies the board and the view.
// SetUp clears the view and zeroes the gears after the map is loaded, so lines and sums checked
// later come from the test itself. Units go in through unitAt, whose order of calls decides their
// order on the board.
class GameEventsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        Factory::shared().registerType<UnitDesant>("desant");
        loadMap();
        view.clear();
        setScore(kScoreGears, 0);
    }
    // The XML document dies on return, so a command executed later can rely only on what it took
    // from the node while loading.
    IntrusivePtr<EventBase> event(const char* text) {
        pugi::xml_document doc;
        doc.load_string(text);
        return xmlLoader::loadEvent(doc.document_element());
    }
    // The name is set to the file name because view lines and filters such as allowunits are
    // checked against it. The position is set before addUnit, which orders the node by y. The
    // reference kept in made lets a test read a unit after the board has dropped it.
    IntrusivePtr<Unit> unitAt(const std::string& file, const Vec2& at) {
        IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>("ini/units/" + file + ".xml");
        unit->setName(file);
        unit->setBoard(board.get());
        unit->setPosition(at);
        board->addUnit(unit.get());
        made.push_back(unit);
        return unit;
    }
};

TEST_F(GameEventsTest, EveryCommandIsBuiltByItsName) {
    for (const char* name : {"createunit", "createunit_reverseroute", "areadamage", "createeffect", "destroytarget",
                             "ratetowers", "herotestsrive", "heromove", "eventgrid"})
        EXPECT_TRUE(Factory::shared().isRegistered(name)) << name;
    auto drive = event(R"(<herotestsrive hero="paladin"/>)");
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->getParam("hero"), "paladin");
}

TEST_F(GameEventsTest, ThreeLandingUnitsStandOnARingAroundTheUnit) {
    auto parent = unitAt("creep", Vec2(500, 0));
    auto e = event(R"(<createunit units="lander,lander,lander" radius="40" unittype="desant"/>)");
    // New units are appended to the board's list, so those the command creates start at this
    // index.
    const size_t before = board->getUnits().size();
    e->execute(parent.get());
    ASSERT_EQ(board->getUnits().size(), before + 3);
    std::vector<float> angles;
    for (size_t i = before; i < before + 3; ++i) {
        const Vec2 d = board->getUnits()[i]->getPosition() - parent->getPosition();
        EXPECT_NEAR(d.length(), 40, 1e-3);
        angles.push_back(std::atan2(d.y, d.x) * 180 / 3.14159265f);
    }
    for (int i = 1; i < 3; ++i) {
        // Angles from atan2 lie in -180..180, so a difference can be as low as -360; adding 720
        // keeps fmod's argument positive. From 170 to -70: -240 + 720 = 480, which leaves 120.
        float gap = std::fmod(angles[i] - angles[i - 1] + 720, 360.0f);
        EXPECT_NEAR(gap, 120, 1e-2);
    }
    // Only the range of the first angle is checked, since the ring need not start at a fixed
    // angle.
    EXPECT_LE(std::fabs(angles[0]), 120.0f + 1e-3f);
}

// With unittype "tower" the command adds nothing. Without it the creep ignores the radius of 300,
// starts exactly on the first point of the parent's route and takes over its cost.
TEST_F(GameEventsTest, CreepsStartOnTheRouteAndTowersAreNeverMade) {
    auto parent = unitAt("creep", Vec2(500, 0));
    parent->setRoute({Vec2(0, 0), Vec2(1000, 0)});
    parent->setCost(7);
    const size_t before = board->getUnits().size();
    event(R"(<createunit units="creep" radius="300" unittype="tower"/>)")->execute(parent.get());
    EXPECT_EQ(board->getUnits().size(), before);
    event(R"(<createunit units="creep" radius="300"/>)")->execute(parent.get());
    ASSERT_EQ(board->getUnits().size(), before + 1);
    Unit* child = board->getUnits().back().get();
    EXPECT_EQ(child->getPosition(), parent->getMover().getRoute().front());
    EXPECT_EQ(child->getCost(), 7);
}

TEST_F(GameEventsTest, ACreatedCreepBehindItsParentHurriesOnlyWhileBehind) {
    auto parent = unitAt("creep", Vec2(0, 0));
    parent->setRoute({Vec2(0, 0), Vec2(100, 0), Vec2(200, 0), Vec2(300, 0)});
    parent->move();
    for (int i = 0; i < 60; ++i) parent->update(0.1f);
    // The parent must be well along the route first, or the new creep, which starts at its
    // beginning, would not be behind it.
    ASSERT_GE(parent->getMover().getIndex(), 2);
    event(R"(<createunit units="creep"/>)")->execute(parent.get());
    Unit* child = board->getUnits().back().get();
    child->move();
    for (int i = 0; i < 5; ++i) child->update(0.1f);
    // Its speed is kept every frame, not reset to the default by the slowdown step.
    EXPECT_NEAR(child->getMover().getVelocity(), child->getMover().getDefaultVelocity() * 1.1f, 1e-3);
}

TEST_F(GameEventsTest, ReverseRouteSendsTheUnitsBackAlongTheNearestLane) {
    auto parent = unitAt("creep", Vec2(500, 0));
    // A radius of 0 removes the ring offset, so the start can be compared exactly. The unit begins
    // at the lane's far end, x 1000, not beside the parent at 500.
    event(R"(<createunit_reverseroute units="lander" radius="0" unittype="desant" runfullroute="yes"/>)")->execute(parent.get());
    Unit* child = board->getUnits().back().get();
    EXPECT_EQ(child->getPosition(), Vec2(1000, 0));
    ASSERT_FALSE(child->getMover().getRoute().empty());
    EXPECT_EQ(child->getMover().getRoute().back(), Vec2(0, 0));
}

TEST_F(GameEventsTest, AreaDamageHitsAroundAndRestoresTheUnitsOwnValues) {
    auto bomb = unitAt("gun", Vec2(500, 0));
    // These values differ from the command's radius of 50 and type "skill", so anything left over
    // from the blow would show below. The near creep is 30 away, outside the unit's own radius but
    // inside the command's.
    bomb->setRadius(5);
    bomb->setSectorAngle(10);
    const int type = bomb->getUnitType();
    auto near = unitAt("creep", Vec2(530, 0));
    auto far = unitAt("creep", Vec2(900, 0));
    event(R"(<areadamage radius="50" asunittype="skill"/>)")->execute(bomb.get());
    EXPECT_LT(near->getHealth(), 10);
    EXPECT_FLOAT_EQ(far->getHealth(), 10);
    EXPECT_FLOAT_EQ(bomb->getRadius(), 5);
    EXPECT_FLOAT_EQ(bomb->getSectorAngle(), 10);
    EXPECT_EQ(bomb->getUnitType(), type);
}

TEST_F(GameEventsTest, CreateEffectShowsTheDescriptionOnTheUnit) {
    auto unit = unitAt("creep", Vec2(500, 0));
    event(R"(<createeffect description="boom"/>)")->execute(unit.get());
    EXPECT_TRUE(view.contains("shoot_effects creep creep boom"));
}

TEST_F(GameEventsTest, DestroyTargetKillsTheFirstCountAllowedUnitsAndPays) {
    auto center = unitAt("gun", Vec2(500, 0));
    std::vector<IntrusivePtr<Unit>> creeps;
    // All four creeps are within the radius, so only count limits the kills, and the order of
    // adding decides which two die. The lander is nearer still but is not in allowunits.
    for (int i = 0; i < 4; ++i) creeps.push_back(unitAt("creep", Vec2(510 + i, 0)));
    auto other = unitAt("lander", Vec2(505, 0));
    event(R"(<destroytarget allowunits="creep" count="2" gears="5" radius="100" action="FadeOut[0.5]"/>)")->execute(center.get());
    EXPECT_EQ(creeps[0]->getHealth(), 0);
    EXPECT_EQ(creeps[1]->getHealth(), 0);
    EXPECT_GT(creeps[2]->getHealth(), 0);
    EXPECT_GT(other->getHealth(), 0);
    // Two kills at 5 gears each, on top of the zero from SetUp.
    EXPECT_EQ(score(kScoreGears), 10);
    EXPECT_EQ(std::count_if(view.lines().begin(), view.lines().end(),
                            [](const std::string& l) { return l.rfind("map_effect", 0) == 0; }),
              2);
}

TEST_F(GameEventsTest, RateTowersScalesTheOtherTowersDelayAndItsInverseRestoresIt) {
    auto center = unitAt("gun", Vec2(500, 0));
    auto tower = unitAt("gun", Vec2(520, 0));
    tower->setReadyFireDelay(0.5f);
    center->setReadyFireDelay(0.5f);
    // The delay is multiplied, 0.5 x 2 = 1.0, and the inverted command divides it back to 0.5. The
    // unit running the command is left out although it stands inside the radius.
    event(R"(<ratetowers rate="2" radius="100" property="rate"/>)")->execute(center.get());
    EXPECT_FLOAT_EQ(tower->getReadyFireDelay(), 1.0f);
    EXPECT_FLOAT_EQ(center->getReadyFireDelay(), 0.5f);
    event(R"(<ratetowers rate="2" radius="100" property="rate" inverted="yes"/>)")->execute(center.get());
    EXPECT_FLOAT_EQ(tower->getReadyFireDelay(), 0.5f);
    event(R"(<ratetowers rate="2" radius="100" property="speed"/>)")->execute(center.get());
    EXPECT_FLOAT_EQ(tower->getReadyFireDelay(), 0.5f);
}

TEST_F(GameEventsTest, EventGridBlocksTheRectanglesCells) {
    auto unit = unitAt("creep", Vec2(0, 0));
    auto e = event(R"(<eventgrid grid_rect="1x2,2x1" grid_other="0x0,1x1" passed="no"/>)");
    auto* grid = dynamic_cast<EventGrid*>(e.get());
    ASSERT_TRUE(grid);
    // The first pair is the starting cell and the second the size: 2 wide and 1 high from (1, 2).
    // Cells from grid_other are not listed and stay passable.
    EXPECT_EQ(grid->getCells(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    e->execute(unit.get());
    EXPECT_FALSE(board->getGrid()->isPassable(1, 2));
    EXPECT_FALSE(board->getGrid()->isPassable(2, 2));
    EXPECT_TRUE(board->getGrid()->isPassable(0, 0));
    EXPECT_TRUE(board->getGrid()->isPassable(1, 1));
}

TEST_F(GameEventsTest, AnOversizedGridRectangleAddsNoCells) {
    // The rectangle would hold 10^10 cells, more than a 32-bit int can count; it is dropped whole,
    // not clipped.
    auto e = event(R"(<eventgrid grid_rect="0x0,100000x100000" passed="no"/>)");
    auto* grid = dynamic_cast<EventGrid*>(e.get());
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->getCells().empty());
}

// Stands in for the battle scene: a scene that shows a board.
class HostScene : public SmartScene, public BoardHost {
public:
    GameBoard* getHostedBoard() const override { return board; }
    GameBoard* board = nullptr;
};

TEST_F(GameEventsTest, HeroMoveWorksOnlyInsideTheBattleScene) {
    setScore(kScoreGears, 1000);
    IntrusivePtr<Hero> hero = board->createHero("paladin", Vec2(0, 0));
    ASSERT_TRUE(hero);
    hero->stop();
    hero->process();
    // A cell's own position is a point the grid knows, so the hero's destination can be compared
    // with it exactly.
    const Vec2 target = board->getGrid()->getCellPositions().back();
    auto e = event((std::string(R"(<heromove hero="paladin" to=")") + toStr<Point>(target) + R"("/>)").c_str());
    Director::getInstance()->runWithScene(Scene::create());
    // The director switches scenes on its next frame, so a step is needed before the command looks
    // at the running scene.
    harness.step(0);
    e->execute(nullptr);
    EXPECT_FALSE(hero->isWalkingOnCommand());
    IntrusivePtr<HostScene> scene = makeIntrusive<HostScene>();
    ASSERT_TRUE(scene->init(IntrusivePtr<Layer>()));
    scene->board = board.get();
    Director::getInstance()->replaceScene(scene.get());
    harness.step(0);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), scene.get());
    // A direct order shows that the target can be reached, so the earlier refusal came from the
    // scene. The hero is then halted again, so that the walk checked below can come only from the
    // command.
    ASSERT_TRUE(hero->moveTo(target));
    hero->stop();
    hero->process();
    ASSERT_FALSE(hero->isWalkingOnCommand());
    e->execute(nullptr);
    EXPECT_TRUE(hero->isWalkingOnCommand());
    EXPECT_EQ(hero->getDestination(), target);
    // The director still holds the scene, whose plain pointer would otherwise outlive the
    // fixture's board.
    scene->board = nullptr;
}

} // namespace
