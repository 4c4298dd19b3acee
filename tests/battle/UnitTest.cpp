// The unit: loading order, the property table, upgrades' relative values, gears, walking a
// route with its turn events and z order, death, health and the indicator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/SpriteFrame.h"
#include "framework/services/ImageManager.h"
#include "profile/ScoreCounter.h"
#include "base/Application.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "battle/units/UnitFiles.h"
#include "framework/loader/ActionBuilder.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Events in unit xml write lines of the form "id@unit name" into records(), so a record "rotate"
// in unit "c" reads "rotate@c". Both helpers search that list, which is why tests clear it once
// loading has filled it with lines they don't want.
class UnitTest : public BattleTest {
protected:
    int count(const std::string& line) { return static_cast<int>(std::count(records().begin(), records().end(), line)); }
    // Gives records().size() for an absent line, not an error. An order check of two lines would
    // therefore pass when the later one is missing, so check count() of both first.
    size_t indexOf(const std::string& line) {
        return static_cast<size_t>(std::find(records().begin(), records().end(), line) - records().begin());
    }
};

TEST_F(UnitTest, LoadingStartsTheMachineBeforeOnCreateAndHidesTheIndicator) {
    IntrusivePtr<Unit> tower = loadUnit("tower_gun");
    ASSERT_TRUE(tower);
    EXPECT_EQ(count("on_sleep@tower_gun"), 1);
    EXPECT_EQ(count("on_create@tower_gun"), 1);
    // The state machine has entered its sleep state, and run that state's event, by the time
    // on_create runs. An on_create list can rely on a started machine.
    EXPECT_LT(indexOf("on_sleep@tower_gun"), indexOf("on_create@tower_gun"));
    // max armour is taken after the card level's "addarmor".
    EXPECT_EQ(tower->getMaxArmor(), tower->getArmor());

    IntrusivePtr<Unit> walker = loadUnit("walker");
    ASSERT_TRUE(walker);
    ASSERT_NE(walker->getHealthIndicator(), nullptr);
    // The walker is at full health, so there is nothing to show yet. The indicator exists but
    // stays hidden until health drops below full or armour is worn.
    EXPECT_FALSE(walker->getHealthIndicator()->isVisible());
    EXPECT_TRUE(walker->hasHealthProperty());
    EXPECT_FALSE(Unit::create()->hasHealthProperty());
}

TEST_F(UnitTest, PropertyTable) {
    auto unit = unitFromText(R"(<unit name="probe" radius="50" mulradius="2" addradius="5" health="30"
        velocity="40" unittype="tower" targettypes="creep,hero" allowtargets="sky,sea" unitlayer=""
        maxtargets="3" lifecost="2" firevolume="3" allowmenu="no" cardname="card_x" exp="1.5"
        critical_probability="0.25" turnonattack="false" additionalzorder="4" maxlevel="3"/>)");
    ASSERT_TRUE(unit);
    // 50 * 2 + 5 = 105. The multiplier acts before the addition; the other order would give (50 +
    // 5) * 2 = 110.
    EXPECT_EQ(unit->getRadius(), 105);
    EXPECT_EQ(unit->getHealth(), 30);
    EXPECT_EQ(unit->getMaxHealth(), 30);
    EXPECT_EQ(unit->getFullHealth(), 30);
    EXPECT_EQ(unit->getMover().getVelocity(), 40);
    EXPECT_EQ(unit->getMover().getDefaultVelocity(), 40);
    EXPECT_EQ(unit->getUnitType(), 2);
    // Target types are bits joined with "or", so a comma list becomes one mask, here 17. The
    // allowed targets below work the same way: "sky,sea" is 2 | 4 = 6.
    EXPECT_EQ(unit->getTargetTypes(), 1 | 16);
    EXPECT_EQ(unit->getAllowTargets(), 2 | 4);
    EXPECT_EQ(unit->getUnitLayer(), 7);
    EXPECT_EQ(unit->getMaxTargets(), 3);
    EXPECT_EQ(unit->getLifeCost(), 2);
    EXPECT_EQ(unit->getChargeVolume(), 3);
    // The fire volume also fills the charges, so a freshly loaded unit starts with all 3.
    EXPECT_EQ(unit->getChargesLeft(), 3);
    // The attribute is written as allowmenu but stored under the key "showmenu"; a reader that
    // asks for "allowmenu" would not find it here.
    EXPECT_EQ(unit->getParamCollection().get("showmenu", ""), "no");
    EXPECT_EQ(unit->getCardName(), "card_x");
    EXPECT_EQ(unit->getExp(), 1.5f);
    EXPECT_EQ(unit->getCriticalProbability(), 0.25f);
    EXPECT_FALSE(unit->getTurnOnAttack());
    EXPECT_EQ(unit->getAdditionalZOrder(), 4);
    EXPECT_EQ(unit->getMaxLevel(), 3);

    // Later values: target types add up, allowed targets are replaced.
    EXPECT_TRUE(unit->setProperty("targettypes", "tower"));
    EXPECT_EQ(unit->getTargetTypes(), 1 | 16 | 2);
    EXPECT_TRUE(unit->setProperty("allowtargets", "earth"));
    EXPECT_EQ(unit->getAllowTargets(), 1);
    unit->setProperty("unitlayer", "lava");
    EXPECT_EQ(unit->getUnitLayer(), 1);
    unit->setProperty("unittype", "Tower");
    // Type names are matched with case: "tower" gave 2 above, "Tower" gives another value.
    EXPECT_EQ(unit->getUnitType(), 352);
    // False means that the unit takes no property of this name. The walking speed is "velocity",
    // and "speed" is not an alias for it.
    EXPECT_FALSE(unit->setProperty("speed", "4"));
    EXPECT_TRUE(unit->setProperty("addfiredelay", "4"));
    EXPECT_TRUE(unit->setProperty("damage", "2-3"));
    EXPECT_EQ(unit->getDamageParams().damageR, 3);

    // The rate scales current and full health, 30 * 0.5 = 15, but leaves the maximum at 30. Code
    // that needs the health this unit really started with must read getFullHealth().
    unit->setHealthRate(0.5f);
    EXPECT_EQ(unit->getHealth(), 15);
    EXPECT_EQ(unit->getFullHealth(), 15);
    EXPECT_EQ(unit->getMaxHealth(), 30);
}

