// Faults that came from the bundled unit and level files in play: a medic's runner, a rager or a
// sniper that leaves the board, a creep made beside another, a level list's grid command and
// the robot that stands for the player's health.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "profile/ScoreCounter.h"
#include "base/Random.h"
#include "battle/AStarGrid.h"
#include "battle/skills/UnitSniper.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitRobot.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/services/Config.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

class BundledFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBattleTypes();
        Factory::shared().registerType<Bullet>("bullet");
        Factory::shared().registerType<Hero>("hero");
        compat::srand(11);
        RandomHelper::getEngine().seed(11);
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
    }
    void TearDown() override {
        board->clear();
        xmlLoader::macroses().clear();
    }
    // The bundled level with its waves held: the test places every creep itself.
    void load(int level, int mode = 1) {
        board->loadLevel(level, mode);
        board->getWaveGenerator().running = false;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) board->update(1.0f / 60);
    }
    Unit* find(const std::string& name) const {
        for (const auto& unit : board->getUnits())
            if (unit->getName() == name) return unit.get();
        return nullptr;
    }
    static int health() { return ScoreCounter::shared().getScore(kScoreHealth); }
    // The creep walks to its route's end at once: it leaves the board alive at the next step.
    static void sendToRouteEnd(Unit* unit) { unit->getMover().setRoute({unit->getPosition()}); }

    platform::test::Harness harness{fixtureOptions("Resources")};
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board;
};

TEST_F(BundledFaultsTest, AKilledMedicsRunnerWalksBackFromWhereItFellAndCostsNoHealth) {
    load(3);
    ScoreCounter::shared().setScore(kScoreHealth, 1, false);
    IntrusivePtr<Unit> medic = board->createCreep("creep_medic", 0, 0);
    ASSERT_TRUE(medic);
    run(12);
    const Vec2 fell = medic->getPosition();
    ASSERT_GT(fell.x, 200) << "the medic has walked a good part of its route";
    // Killed: the board's removal of the dead sends it into its death (before its own heal
    // could lift it again).
    medic->setHealth(0);
    board->removeDeadUnits();
    Unit* runner = find("creep_runner");
    ASSERT_TRUE(runner);
    EXPECT_LT(runner->getPosition().distance(fell), 5.0f) << "the runner sets off where the medic fell";
    const Vec2 start = board->getRoutes().front().main.front();
    IntrusivePtr<Unit> hold(runner);
    float nearestToStart = runner->getPosition().distance(start);
    for (int frame = 0; frame < 60 * 60 && find("creep_runner"); ++frame) {
        board->update(1.0f / 60);
        nearestToStart = std::min(nearestToStart, runner->getPosition().distance(start));
    }
    EXPECT_FALSE(find("creep_runner")) << "it has left by the route's start";
    EXPECT_LT(nearestToStart, 40.0f);
    EXPECT_EQ(health(), 1) << "a kill never costs the player health";
    EXPECT_FALSE(board->isFinished());
}

TEST_F(BundledFaultsTest, ARagersBoostEndsWhenTheRagerLeavesByTheRoadsEnd) {
    load(5);
    IntrusivePtr<Unit> rager = board->createCreep("creep_rager", 0, 0);
    IntrusivePtr<Unit> medic = board->createCreep("creep_medic", 0, 0);
    ASSERT_TRUE(rager && medic);
    // The rage comes every 8 seconds and lasts 4.
    bool raged = false;
    for (int frame = 0; frame < 60 * 10 && !raged; ++frame) {
        board->update(1.0f / 60);
        raged = medic->getVelocityFactor() > 1.0f;
    }
    ASSERT_TRUE(raged);
    EXPECT_FLOAT_EQ(medic->getVelocityFactor(), 1.5f);
    sendToRouteEnd(rager.get());
    board->update(1.0f / 60);
    board->update(1.0f / 60);
    ASSERT_FALSE(find("creep_rager"));
    EXPECT_FLOAT_EQ(medic->getVelocityFactor(), 1.0f);
    EXPECT_FLOAT_EQ(medic->getMover().getVelocity(), medic->getMover().getDefaultVelocity());
}

