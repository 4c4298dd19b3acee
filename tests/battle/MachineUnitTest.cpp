// The unit's state machine: transitions from the file, timed states, the readyfire shot cycle.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Drives units built from inline XML through their state machine and checks the state, the shots
// and the recorded events that each step leaves. Events come from the test, from a new target or
// from a state's own timer; they wait in a queue until process() or the next update() takes them,
// so a timed state is left one update after its time runs out. The text below is shared by several
// tests. Its table also holds rows that must not take effect: an unknown event, an unknown source
// state, an unknown destination, and a second row for readyfire and charge.
const char* kGunner = R"(
<unit name="gunner">
  <machine_unit start_state="sleep">
    <transitions>
      <sleep seetarget="readyfire"/>
      <readyfire charge="charging"/>
      <readyfire charge="sleep"/>
      <readyfire notarget="sleep"/>
      <charging ready="readyfire"/>
      <sleep bogus="readyfire"/>
      <nowhere ready="sleep"/>
      <sleep ready="nowhere"/>
      <sleep relax="cocking"/>
      <cocking ready="relaxation"/>
      <relaxation sleep="waittarget"/>
      <waittarget relax="sleep"/>
    </transitions>
    <params>
      <state_readyfire delay="0.5" charge_volume="3"/>
      <state_charging duration="0.25"/>
    </params>
  </machine_unit>
  <events>
    <event name="on_sleep"><record id="on_sleep"/></event>
    <event name="on_readyfire"><record id="on_readyfire"/></event>
    <event name="on_charging"><record id="on_charging"/></event>
  </events>
</unit>)";

class MachineUnitTest : public BattleTest {
protected:
    // A unit whose start state is unknown has no current state at all, so null is turned into
    // "none" instead of being dereferenced.
    std::string state(Unit* unit) { return unit->getCurrentState() ? unit->getCurrentState()->getName() : "none"; }
    // Compares the whole line, id and unit name together, so "on_sleep@gunner" is not matched by
    // another unit's record.
    int count(const std::string& line) { return static_cast<int>(std::count(records().begin(), records().end(), line)); }
};

// No update() runs here: the start state is entered, and its event fired, while the text is being
// loaded.
TEST_F(MachineUnitTest, StartStateIsEnteredOnceByLoading) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    ASSERT_TRUE(unit);
    EXPECT_EQ(state(unit.get()), "sleep");
    EXPECT_EQ(count("on_sleep@gunner"), 1);
}

TEST_F(MachineUnitTest, ChargeOfThreeFiresAtZeroHalfAndOneThenCharges) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    auto target = Unit::create();
    // Giving a target is enough to leave "sleep": the state is already "readyfire" before the
    // first update.
    unit->setTargets({target});
    ASSERT_EQ(state(unit.get()), "readyfire");

    // An eighth of a second is exact in binary, so the sums below reach 0.5, 1.0 and 1.5 without
    // rounding and the timer runs out on a known update.
    const float dt = 0.125f;
    float elapsed = 0;
    std::vector<float> shotTimes;
    float chargingAt = -1;
    for (int i = 0; i < 24; ++i) {
        elapsed += dt;
        const size_t before = unit->shots.size();
        unit->update(dt);
        if (unit->shots.size() > before) shotTimes.push_back(elapsed);
        // The guard keeps the first time only; later updates spent in "charging" must not
        // overwrite it.
        if (chargingAt < 0 && state(unit.get()) == "charging") chargingAt = elapsed;
    }
    // The first shot on the first update, then one every delay, the timer's remainder kept.
    ASSERT_GE(shotTimes.size(), 3u);
    EXPECT_FLOAT_EQ(shotTimes[0], 0.125f);
    EXPECT_FLOAT_EQ(shotTimes[1], 0.5f);
    EXPECT_FLOAT_EQ(shotTimes[2], 1.0f);
    EXPECT_EQ(std::vector<int>(unit->shots.begin(), unit->shots.begin() + 3), (std::vector<int>{0, 1, 2}));
    // "charge" is queued when the timer runs out again at 1.5 s and taken on the next update;
    // the first transition given for (readyfire, charge) is the one used.
    EXPECT_FLOAT_EQ(chargingAt, 1.625f);
    EXPECT_EQ(count("on_charging@gunner"), 1);
    // After charging the volume is whole again and the cycle starts over.
    EXPECT_EQ(shotTimes.size(), 6u);
    // The 24 updates cover 3 seconds. The second volley also takes three shots, the last with
    // index 2, which spends the volume. Its wait is not yet over, so "charging" has been entered
    // only once.
    EXPECT_EQ(unit->getChargesLeft(), 0);
    EXPECT_EQ(unit->shots.back(), 2);
}

TEST_F(MachineUnitTest, EventsWithoutTransitionAreDroppedAndUnknownNamesIgnored) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    // "sleep" has no row for this event. One process() call must empty the queue of both events,
    // since an event left waiting could fire later from a different state.
    unit->pushEvent(MachineUnit::kEventDie);
    unit->pushEvent(MachineUnit::kEventReady);   // "sleep ready=nowhere" was ignored
    unit->process();
    EXPECT_EQ(state(unit.get()), "sleep");
    EXPECT_EQ(unit->getQueueSize(), 0u);
}

