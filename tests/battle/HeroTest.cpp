// Landing units and heroes on the small operations map: walking to a target over the grid and
// fighting, unreachable cells, walking on command, regeneration, death with the card back,
// resurrection, the incognito hero's teleport, active skills and the heroes' self-reference.
#include <gtest/gtest.h>

#include "base/PlatformLog.h"
#include "battle/AStarGrid.h"
#include "battle/skills/UnitActiveSkill.h"
#include <set>

#include "battle/units/HeroIncognito.h"
#include "battle/units/UnitDesant.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

// Tests place units through load() and then advance either one unit with step() or update(), or
// the whole board with board->update(). The choice matters: step() never runs the board's own
// work, so a test about dying or returning through the board has to update the board.
class HeroTest : public OpsTest {
protected:
    // The two unit classes are registered before any test calls load(), so the factory knows their
    // type names. Clearing the view last drops what it recorded while the map loaded, and a test
    // then finds only lines it caused itself.
    void SetUp() override {
        OpsTest::SetUp();
        Factory::shared().registerType<HeroIncognito>("heroincognito");
        Factory::shared().registerType<UnitDesant>("desant");
        loadMap();
        view.clear();
    }
    // Name, board and position are set before addUnit(), so the board receives a unit that is
    // already in place. The name is the file's name without its folder and extension, and the
    // ghost test expects it back in the "unit" macro. A file that gives no unit returns a null
    // handle and leaves the board untouched.
    template <class T>
    IntrusivePtr<T> load(const std::string& name, const Vec2& at) {
        IntrusivePtr<T> unit = xmlLoader::loadNode<T>("ini/units/" + name + ".xml");
        if (!unit) return unit;
        unit->setName(name);
        unit->setBoard(board.get());
        unit->setPosition(at);
        board->addUnit(unit.get());
        return unit;
    }
    // The second handle kept in made means the creep does not depend on the caller holding the
    // returned one.
    IntrusivePtr<Unit> creepAt(const Vec2& at) {
        IntrusivePtr<Unit> creep = load<Unit>("creep", at);
        made.push_back(creep);
        return creep;
    }
    const std::vector<Vec2>& cells() const { return board->getGrid()->getCellPositions(); }
    static std::string state(Unit* unit) { return unit->getCurrentState() ? unit->getCurrentState()->getName() : "none"; }
    // The small margin keeps rounding in the summed float from adding a step. For 1 second at 0.1
    // the tenth update runs at t near 0.9, and the next t, near 1.0, is no longer below 0.9999, so
    // there are ten updates.
    void step(Unit* unit, float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) unit->update(dt);
    }
    // Each call replaces the whole pattern: every cell is closed first, then the listed ones are
    // opened. The numbers are indexes into cells(), and since setPassable() takes a row and a
    // column, each centre is turned back into its cell through getNearestCell().
    void blockAllBut(const std::vector<size_t>& open) {
        AStarGrid* grid = board->getGrid();
        for (int r = 0; r < grid->getRows(); ++r)
            for (int c = 0; c < grid->getCols(); ++c) grid->setPassable(r, c, false);
        for (size_t index : open) {
            const auto cell = grid->getNearestCell(cells()[index]);
            grid->setPassable(cell.first, cell.second, true);
        }
    }
};

TEST_F(HeroTest, ALandingUnitWalksToItsTargetThenFightsIt) {
    ASSERT_GE(cells().size(), 4u);
    auto lander = load<UnitDesant>("lander", cells()[0]);
    ASSERT_TRUE(lander);
    // The creep stands 3 units off the cell's centre, so the check on the route's last point can
    // tell the target's position from the centre.
    auto creep = creepAt(cells()[3] + Vec2(3, 0));
    lander->setTargets({creep});
    ASSERT_EQ(state(lander.get()), "readyfire");
    lander->update(0.1f);
    ASSERT_EQ(state(lander.get()), "move");
    // The route starts where it stands and ends on the target itself, not its cell's centre.
    EXPECT_EQ(lander->getMover().getRoute().front(), cells()[0]);
    EXPECT_EQ(lander->getMover().getRoute().back(), creep->getPosition());
    // The limit of 200 steps, 10 seconds in all, turns a lander that never arrives into a failed
    // check instead of an endless loop.
    for (int i = 0; i < 200 && state(lander.get()) == "move"; ++i) lander->update(0.05f);
    EXPECT_EQ(state(lander.get()), "stop");
    EXPECT_LE(lander->getPosition().distance(creep->getPosition()), 80.0f + 1e-3f);
}

