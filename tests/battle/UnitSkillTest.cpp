// Unit skills: the "skills" reader, the board's running rule, timed event lists with their stop
// windows and counts, and the counter's two phases with the owner's shield and rage.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/skills/UnitSkillCounter.h"
#include "battle/skills/UnitSkillRateParameter.h"
#include "battle/skills/UnitSkillRunTasksByTime.h"
#include "tests/battle/BoardTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// A unit that stands in "stop" and walks on "move"; skills are appended to the text.
std::string unitText(const std::string& skills, const char* start = "stop") {
    // The record events leave lines such as "shield_on@owner", which is how the tests count a
    // counter's switches on and off. The transitions matter too: "stop" and "move" lead to each
    // other, so a stop window can halt the owner and send it on again.
    return std::string(R"(<unit name="owner" health="100">
  <machine_unit start_state=")") + start + R"(">
    <transitions>
      <stop move="move"/>
      <move stop="stop"/>
      <stop die="death"/>
      <move die="death"/>
      <stop seetarget="readyfire"/>
      <readyfire notarget="stop"/>
    </transitions>
  </machine_unit>
  <events>
    <event name="skill_activated_shield"><record id="shield_on"/></event>
    <event name="skill_deactivated_shield"><record id="shield_off"/></event>
    <event name="skill_activated_rage"><record id="rage_on"/></event>
    <event name="skill_deactivated_rage"><record id="rage_off"/></event>
  </events>
  <skills>)" + skills + R"(</skills>
</unit>)";
}

class UnitSkillTest : public BoardTest {
protected:
    // The skills are read while the unit is built, before the board is attached. A failed load
    // comes back as null for the caller to check.
    IntrusivePtr<Unit> owner(const std::string& skills, const char* start = "stop") {
        IntrusivePtr<Unit> unit = unitFromText<Unit>(unitText(skills, start).c_str());
        if (unit) unit->setBoard(board.get());
        return unit;
    }
    // Whole lines are compared, so the owner's name has to be part of the text, as in "run@owner".
    int count(const std::string& line) const {
        return static_cast<int>(std::count(records().begin(), records().end(), line));
    }
    static std::string state(Unit* unit) {
        return unit->getCurrentState() ? unit->getCurrentState()->getName() : "none";
    }
    // Walks the owner along a short route so that its machine is in "move".
    static void walk(Unit* unit) {
        unit->setRoute({Vec2(0, 0), Vec2(1000, 0)});
        unit->move();
    }
};

TEST_F(UnitSkillTest, TheSkillsElementBuildsKnownKindsInOrderAndPassesOverOthers) {
    auto unit = owner(R"(<runeventsbytime frequence="1" onlystate="move" unitskill="u" unitskilllevel="3"/>
        <whatever/><skillcounter time="2"/><rateparameter rate="0.5" parameter="cost"/>)");
    ASSERT_TRUE(unit);
    const auto& skills = unit->getSkills();
    // Four elements give three skills: the unknown one is dropped without leaving a gap, so the
    // indexes below follow the known elements in text order.
    ASSERT_EQ(skills.size(), 3u);
    EXPECT_TRUE(dynamic_cast<UnitSkillRunTasksByTime*>(skills[0].get()));
    EXPECT_EQ(skills[0]->getOnlyState(), "move");
    EXPECT_EQ(skills[0]->getUnitSkill(), "u");
    EXPECT_EQ(skills[0]->getUnitSkillLevel(), 3);
    EXPECT_EQ(skills[0]->getOwner(), unit.get());
    EXPECT_TRUE(dynamic_cast<UnitSkillCounter*>(skills[1].get()));
    auto* rate = dynamic_cast<UnitSkillRateParameter*>(skills[2].get());
    ASSERT_TRUE(rate);
    EXPECT_FLOAT_EQ(rate->getRate(), 0.5f);
    EXPECT_EQ(rate->getParameter(), "cost");
}

TEST_F(UnitSkillTest, ACounterWithoutAnOwnerFailsToLoad) {
    pugi::xml_document doc;
    doc.load_string(R"(<skillcounter time="1"/>)");
    // The counter refuses a null owner at load time, while the timed event list accepts the same
    // element without one.
    EXPECT_FALSE(UnitSkillCounter::create()->load(doc.document_element(), nullptr));
    EXPECT_TRUE(UnitSkillRunTasksByTime::create()->load(doc.document_element(), nullptr));
}

