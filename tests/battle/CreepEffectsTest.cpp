// The creep's effect icons in centred rows, its effect animations, and the tint that pulses
// towards the colour of fire, ice or electro (taking turns when several run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/PlatformLog.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

using P = UnitDamageParams;

// Builds the creep's XML. The first argument goes into the paramcollection beside the 20x30 icon
// grid, the second into the root tag as attributes. Both containers hold one child for each
// effect, found by name. Death lasts 5 s, so a dying creep is still in that state after the short
// updates used here.
std::string creepText(const std::string& maxline, const std::string& extra = "") {
    return R"(<unit name="crawler" unittype="creep" health="100" )" + extra + R"(>
  <machine_unit start_state="stop">
    <transitions><stop die="death"/><death stop="stop"/></transitions>
    <params><state_death duration="5"/></params>
  </machine_unit>
  <paramcollection>)" + maxline + R"(<effect_icons_grid value="20x30"/></paramcollection>
  <children>
    <node type="node" name="effect_icons"><children>
      <node type="node" name="ice"/><node type="node" name="fire"/><node type="node" name="poison"/><node type="node" name="electro"/><node type="node" name="velocity"/>
    </children></node>
    <node type="node" name="effect_animations"><children>
      <node type="node" name="ice"/><node type="node" name="fire"/><node type="node" name="poison"/><node type="node" name="electro"/><node type="node" name="velocity"/>
    </children></node>
  </children>
</unit>)";
}

// Makes creeps from text and switches effects on directly. With no attacker involved, a test
// decides exactly which effects run and for how long.
class CreepEffectsTest : public BattleTest {
protected:
    IntrusivePtr<UnitWithFadeEffects> creep(const std::string& maxline = "", const std::string& extra = "") {
        const std::string text = creepText(maxline, extra);
        return unitFromText<UnitWithFadeEffects>(text.c_str(), "creep");
    }
    // The effect runs for the time with that total.
    static void run(UnitWithFadeEffects* c, int kind, float time, float total = 1) {
        // Writes the running state straight into the creep, so no hit, chance or resistance comes
        // between the test and the values it wants.
        c->getDamageParams().states[kind].time = time;
        c->getDamageParams().states[kind].total = total;
    }
};

TEST_F(CreepEffectsTest, TheCreepTypeMakesACreepWithEffects) {
    auto c = creep();
    ASSERT_TRUE(c);
    for (int kind = 0; kind < P::kKindCount; ++kind) {
        EXPECT_NE(c->getEffectIcon(kind), nullptr) << kind;
        EXPECT_NE(c->getEffectAnimation(kind), nullptr) << kind;
    }
    // Without an effect_icons_maxline the creep falls back to 10 icons in a line.
    EXPECT_EQ(c->getIconsPerLine(), 10);
    EXPECT_EQ(c->getIconGrid(), Vec2(20, 30));
}

TEST_F(CreepEffectsTest, IconsStandInCentredRows) {
    struct Row {
        const char* maxline;
        std::vector<int> kinds;
        std::vector<Vec2> positions;
    };
    // Columns are 20 apart and rows 30, and each row is centred by its own count: x = (i - (n - 1)
    // / 2) * 20. Three icons give -20, 0 and 20. With two per line, five icons make rows of 2, 2
    // and 1, and the last one stands alone at x 0, y 60.
    const Row rows[] = {
        {"", {P::kIce, P::kFire, P::kPoison}, {{-20, 0}, {0, 0}, {20, 0}}},
        {R"(<effect_icons_maxline value="2"/>)",
         {P::kIce, P::kFire, P::kPoison, P::kElectro, P::kVelocity},
         {{-10, 0}, {10, 0}, {-10, 30}, {10, 30}, {0, 60}}},
        // Only the running ones count: fire and electro are the first two of the row.
        {"", {P::kFire, P::kElectro}, {{-10, 0}, {10, 0}}},
    };
    for (const Row& row : rows) {
        auto c = creep(row.maxline);
        for (int kind : row.kinds) run(c.get(), kind, 10);
        // A tiny step is enough to lay out the icons and leaves the 10 s effects running.
        c->update(0.01f);
        for (int kind = 0; kind < P::kKindCount; ++kind) {
            const bool running = std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end();
            EXPECT_EQ(c->getEffectIcon(kind)->isVisible(), running) << row.maxline << " kind " << kind;
            EXPECT_EQ(c->getEffectAnimation(kind)->isVisible(), running) << row.maxline << " kind " << kind;
        }
        // The kinds of a row are listed in the order in which their icons take places, so index i
        // serves both lists.
        for (size_t i = 0; i < row.kinds.size(); ++i)
            EXPECT_EQ(c->getEffectIcon(row.kinds[i])->getPosition(), row.positions[i]) << row.maxline << " icon " << i;
    }
}