// With no cardname attribute the unit's own name stands in, which is how a tower finds its card.
// In the property table test the explicit "card_x" wins over the name "probe".
TEST_F(UnitTest, NodeNameIsTheCardNameWithoutCardname) {
    auto unit = unitFromText(R"(<unit name="tower_gun"/>)");
    EXPECT_EQ(unit->getCardName(), "tower_gun");
}

TEST_F(UnitTest, BulletsAndAuthoringErrors) {
    // The boxes are kept in one list for the whole process. Without this, messages left by an
    // earlier test could satisfy the searches at the end.
    platform::app::clearMessageBoxes();
    auto unit = unitFromText(R"(<unit bullet_params="45,10,20x35|135,-10,-20x35" bullet_params0="x">
        <bullets filename="ini/units/bullet.xml"><b params="45,1"/></bullets>
        <extraproperties/></unit>)");
    // Authoring errors are reported in message boxes but do not fail the load; the unit and its
    // bullet table are still built.
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->getBulletPath(), "ini/units/bullet.xml");
    const auto& table = unit->getBulletTable();
    ASSERT_EQ(table.size(), 2u);
    // Entries are split at "|" and keyed by their first number, the angle. "45,10,20x35" becomes
    // rotation 10 and offset (20, 35) under 45. The <b> child with "45,1" is added to the same key
    // instead of replacing it, so 45 holds two bullets and 135 one.
    ASSERT_EQ(table.at(45).size(), 2u);
    EXPECT_EQ(table.at(45)[0].rotation, 10);
    EXPECT_EQ(table.at(45)[0].offset, Vec2(20, 35));
    // The <b> entry gives no third part, so its offset stays at zero.
    EXPECT_EQ(table.at(45)[1].offset, Vec2(0, 0));
    EXPECT_EQ(table.at(135)[0].offset, Vec2(-20, 35));
    const auto& boxes = platform::app::messageBoxes();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Unit xml loading: use new style"), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "load xml: extra properties for units not use.\nPlease remove xmlNode with tag: extraproperties"),
              boxes.end());
}