TEST_F(HeroTest, NoRetargetInTheFirstHalfSecondOfAWalk) {
    auto lander = load<UnitDesant>("lander", cells()[0]);
    auto far = creepAt(cells()[3]);
    lander->setTargets({far});
    lander->update(0.1f);
    ASSERT_EQ(state(lander.get()), "move");
    auto near = creepAt(lander->getPosition() + Vec2(30, 0));
    // The first update only started the walk. Four more bring it to 0.4 seconds, still too early
    // to switch although the near creep is 30 away. The next two pass half a second, with one step
    // to spare for rounding, and the nearer target takes over.
    for (int i = 0; i < 4; ++i) lander->update(0.1f);
    EXPECT_EQ(lander->getTargetList().front().get(), far.get());
    lander->update(0.1f);
    lander->update(0.1f);
    EXPECT_EQ(lander->getTargetList().front().get(), near.get());
    lander->update(0.1f);
    EXPECT_EQ(state(lander.get()), "stop");  // within reach: it stops
}

TEST_F(HeroTest, AnUnreachableTargetLeavesTheLandingUnitWhereItIs) {
    auto lander = load<UnitDesant>("lander", cells()[0]);
    auto creep = creepAt(cells()[3]);
    // Only the lander's own cell stays open, so the grid has no path to the creep. Several updates
    // follow to show that repeated failed tries neither move the unit nor change its state.
    blockAllBut({0});
    lander->setTargets({creep});
    for (int i = 0; i < 5; ++i) lander->update(0.1f);
    EXPECT_EQ(state(lander.get()), "readyfire");
    EXPECT_EQ(lander->getPosition(), cells()[0]);
    // Once a way opens it walks on its next try.
    blockAllBut({0, 1, 2, 3});
    lander->update(0.1f);
    EXPECT_EQ(state(lander.get()), "move");
}

TEST_F(HeroTest, AHeroWalksOnCommandWithoutChoosingTargetsAndFailsForUnreachablePoints) {
    auto hero = load<Hero>("paladin", cells()[0]);
    ASSERT_TRUE(hero);
    // The creep is bait: at 20 units it is close enough to tempt a hero that picks targets, so the
    // empty target list at the end shows that a commanded walk picks none.
    auto creep = creepAt(cells()[0] + Vec2(20, 0));
    EXPECT_TRUE(hero->moveTo(cells()[3]));
    EXPECT_TRUE(hero->isWalkingOnCommand());
    EXPECT_EQ(hero->getDestination(), cells()[3]);
    EXPECT_FALSE(hero->canRetarget());
    for (int i = 0; i < 400 && state(hero.get()) == "move"; ++i) hero->update(0.05f);
    EXPECT_EQ(state(hero.get()), "stop");
    EXPECT_LT(hero->getPosition().distance(cells()[3]), 2.0f);
    EXPECT_FALSE(hero->isWalkingOnCommand());
    EXPECT_TRUE(hero->getTargetList().empty());
    // The hero now stands in cell 3, the only one left open. A refused moveTo() reports false and
    // must leave it standing in "stop".
    blockAllBut({3});
    EXPECT_FALSE(hero->moveTo(cells()[0]));
    EXPECT_EQ(state(hero.get()), "stop");
}

TEST_F(HeroTest, RegenerationOnlyWhileStandingAndExtraRegenerationInEveryStateButDeath) {
    auto hero = load<Hero>("paladin", cells()[0]);
    EXPECT_EQ(hero->getSkill(), "holy");
    hero->setHealth(90);
    hero->update(0.1f);
    // Half a point in 0.1 seconds means 5 health a second. After the walk begins, the same step
    // adds nothing.
    EXPECT_FLOAT_EQ(hero->getHealth(), 90.5f);
    hero->moveTo(cells()[3]);
    hero->update(0.1f);
    EXPECT_FLOAT_EQ(hero->getHealth(), 90.5f);
    hero->setExtraRegeneration(20, 2);
    hero->setHealth(50);
    // The hero is walking, so its ordinary regeneration adds nothing and the whole gain is the
    // extra one: 20 a second for 1 second takes 50 to 70. The next second uses up its duration of
    // 2 and the value returns to 0.
    step(hero.get(), 1.0f);
    EXPECT_NEAR(hero->getHealth(), 70, 1e-3);
    step(hero.get(), 1.0f);
    EXPECT_FLOAT_EQ(hero->getExtraRegenerationValue(), 0);
}

