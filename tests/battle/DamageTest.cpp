// Damage and effect parameters: property keys, armour, reflection, dexterity, effects over time.
#include <gtest/gtest.h>

#include "compat_crt.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

using DamageTest = BattleTest;

// Every row sets one key on a fresh set of parameters and checks all the listed fields, so a key
// that also touched a neighbouring value would show.
TEST(DamageParamsTest, PropertyKeysAndRanges) {
    struct Case {
        const char* key;
        const char* text;
        bool handled;
        float damageL, damageR, armor, iceRateL, iceRateR, fireTime, poisonResist, velocityRateL;
    };
    // Each row starts from damage 2..4, armour 1, iceRate 0.1..0.2, fireTime 1, poisonResist 0.5, velocityRate 0.3.
    const Case cases[] = {
        {"damage", "-5", true, 0, 5, 1, .1f, .2f, 1, .5f, .3f},   // split at the first '-'
        {"damage", "7", true, 7, 7, 1, .1f, .2f, 1, .5f, .3f},
        {"damage", "3-9", true, 3, 9, 1, .1f, .2f, 1, .5f, .3f},
        {"adddamage", "1-2", true, 3, 6, 1, .1f, .2f, 1, .5f, .3f},
        {"armor", "8-9", true, 2, 4, 8, .1f, .2f, 1, .5f, .3f},
        {"addarmor", "2", true, 2, 4, 3, .1f, .2f, 1, .5f, .3f},
        {"iceRate", "0.5-0.7", true, 2, 4, 1, .5f, .7f, 1, .5f, .3f},
        {"addiceRate", "0.1", true, 2, 4, 1, .2f, .3f, 1, .5f, .3f},
        {"fireTime", "3", true, 2, 4, 1, .1f, .2f, 3, .5f, .3f},
        {"addfireTime", "0.5", true, 2, 4, 1, .1f, .2f, 1.5f, .5f, .3f},
        {"poisonResist", "1", true, 2, 4, 1, .1f, .2f, 1, 1, .3f},
        {"addvelocityRate", "0.2", true, 2, 4, 1, .1f, .2f, 1, .5f, .5f},
        {"iceWhatever", "9", true, 2, 4, 1, .1f, .2f, 1, .5f, .3f},
        {"speed", "9", false, 2, 4, 1, .1f, .2f, 1, .5f, .3f},
    };
    // A single number counts for both ends of a range, and the add prefix adds end by end: 1-2 on
    // damage 2..4 gives 3..6, and 0.1 on iceRate 0.1..0.2 gives 0.2..0.3. Armour is one value and
    // takes the first number of 8-9. For -5 the part before the dash is empty and reads as 0.
    for (const Case& c : cases) {
        UnitDamageParams p;
        p.damageL = 2;
        p.damageR = 4;
        p.armor = 1;
        p.params[UnitDamageParams::kIce].rateL = .1f;
        p.params[UnitDamageParams::kIce].rateR = .2f;
        p.params[UnitDamageParams::kFire].time = 1;
        p.params[UnitDamageParams::kPoison].resist = .5f;
        p.params[UnitDamageParams::kVelocity].rateL = .3f;
        // The result says whether the key belongs to these parameters, not whether anything
        // changed: iceWhatever is claimed because of its effect name yet alters nothing, while
        // speed is left for others.
        EXPECT_EQ(p.setParam(c.key, c.text), c.handled) << c.key;
        EXPECT_FLOAT_EQ(p.damageL, c.damageL) << c.key;
        EXPECT_FLOAT_EQ(p.damageR, c.damageR) << c.key;
        EXPECT_FLOAT_EQ(p.armor, c.armor) << c.key;
        EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kIce].rateL, c.iceRateL) << c.key;
        EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kIce].rateR, c.iceRateR) << c.key;
        EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kFire].time, c.fireTime) << c.key;
        EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kPoison].resist, c.poisonResist) << c.key;
        EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kVelocity].rateL, c.velocityRateL) << c.key;
    }
}