TEST_F(BundledFaultsTest, ASoldSniperTakesItsAimOffTheCreep) {
    load(5);
    ScoreCounter::shared().setScore(kScoreGears, 10000, false);
    IntrusivePtr<Unit> sniper = board->buildTower("tower_sniper", view.places()[9].get());
    ASSERT_TRUE(sniper);
    UnitSniper* skill = nullptr;
    for (const auto& s : sniper->getSkills())
        if (auto* found = dynamic_cast<UnitSniper*>(s.get())) skill = found;
    ASSERT_TRUE(skill && skill->getAim());
    IntrusivePtr<Unit> creep = board->createCreep("creep_tank", 0, 0);
    for (int frame = 0; frame < 60 * 8 && !skill->getTarget(); ++frame) board->update(1.0f / 60);
    ASSERT_TRUE(skill->getTarget());
    EXPECT_TRUE(skill->getAim()->getParent());
    board->sellTower(true, sniper.get());
    EXPECT_FALSE(skill->getAim()->getParent());
    EXPECT_FALSE(skill->getTarget());
}

TEST_F(BundledFaultsTest, ACreepMadeBesideAnotherHurriesOnlyWhileBehind) {
    load(3);
    IntrusivePtr<Unit> parent = board->createCreep("creep_soldier", 0, 0);
    ASSERT_TRUE(parent);
    run(15);
    // Behind the parent's point there is a later point of the route to walk on to.
    ASSERT_GE(parent->getMover().getIndex(), 2);
    ASSERT_LE(parent->getMover().getIndex() + 2, static_cast<int>(parent->getMover().getRoute().size()));
    pugi::xml_document doc;
    doc.load_string(R"(<createunit units="creep_soldier" unittype="creep"/>)");
    IntrusivePtr<EventBase> event = xmlLoader::loadEvent(doc.document_element());
    ASSERT_TRUE(event);
    const size_t before = board->getUnits().size();
    event->execute(parent.get());
    ASSERT_EQ(board->getUnits().size(), before + 1);
    IntrusivePtr<Unit> child = board->getUnits().back();
    const float own = child->getMover().getDefaultVelocity();
    const int second = child->getMover().getSecondIndex();
    bool hurried = false;
    for (int frame = 0; frame < 60 * 120 && child->getMover().getIndex() <= second + 1; ++frame) {
        board->update(1.0f / 60);
        if (child->getMover().getIndex() < second) hurried |= child->getMover().getVelocity() > own * 1.05f;
        if (child->getMover().getIndex() >= second && child->getMover().getIndex() < static_cast<int>(child->getMover().getRoute().size()))
            ASSERT_FLOAT_EQ(child->getMover().getVelocity(), own) << "index " << child->getMover().getIndex();
    }
    EXPECT_TRUE(hurried);
    EXPECT_EQ(child->getMover().getIndex(), second + 2);
}

TEST_F(BundledFaultsTest, TheFirstMapsHardModeListClosesItsGridCells) {
    load(0, 2);
    AStarGrid* grid = board->getGrid();
    ASSERT_TRUE(grid);
    const std::pair<int, int> cells[] = {{8, 9}, {8, 10}, {9, 9}, {9, 10}};
    for (const auto& cell : cells) ASSERT_TRUE(grid->isPassable(cell.first, cell.second));
    board->runEvents("startwave3hard");
    for (const auto& cell : cells) EXPECT_FALSE(grid->isPassable(cell.first, cell.second)) << cell.first << "," << cell.second;
    EXPECT_TRUE(grid->isPassable(10, 9));
    EXPECT_TRUE(grid->isPassable(8, 11));
}