TEST_F(HeroTest, DeathWithoutPaymentFillsTheBarAndGivesTheCardBack) {
    auto hero = load<Hero>("paladin", cells()[0]);
    std::vector<float> seen;
    hero->observerHealth.add(1, [&](float health, float) { seen.push_back(health); });
    hero->setHealth(0);
    // Drops the notice caused by setHealth(0), so that seen holds only what the death itself
    // reports.
    seen.clear();
    // pushEvent() followed by process() changes the state at once, with no time passing, so the
    // death time is counted from the next step.
    hero->pushEvent(MachineUnit::kEventDie);
    hero->process();
    ASSERT_EQ(state(hero.get()), "death");
    step(hero.get(), 5.0f);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 50, 1.5f);  // half of the death time: half the bar
    // The filling bar reaches listeners through the observer only; the hero's real health stays at
    // 0 throughout its death.
    EXPECT_EQ(hero->getHealth(), 0);
    step(hero.get(), 5.2f);
    EXPECT_TRUE(view.contains("hero_destroyed paladin"));
    EXPECT_TRUE(view.contains("add_card paladin -1"));
    EXPECT_FALSE(hero->observerHealth.isMuted());
}

TEST_F(HeroTest, AResurrectionBringsTheHeroBackWithFullHealth) {
    auto hero = load<Hero>("paladin", cells()[0]);
    hero->setHealth(-50);  // a standing hero regenerates: a hit well below 0
    // Here no event is pushed: the board's own updates have to notice the health below 0 and start
    // the death.
    for (int i = 0; i < 3 && state(hero.get()) != "death"; ++i) board->update(0.1f);
    ASSERT_EQ(state(hero.get()), "death");
    // Four seconds is less than the death time of about 10, so resurrect() comes before the card
    // would be given back.
    runFor(4);
    hero->resurrect();
    board->update(0.1f);
    board->update(0.1f);
    EXPECT_EQ(countRecords("paladin_back"), 1u);
    EXPECT_FLOAT_EQ(hero->getHealth(), 100);
    EXPECT_TRUE(view.contains("unit_revived paladin"));
    EXPECT_FALSE(view.contains("add_card paladin -1"));
    EXPECT_NE(std::find(board->getUnits().begin(), board->getUnits().end(), hero), board->getUnits().end());
}

TEST_F(HeroTest, TheIncognitoHeroTeleportsOnAHitBelowThirtyPercent) {
    auto ghost = load<HeroIncognito>("ghost", cells()[0]);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->getTeleportsLeft(), 2);
    ghost->setHealth(40);
    // A teleport also needs its waiting time to have run out. The 20 seconds cover it, so the next
    // hit depends on health alone.
    step(ghost.get(), 20);
    const Vec2 before = ghost->getPosition();
    ghost->setHealth(25);
    // The hit sets 25, below 30 percent of the full health of 100, and the teleport leaves the
    // hero 10 higher, at 35. Where no teleport happens, as further down, the 25 stays as it was
    // set.
    EXPECT_FLOAT_EQ(ghost->getHealth(), 35);
    EXPECT_EQ(ghost->getTeleportsLeft(), 1);
    EXPECT_EQ(countRecords("ghost_teleport"), 1u);
    EXPECT_EQ(xmlLoader::macroses()["oldpos"], toStr<Point>(before));
    EXPECT_EQ(xmlLoader::macroses()["newpos"], toStr<Point>(ghost->getPosition()));
    EXPECT_EQ(xmlLoader::macroses()["unit"], "ghost");
    // On the earth or sky lane's segment.
    EXPECT_TRUE(std::fabs(ghost->getPosition().y) < 1e-3 || std::fabs(ghost->getPosition().y - 500) < 1e-3);
    // Not again before its frequence.
    step(ghost.get(), 5);
    ghost->setHealth(40);
    ghost->setHealth(25);
    EXPECT_FLOAT_EQ(ghost->getHealth(), 25);
    EXPECT_EQ(ghost->getTeleportsLeft(), 1);
    // A resurrection refills the teleports and allows one at once.
    ghost->setHealth(0);
    ghost->pushEvent(MachineUnit::kEventDie);
    ghost->process();
    ghost->resurrect();
    ghost->update(0.1f);
    ghost->update(0.1f);
    EXPECT_EQ(ghost->getTeleportsLeft(), 2);
    // No waiting this time: the hit comes right after the return and still teleports, which shows
    // that the timer was made ready along with the count.
    ghost->setHealth(25);
    EXPECT_EQ(ghost->getTeleportsLeft(), 1);
}

