// Skills acting on the units around their owner: the medic's heal window, the sniper's aimed
// shot and the rage that boosts the owner's kind and gives it back.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/skills/UnitSkillRage.h"
#include "battle/skills/UnitSniper.h"
#include "tests/battle/BoardTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Puts one skill owner on a board with plain creeps around it, advances time by hand and checks
// health, damage, speed, recorded events and view calls. The owner's text gets the skill's XML
// inserted, with events that record themselves and transitions for moving, stopping and dying.
// Order of creation matters: the owner joins the board first and the creeps follow, and the skills
// choose among units by their place in that list. Time passes either through the unit's own
// update(), or through the board's updateUnitSkills(), which runs the skills alone and returns
// whether they hold the owner.
std::string ownerText(const std::string& skills, int type = Unit::kTypeCreep) {
    return std::string(R"(<unit name="owner" health="100" unittype=")") + (type == Unit::kTypeCreep ? "creep" : "tower") + R"(">
  <machine_unit start_state="stop">
    <transitions>
      <stop move="move"/><move stop="stop"/><stop die="death"/><move die="death"/>
    </transitions>
  </machine_unit>
  <events>
    <event name="on_healing"><record id="on_healing"/></event>
    <event name="on_rage_initiator"><record id="initiator"/></event>
    <event name="on_rage"><record id="on_rage"/></event>
    <event name="on_rage_stop"><record id="on_rage_stop"/></event>
  </events>
  <skills>)" + skills + R"(</skills>
</unit>)";
}