TEST_F(UnitTest, FireDelayRetimesTheFireAnimations) {
    // The frames must be in the image manager before the unit is read, since its actions look them
    // up by the "u::" prefix while they are built.
    ImageManager::shared().loadPlist("u/frames.plist", "u");
    auto unit = unitFromText(R"(<unit><actions>
        <action name="animate_fire045" value="Animate[0.4,[folder:u::,indexes:f.png,1:4]]"/>
        <action name="animate_fire315" value="Animate[0.2,[folder:u::,indexes:f.png,1:2]]"/>
        <action name="animate_idle135" value="Animate[0.4,[folder:u::,indexes:f.png,1:4]]"/></actions></unit>)");
    auto animate = [&](const char* name) { return dynamic_cast<Animate*>(unit->getAction(name).get()); };
    ASSERT_NE(animate("animate_fire045"), nullptr);
    unit->setProperty("firedelay", "2");
    // The delay becomes the length of the whole animation, whatever length the xml gave: 0.4 turns
    // into 2 here.
    EXPECT_FLOAT_EQ(animate("animate_fire045")->getDuration(), 2);
    // The two frames of this animation share the 2 seconds, so each one lasts 1. The time per
    // frame depends on the frame count, while the total is the same for both fire animations.
    EXPECT_FLOAT_EQ(animate("animate_fire315")->getAnimation()->getDelayPerUnit(), 1);
    // Divided, not multiplied.
    unit->setProperty("mulfiredelay", "2");
    // 2 / 2 = 1: a larger mulfiredelay makes the unit fire faster. The fire animations are timed
    // again at once, as the next check shows.
    EXPECT_FLOAT_EQ(unit->getReadyFireDelay(), 1);
    EXPECT_FLOAT_EQ(animate("animate_fire045")->getDuration(), 1);
    unit->setProperty("charging", "0.8");
    EXPECT_FLOAT_EQ(unit->getChargingDuration(), 0.8f);
    // Charging retimes the idle animations and leaves the fire ones alone: idle goes from 0.4 to
    // 0.8, fire stays at 1.
    EXPECT_FLOAT_EQ(animate("animate_idle135")->getDuration(), 0.8f);
    EXPECT_FLOAT_EQ(animate("animate_fire045")->getDuration(), 1);
}

TEST_F(UnitTest, GenerateGearsPaysTheCountAndSetsTheMacro) {
    auto unit = unitFromText(R"(<unit generate_gears_count="5" addgenerate_gears_count="2" generate_gears=""/>)");
    // The generate_gears attribute pays during loading, and it pays the finished sum 5 + 2 = 7,
    // not the bare count of 5.
    EXPECT_EQ(ScoreCounter::shared().getScore(0), 7);
    EXPECT_EQ(xmlLoader::substituteMacroses("##generate_gears_count##"), "7");
    unit->generateGears();
    // A second call pays the full count again, 7 + 7 = 14. Nothing remembers that the gears were
    // already paid, so callers decide how often it happens.
    EXPECT_EQ(ScoreCounter::shared().getScore(0), 14);
}

TEST_F(UnitTest, CreepWalksItsRouteWithTurnEventsZOrderAndSound) {
    IntrusivePtr<Unit> creep = loadUnit("walker");
    ASSERT_TRUE(creep);
    auto board = makeIntrusive<RecordingBoard>();
    RecordingBattleView view;
    board->setView(&view);
    creep->setBoard(board.get());
    // The position has to be set before the route, because setRoute compares the route with where
    // the unit stands.
    creep->setPosition(Vec2(0, 0));
    // A spawn in the middle of the route walks on from where it stands.
    creep->setRoute({Vec2(-50, 0), Vec2(0, 0), Vec2(100, 0), Vec2(100, -100)});
    // The point (-50, 0) lies behind the creep and is dropped. The rest of the walk is (0, 0),
    // (100, 0), (100, -100).
    EXPECT_EQ(creep->getMover().getRoute().size(), 3u);
    records().clear();
    creep->pushEvent(MachineUnit::kEventMove);
    // The limit of 300 steps, 15 seconds of game time, keeps a creep that never arrives from
    // hanging the test. The assertion below then reports it.
    for (int i = 0; i < 300 && !creep->getRouteFinished(); ++i) creep->update(0.05f);
    ASSERT_TRUE(creep->getRouteFinished());
    // One rotate event per change of direction, not one per step: the leg to the right faces 315
    // and the leg down faces 135.
    EXPECT_EQ(records(), (std::vector<std::string>{"on_move@walker", "on_rotate315@walker", "on_rotate135@walker"}));
    // Arrival is checked with a tolerance, since a creep moves in steps and need not stand exactly
    // on the last point.
    EXPECT_NEAR(creep->getPositionX(), 100, 6);
    EXPECT_NEAR(creep->getPositionY(), -100, 6);
    // Minus y puts units lower on the screen in front of those above them: near y = -100 the z
    // order is about 100.
    EXPECT_EQ(creep->getLocalZOrder(), static_cast<int>(-creep->getPositionY()));
    // The mover reports the end of the route first; the machine goes to "stop" in the following
    // update. Code that looks only at the state sees the arrival one step late.
    creep->update(0.05f);
    EXPECT_EQ(creep->getCurrentState()->getName(), "stop");
    EXPECT_EQ(records().back(), "on_stop@walker");
    // The looping walk sound starts with the move state and is stopped by its id when the creep
    // leaves that state. A missed stop would leave the loop playing.
    EXPECT_EQ(view.lines(), (std::vector<std::string>{"play_sound audio/walk.mp3 loop", "stop_sound 1"}));
}