TEST_F(UnitSkillTest, AnActiveSkillFreezesTheUnitsOwnStep) {
    // A one-second stop window opened at once: the unit's queue is not processed meanwhile.
    auto unit = owner(R"(<runeventsbytime frequence="0.05" stopunit="yes" stopduration="1">
        <eventlist><record id="run"/></eventlist></runeventsbytime>)");
    walk(unit.get());
    ASSERT_EQ(state(unit.get()), "move");
    // The board asks for activity before running the skills: the executing frame is not held.
    unit->update(0.1f);
    EXPECT_EQ(count("run@owner"), 1);
    EXPECT_EQ(state(unit.get()), "stop");
    unit->pushEvent(MachineUnit::kEventDie);
    // Five frames make 0.5 seconds, half of the window, so the skill is active throughout.
    for (int i = 0; i < 5; ++i) unit->update(0.1f);
    EXPECT_EQ(state(unit.get()), "stop");  // "die" waits in the queue
    EXPECT_EQ(unit->getQueueSize(), 1u);
}

TEST_F(UnitSkillTest, FrequenceTwoWithAFrameOfTwoAndAHalfRunsOnceAndKeepsTheRemainder) {
    auto unit = owner(R"(<runeventsbytime frequence="2"><eventlist><record id="run"/><nosuchevent/></eventlist>
        <eventlistonstop><record id="after"/></eventlistonstop></runeventsbytime>)");
    auto* skill = dynamic_cast<UnitSkillRunTasksByTime*>(unit->getSkills()[0].get());
    // 2.5 passes the frequence of 2 once and leaves 0.5 on the timer. Without a stop window the
    // closing list runs in the same call, and the unknown event in the first list does not keep
    // "run" from running.
    board->updateUnitSkills(unit.get(), 2.5f);
    EXPECT_EQ(count("run@owner"), 1);
    EXPECT_EQ(count("after@owner"), 1);
    EXPECT_FLOAT_EQ(skill->getTimer(), 0.5f);
    // 0.5 + 1.5 is exactly 2, and the timer has to go past the frequence, not just reach it. The
    // next 0.1 does that.
    board->updateUnitSkills(unit.get(), 1.5f);
    EXPECT_EQ(count("run@owner"), 1);
    board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_EQ(count("run@owner"), 2);
}

TEST_F(UnitSkillTest, OnlyStatesGateTheTimer) {
    auto unit = owner(R"(<runeventsbytime frequence="1" onlystates="move,readyfire"><eventlist><record id="run"/></eventlist></runeventsbytime>)");
    // Three seconds in "stop" would be enough for several runs, but the timer stands still in a
    // state that is not listed.
    for (int i = 0; i < 30; ++i) board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_EQ(count("run@owner"), 0);
    walk(unit.get());
    // Eleven steps, not ten, because the total has to exceed 1 second.
    for (int i = 0; i < 11; ++i) board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_EQ(count("run@owner"), 1);
}

TEST_F(UnitSkillTest, TheStopWindowHoldsAWalkingOwnerThenWalksItOn) {
    auto unit = owner(R"(<runeventsbytime frequence="1" stopunit="yes" stopduration="1">
        <eventlist><record id="run"/></eventlist><eventlistonstop><record id="after"/></eventlistonstop></runeventsbytime>)");
    walk(unit.get());
    // Four steps of 0.25 add up to exactly 1, which is not yet past the frequence; the fifth step
    // executes.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(board->updateUnitSkills(unit.get(), 0.25f));
    EXPECT_EQ(count("run@owner"), 0);
    // The frame that passes the frequence executes and opens the window.
    EXPECT_FALSE(board->updateUnitSkills(unit.get(), 0.25f));
    EXPECT_EQ(count("run@owner"), 1);
    // "stop" is queued but not processed yet, as updateUnitSkills returned false on the executing
    // frame; hence the state is still "move".
    EXPECT_EQ(unit->getQueueSize(), 1u);
    EXPECT_EQ(state(unit.get()), "move");
    // A true result means that the window holds the unit. During those frames the skill call has
    // to process the queue itself, because the unit's own step is not run here.
    int activeFrames = 0;
    while (board->updateUnitSkills(unit.get(), 0.25f)) ++activeFrames;
    EXPECT_EQ(activeFrames, 4);  // 1 second of window frames, the last one closing it
    EXPECT_EQ(count("after@owner"), 1);
    EXPECT_EQ(count("run@owner"), 1);
    EXPECT_EQ(state(unit.get()), "move");  // "stop" then "move" were processed
    EXPECT_EQ(unit->getQueueSize(), 0u);
}

