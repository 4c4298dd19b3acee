// The board's life and its step: units added while it iterates, bonus items, clearing, the
// fixed order of a frame on a small map, deaths that pay, revival, lifetimes, separation, skills
// and waves seen from the board.
#include <gtest/gtest.h>

#include "battle/units/Bullet.h"
#include "battle/units/BulletPool.h"
#include "battle/units/UnitSkill.h"
#include "battle/GameBoardLists.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;
using cocos2d::boardlists::contains;

namespace {

class GameBoardTest : public BoardTest {
protected:
    size_t countLines(const std::string& line) const {
        return static_cast<size_t>(std::count(view.lines().begin(), view.lines().end(), line));
    }
    void runFor(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) board->update(dt);
    }
};

// A skill whose activity and runs the test controls and sees.
class TestSkill : public UnitSkill {
public:
    TestSkill(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    bool isActive() const override { return active; }
    void update(float, Unit*) override { _log.push_back(_name); }
    bool active = false;

private:
    std::vector<std::string>& _log;
    std::string _name;
};

class SkilledUnit : public Unit {
public:
    static IntrusivePtr<SkilledUnit> create() { return make<SkilledUnit>(); }
    void addSkill(UnitSkill* skill) { _skills.push_back(IntrusivePtr<UnitSkill>(skill)); }
};

TEST_F(GameBoardTest, UnitsAddedWhileIteratingWaitForTheOutermostLoop) {
    auto a = plainUnit("a", Unit::kTypeCreep, Vec2(0, 0));
    auto b = plainUnit("b", Unit::kTypeCreep, Vec2(0, 0));
    auto c = plainUnit("c", Unit::kTypeCreep, Vec2(0, 0));
    board->addUnit(a.get());
    board->beginIteration();
    board->beginIteration();
    board->addUnit(b.get());
    board->endIteration();
    board->addUnit(c.get());
    EXPECT_EQ(unitNames(board->getUnits()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(unitNames(board->getPendingUnits()), (std::vector<std::string>{"b", "c"}));
    board->endIteration();
    EXPECT_EQ(unitNames(board->getUnits()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(board->getPendingUnits().empty());
}

TEST_F(GameBoardTest, AddUnitGivesTheNodeToTheViewOrderedByY) {
    auto unit = plainUnit("u", Unit::kTypeCreep, Vec2(5, 20.7f));
    board->addUnit(unit.get());
    EXPECT_TRUE(view.contains("add_node u -20"));
    EXPECT_EQ(unit->getLocalZOrder(), -20);
}

// "additionalzorder" comes from unit files: raising a z order by it stops at the range the
// units' own z orders keep, instead of overflowing.
TEST_F(GameBoardTest, AddUnitRaisedByAHugeAdditionalZOrderStaysInRange) {
    auto unit = plainUnit("u", Unit::kTypeCreep, Vec2(5, -20));
    unit->setProperty("additionalzorder", "2147483647");
    board->addUnit(unit.get());
    EXPECT_TRUE(view.contains("add_node u 20"));
    EXPECT_EQ(unit->getLocalZOrder(), 1000000000);
}

TEST_F(GameBoardTest, BonusItemsAreGivenOncePerSave) {
    UserData& user = UserData::shared();
    // "initcount" when given, else as many as "default".
    EXPECT_EQ(user.getBonusItem(1), 3);
    EXPECT_EQ(user.getBonusItem(2), 2);
    EXPECT_FALSE(user.getBool("bonusitemdefaultgetted", true));
    auto second = makeIntrusive<GameBoard>();
    EXPECT_EQ(user.getBonusItem(1), 3);
    EXPECT_EQ(user.getBonusItem(2), 2);
}

TEST_F(GameBoardTest, ASmallLevelPlaysThroughInItsFixedOrder) {
    board->loadLevel(1, 1);
    EXPECT_EQ(health(), 10);
    board->update(0.1f);   // announced: the wave waits for the screen
    EXPECT_TRUE(view.contains("pan " + toStr(Vec2(0, 0))));
    EXPECT_TRUE(view.contains("wave_icon " + toStr(Vec2(0, 0)) + " 1 " + toStr(0.0f)));
    EXPECT_FALSE(board->getWaveGenerator().running);
    board->update(0.1f);
    EXPECT_FALSE(board->isWaveStarted());
    board->getWaveGenerator().running = true;
    board->update(0.1f);
    EXPECT_TRUE(board->isWaveStarted());
    EXPECT_TRUE(view.contains("wave_started 0"));

    // One creep per second, each walking the route for a second, then leaving.
    std::vector<size_t> onBoard;
    for (int second = 0; second < 5; ++second) {
        runFor(1.0f);
        onBoard.push_back(board->getUnits().size());
    }
    EXPECT_EQ(countLines("unit_created runner"), 3u);
    EXPECT_EQ(countLines("remove_node runner"), 3u);
    EXPECT_EQ(health(), 7);
    EXPECT_EQ(board->getResult().creepsKilled, 0);
    EXPECT_EQ(board->getResult().wavesDone, 1);
    EXPECT_TRUE(board->isFinished());
    EXPECT_EQ(board->getResult().healths, 7);
    EXPECT_EQ(board->getResult().stars, 2);
    EXPECT_TRUE(view.contains("level_finished stars 2 healths 7"));
    EXPECT_GE(countLines("wave_finished"), 1u);
    for (size_t count : onBoard) EXPECT_LE(count, 2u);

    // The wave-end signal comes on every creep-free frame after the first wave.
    const size_t before = countLines("wave_finished");
    board->update(0.1f);
    EXPECT_EQ(countLines("wave_finished"), before + 1);

    // Clearing keeps stars, waves done and kills, and sets the thresholds to 1.
    board->clear();
    EXPECT_EQ(board->getLevel(), -1);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_TRUE(board->getRoutes().empty());
    EXPECT_EQ(board->getResult().stars, 2);
    EXPECT_EQ(board->getResult().wavesDone, 1);
    EXPECT_EQ(board->getResult().healths, 0);
    EXPECT_EQ(board->getStar(1), 1);
    EXPECT_FALSE(board->isFinished());
    EXPECT_TRUE(board->isWaveStarted());
}

TEST_F(GameBoardTest, AKilledCreepPaysAndCountsOnceAndScoresWhenItsDeathEnds) {
    TripleRoute route;
    route.main = {Vec2(0, 0), Vec2(1000, 0)};
    board->setRoutes({route});
    ScoreCounter::shared().setScore(kScoreHealth, 5);
    IntrusivePtr<Unit> creep = board->createCreep("runner", 0, 0);
    ASSERT_TRUE(creep);
    creep->setCost(15);   // as its wave sets it
    auto tower = plainUnit("tower", Unit::kTypeTower, Vec2(0, 0));

    Unit::applyDamage(creep.get(), 1, tower.get(), false);   // no damage: still alive
    creep->setHealth(0);                                      // as damage over time would
    board->update(0.1f);
    EXPECT_EQ(gears(), 15);
    EXPECT_EQ(board->getResult().creepsKilled, 1);
    EXPECT_TRUE(view.contains("unit_died runner"));
    ASSERT_EQ(board->getDyingUnits().size(), 1u);
    EXPECT_TRUE(board->getUnits().empty());

    // Later hits on the dying creep count nothing more.
    Unit::applyDamage(creep.get(), 1, tower.get(), false);
    board->update(0.1f);
    EXPECT_EQ(gears(), 15);
    EXPECT_EQ(board->getResult().creepsKilled, 1);
    EXPECT_EQ(board->getResult().score, 0);

    // Its death state ends: the score (10 / (level 1 + 1) x 3) is kept.
    runFor(0.8f);
    EXPECT_TRUE(board->getDyingUnits().empty());
    EXPECT_EQ(board->getResult().score, 15);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreLevel), 15);
    EXPECT_TRUE(view.contains("remove_node runner"));
}

TEST_F(GameBoardTest, UnitScoreDividesByTheAttackersLevelFirst) {
    struct Row {
        float fullHealth;
        float rate;
        int attackerLevel;   // 0: no attacker
        int score;
    };
    // Level -1 would divide by zero and counts as level 0.
    const Row rows[] = {{10, 1, 0, 10}, {10, 1, 1, 15}, {10, 1, 2, 9}, {10, 2, 3, 15}, {10.9f, 1, 0, 10}, {10, 1, -1, 30}};
    for (const Row& row : rows) {
        auto unit = plainUnit("u", Unit::kTypeCreep, Vec2());
        unit->setFullHealth(row.fullHealth);
        unit->setHealthRate(row.rate);
        unit->setFullHealth(row.fullHealth);
        auto attacker = plainUnit("a", Unit::kTypeTower, Vec2());
        attacker->setLevel(row.attackerLevel);
        if (row.attackerLevel) unit->setLastAttacker(attacker.get());
        EXPECT_EQ(board->getUnitScore(unit.get()), row.score) << row.fullHealth << " " << row.attackerLevel;
    }
}

// The kill score divides by the level of the unit that hit the creep last, read when its death
// ends: a tower's as it is then, a bullet's (level 1) as it was when it hit, whatever becomes
// of the tower or the bullet meanwhile.
TEST_F(GameBoardTest, AKillScoresByTheLevelOfTheLastUnitToHit) {
    struct Row {
        // t: the tower (level 2) hits; b: the tower's bullet flies and hits; u: the tower goes up
        // a branch, as its menu does it; L: the tower's level becomes 4; s: the tower is sold and
        // let go; r: the bullet that waits is taken for another shot; x: the creep's health falls
        // to 0, and its death (0.5 s) begins at the next frame.
        const char* steps;
        int score;   // health 10: 10 / (level + 1) x 3; 10 with no attacker
    };
    const Row rows[] = {
        {"x", 10},   {"tx", 9},   {"bx", 15},  {"tbx", 15}, {"btx", 9},  {"tux", 9},  {"tLx", 6},
        {"bLx", 15}, {"buLx", 15}, {"tsx", 9},  {"bsx", 15}, {"brx", 15}, {"txb", 15}, {"bxt", 9},
        {"txL", 6},  {"txu", 9},  {"bxr", 15}, {"txs", 9},
    };
    const std::string shell = "ini/units/shell.xml";
    // No level: the board plays on while the player has health.
    ScoreCounter::shared().setScore(kScoreHealth, 20);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        // Out of the tower's range (100), so that it shoots only when told.
        IntrusivePtr<Unit> creep = board->loadNamedUnit("runner");
        ASSERT_TRUE(creep);
        creep->setPosition(Vec2(130, 0));
        creep->setHealth(1000);
        board->addUnit(creep.get());
        IntrusivePtr<Unit> tower = board->loadNamedUnit("tower_gun");
        ASSERT_TRUE(tower);
        tower->setProperty("bullet", shell);
        tower->setLevel(2);
        board->addUnit(tower.get());
        std::vector<IntrusivePtr<Bullet>> taken;
        const int before = board->getResult().score;
        for (const char* step = row.steps; *step; ++step) {
            switch (*step) {
            case 't': tower->hit(creep.get()); break;
            case 'b': {
                tower->setTargets({creep});
                tower->fire(0);
                Unit* bullet = board->getUnits().back().get();
                ASSERT_NE(bullet, tower.get());
                for (int frame = 0; frame < 60 && contains(board->getUnits(), bullet); ++frame) board->update(1.0f / 60);
                ASSERT_FALSE(contains(board->getUnits(), bullet)) << "the bullet is still flying";
                // The frame's end lets go of what it released.
                PoolManager::getInstance()->getCurrentPool()->clear();
                break;
            }
            case 'u':
                ASSERT_TRUE(tower->setUpgradeLevel(0, tower->getUpgradeBranches()[0].current + 1));
                tower->applyUpgrades();
                break;
            case 'L': tower->setLevel(4); break;
            case 's':
                board->sellTower(false, tower.get());
                tower.reset();
                break;
            case 'r': taken.push_back(board->getBulletPool().take(shell)); break;
            case 'x': creep->setHealth(0); break;
            }
        }
        for (int frame = 0; frame < 60 && !board->getUnits().empty() && contains(board->getUnits(), creep.get()); ++frame)
            board->update(1.0f / 60);
        for (int frame = 0; frame < 60 && contains(board->getDyingUnits(), creep.get()); ++frame) board->update(1.0f / 60);
        ASSERT_FALSE(contains(board->getUnits(), creep.get()));
        ASSERT_FALSE(contains(board->getDyingUnits(), creep.get())) << "its death has not ended";
        EXPECT_EQ(board->getResult().score - before, row.score);
        if (tower) board->sellTower(false, tower.get());
    }
}

TEST_F(GameBoardTest, OnlyCreepsPayAndADestroyedTowerGivesItsPlaceAndCardBack) {
    auto tower = plainUnit("post", Unit::kTypeTower, Vec2(30, 40));
    tower->setCost(100);
    board->addUnit(tower.get());
    tower->setHealth(0);
    board->update(0.1f);
    EXPECT_EQ(gears(), 0);
    EXPECT_EQ(board->getResult().creepsKilled, 0);
    EXPECT_TRUE(view.contains("unit_died post"));
    board->removeUnit(tower.get());
    EXPECT_TRUE(board->getDyingUnits().empty());
    EXPECT_TRUE(view.contains("tower_place " + toStr(Vec2(30, 40)) + " yes no "));
    EXPECT_TRUE(view.contains("add_card post -1"));
    EXPECT_EQ(gears(), 0);
}

TEST_F(GameBoardTest, ADeadUnitRaisedAgainComesBackWithoutPayingTwice) {
    auto creep = plainUnit("c", Unit::kTypeCreep, Vec2());
    creep->setCost(4);
    board->addUnit(creep.get());
    ScoreCounter::shared().setScore(kScoreHealth, 5);
    creep->setHealth(0);
    board->update(0.1f);
    EXPECT_EQ(board->getDyingUnits().size(), 1u);
    creep->setHealth(3);
    board->update(0.1f);
    EXPECT_TRUE(view.contains("unit_revived c"));
    EXPECT_TRUE(board->getDyingUnits().empty());
    ASSERT_EQ(board->getUnits().size(), 1u);
    creep->setHealth(0);
    board->update(0.1f);
    EXPECT_EQ(gears(), 4);
    EXPECT_EQ(board->getResult().creepsKilled, 1);
}

TEST_F(GameBoardTest, LifetimesRunOutAndCostTheirLifecost) {
    ScoreCounter::shared().setScore(kScoreHealth, 10);
    auto brief = plainUnit("brief", Unit::kTypeDesant, Vec2());
    brief->setLifeCost(2);
    auto lasting = plainUnit("lasting", Unit::kTypeDesant, Vec2());
    board->addUnit(brief.get());
    board->addUnit(lasting.get());
    board->addLifetime(brief.get(), 0);
    board->addLifetime(lasting.get(), 1);
    board->updateLifetimes(0.5f);
    EXPECT_EQ(unitNames(board->getUnits()), (std::vector<std::string>{"lasting"}));
    EXPECT_EQ(health(), 8);
    EXPECT_TRUE(view.contains("remove_node brief"));
    board->updateLifetimes(0.5f);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_TRUE(board->getLifetimes().empty());
}

TEST_F(GameBoardTest, SeparationPushesOverlappingStandingUnits) {
    auto a = plainUnit("a", Unit::kTypeTower, Vec2(0, 0));
    auto b = plainUnit("b", Unit::kTypeTower, Vec2(17, 0));
    auto far = plainUnit("far", Unit::kTypeTower, Vec2(100, 0));
    auto farther = plainUnit("farther", Unit::kTypeTower, Vec2(118.5f, 0));
    for (auto* unit : {a.get(), b.get(), far.get(), farther.get()}) board->addUnit(unit);
    board->separateUnits(0.1f);
    // Radius 10 each overlaps below 18, the push is the offset x 2 x dt.
    EXPECT_NEAR(a->getPosition().x, -3.4f, 1e-4);
    EXPECT_NEAR(b->getPosition().x, 20.4f, 1e-4);
    EXPECT_EQ(far->getPosition(), Vec2(100, 0));
    EXPECT_EQ(farther->getPosition(), Vec2(118.5f, 0));
}

TEST_F(GameBoardTest, SeparationKeepsTheLastPairsPushAndSparesDampedAndWalkingUnits) {
    auto a = plainUnit("a", Unit::kTypeTower, Vec2(0, 0));
    auto b = plainUnit("b", Unit::kTypeTower, Vec2(10, 0));
    auto c = plainUnit("c", Unit::kTypeTower, Vec2(-10, 0));
    for (auto* unit : {a.get(), b.get(), c.get()}) board->addUnit(unit);
    board->separateUnits(0.1f);
    EXPECT_NEAR(a->getPosition().x, 2.0f, 1e-4);
    EXPECT_NEAR(b->getPosition().x, 12.0f, 1e-4);
    EXPECT_NEAR(c->getPosition().x, -12.0f, 1e-4);

    BoardTest::TearDown();
    SetUp();
    auto still = plainUnit("still", Unit::kTypeTower, Vec2(0, 0));
    still->setPhysicsDamping(1);
    auto pushed = plainUnit("pushed", Unit::kTypeTower, Vec2(5, 0));
    TripleRoute route;
    route.main = {Vec2(0, 100), Vec2(100, 100)};
    board->setRoutes({route});
    IntrusivePtr<Unit> walker = board->createCreep("runner", 0, 0);
    ASSERT_EQ(walker->getCurrentStateId(), MachineUnit::kStateMove);
    walker->setPosition(Vec2(0, 1));
    board->addUnit(still.get());
    board->addUnit(pushed.get());
    board->separateUnits(0.1f);
    EXPECT_EQ(still->getPosition(), Vec2(0, 0));
    EXPECT_NEAR(pushed->getPosition().x, 6.0f, 1e-4);
    EXPECT_EQ(walker->getPosition(), Vec2(0, 1));
}

TEST_F(GameBoardTest, OnlyActiveSkillsRunWhileOneIsActiveAndOnlyInTheirState) {
    std::vector<std::string> log;
    auto unit = SkilledUnit::create();
    auto idle = makeIntrusive<TestSkill>(log, "idle");
    auto busy = makeIntrusive<TestSkill>(log, "busy");
    auto moving = makeIntrusive<TestSkill>(log, "moving");
    moving->setOnlyState("move");
    unit->addSkill(idle.get());
    unit->addSkill(busy.get());
    unit->addSkill(moving.get());
    EXPECT_FALSE(board->updateUnitSkills(unit.get(), 0.1f));
    EXPECT_EQ(log, (std::vector<std::string>{"idle", "busy"}));
    log.clear();
    busy->active = true;
    EXPECT_TRUE(board->updateUnitSkills(unit.get(), 0.1f));
    EXPECT_EQ(log, (std::vector<std::string>{"busy"}));
}

TEST_F(GameBoardTest, TheFirstWaveShowsItsIconsRunsItsEventsAndPaysTheLevel) {
    Config::shared().set("useFuel", "yes");
    xmlLoader::macroses()["sound_wavestart"] = "audio/wave.mp3";
    ScoreCounter::shared().setScore(kScoreGold, 12);
    board->loadLevel(0, 1);
    board->update(0.1f);
    // The wave's creeps use route index 1, the second route: its icon only.
    EXPECT_TRUE(view.contains("wave_icon " + toStr(Vec2(200, 0)) + " 7 " + toStr(0.0f)));
    EXPECT_FALSE(view.contains("wave_icon " + toStr(Vec2(0, 0)) + " 1 " + toStr(0.0f)));
    board->getWaveGenerator().running = true;
    board->update(0.1f);
    EXPECT_EQ(records(), (std::vector<std::string>{"first_a@", "first_b@", "first_normal@"}));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 7);
    EXPECT_TRUE(view.contains("play_sound audio/wave.mp3"));
}

TEST_F(GameBoardTest, ALevelWithoutRoutesNeverSpawns) {
    board->loadLevel(2, 1);
    EXPECT_TRUE(board->getRoutes().empty());
    runFor(5.0f);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_EQ(countLines("unit_created runner"), 0u);
    EXPECT_TRUE(loadertest::logged("level has no routes"));
}

} // namespace