TEST_F(BundledFaultsTest, TheSecondLevelsRobotKeepsLostHealthLostAndWritesItsDeathOnce) {
    Config::shared().set("isometricValue", "1");
    load(1);
    board->update(1.0f / 60);
    UnitRobot* robot = board->getRobot();
    ASSERT_TRUE(robot && robot->getUseAsHealth());
    ASSERT_EQ(health(), 20);
    // A creep at the route's end takes 5.
    IntrusivePtr<Unit> creep = board->createCreep("creep_soldier", 0, 0);
    ASSERT_TRUE(creep);
    creep->setLifeCost(5);
    sendToRouteEnd(creep.get());
    board->update(1.0f / 60);
    ASSERT_EQ(health(), 15);
    // A hit on the robot gives none of it back: a tenth of the robot is 2 of the 20 it stands for.
    robot->setHealth(robot->getMaxHealth() * 0.9f);
    EXPECT_EQ(health(), 13);
    // A full robot again still leaves the creep's 5 lost.
    robot->setHealth(robot->getMaxHealth());
    EXPECT_EQ(health(), 15);
    // The dying robot writes 0 once and nothing climbs back while its bar fills.
    std::vector<int> writes;
    ScoreCounter::shared().getObserver(kScoreHealth).add(4343, [&writes](int value) { writes.push_back(value); });
    robot->pushEvent(MachineUnit::kEventDie);
    robot->process();
    for (int frame = 0; frame < 120; ++frame) {
        robot->update(1.0f / 60);
        ASSERT_EQ(health(), 0) << "frame " << frame;
    }
    ScoreCounter::shared().getObserver(kScoreHealth).remove(4343);
    EXPECT_EQ(writes, std::vector<int>{0});
}

TEST_F(BundledFaultsTest, TheBundledStarThresholdsAreReachedAtExactlyTheirHealth) {
    struct Case {
        int mode;
        int health;
        int stars;
    };
    // Normal mode 1, 11 and 16; hard mode 1, 6 and 8.
    const Case cases[] = {{1, 1, 1}, {1, 10, 1}, {1, 11, 2}, {1, 15, 2}, {1, 16, 3},
                          {2, 5, 1}, {2, 6, 2}, {2, 7, 2}, {2, 8, 3}};
    for (const Case& row : cases) {
        board->clear();
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        load(0, row.mode);
        ScoreCounter::shared().setScore(kScoreHealth, row.health, false);
        board->finishLevel();
        EXPECT_EQ(board->getResult().stars, row.stars) << "mode " << row.mode << " health " << row.health;
    }
}

TEST_F(BundledFaultsTest, TheBattleTakesFixedStepsWhateverTheFrameTimes) {
    // Boards of the same level, each with one walking creep, fed different frame times.
    std::deque<RecordingBattleView> views;
    std::vector<IntrusivePtr<GameBoard>> boards;
    auto walker = [&]() -> IntrusivePtr<Unit> {
        views.emplace_back();
        auto other = makeIntrusive<GameBoard>();
        other->setView(&views.back());
        views.back().setBoard(other.get());
        other->loadLevel(3, 1);
        other->getWaveGenerator().running = false;
        boards.push_back(other);
        return other->createCreep("creep_soldier", 0, 0);
    };
    auto after = [&](int steps) {
        IntrusivePtr<Unit> creep = walker();
        for (int i = 0; i < steps; ++i) boards.back()->update(GameBoard::kStepSeconds);
        return creep->getPosition();
    };
    struct Case {
        const char* what;
        float frame;
        int frames;
        float timeScale;
        int steps;   // the fixed steps the frames make
    };
    const Case cases[] = {
        {"60 frames a second", 1.0f / 60, 120, 1, 120},
        {"30 frames a second", 1.0f / 30, 60, 1, 120},
        {"three times the speed", 3.0f / 60, 40, 3, 120},
        {"a frame of 0.05 s", 0.05f, 40, 1, 120},
    };
    for (const Case& row : cases) {
        const Vec2 expected = after(row.steps);
        IntrusivePtr<Unit> creep = walker();
        for (int i = 0; i < row.frames; ++i) boards.back()->advance(row.frame, row.timeScale);
        EXPECT_EQ(creep->getPosition(), expected) << row.what;
    }
    // A stall of ten seconds catches up a quarter of a second, not the whole stall.
    const Vec2 expected = after(60 + 15);
    IntrusivePtr<Unit> creep = walker();
    for (int i = 0; i < 60; ++i) boards.back()->advance(1.0f / 60);
    boards.back()->advance(10.0f);
    EXPECT_EQ(creep->getPosition(), expected);
    EXPECT_LT(boards.back()->getPendingStepTime(), GameBoard::kStepSeconds);
    for (const auto& other : boards) other->clear();
}

} // namespace