TEST_F(UnitSkillTest, AStandingOwnerGetsNeitherStopNorMove) {
    auto unit = owner(R"(<runeventsbytime frequence="0.5" stopunit="yes" stopduration="0.5">
        <eventlistonstop><record id="after"/></eventlistonstop></runeventsbytime>)");
    // Two seconds hold several windows, and the closing list does run. No "stop" is sent to an
    // owner that is not walking and so no "move" either, which would set a standing unit off.
    for (int i = 0; i < 20; ++i) board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_EQ(unit->getQueueSize(), 0u);
    EXPECT_EQ(state(unit.get()), "stop");
    EXPECT_GE(count("after@owner"), 1);
}

TEST_F(UnitSkillTest, WaitExecutionNoRunsTheWindowWithoutFreezingTheUnit) {
    auto unit = owner(R"(<runeventsbytime frequence="0.5" stopunit="yes" stopduration="1" waitexecution="no">
        <eventlist><record id="run"/></eventlist></runeventsbytime>)");
    walk(unit.get());
    // The result stays false even inside the window, so the unit's own step goes on. At 0.8
    // seconds the window opened just after 0.5 is still open, so no "move" has joined the queued
    // "stop".
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(board->updateUnitSkills(unit.get(), 0.1f));
    EXPECT_EQ(count("run@owner"), 1);
    EXPECT_EQ(unit->getQueueSize(), 1u);  // "stop" queued for the unit's own step
    unit->update(0.1f);
    EXPECT_EQ(state(unit.get()), "stop");
}

TEST_F(UnitSkillTest, CountTwoExecutesTwiceAndLaterFinishesStillWalkOn) {
    auto unit = owner(R"(<runeventsbytime frequence="0.5" stopunit="yes" stopduration="0.2" count="2">
        <eventlist><record id="run"/></eventlist><eventlistonstop><record id="after"/></eventlistonstop></runeventsbytime>)");
    auto* skill = dynamic_cast<UnitSkillRunTasksByTime*>(unit->getSkills()[0].get());
    walk(unit.get());
    for (int i = 0; i < 60; ++i) {
        board->updateUnitSkills(unit.get(), 0.1f);
        // Outside the window frames nothing in this loop processes the queue, so it is done by
        // hand, as the unit's own step would do it.
        if (unit->getQueueSize() != 0) unit->process();
    }
    EXPECT_EQ(count("run@owner"), 2);
    EXPECT_EQ(skill->getCount(), 0);
    // The count limits the runs of the main list and stops at 0. The windows go on opening and
    // closing after that, so the closing list runs more than twice and the owner still ends up
    // walking.
    EXPECT_GT(count("after@owner"), 2);
    EXPECT_EQ(state(unit.get()), "move");
}

TEST_F(UnitSkillTest, AShieldAfterThreeHitsHalvesDamageForFiveSeconds) {
    // Here damage="3" counts hits, not points of damage: each hit takes 10, and the third is what
    // raises the shield.
    auto unit = owner(R"(<skillcounter damage="3" timeactive="5" skilltype="shield" skillvalue="0.5"/>)");
    auto attacker = Unit::create();
    attacker->setName("attacker");
    // Equal left and right ends of the damage range make every hit the same, so differences in
    // health can be compared exactly.
    attacker->getDamageParams().damageL = attacker->getDamageParams().damageR = 10;
    auto hit = [&] {
        const float before = unit->getHealth();
        Unit::applyDamage(unit.get(), 1, attacker.get(), false);
        return before - unit->getHealth();
    };
    EXPECT_FLOAT_EQ(hit(), 10);
    EXPECT_FLOAT_EQ(hit(), 10);
    EXPECT_EQ(count("shield_on@owner"), 0);
    // The third hit still costs the full 10, because the shield comes up after the damage is
    // taken.
    EXPECT_FLOAT_EQ(hit(), 10);
    EXPECT_EQ(count("shield_on@owner"), 1);
    EXPECT_FLOAT_EQ(hit(), 5);  // a fourth hit changes no phase
    EXPECT_FLOAT_EQ(unit->getDamageTakenFactor(), 0.5f);
    for (int i = 0; i < 49; ++i) board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_EQ(count("shield_off@owner"), 0);
    // 49 steps make 4.9 seconds; the extra 0.01 puts the total clearly past 5, whatever rounding
    // the repeated 0.1 has gathered.
    board->updateUnitSkills(unit.get(), 0.11f);
    EXPECT_EQ(count("shield_off@owner"), 1);
    EXPECT_FLOAT_EQ(hit(), 10);
}