TEST(DamageParamsTest, LoadReadsThePositiveChildAndMissingAttributesAsZero) {
    pugi::xml_document doc;
    doc.load_string(R"(<effects><positive damage="5" damage_r="8" armor="2.5" isCanStoppedMove="Yes"
        iceRate="0.3" velocityRate_l="0.1" velocityRate_r="0.2" fireTime="4" poisonResist="0.5"/></effects>)");
    UnitDamageParams p;
    // Set beforehand to show that load overwrites it: the attribute is missing from the XML, so
    // the old 0.7 must become 0 instead of surviving.
    p.dexterity = 0.7f;
    p.load(doc.document_element());
    EXPECT_EQ(p.damageL, 5);
    EXPECT_EQ(p.damageR, 8);
    EXPECT_EQ(p.armor, 2.5f);
    EXPECT_EQ(p.dexterity, 0);
    EXPECT_TRUE(p.isCanStoppedMove);
    EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kIce].rateL, 0.3f);
    // iceRate without a suffix fills both ends, while velocityRate_l and velocityRate_r fill one
    // each. Damage mixes the forms: damage gives 5 and damage_r raises the right end to 8.
    EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kIce].rateR, 0.3f);
    EXPECT_FLOAT_EQ(p.params[UnitDamageParams::kVelocity].rateR, 0.2f);
    EXPECT_EQ(p.params[UnitDamageParams::kFire].time, 4);
    EXPECT_EQ(p.params[UnitDamageParams::kPoison].resist, 0.5f);
    // Whether an effect works over time depends on its kind: electro is not mentioned in the XML
    // and still has the flag, velocity is mentioned and has not.
    EXPECT_FALSE(p.params[UnitDamageParams::kVelocity].overTime);
    EXPECT_TRUE(p.params[UnitDamageParams::kElectro].overTime);
}

// A gun with damage 4 faces a creep with 20 health, both on a board that writes down each hit and
// kill. The creep's event lists record when a hit is reflected or dodged, as the event's id, an @
// and the unit's name. Chances are set to 2 where an outcome must be certain, because no draw
// reaches that high.
class UnitDamage : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        board = makeIntrusive<RecordingBoard>();
        attacker = unitFromText(R"(<unit name="gun" health="10"/>)");
        target = unitFromText(R"(<unit name="creep" health="20">
            <events><event name="show_reflection"><record id="show_reflection"/></event>
                    <event name="show_dexterity"><record id="show_dexterity"/></event></events></unit>)");
        target->setBoard(board.get());
        attacker->setBoard(board.get());
        // Equal ends make the draw between them come out as 4 whatever the generator gives, so the
        // tests can expect exact numbers.
        attacker->getDamageParams().damageL = attacker->getDamageParams().damageR = 4;
    }
    IntrusivePtr<RecordingBoard> board;
    IntrusivePtr<Unit> attacker;
    IntrusivePtr<Unit> target;
};

TEST_F(UnitDamage, ArmourAbsorbsAndWears) {
    target->setArmor(10);
    Unit::applyDamage(target, 1, attacker, false);
    EXPECT_EQ(target->getHealth(), 20);
    // Armour takes the whole hit of 4 and wears by as much, 10 to 6. The attacker is remembered
    // and the board is told even though the damage is 0.
    EXPECT_EQ(target->getArmor(), 6);
    EXPECT_EQ(target->getLastAttacker(), attacker.get());
    EXPECT_EQ(board->lines, std::vector<std::string>{"damage gun>creep 0.00"});
    // The multiplier scales after the armour: 4 against 6 absorbs 4, doubled to 8.
    Unit::applyDamage(target, 2, attacker, false);
    // The wear of 8 exceeds the 6 that are left, and armour stops at 0. Health is untouched, since
    // what passed the armour was (4 - 4) * 2 = 0.
    EXPECT_EQ(target->getArmor(), 0);
    EXPECT_EQ(target->getHealth(), 20);
    Unit::applyDamage(target, 1, attacker, false);
    EXPECT_EQ(target->getHealth(), 16);
}