TEST_F(HeroTest, TheIncognitoHeroNeverTeleportsToACellItCannotReach) {
    // A cell that no lane crosses, walled in: every point of the lanes is out of its reach.
    AStarGrid* grid = board->getGrid();
    // Collects the row and column of every cell the main lanes touch, by sampling 101 evenly
    // spaced points on each segment, both ends included.
    std::set<std::pair<int, int>> onLanes;
    for (const TripleRoute& route : board->getRoutes())
        for (size_t i = 0; i + 1 < route.main.size(); ++i)
            for (int k = 0; k <= 100; ++k)
                onLanes.insert(grid->getNearestCell(route.main[i] + (route.main[i + 1] - route.main[i]) * (k / 100.0f)));
    // The number of cells stands for "none found". The search stops at the first cell off the
    // lanes, and the assertion after it guards the later use as an index.
    size_t walled = cells().size();
    for (size_t i = 0; i < cells().size() && walled == cells().size(); ++i)
        if (!onLanes.count(grid->getNearestCell(cells()[i]))) walled = i;
    ASSERT_LT(walled, cells().size());
    auto ghost = load<HeroIncognito>("ghost", cells()[walled]);
    blockAllBut({walled});
    // Lets the waiting time pass, so the refusal below can come only from the lack of a reachable
    // point and not from the timer.
    step(ghost.get(), 20);
    ghost->setHealth(40);
    ghost->setHealth(25);
    EXPECT_FLOAT_EQ(ghost->getHealth(), 25);
    EXPECT_EQ(ghost->getTeleportsLeft(), 2);
    EXPECT_EQ(ghost->getPosition(), cells()[walled]);
    EXPECT_EQ(countRecords("ghost_teleport"), 0u);
}

TEST_F(HeroTest, TheIncognitoHeroStaysWithoutARouteToDrawFrom) {
    auto ghost = load<HeroIncognito>("ghost", cells()[0]);
    // The list holds one route, but that route has no points, so there is no segment to pick a
    // place from. The hit must then cost no teleport.
    board->setRoutes({TripleRoute()});
    step(ghost.get(), 20);
    ghost->setHealth(40);
    ghost->setHealth(25);
    EXPECT_FLOAT_EQ(ghost->getHealth(), 25);
    EXPECT_EQ(ghost->getTeleportsLeft(), 2);
    EXPECT_EQ(countRecords("ghost_teleport"), 0u);
}