TEST_F(CreepEffectsTest, ADeadCreepHidesIconsAndInDeathItsAnimations) {
    auto c = creep();
    run(c.get(), P::kPoison, 10);
    // No die event is sent, so the creep is not in its death state: zero health by itself hides
    // both the icon and the animation.
    c->setHealth(0);
    c->update(0.01f);
    EXPECT_FALSE(c->getEffectIcon(P::kPoison)->isVisible());
    EXPECT_FALSE(c->getEffectAnimation(P::kPoison)->isVisible());

    auto dying = creep();
    run(dying.get(), P::kPoison, 10);
    // The event is handled within this call, so the state can be checked before any update.
    dying->pushAndProcess(MachineUnit::kEventDie);
    ASSERT_EQ(dying->getCurrentStateId(), MachineUnit::kStateDeath);
    // Health is raised again while the creep is in death. That leaves the state as the only reason
    // to hide anything, and it hides the animation but not the icon.
    dying->setHealth(50);
    dying->update(0.01f);
    EXPECT_TRUE(dying->getEffectIcon(P::kPoison)->isVisible()) << "the icon follows the health alone";
    EXPECT_FALSE(dying->getEffectAnimation(P::kPoison)->isVisible());
}

TEST_F(CreepEffectsTest, IconsPerLineNotAboveZeroIsRefused) {
    // An empty value counts as not above zero, just like 0 and -3. Each is refused with one log
    // line and the default of 10 stays.
    for (const char* value : {"0", "-3", ""}) {
        // Cleared for each value, so the count of one below belongs to this creep alone.
        platform::Log::clear();
        auto c = creep(std::string(R"(<effect_icons_maxline value=")") + value + R"("/>)");
        EXPECT_EQ(c->getIconsPerLine(), 10) << value;
        EXPECT_EQ(logLinesWith("effect_icons_maxline"), 1) << value;
        run(c.get(), P::kIce, 10);
        run(c.get(), P::kFire, 10);
        c->update(0.01f);   // no division by zero
        // Two icons on one line of up to 10: the second stands at (1 - 0.5) * 20 = 10.
        EXPECT_EQ(c->getEffectIcon(P::kFire)->getPosition(), Vec2(10, 0));
    }
}

// The creep's colour after each frame of dt.
std::vector<Color3B> pulse(UnitWithFadeEffects* c, int frames, float dt) {
    // Entry i holds the colour after i + 1 frames, since the colour is read after the update.
    std::vector<Color3B> colours;
    for (int i = 0; i < frames; ++i) {
        c->update(dt);
        colours.push_back(c->getColor());
    }
    return colours;
}

TEST_F(CreepEffectsTest, FireAlonePulsesWhiteRedWhite) {
    auto c = creep("", R"(color_fire="" fireResist="0.2")");
    // Four frames of 0.25 s use up 1.0 s and leave 0.05 s, so the fourth frame still shows the end
    // of the pulse and the fifth runs the fire out. The resistance of 0.2 does not keep the tint
    // away, while 0.5 does in the table further down.
    run(c.get(), P::kFire, 1.05f);
    // Phases 0.25, 0.5, 0.75, 1.0: half red, red, half red, white; the fire then runs out.
    const std::vector<Color3B> colours = pulse(c.get(), 5, 0.25f);
    // Half strength takes 127.5 off green and blue, and the remaining 127.5 is cut to 127.
    EXPECT_EQ(colours[0], Color3B(255, 127, 127));
    EXPECT_EQ(colours[1], Color3B(255, 0, 0));
    EXPECT_EQ(colours[2], Color3B(255, 127, 127));
    EXPECT_EQ(colours[3], Color3B(255, 255, 255));
    EXPECT_EQ(colours[4], Color3B(255, 255, 255)) << "white once the fire's time is out";
}

TEST_F(CreepEffectsTest, AFirePhasePastOneStaysWhiteInsteadOfWrappingDark) {
    auto c = creep("", R"(color_fire="")");
    run(c.get(), P::kFire, 10);
    // The fourth frame leaves the phase at 1.2 for one frame: the triangle dips below 0 there.
    const std::vector<Color3B> colours = pulse(c.get(), 5, 0.3f);
    // At phase 1.2 the triangle gives 2 * (1 - 1.2) = -0.4, which has to be held at 0. Otherwise a
    // channel would come to 255 + 0.4 * 255 = 357 and wrap in its byte to 101.
    EXPECT_EQ(colours[3], Color3B(255, 255, 255));
    EXPECT_EQ(colours[4], Color3B(255, 0, 0)) << "the phase wraps to 0.2 and runs on to 0.5";
}

TEST_F(CreepEffectsTest, TintTable) {
    struct Row {
        const char* name;
        const char* properties;
        std::vector<int> kinds;
        Color3B expected;   // after one frame of 0.5 s
        bool fire, ice, electro;
    };
    // One frame of 0.5 s lands on the peak of the pulse, so the expected colour is the full tint.
    // Poison has no tint, ice without a color_ice attribute darkens to black with its flag still
    // on, and when fire and ice start together fire goes first.
    const Row rows[] = {
        {"fire", R"(color_fire="")", {P::kFire}, Color3B(255, 0, 0), true, false, false},
        {"fire with resistance", R"(color_fire="" fireResist="0.5")", {P::kFire}, Color3B(255, 255, 255), false, false, false},
        {"poison", R"(color_fire="")", {P::kPoison}, Color3B(255, 255, 255), false, false, false},
        {"ice without colour", "", {P::kIce}, Color3B(0, 0, 0), false, true, false},
        {"electro", R"(color_electro="")", {P::kElectro}, Color3B(255, 255, 0), false, false, true},
        {"fire before ice", R"(color_fire="" color_ice="")", {P::kFire, P::kIce}, Color3B(255, 0, 0), true, false, false},
    };
    for (const Row& row : rows) {
        auto c = creep("", row.properties);
        for (int kind : row.kinds) run(c.get(), kind, 10);
        c->update(0.5f);
        EXPECT_EQ(c->getColor(), row.expected) << row.name;
        EXPECT_EQ(c->isFireTint(), row.fire) << row.name;
        EXPECT_EQ(c->isIceTint(), row.ice) << row.name;
        EXPECT_EQ(c->isElectroTint(), row.electro) << row.name;
    }
}

TEST_F(CreepEffectsTest, FireThenIceTakeTurns) {
    auto c = creep("", R"(color_fire="" color_ice="")");
    run(c.get(), P::kFire, 10);
    run(c.get(), P::kIce, 10);
    // Twelve frames make three seconds, enough for one fire pulse and two ice peaks.
    const std::vector<Color3B> colours = pulse(c.get(), 12, 0.25f);
    // One red pulse...
    EXPECT_EQ(colours[1], Color3B(255, 0, 0));
    EXPECT_TRUE(colours[3] == Color3B(255, 255, 255));
    // ...then blue (cyan) pulses for as long as both run.
    EXPECT_EQ(colours[6], Color3B(0, 255, 255));
    // The cyan peaks lie four frames apart, one whole pulse. The first comes three frames after
    // the white of entry 3, where fire needed two from its start, so the change of turn costs one
    // frame.
    EXPECT_EQ(colours[10], Color3B(0, 255, 255));
    EXPECT_TRUE(c->isIceTint());
    EXPECT_FALSE(c->isFireTint());

    // Back to fire alone: its tint is on at once.
    c->getDamageParams().states[P::kIce] = P::EffectState();
    // With the ice state replaced by an empty one, a single short frame is enough to hand the tint
    // back.
    c->update(0.01f);
    EXPECT_TRUE(c->isFireTint());
    EXPECT_FALSE(c->isIceTint());
}

} // namespace