TEST_F(UnitDamage, PenetrationIgnoresArmourAndKillsAreReported) {
    target->setArmor(10);
    attacker->getDamageParams().armorPenetrate = 2;   // above every draw
    attacker->getDamageParams().damageL = attacker->getDamageParams().damageR = 25;
    Unit::applyDamage(target, 1, attacker, false);
    // A penetrating hit neither loses anything to the armour nor wears it down.
    EXPECT_EQ(target->getArmor(), 10);
    EXPECT_EQ(target->getHealth(), -5);   // not clamped
    // The hit is told before the kill that follows from it.
    EXPECT_EQ(board->lines, (std::vector<std::string>{"damage gun>creep 25.00", "kill gun>creep"}));
}

TEST_F(UnitDamage, AReflectedHitThatArmourAbsorbsWholeLeavesTheTargetsArmour) {
    target->getDamageParams().reflection = 2;
    target->setArmor(10);
    attacker->setHealth(10);
    const float before = attacker->getHealth();
    // Damage 4 against armour 10: nothing passes, and the hit comes back as -0.
    Unit::applyDamage(target, 1, attacker, false);
    // The reflected hit wears nothing here: the target keeps all 10, where an ordinary hit of 4
    // would have left 6.
    EXPECT_EQ(target->getArmor(), 10);
    EXPECT_EQ(target->getHealth(), 20);
    EXPECT_EQ(attacker->getHealth(), before);
    // The reflection list runs even though the returned amount is zero.
    EXPECT_EQ(records(), std::vector<std::string>{"show_reflection@creep"});
}

TEST_F(UnitDamage, ReflectionTurnsTheHitOnTheAttacker) {
    target->getDamageParams().reflection = 2;
    // The values are over time, time, both ends of the rate, and resistance. This is the target's
    // own fire, which the reflected hit carries to the attacker.
    target->getDamageParams().params[UnitDamageParams::kFire] = {true, 3, 0.5f, 0.5f, 0};
    attacker->setArmor(1);
    attacker->setHealth(10);
    target->setArmor(1);
    // A factor of 2 on the hit: the attacker takes twice the hit and wears twice the absorbed part.
    const float before = attacker->getHealth();
    Unit::applyDamage(target, 2, attacker, false);
    EXPECT_EQ(target->getHealth(), 20);
    // The armour taken off the hit is the target's. The attacker's own armour does not soften what
    // comes back, it only wears.
    EXPECT_EQ(attacker->getHealth(), before - 2 * 3);   // (4 - 1 armour) x 2
    EXPECT_EQ(attacker->getArmor(), 0);                  // 1 - 2 x 1, not below 0
    EXPECT_EQ(attacker->getDamageParams().states[UnitDamageParams::kFire].time, 3);
    EXPECT_EQ(records(), std::vector<std::string>{"show_reflection@creep"});
    // The board still hears gun>creep, with the reflected 6.00, although it was the gun that lost
    // the health.
    EXPECT_EQ(board->lines, std::vector<std::string>{"damage gun>creep 6.00"});
}

TEST_F(UnitDamage, DexterityDodgesButArmourStillWears) {
    target->getDamageParams().dexterity = 2;
    target->setArmor(1);
    Unit::applyDamage(target, 1, attacker, false);
    EXPECT_EQ(target->getHealth(), 20);
    // The dodge cancels the 3 points that passed the armour, but the 1 point absorbed has already
    // cost the armour that much.
    EXPECT_EQ(target->getArmor(), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"show_dexterity@creep"});
}