TEST_F(HeroTest, ActiveSkillActsNearALaneOfItsLayerOrNearTheHeroWhenMelee) {
    struct Case {
        const char* name;
        size_t skill;
        Vec2 hero;
        Vec2 point;
        bool accepted;
    };
    // The earth lane lies at y 0 and the sky lane at y 500. Skill 0 measures from the chosen
    // point: 99 is accepted and 101 refused, and 480 is refused although it is 20 from the sky
    // lane, because that is the wrong layer. Skill 1 measures from the hero: 190 is within reach
    // and 250 is not, even with the point on the lane itself.
    const Case cases[] = {
        {"99 from the earth lane", 0, Vec2(500, 60), Vec2(500, 99), true},
        {"101 from it, 101 from the sky lane", 0, Vec2(500, 60), Vec2(500, 399), false},
        {"near the sky lane only", 0, Vec2(500, 60), Vec2(500, 480), false},
        {"melee: the point does not matter, the hero stands on the lane", 1, Vec2(500, 60), Vec2(500, 300), true},
        {"melee: the hero within reach of the lane", 1, Vec2(500, 190), Vec2(500, 0), true},
        {"melee: no earth lane within reach of the hero", 1, Vec2(500, 250), Vec2(500, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new hero, so a skill started in one case is neither busy nor cooling
        // down in the next.
        auto hero = load<Hero>("paladin", c.hero);
        ASSERT_EQ(hero->getActiveSkills().size(), 3u);
        UnitActiveSkill* skill = hero->getActiveSkills()[c.skill].get();
        EXPECT_EQ(skill->activate(c.point), c.accepted);
        EXPECT_EQ(skill->isActive(), c.accepted);
        EXPECT_EQ(skill->getRefusal(), c.accepted ? UnitActiveSkill::kAccepted : UnitActiveSkill::kNoRoute);
    }
}

TEST_F(HeroTest, AMeleeSkillAwayFromTheRoutesMakesItsUnitOnTheNearestRouteOrSaysWhyNot) {
    // On the lane: made where the hero stands.
    auto onLane = load<Hero>("paladin", Vec2(500, 60));
    UnitActiveSkill* melee = onLane->getActiveSkills()[1].get();
    size_t before = board->getUnits().size();
    ASSERT_TRUE(melee->activate(Vec2(500, 300)));
    // activate() only starts the skill; the unit is made during the hero's next update. That is
    // why before is taken ahead of the activation and compared after this line.
    onLane->update(0.1f);
    ASSERT_EQ(board->getUnits().size(), before + 1);
    EXPECT_EQ(board->getUnits().back()->getPosition(), onLane->getPosition());
    EXPECT_FALSE(melee->isActive());

    // 180 away from the earth lane: made at the lane's nearest point, not nowhere.
    auto away = load<Hero>("paladin", Vec2(420, 180));
    melee = away->getActiveSkills()[1].get();
    before = board->getUnits().size();
    ASSERT_TRUE(melee->activate(Vec2(900, 900)));
    away->update(0.1f);
    ASSERT_EQ(board->getUnits().size(), before + 1);
    EXPECT_EQ(board->getUnits().back()->getPosition(), Vec2(420, 0));

    // Out of reach: refused, said in the log, nothing made and nothing run.
    auto far = load<Hero>("paladin", Vec2(420, 260));
    melee = far->getActiveSkills()[1].get();
    before = board->getUnits().size();
    // Empties the log so that the line searched for below can come only from this refusal.
    platform::Log::clear();
    EXPECT_FALSE(melee->activate(Vec2(420, 0)));
    EXPECT_EQ(melee->getRefusal(), UnitActiveSkill::kNoRoute);
    far->update(0.1f);
    EXPECT_EQ(board->getUnits().size(), before);
    bool said = false;
    for (const std::string& line : platform::Log::captured())
        said = said || line.find("needs a road near the hero") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(HeroTest, AnActiveSkillCostsGearsAndCoolsDownAfterEachUse) {
    ScoreCounter::shared().setScore(kScoreGears, 30);
    auto hero = load<Hero>("paladin", Vec2(500, 60));
    UnitActiveSkill* skill = hero->getActiveSkills()[2].get();
    EXPECT_EQ(skill->getCost(), 20);
    EXPECT_FLOAT_EQ(skill->getCooldown(), 5);
    const size_t before = board->getUnits().size();
    ASSERT_TRUE(skill->activate(hero->getPosition()));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 10);
    // A second press while it runs pays nothing.
    EXPECT_FALSE(skill->activate(hero->getPosition()));
    EXPECT_EQ(skill->getRefusal(), UnitActiveSkill::kBusy);
    hero->update(0.1f);
    EXPECT_EQ(board->getUnits().size(), before + 1);
    EXPECT_FALSE(skill->isActive());
    // The cooldown starts when the use ends, not when it is paid for, so it still reads the full 5
    // after the update that made the unit.
    EXPECT_FLOAT_EQ(skill->getCooldownLeft(), 5);

    // Cooling down: refused, nothing paid, whatever the gears.
    ScoreCounter::shared().setScore(kScoreGears, 100);
    // The 4.9 seconds leave about 0.1 of the cooldown, and with 100 gears the price cannot be the
    // reason for the refusal. Another 0.2 passes the end, and the remainder stops at 0 instead of
    // going negative.
    step(hero.get(), 4.9f);
    EXPECT_FALSE(skill->activate(hero->getPosition()));
    EXPECT_EQ(skill->getRefusal(), UnitActiveSkill::kCoolingDown);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 100);
    step(hero.get(), 0.2f);
    EXPECT_FLOAT_EQ(skill->getCooldownLeft(), 0);

    // Too few gears: refused and nothing taken.
    ScoreCounter::shared().setScore(kScoreGears, 19);
    EXPECT_FALSE(skill->activate(hero->getPosition()));
    EXPECT_EQ(skill->getRefusal(), UnitActiveSkill::kNoGears);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 19);
    EXPECT_FALSE(skill->isActive());

    // A dead hero uses no skill; its cooldown runs on while it lies dead.
    ScoreCounter::shared().setScore(kScoreGears, 100);
    ASSERT_TRUE(skill->activate(hero->getPosition()));
    hero->update(0.1f);
    hero->setHealth(0);
    hero->pushEvent(MachineUnit::kEventDie);
    hero->process();
    ASSERT_EQ(state(hero.get()), "death");
    // Longer than the cooldown of 5 but shorter than the death, so the hero is still dead and the
    // refusal names that reason, not the cooldown. The gears stay at 80: 100 less the one paid
    // use.
    step(hero.get(), 5.1f);
    EXPECT_FLOAT_EQ(skill->getCooldownLeft(), 0);
    EXPECT_FALSE(skill->activate(hero->getPosition()));
    EXPECT_EQ(skill->getRefusal(), UnitActiveSkill::kOwnerDead);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 80);
}