TEST_F(UnitTest, OnlyMovingCreepsTurnAndSkyUnitsDrawAbove) {
    auto creep = unitFromText(R"(<unit name="c" unittype="creep" velocity="0">
        <mover><params><allowangles value="45,135"/></params></mover>
        <events><event name="on_rotate"><record id="rotate"/></event></events></unit>)");
    auto target = Unit::create();
    // The target is down and to the left of the creep, and later stands in the same direction from
    // the tower. The difference in turning therefore comes from the units and not from the angle.
    target->setPosition(Vec2(-10, -10));
    creep->setTargets({target});
    creep->update(0.1f);
    // A creep with velocity 0 does not turn towards its target, even though it has an on_rotate
    // event and allowed angles.
    EXPECT_EQ(count("rotate@c"), 0);

    auto tower = unitFromText(R"(<unit name="t" unittype="tower" unitlayer="sky" additionalzorder="5">
        <mover><params><allowangles value="45,135"/></params></mover>
        <machine_unit start_state="stop"/>
        <events><event name="turn_135"><record id="turn_135"/></event></events></unit>)");
    tower->setPosition(Vec2(0, 300));
    target->setPosition(Vec2(-10, 290));
    tower->setTargets({target});
    tower->update(0.1f);
    EXPECT_EQ(count("turn_135@t"), 1);
    EXPECT_EQ(tower->getFacingAngle(), 135);
    // By the rule for ground units this would be -300 + 5 = -295. The sky layer ignores y and
    // lifts the unit to 9005, the additional z order included, so it draws over units on the
    // ground.
    EXPECT_EQ(tower->getLocalZOrder(), 9005);
}

// A position off every map (a route set by code, a physics push) still gives a z order in
// range: infinities stop at +-1e9 with the additional z order, NaN draws at 0.
TEST_F(UnitTest, ZOrderFromAPositionOffEveryMapStaysInRange) {
    auto unit = unitFromText(R"(<unit name="u" unittype="creep" additionalzorder="7"/>)");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float y;
        int z;
    } cases[] = {{inf, -1000000000}, {-inf, 1000000000}, {std::nanf(""), 0}, {-3e9f, 1000000000}, {20, -13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // A route of one point places the unit there at once, and the z order follows without an
        // update.
        unit->getMover().setRoute({Vec2(0, c.y)});
        EXPECT_EQ(unit->getLocalZOrder(), c.z);
    }
}

TEST_F(UnitTest, DeathRunsItsListsAndTheBoardRemovesTheUnitWhenItEnds) {
    IntrusivePtr<Unit> creep = loadUnit("walker");
    auto board = makeIntrusive<RecordingBoard>();
    creep->setBoard(board.get());
    creep->setRoute({Vec2(0, 0), Vec2(0, -100)});
    creep->pushEvent(MachineUnit::kEventMove);
    // The creep needs a facing before it dies, because the death list is picked by angle:
    // on_die135 runs only since it was walking down.
    creep->update(0.1f);   // walking down faces 135
    records().clear();
    creep->pushEvent(MachineUnit::kEventStop);
    // Both events wait in the queue and the single update below handles them in order, so the unit
    // passes through stop into death within one step.
    creep->pushEvent(MachineUnit::kEventDie);
    creep->update(0.1f);
    EXPECT_EQ(creep->getCurrentState()->getName(), "death");
    EXPECT_EQ(creep->getHealth(), 0);
    // The board stops a live unit first, then kills it.
    EXPECT_EQ(records(), (std::vector<std::string>{"on_stop@walker", "on_die@walker", "on_die135@walker"}));
    // Entering death does not remove the unit. The board is told only when the state ends, which
    // leaves time for the death animation.
    EXPECT_TRUE(board->lines.empty());
    for (int i = 0; i < 6; ++i) creep->update(0.1f);
    EXPECT_EQ(records().back(), "on_die_finish@walker");
    EXPECT_EQ(board->lines, std::vector<std::string>{"remove walker"});
    // Dead: no second "on_stop" on the way out of death.
    EXPECT_EQ(count("on_stop@walker"), 1);
}

TEST_F(UnitTest, ClearDropsTargetsAndIndicatorAndSleeps) {
    IntrusivePtr<Unit> tower = loadUnit("tower_gun");
    tower->setTargets({Unit::create()});
    // Giving the tower a target is enough to bring it to "readyfire", with no update between.
    ASSERT_EQ(tower->getCurrentState()->getName(), "readyfire");
    tower->clear();
    EXPECT_TRUE(tower->getTargets().empty());
    EXPECT_EQ(tower->getCurrentState()->getName(), "sleep");
}