TEST_F(UnitDamage, ChancesDrawFromTheSeededGeneratorOnlyWhenNeeded) {
    // No chances: one draw for the base damage alone.
    std::string outcome;
    float damage = 0;
    float absorbed = 0;
    // Seeds, lets computeDamage draw, and keeps the number that follows. The second seeding skips
    // one number by hand, so the two match only if computeDamage drew exactly once. A draw spent
    // on a zero chance would shift the sequence and break this.
    compat::srand(99);
    target->getDamageParams().computeDamage(attacker->getDamageParams(), outcome, damage, absorbed);
    const int next = compat::rand();
    compat::srand(99);
    compat::rand();
    EXPECT_EQ(compat::rand(), next);

    // Half chances: the same seed gives the same outcomes, run after run.
    auto outcomes = [&](unsigned seed) {
        compat::srand(seed);
        target->getDamageParams().reflection = 0.5f;
        target->getDamageParams().dexterity = 0.5f;
        records().clear();
        // A factor of 0 keeps the target's health from running down over the 20 hits, while the
        // chances are drawn as usual.
        for (int i = 0; i < 20; ++i) Unit::applyDamage(target, 0, attacker, false);
        return records();
    };
    const std::vector<std::string> first = outcomes(5);
    // The seed is set inside the lambda, so the second run replays the first. The two counts below
    // make sure the comparison is not between lists in which one of the outcomes never came up.
    EXPECT_EQ(outcomes(5), first);
    EXPECT_NE(std::count(first.begin(), first.end(), "show_reflection@creep"), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), "show_dexterity@creep"), 0);
}

TEST_F(UnitDamage, CriticalAndDamageTakenFactorScaleTheHit) {
    attacker->setProperty("critical_multiplier", "3");
    Unit::applyDamage(target, 1, attacker, true);
    // A critical hit multiplies the damage by the attacker's own factor: 4 * 3 = 12.
    EXPECT_EQ(target->getHealth(), 20 - 12);
}

TEST_F(UnitDamage, EffectsRunOutAndVelocityRunsOutTwiceAsFast) {
    auto& a = attacker->getDamageParams();
    a.params[UnitDamageParams::kIce] = {true, 2, 0.25f, 0.25f, 0};
    a.params[UnitDamageParams::kVelocity] = {false, 2, 0.25f, 0.25f, 0};
    // The factor scales only the damage. With 0 the health stays as it is and the effects are
    // still passed on in full.
    Unit::applyDamage(target, 0, attacker, false);
    auto& s = target->getDamageParams().states;
    EXPECT_EQ(s[UnitDamageParams::kIce].total, 0.25f);
    // One second in four steps takes 2 s off velocity and 1 s off ice, so velocity ends while ice
    // is halfway.
    for (int i = 0; i < 4; ++i) target->getDamageParams().update(0.25f);
    EXPECT_EQ(s[UnitDamageParams::kVelocity].time, 0);
    EXPECT_EQ(s[UnitDamageParams::kIce].time, 1);
    for (int i = 0; i < 4; ++i) target->getDamageParams().update(0.25f);
    // Running out clears the total.
    EXPECT_EQ(s[UnitDamageParams::kIce].total, 0);
    // The value stays after running out; reset clears it.
    EXPECT_EQ(s[UnitDamageParams::kIce].value, 0.25f);
    target->getDamageParams().reset();
    EXPECT_EQ(s[UnitDamageParams::kIce].value, 0);
}