// Adds an owner with skills and creeps of chosen health to the board fixture, along with counters
// over the recorded events and the view's lines.
class RadiusSkillTest : public BoardTest {
protected:
    IntrusivePtr<Unit> owner(const std::string& skills, int type = Unit::kTypeCreep) {
        IntrusivePtr<Unit> unit = unitFromText<Unit>(ownerText(skills, type).c_str());
        // A text that fails to load gives back null before the board is touched.
        if (!unit) return unit;
        unit->setBoard(board.get());
        unit->setUnitType(type);
        board->addUnit(unit.get());
        return unit;
    }
    // Full health is always 100 while the current health is chosen, so 50 makes a hurt creep and
    // the default one that needs no healing. Creeps enter the board's list in the order of these
    // calls.
    IntrusivePtr<Unit> creep(const std::string& name, const Vec2& at, float health = 100) {
        IntrusivePtr<Unit> unit = plainUnit(name, Unit::kTypeCreep, at);
        unit->setFullHealth(100);
        unit->setHealth(health);
        board->addUnit(unit.get());
        return unit;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(records().begin(), records().end(), line));
    }
    int viewCount(const std::string& prefix) const {
        // rfind with position 0 can match only at the start of a line, so a short prefix counts a
        // whole group of calls and a longer one a single target.
        return static_cast<int>(std::count_if(view.lines().begin(), view.lines().end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    static std::string state(Unit* unit) {
        return unit->getCurrentState() ? unit->getCurrentState()->getName() : "none";
    }
};

TEST_F(RadiusSkillTest, MedicHealsTheFirstTwoHurtCreepsAndStandsForItsWindow) {
    // The first three creeps lie 10 from the owner, inside the radius of 50, and "far" is out of
    // reach. With maxtargets 2, a and b use up the window, so c stays at 50 although it is just as
    // hurt as a.
    auto medic = owner(R"(<medic radius="50" frequence="5" health="10" duration="2" maxtargets="2" effect_description="heal"/>)");
    auto a = creep("a", Vec2(10, 0), 50);
    auto b = creep("b", Vec2(0, 10), 95);
    auto c = creep("c", Vec2(-10, 0), 50);
    auto far = creep("far", Vec2(500, 0), 50);
    medic->setRoute({Vec2(0, 0), Vec2(1000, 0)});
    medic->move();
    ASSERT_EQ(state(medic.get()), "move");
    float t = 0;
    // Summing 0.1f need not land exactly on 5, so it is not certain which step ends the loop; the
    // extra update after it makes sure that the window has opened.
    while (t < 5.0f) {
        medic->update(0.1f);
        t += 0.1f;
    }
    medic->update(0.1f);  // the window opens
    EXPECT_FLOAT_EQ(a->getHealth(), 60);
    EXPECT_FLOAT_EQ(b->getHealth(), 100);  // never above its full health
    EXPECT_FLOAT_EQ(c->getHealth(), 50);
    EXPECT_FLOAT_EQ(far->getHealth(), 50);
    EXPECT_EQ(viewCount("shoot_effects owner a heal"), 1);
    EXPECT_EQ(viewCount("shoot_effects owner b heal"), 1);
    // One call for a and one for b make up the total of two, which shows that neither c nor "far"
    // was given an effect.
    EXPECT_EQ(viewCount("shoot_effects"), 2);
    EXPECT_EQ(count("on_healing@owner"), 1);
    int held = 0;
    // The state is checked before each update, so the medic must stand in "stop" for as long as
    // the skill is active. About 20 steps of 0.1 s make up the duration of 2, and the tolerance of
    // 0.15 leaves room for one step more or less.
    while (medic->getSkills()[0]->isActive()) {
        EXPECT_EQ(state(medic.get()), "stop");
        medic->update(0.1f);
        ++held;
    }
    EXPECT_NEAR(held * 0.1f, 2.0f, 0.15f);
    EXPECT_EQ(state(medic.get()), "move");
}

TEST_F(RadiusSkillTest, MedicHealsOnlyListedNamesAndDoesNotStopWhenNobodyIsHurt) {
    auto medic = owner(R"(<medic radius="50" frequence="1" health="10" duration="1" maxtargets="5" units="a,b"/>)");
    // Neither creep qualifies, each for its own reason: c is hurt but its name is not listed, a is
    // listed but has full health.
    auto c = creep("c", Vec2(10, 0), 50);
    auto a = creep("a", Vec2(20, 0), 100);
    medic->setRoute({Vec2(0, 0), Vec2(1000, 0)});
    medic->move();
    // Three seconds cover the one-second frequence several times, so the medic gets repeated
    // chances to stop by mistake. The skills are run without the unit's update(), so queued events
    // are processed by hand.
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(board->updateUnitSkills(medic.get(), 0.1f));
        if (medic->getQueueSize()) medic->process();
    }
    EXPECT_FLOAT_EQ(c->getHealth(), 50);
    EXPECT_EQ(count("on_healing@owner"), 0);
    EXPECT_EQ(state(medic.get()), "move");
}

TEST_F(RadiusSkillTest, SniperWithPrepareZeroShootsInTheFrameItFindsItsTarget) {
    auto sniper = owner(R"(<sniper delay="1" prepare="0" colling="2" radius="100">
        <aim type="node" name="aim"/><effects><positive damage="30"/></effects></sniper>)", Unit::kTypeTower);
    auto near = creep("near", Vec2(10, 0));
    auto last = creep("last", Vec2(20, 0));
    auto* skill = dynamic_cast<UnitSniper*>(sniper->getSkills()[0].get());
    ASSERT_TRUE(skill && skill->getAim());
    // The delay of 1 is used up by this call, which only brings the skill to phase 1; the search
    // for a target waits for the next call.
    board->updateUnitSkills(sniper.get(), 1.0f);
    EXPECT_EQ(skill->getPhase(), 1);
    EXPECT_FALSE(skill->isActive());
    board->updateUnitSkills(sniper.get(), 0.1f);
    EXPECT_EQ(skill->getTarget(), last.get());  // the last creep of the list in range
    EXPECT_EQ(skill->getPhase(), 2);
    EXPECT_FLOAT_EQ(last->getHealth(), 70);
    EXPECT_FLOAT_EQ(near->getHealth(), 100);
    EXPECT_EQ(skill->getAim()->getParent(), last.get());
    EXPECT_EQ(skill->getAim()->getLocalZOrder(), 999);
    EXPECT_TRUE(skill->isActive());  // the owner is held while it cools down
    // The cooldown of 2 is counted from after the shot: this second leaves it unfinished, and the
    // next one completes it, returns the skill to phase 0 and detaches the aim.
    EXPECT_TRUE(board->updateUnitSkills(sniper.get(), 1.0f));
    board->updateUnitSkills(sniper.get(), 1.0f);
    EXPECT_EQ(skill->getPhase(), 0);
    EXPECT_EQ(skill->getAim()->getParent(), nullptr);
    EXPECT_FALSE(skill->isActive());
}

// The aim is a child of the target, not of the sniper, so it would stay on a living creep if the
// sniper's death did not detach it.
TEST_F(RadiusSkillTest, ADestroyedSniperTakesItsAimOffTheCreepWhileCoolingDown) {
    auto sniper = owner(R"(<sniper delay="1" prepare="0" colling="2" radius="100">
        <aim type="node" name="aim"/><effects><positive damage="30"/></effects></sniper>)", Unit::kTypeTower);
    auto target = creep("target", Vec2(10, 0));
    auto* skill = dynamic_cast<UnitSniper*>(sniper->getSkills()[0].get());
    ASSERT_TRUE(skill && skill->getAim());
    board->updateUnitSkills(sniper.get(), 1.0f);
    board->updateUnitSkills(sniper.get(), 0.1f);
    ASSERT_EQ(skill->getAim()->getParent(), target.get());
    ASSERT_EQ(skill->getPhase(), 2);
    // Zero health alone does not finish the unit in this test; removeDeadUnits() follows and the
    // state is then "death". The local pointer keeps the sniper alive, so its skill can still be
    // examined.
    sniper->setHealth(0);
    board->removeDeadUnits();
    EXPECT_EQ(state(sniper.get()), "death");
    EXPECT_EQ(skill->getAim()->getParent(), nullptr);
    EXPECT_FALSE(skill->getTarget());
    EXPECT_EQ(skill->getPhase(), 0);
}

TEST_F(RadiusSkillTest, SniperWithPrepareOneCountsOnlyTheFramesAfterTheSearchAndWaitsForAWalkingOwner) {
    // This owner is itself a creep, since it has to walk. It stands on the board within its own
    // radius, and the search still finds nobody until another creep is added.
    auto sniper = owner(R"(<sniper delay="0" prepare="1" colling="1" radius="100"><effects><positive damage="30"/></effects></sniper>)");
    auto* skill = dynamic_cast<UnitSniper*>(sniper->getSkills()[0].get());
    board->updateUnitSkills(sniper.get(), 0.1f);
    board->updateUnitSkills(sniper.get(), 0.1f);  // no creep: stays aiming, not active
    EXPECT_EQ(skill->getPhase(), 1);
    EXPECT_FALSE(skill->isActive());
    auto target = creep("target", Vec2(10, 0));
    sniper->setRoute({Vec2(0, 0), Vec2(1000, 0)});
    sniper->move();
    // These 5 seconds would cover the prepare time of 1 several times over, but none of it is
    // counted while the owner walks.
    board->updateUnitSkills(sniper.get(), 5);
    EXPECT_EQ(skill->getTarget(), nullptr);  // walking: aiming waits
    sniper->stop();
    sniper->process();
    board->updateUnitSkills(sniper.get(), 0.5f);  // the search frame adds no time
    EXPECT_EQ(skill->getTarget(), target.get());
    // After the search frame the prepare time stands at 0, here it reaches 0.5 and the target is
    // still whole; the next half second makes it 1.0 and the shot takes 30 from 100.
    board->updateUnitSkills(sniper.get(), 0.5f);
    EXPECT_FLOAT_EQ(target->getHealth(), 100);
    board->updateUnitSkills(sniper.get(), 0.5f);
    EXPECT_FLOAT_EQ(target->getHealth(), 70);
    EXPECT_EQ(skill->getPhase(), 2);
}

TEST_F(RadiusSkillTest, RageBoostsMaxTargetsPlusOneOfTheOwnersTypeForItsWholeDuration) {
    // The limit of maxtargets + 1 is 2 here, and the list begins with the rager, so the rager and
    // a are boosted and b is left out.
    auto rager = owner(R"(<rage radius="100" frequence="1" duration="3" rageRate="2" velocityRate="1.5" maxtargets="1"/>)");
    auto a = creep("a", Vec2(10, 0));
    auto b = creep("b", Vec2(20, 0));
    auto tower = plainUnit("tower", Unit::kTypeTower, Vec2(5, 0));
    board->addUnit(tower.get());
    // Default and current velocity are both set, so that the boosted speed has a known base: 10
    // times the rate of 1.5 gives the 15 expected below.
    for (auto* unit : {rager.get(), a.get(), b.get()}) {
        unit->getMover().setDefaultVelocity(10);
        unit->getMover().setVelocity(10);
        unit->getDamageParams().damageL = 4;
        unit->getDamageParams().damageR = 6;
        unit->getDamageParams().params[UnitDamageParams::kFire].rateL = 0.5f;
    }
    auto* rage = dynamic_cast<UnitSkillRage*>(rager->getSkills()[0].get());
    // One call of 1.1 s passes the frequence of 1 and starts the rage. Rates multiply: damage 4 to
    // 6 becomes 8 to 12, and the fire rate 0.5 becomes 1.
    board->updateUnitSkills(rager.get(), 1.1f);
    ASSERT_TRUE(rage->isRaging());
    EXPECT_EQ(count("initiator@owner"), 1);
    EXPECT_EQ(count("on_rage@owner"), 1);
    EXPECT_FLOAT_EQ(rager->getDamageParams().damageL, 8);
    EXPECT_FLOAT_EQ(a->getDamageParams().damageL, 8);
    EXPECT_FLOAT_EQ(a->getDamageParams().damageR, 12);
    EXPECT_FLOAT_EQ(a->getDamageParams().params[UnitDamageParams::kFire].rateL, 1);
    EXPECT_FLOAT_EQ(b->getDamageParams().damageL, 4);  // beyond maxtargets + 1
    // The speed holds through the per-frame slowdown step for the whole rage.
    for (int i = 0; i < 20; ++i) {
        // Only a is updated here, so its 2 seconds do not run down the rage, whose time passes
        // with the rager's skills.
        a->update(0.1f);
        EXPECT_FLOAT_EQ(a->getMover().getVelocity(), 15);
    }
    board->updateUnitSkills(rager.get(), 3);
    EXPECT_FALSE(rage->isRaging());
    EXPECT_EQ(count("on_rage_stop@owner"), 1);
    EXPECT_FLOAT_EQ(a->getDamageParams().damageL, 4);
    EXPECT_FLOAT_EQ(a->getVelocityFactor(), 1);
    // The factor is back at 1 as soon as the rage ends, but the mover's velocity is checked only
    // after an update, which works it out again from the default.
    a->update(0.1f);
    EXPECT_FLOAT_EQ(a->getMover().getVelocity(), 10);
}

TEST_F(RadiusSkillTest, RageWithMaxTargetsZeroChangesOneUnitAndARagersDeathGivesItBack) {
    auto rager = owner(R"(<rage radius="100" frequence="0" duration="10" rageRate="2" velocityRate="2" maxtargets="0"/>)");
    auto a = creep("a", Vec2(10, 0));
    rager->getMover().setDefaultVelocity(10);
    rager->getMover().setVelocity(10);
    rager->getDamageParams().damageL = 3;
    board->updateUnitSkills(rager.get(), 0.1f);
    EXPECT_EQ(count("on_rage@owner"), 1);  // the first of the list in range: the owner itself
    EXPECT_EQ(count("on_rage@a"), 0);
    EXPECT_FLOAT_EQ(rager->getDamageParams().damageL, 6);
    EXPECT_FLOAT_EQ(rager->getVelocityFactor(), 2);
    // The duration of 10 has hardly begun, so what gives the boost back is the death and not the
    // timer: damage returns from 6 to 3 and the factor from 2 to 1.
    rager->pushEvent(MachineUnit::kEventDie);
    rager->process();
    EXPECT_EQ(count("on_rage_stop@owner"), 1);
    EXPECT_FLOAT_EQ(rager->getDamageParams().damageL, 3);
    EXPECT_FLOAT_EQ(rager->getVelocityFactor(), 1);
}

TEST_F(RadiusSkillTest, RageStopPassesOverUnitsThatLeftTheBoard) {
    auto rager = owner(R"(<rage radius="100" frequence="0" duration="1" rageRate="2" velocityRate="2" maxtargets="5"/>)");
    auto a = creep("a", Vec2(10, 0));
    board->updateUnitSkills(rager.get(), 0.1f);
    EXPECT_FLOAT_EQ(a->getVelocityFactor(), 2);
    // The local pointer keeps a alive after it leaves the board. The ending rage restores only
    // units still on the board, so a keeps its factor of 2 while the rager's own stop event is
    // still recorded.
    board->removeUnit(a.get());
    board->updateUnitSkills(rager.get(), 1);
    EXPECT_FLOAT_EQ(a->getVelocityFactor(), 2);
    EXPECT_EQ(count("on_rage_stop@owner"), 1);
}

} // namespace