TEST_F(UnitTest, HealthIsNotClampedAndTheIndicatorFollowsIt) {
    IntrusivePtr<Unit> creep = loadUnit("walker");
    IndicatorNode* indicator = creep->getHealthIndicator();
    std::vector<std::pair<float, float>> told;
    creep->observerHealth.add(1, [&](float health, float full) { told.emplace_back(health, full); });
    creep->setHealth(10);
    EXPECT_TRUE(indicator->isVisible());
    // The full bar has scale 30 and the walker's full health is 20, so 10 / 20 * 30 = 15.
    EXPECT_FLOAT_EQ(indicator->getHealthBar()->getScaleX(), 15);
    creep->setHealth(50);
    // Health above full is kept as given. Only the bar is limited, to 30, and the indicator hides
    // because nothing is missing.
    EXPECT_EQ(creep->getHealth(), 50);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FLOAT_EQ(indicator->getHealthBar()->getScaleX(), 30);
    creep->setHealth(-5);
    EXPECT_EQ(creep->getHealth(), -5);
    // At or below zero the indicator hides as well, so a dying unit shows no empty bar.
    EXPECT_FALSE(indicator->isVisible());
    // Observers get the raw value on every set, 50 and -5 included, together with the full health.
    // A listener that draws a fraction must limit it itself.
    EXPECT_EQ(told, (std::vector<std::pair<float, float>>{{10, 20}, {50, 20}, {-5, 20}}));
}

TEST_F(UnitTest, WornArmourShowsTheIndicator) {
    auto unit = unitFromText(R"(<unit name="a" health="10"><effects><positive armor="10"/></effects>
        <children><node type="indicator_node"/></children></unit>)");
    IndicatorNode* indicator = unit->getHealthIndicator();
    ASSERT_NE(indicator, nullptr);
    // The armour from the unit's effects is taken as its maximum at load; the bar is later
    // measured against it.
    EXPECT_EQ(unit->getMaxArmor(), 10);
    unit->setArmor(5);
    // Health is still full here, so worn armour alone is enough to show the indicator: 5 / 10 * 30
    // = 15.
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->getArmorBar()->isVisible());
    EXPECT_FLOAT_EQ(indicator->getArmorBar()->getScaleX(), 15);
    unit->setArmor(-3);
    // Unlike health, armour stops at zero. Its bar and background then hide, and with health full
    // the whole indicator goes too.
    EXPECT_EQ(unit->getArmor(), 0);
    EXPECT_FALSE(indicator->getArmorBar()->isVisible());
    EXPECT_FALSE(indicator->getArmorBackground()->isVisible());
    EXPECT_FALSE(indicator->isVisible());
}

TEST_F(UnitTest, IndicatorFractionsClamp) {
    auto bars = IndicatorNode::create();
    ASSERT_EQ(bars->getName(), "health_indicator");
    ASSERT_EQ(bars->getChildrenCount(), 4);
    // Fractions are limited to 0..1 and then scaled by 30: 1.5 gives 30, -0.2 gives 0, 0.5 gives
    // 15. Without the limit the bar would outgrow its background or flip over.
    for (auto c : {std::make_pair(1.5f, 30.f), {-0.2f, 0.f}, {0.5f, 15.f}}) {
        bars->setHealthFraction(c.first);
        bars->setArmorFraction(c.first);
        EXPECT_FLOAT_EQ(bars->getHealthBar()->getScaleX(), c.second);
        EXPECT_FLOAT_EQ(bars->getArmorBar()->getScaleX(), c.second);
    }
    auto progress = ProgressIndicatorNode::create();
    ASSERT_EQ(progress->getName(), "health_indicator");
    progress->setHealthFraction(0.25f);
    // This kind shows the same fraction as a percentage of a progress timer, 0.25 * 100 = 25, and
    // is limited at 100 in the same way.
    EXPECT_FLOAT_EQ(progress->getProgress()->getPercentage(), 25);
    progress->setHealthFraction(3);
    EXPECT_FLOAT_EQ(progress->getProgress()->getPercentage(), 100);
    progress->setArmorVisible(true);
    progress->setArmorFraction(0.1f);
    // The progress kind has no armour bar. The armour calls above must be harmless on it, and
    // whoever asks for the bar has to expect null.
    EXPECT_EQ(progress->getArmorBar(), nullptr);
}

} // namespace