TEST_F(HeroTest, AStopWindowHoldsTheHeroAndCountOneCreatesOnce) {
    auto hero = load<Hero>("paladin", cells()[0]);
    std::vector<bool> told;
    hero->skillObserver.add(1, [&](bool on) { told.push_back(on); });
    UnitActiveSkill* skill = hero->getActiveSkills()[0].get();
    hero->moveTo(cells()[3]);
    hero->update(0.1f);
    const size_t before = board->getUnits().size();
    ASSERT_TRUE(skill->activate(Vec2(100, 10)));
    hero->update(0.1f);
    EXPECT_EQ(countRecords("paladin_skill"), 1u);
    EXPECT_EQ(board->getUnits().size(), before + 1);
    // Taken after the update that opened the window, since the hero was walking until then. It
    // must keep this place 1.6 seconds into the window, and by 2.2 seconds the window has closed.
    const Vec2 held = hero->getPosition();
    step(hero.get(), 1.5f);
    EXPECT_EQ(hero->getPosition(), held);
    EXPECT_TRUE(skill->isActive());
    step(hero.get(), 0.6f);
    EXPECT_FALSE(skill->isActive());
    EXPECT_EQ(countRecords("paladin_skill_done"), 1u);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // It does not walk on to where it was sent: at most to the centre of its own cell.
    step(hero.get(), 3);
    EXPECT_EQ(state(hero.get()), "stop");
    EXPECT_GT(hero->getPosition().distance(cells()[3]), 50.0f);
    // The count is spent: a second activation runs its window without creating anything.
    ASSERT_TRUE(skill->activate(Vec2(100, 10)));
    // Long enough for the whole window to run, so the second "done" record appears while the
    // number of units stays the same.
    step(hero.get(), 2.5f);
    EXPECT_EQ(board->getUnits().size(), before + 1);
    EXPECT_EQ(countRecords("paladin_skill_done"), 2u);
}

TEST_F(HeroTest, TheHerosLiveEventDrivesItsOwnTransitions) {
    auto hero = load<Hero>("paladin", cells()[0]);
    // The event found by its name in the file must carry the same id as the constant, or pushing
    // one would not fire transitions written for the other.
    ASSERT_EQ(hero->getEvent("live")->id, Hero::kEventLive);
    hero->pushEvent(Hero::kEventLive);
    hero->process();
    EXPECT_EQ(state(hero.get()), "move");  // the file's <stop live="move"/>
}

TEST_F(HeroTest, AnIncognitoHeroStartsWithoutTeleports) {
    IntrusivePtr<HeroIncognito> ghost = HeroIncognito::create();
    EXPECT_FLOAT_EQ(ghost->getFrequence(), 0);
    EXPECT_FLOAT_EQ(ghost->getTeleportTimer(), 0);
    EXPECT_EQ(ghost->getTeleports(), 0);
    EXPECT_EQ(ghost->getTeleportsLeft(), 0);
    // A unit holds a reference to itself. This one never joined a board that could let it go, so
    // that reference is dropped by hand; otherwise losing the handle would leave it alive.
    ghost->releaseSelf();
}

TEST_F(HeroTest, ClearingTheBoardFreesItsHeroes) {
    Hero* raw = nullptr;
    {
        auto hero = load<Hero>("paladin", cells()[0]);
        raw = hero.get();
        EXPECT_EQ(raw->getReferenceCount(), 3u);  // this handle, the board, itself
    }
    // Keeps the pointer valid for the check after clear(). With the handle gone the count is 2,
    // this makes it 3, and clear() must drop both the board's reference and the hero's own,
    // leaving 1 for the final release().
    raw->retain();
    board->clear();
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    raw->release();
}

} // namespace