// Neither "cocking" nor "relaxation" has a params entry, so both run with no duration. Each still
// takes its own update, because the event that ends it is queued and only taken on the following
// one.
TEST_F(MachineUnitTest, MissingDurationsEndTimedStatesOnTheirFirstUpdate) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    unit->pushEvent(MachineUnit::kEventRelax);
    unit->process();
    ASSERT_EQ(state(unit.get()), "cocking");
    unit->update(0.01f);   // cocking ends, "ready" queued
    unit->update(0.01f);   // -> relaxation, which ends at once
    EXPECT_EQ(state(unit.get()), "relaxation");
    unit->update(0.01f);   // -> waittarget
    EXPECT_EQ(state(unit.get()), "waittarget");
}

TEST_F(MachineUnitTest, ReadyfireWithoutTargetGivesUpUnlessHavetargetIsOff) {
    const char* text = R"(
<unit name="blind">
  <machine_unit start_state="readyfire">
    <transitions><readyfire notarget="sleep"/></transitions>
    <params><state_readyfire delay="0.5" charge_volume="2" havetarget="%s"/></params>
  </machine_unit>
</unit>)";
    char buffer[512];
    // The text is the format string itself, so any other percent sign added to it would be read as
    // a conversion.
    std::snprintf(buffer, sizeof buffer, text, "yes");
    auto seeking = unitFromText<ProbeUnit>(buffer, "probeunit");
    // Two updates are needed: the first finds no target and queues "notarget", the second takes it
    // and moves to "sleep".
    seeking->update(0.1f);
    seeking->update(0.1f);
    EXPECT_TRUE(seeking->shots.empty());
    EXPECT_EQ(state(seeking.get()), "sleep");

    std::snprintf(buffer, sizeof buffer, text, "no");
    auto blind = unitFromText<ProbeUnit>(buffer, "probeunit");
    EXPECT_FALSE(blind->getHaveTarget());
    // Six steps reach about 0.6 s: shot 0 comes on the first, shot 1 around 0.5 s. The wait that
    // would end in "charge" lasts until about 1.0 s, so the state is still "readyfire".
    for (int i = 0; i < 6; ++i) blind->update(0.1f);
    EXPECT_EQ(blind->shots, (std::vector<int>{0, 1}));
    EXPECT_EQ(state(blind.get()), "readyfire");
}

TEST_F(MachineUnitTest, PushEventCallbackQueuesWithoutProcessing) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    auto relax = unit->getCallbackByDescription("push_event:relax");
    ASSERT_TRUE(relax);
    relax(nullptr);
    EXPECT_EQ(state(unit.get()), "sleep");
    EXPECT_EQ(unit->getQueueSize(), 1u);
    unit->process();
    EXPECT_EQ(state(unit.get()), "cocking");

    // An unknown event name still yields a callable that queues nothing, while a description of
    // another kind, as in the last check, yields an empty callback.
    auto unknown = unit->getCallbackByDescription("push_event:nosuchevent");
    ASSERT_TRUE(unknown);
    unknown(nullptr);
    EXPECT_EQ(unit->getQueueSize(), 0u);
    EXPECT_FALSE(unit->getCallbackByDescription("runevent:x"));
}

TEST_F(MachineUnitTest, UnknownStartStateLeavesNoStateAndIsLogged) {
    auto unit = unitFromText<ProbeUnit>(R"(<unit><machine_unit start_state="flying"/></unit>)", "probeunit");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->getCurrentState(), nullptr);
    // Updating a unit without a state has to be harmless, as loading succeeds despite the bad
    // name.
    unit->update(0.1f);
    EXPECT_TRUE(loadertest::logged("no state named [flying]"));
}

TEST_F(MachineUnitTest, AnActiveSkillHoldsTheMachineAndTheEffects) {
    auto unit = unitFromText<ProbeUnit>(kGunner, "probeunit");
    auto board = makeIntrusive<RecordingBoard>();
    unit->setBoard(board.get());
    unit->getDamageParams().states[UnitDamageParams::kFire] = {1.0f, 2.0f, 2.0f};
    unit->setHealth(10);
    // Queued before the skill becomes active: the event has to survive the held update and be
    // taken by the first free one.
    unit->pushEvent(MachineUnit::kEventRelax);
    board->skillActive = true;
    unit->update(0.5f);
    EXPECT_EQ(state(unit.get()), "sleep");
    EXPECT_EQ(unit->getHealth(), 10);
    board->skillActive = false;
    unit->update(0.5f);
    EXPECT_EQ(state(unit.get()), "cocking");
    // One point is lost for the free half second. The held half second is not made up afterwards,
    // or the health would be 8.
    EXPECT_EQ(unit->getHealth(), 9);
}

} // namespace

namespace {

TEST_F(MachineUnitTest, WaitTargetThatMovesBackIntoItselfDoesNotRecurseForever) {
    // Leaving "waittarget" moves at once; a move that leads back into "waittarget" would leave it
    // again from inside the same call, without end.
    auto unit = unitFromText<ProbeUnit>(R"(<unit name="w">
      <machine_unit start_state="waittarget">
        <transitions><waittarget relax="waittarget"/><waittarget move="waittarget"/></transitions>
        <params><state_waittarget duration="0.1"/></params>
      </machine_unit>
      <events><event name="on_waittarget_finish"><record id="finish"/></event></events></unit>)", "probeunit");
    ASSERT_TRUE(unit);
    // Each step of 0.2 s outlasts the state's 0.1 s, so every update finishes it at least once;
    // that gives the lower bound of 5 below.
    for (int i = 0; i < 5; ++i) unit->update(0.2f);
    EXPECT_EQ(state(unit.get()), "waittarget");
    // A few turns of the loop per frame, never an endless one.
    EXPECT_GE(count("finish@w"), 5);
    EXPECT_LE(count("finish@w"), 50);
}

} // namespace