namespace {

TEST_F(RadiusSkillTest, RageRatesNotAboveZeroAreRefusedSoTheRageCanBeTakenBack) {
    // Cleared before the owner is made, because the rates are refused while its text is loaded;
    // one line for each of the two rates gives the count of 2.
    platform::Log::clear();
    auto rager = owner(R"(<rage radius="100" frequence="0" duration="1" rageRate="0" velocityRate="-2" maxtargets="0"/>)");
    EXPECT_EQ(logLinesWith("rage skill: rate"), 2);
    rager->getMover().setDefaultVelocity(10);
    rager->getMover().setVelocity(10);
    rager->getDamageParams().damageL = 3;
    auto* rage = dynamic_cast<UnitSkillRage*>(rager->getSkills()[0].get());
    board->updateUnitSkills(rager.get(), 0.1f);
    // Refusing the rates does not disable the skill: the rage still starts and ends. Had the rate
    // 0 been applied, the damage of 3 would have become 0, and no division could bring the 3 back.
    ASSERT_TRUE(rage->isRaging());
    board->updateUnitSkills(rager.get(), 1.0f);
    ASSERT_FALSE(rage->isRaging());
    EXPECT_FLOAT_EQ(rager->getDamageParams().damageL, 3);
    EXPECT_FLOAT_EQ(rager->getMover().getVelocity(), 10);
    EXPECT_FLOAT_EQ(rager->getVelocityFactor(), 1);
}

} // namespace