TEST_F(UnitDamage, VelocityHitsStackUntilTheEffectRunsOut) {
    target->setProperty("velocity", "100");
    attacker->getDamageParams().params[UnitDamageParams::kVelocity] = {false, 2, 0.3f, 0.3f, 0};
    Unit::applyDamage(target, 0, attacker, false);
    Unit::applyDamage(target, 0, attacker, false);
    // Called by hand because the target itself is not updated. Two hits add up to 0.6, which
    // leaves 100 * (1 - 0.6) = 40.
    target->applySlowdown();
    EXPECT_NEAR(target->getMover().getVelocity(), 40, 1e-3);
    for (int i = 0; i < 3; ++i) Unit::applyDamage(target, 0, attacker, false);
    target->applySlowdown();
    // Five hits sum to 1.5, more than the whole speed, and the result stops at 0 instead of
    // turning negative.
    EXPECT_EQ(target->getMover().getVelocity(), 0);
    // One second uses up the 2 s of velocity time, so the total goes and the full 100 returns. The
    // slowdown is thus worked out from the unslowed speed each time, not from the last result.
    target->getDamageParams().update(1.0f);
    target->applySlowdown();
    EXPECT_EQ(target->getMover().getVelocity(), 100);
}

TEST_F(UnitDamage, ResistanceKeepsTheValueButExtendsTheTime) {
    target->getDamageParams().params[UnitDamageParams::kPoison].resist = 1;
    attacker->getDamageParams().params[UnitDamageParams::kPoison] = {true, 3, 0.5f, 0.5f, 0};
    Unit::applyDamage(target, 0, attacker, false);
    const auto& poison = target->getDamageParams().states[UnitDamageParams::kPoison];
    // Full resistance leaves nothing of the rate of 0.5, yet the effect still runs for its 3 s.
    EXPECT_EQ(poison.time, 3);
    EXPECT_EQ(poison.value, 0);
    EXPECT_EQ(poison.total, 0);
}

TEST_F(UnitDamage, DamageOverTimeIgnoresArmourAndTellsNoBoard) {
    target->setArmor(50);
    attacker->getDamageParams().params[UnitDamageParams::kFire] = {true, 1, 2, 2, 0};
    attacker->getDamageParams().params[UnitDamageParams::kVelocity] = {false, 5, 3, 3, 0};
    // The hit itself deals nothing, so any loss of health comes from the effects, and armour has
    // no reason to wear.
    attacker->getDamageParams().damageL = attacker->getDamageParams().damageR = 0;
    Unit::applyDamage(target, 0, attacker, false);
    // The hit above may have written a line; after this only damage over time could add one.
    board->lines.clear();
    std::vector<float> told;
    target->observerDamage.add(1, [&](float amount) { told.push_back(amount); });
    // Fire drops from 1 s to 0.5 s and then deals 0.5 * 2 = 1, leaving 19.
    target->update(0.5f);
    // Velocity does no damage over time; fire deals 2 per second of the time it has left.
    EXPECT_FLOAT_EQ(target->getHealth(), 20 - 0.5f * 2);
    // The effects tick before they hurt: the step in which fire runs out deals nothing.
    for (int i = 0; i < 3; ++i) target->update(0.5f);
    // The first of these three steps brings the fire to 0 before any damage is worked out, so the
    // health stays at 19.
    EXPECT_FLOAT_EQ(target->getHealth(), 20 - 0.5f * 2);
    EXPECT_EQ(told.size(), 1u);   // nothing told once the effect ran out
    EXPECT_EQ(target->getArmor(), 50);
    EXPECT_TRUE(board->lines.empty());
}

} // namespace

namespace {

// Seeding again and repeating the draws by hand shows that each function takes one number, in call
// order. Dividing by 32767, the largest value of 15 bits, gives 0 to 1, which is then stretched to
// 2..4 or to -1..1.
TEST(BattleRandomTest, DrawsComeFromTheSeededFifteenBitGenerator) {
    compat::srand(3);
    const float unit = randomUnit();
    const float between = randomBetween(2, 4);
    const float signedDraw = randomSigned();
    compat::srand(3);
    EXPECT_FLOAT_EQ(unit, compat::rand() / 32767.0f);
    EXPECT_FLOAT_EQ(between, 2 + compat::rand() / 32767.0f * 2);
    EXPECT_FLOAT_EQ(signedDraw, compat::rand() / 32767.0f * 2 - 1);
}

} // namespace