TEST_F(UnitSkillTest, TheOtherWaitingBlockKeepsItsCountForTheNextWaitingPhase) {
    auto unit = owner(R"(<skillcounter time="10" damage="2" timeactive="1" skilltype="rage" skillvalue="2"/>)");
    auto* counter = dynamic_cast<UnitSkillCounter*>(unit->getSkills()[0].get());
    // Two limits wait side by side here, 10 seconds or 2 hits. Four seconds are counted before the
    // hits end the wait.
    board->updateUnitSkills(unit.get(), 4);
    counter->onDamage(1);
    counter->onDamage(1);
    EXPECT_TRUE(counter->getActive());
    EXPECT_FLOAT_EQ(unit->getDamageRate(), 2);
    board->updateUnitSkills(unit.get(), 1);
    EXPECT_FALSE(counter->getActive());
    EXPECT_FLOAT_EQ(unit->getDamageRate(), 1);
    EXPECT_EQ(count("rage_on@owner"), 1);
    EXPECT_EQ(count("rage_off@owner"), 1);
    // The 4 seconds from the first wait still count and the active second does not: 4 + 5.9 is
    // short of 10, and the last 0.1 completes it.
    board->updateUnitSkills(unit.get(), 5.9f);
    EXPECT_FALSE(counter->getActive());
    board->updateUnitSkills(unit.get(), 0.1f);
    EXPECT_TRUE(counter->getActive());
}

TEST_F(UnitSkillTest, ATimedShieldComesBackOnlyAfterAnotherFullWait) {
    auto unit = owner(R"(<skillcounter time="10" timeactive="2" skilltype="shield" skillvalue="0.5"/>)");
    auto* counter = dynamic_cast<UnitSkillCounter*>(unit->getSkills()[0].get());
    ASSERT_TRUE(counter);
    auto wait = [&](int halfSeconds) {
        for (int i = 0; i < halfSeconds; ++i) board->updateUnitSkills(unit.get(), 0.5f);
    };
    wait(19);
    EXPECT_FALSE(counter->getActive());
    // 20 steps of 0.5 make exactly 10, since 0.5 has no rounding error. Reaching the limit is
    // enough here, unlike the frequence of a timed event list, which has to be passed.
    wait(1);
    EXPECT_TRUE(counter->getActive());
    // Four half seconds use up the active time of 2, and the limit that started the phase begins
    // again from nothing.
    wait(4);
    EXPECT_FALSE(counter->getActive());
    EXPECT_EQ(count("shield_off@owner"), 1);
    // The whole ten seconds again, not what was left of the first wait.
    wait(19);
    EXPECT_FALSE(counter->getActive());
    EXPECT_EQ(count("shield_on@owner"), 1);
    wait(1);
    EXPECT_TRUE(counter->getActive());
    EXPECT_EQ(count("shield_on@owner"), 2);
}

TEST_F(UnitSkillTest, ACounterWithoutLimitsWaitsForGood) {
    auto unit = owner(R"(<skillcounter skilltype="shield" skillvalue="0"/>)");
    auto* counter = dynamic_cast<UnitSkillCounter*>(unit->getSkills()[0].get());
    // A hundred seconds and ten hits go by: with neither time nor damage set, there is no limit
    // that could end the wait.
    for (int i = 0; i < 10; ++i) {
        board->updateUnitSkills(unit.get(), 10);
        counter->onDamage(1);
    }
    EXPECT_FALSE(counter->getActive());
    // The factor stays 1 although the skill value is 0: the value is applied in the active phase,
    // not on loading.
    EXPECT_FLOAT_EQ(unit->getDamageTakenFactor(), 1);
}

} // namespace
