// The level's bullets: one that flew and left the board is taken again for the next shot of its
// kind and behaves as a new one (the same flight, hit and random draws, a new unit id); one taken
// off in mid-flight with effects on it starts clean; kinds whose builds could differ, and bullets
// someone still holds, are not reused (the creep a bullet hit keeps only its level); clearing the
// board lets the waiting ones go.
#include <sstream>

#include "base/Random.h"
#include "battle/units/BulletPool.h"
#include "compat_crt.h"
#include "framework/loader/XmlMacros.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

const char* kPlain = "ini/units/bullet_plain.xml";

class BulletPoolTest : public OpsTest {
protected:
    // No level: the board plays on while the player has health.
    void SetUp() override {
        OpsTest::SetUp();
        setScore(kScoreHealth, 20);
    }

    // What the director does at the end of each frame: a bullet still held by the release list
    // is not free.
    static void endFrame() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    IntrusivePtr<Unit> gun(const std::string& file) {
        IntrusivePtr<Unit> unit = plainUnit("gun", Unit::kTypeTower, Vec2(0, 0));
        unit->getDamageParams().damageL = 5;
        unit->getDamageParams().damageR = 15;
        unit->setProperty("bullet", file);
        return unit;
    }
    // A creep with plenty of health whose hits land anywhere in a box around it (two draws).
    IntrusivePtr<Unit> creep(const Vec2& at) {
        IntrusivePtr<Unit> unit = plainUnit("creep", Unit::kTypeCreep, at);
        unit->setHealth(1000);
        unit->getParamCollection().set("random_bullet", "16x16");
        board->addUnit(unit.get());
        return unit;
    }

    // The gun fires one bullet of the file at a creep with the generators seeded; the board
    // runs until the bullet has left it. Everything the flight showed, in one list; `keep`, when
    // given, holds the bullet from the start.
    std::vector<float> fly(const std::string& file, Bullet** made, IntrusivePtr<Bullet>* keep = nullptr) {
        compat::srand(5);
        RandomHelper::getEngine().seed(5);
        IntrusivePtr<Unit> shooter = gun(file);
        IntrusivePtr<Unit> target = creep(Vec2(150, 60));
        shooter->setTargets({target});
        shooter->fire(0);
        endFrame();
        auto* bullet = dynamic_cast<Bullet*>(board->getUnits().back().get());
        *made = bullet;
        if (keep) *keep = bullet;
        std::vector<float> seen;
        if (!bullet) return seen;
        // Read after it has left the board, where nothing else may hold it.
        IntrusivePtr<Bullet> watched(bullet);
        seen.push_back(static_cast<float>(bullet->getId() - target->getId()));
        seen.push_back(bullet->getParabolicDuration());
        for (int frame = 0; frame < 300 && board->getUnits().back().get() == bullet; ++frame) {
            board->update(1.0f / 60);
            endFrame();
            seen.push_back(bullet->getPosition().x);
            seen.push_back(bullet->getPosition().y);
            seen.push_back(bullet->getRotation());
            seen.push_back(static_cast<float>(bullet->getCurrentStateId()));
        }
        seen.push_back(target->getHealth());
        seen.push_back(static_cast<float>(compat::rand()));
        board->removeUnit(target.get());
        target->setLastAttacker(nullptr);
        return seen;
    }

    // What a bullet holds that a flight may change, as text.
    static std::string describe(Bullet* b) {
        std::ostringstream out;
        const UnitDamageParams& d = b->getDamageParams();
        out << "health " << b->getHealth() << " velocity " << b->getMover().getVelocity() << "/"
            << b->getMover().getDefaultVelocity() << " damage " << d.damageL << "-" << d.damageR << " armor "
            << d.armor << " effect '" << b->getEffectOnShoot() << "' type " << b->getUnitType() << " layers "
            << b->getAllowTargets() << " sector " << b->getDamageBySector() << " state " << b->getCurrentStateId()
            << " queue " << b->getQueueSize() << " timer " << b->getTimer() << " charges " << b->getChargesLeft()
            << " at " << b->getPosition().x << "," << b->getPosition().y << " rotation " << b->getRotation()
            << " start " << b->getStart().x << "," << b->getStart().y << " aim " << b->getAimOffset().x << ","
            << b->getAimOffset().y << " shooter " << b->getShooter() << " target " << b->getTarget()
            << " attacker " << b->getLastAttacker() << " targets " << b->getTargetList().size() << " height "
            << b->getParabolicHeight() << " parent " << b->getParent();
        for (int kind = 0; kind < UnitDamageParams::kKindCount; ++kind)
            out << " " << UnitDamageParams::kindWord(kind) << " " << d.states[kind].time << "/" << d.states[kind].value
                << "/" << d.states[kind].total << " rate " << d.params[kind].rateL << "-" << d.params[kind].rateR
                << " for " << d.params[kind].time;
        return out.str();
    }
};

TEST_F(BulletPoolTest, AReusedBulletFliesHitsAndDrawsAsANewOne) {
    for (const char* file : {kPlain, "ini/units/bullet_arc.xml"}) {
        SCOPED_TRACE(file);
        Bullet* first = nullptr;
        Bullet* second = nullptr;
        const std::vector<float> fresh = fly(file, &first);
        ASSERT_GT(fresh.size(), 10u);
        EXPECT_EQ(board->getBulletPool().waitingCount(), 1u);
        const std::vector<float> reused = fly(file, &second);
        EXPECT_EQ(second, first) << "the second shot took the bullet of the first";
        EXPECT_EQ(reused, fresh);
        board->clear();
        board->setView(&view);
    }
}

TEST_F(BulletPoolTest, ABulletTakenOffInFlightWithEffectsOnItStartsClean) {
    for (const char* file : {kPlain, "ini/units/bullet_arc.xml"}) {
        SCOPED_TRACE(file);
        IntrusivePtr<Unit> shooter = gun(file);
        shooter->setProperty("effect_on_shoot", "sparks");
        shooter->getDamageParams().params[UnitDamageParams::kFire].rateL = 4;
        shooter->getDamageParams().params[UnitDamageParams::kFire].time = 3;
        IntrusivePtr<Unit> target = creep(Vec2(300, 0));
        shooter->setTargets({target});
        shooter->fire(0);
        endFrame();
        Bullet* bullet = dynamic_cast<Bullet*>(board->getUnits().back().get());
        ASSERT_TRUE(bullet);
        runFor(0.05f, 1.0f / 60);
        // In flight, burning, hurt, slowed and hit by the creep.
        bullet->getDamageParams().applyEffects(shooter->getDamageParams());
        bullet->setHealth(0.25f);
        bullet->setLastAttacker(target.get());
        bullet->setProperty("velocity", "40");
        ASSERT_EQ(bullet->getCurrentStateId(), MachineUnit::kStateReadyFire);
        board->removeUnit(bullet);
        endFrame();
        ASSERT_EQ(board->getBulletPool().waitingCount(), 1u);

        IntrusivePtr<Bullet> again = board->getBulletPool().take(file);
        IntrusivePtr<Bullet> made = loadBulletNode(file);
        ASSERT_TRUE(made);
        EXPECT_EQ(again.get(), bullet);
        EXPECT_EQ(describe(again.get()), describe(made.get()));
        board->clear();
        board->setView(&view);
    }
}

TEST_F(BulletPoolTest, KindsWhoseBuildsMayDifferAreBuiltForEveryShot) {
    xmlLoader::setMacro("bullet_speed", "300");
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"ini/units/bullet_line.xml", "event lists"},
        {"ini/units/bullet_range.xml", "a drawn value"},
        {"ini/units/bullet_macro.xml", "a macro"},
        {"ini/units/bullet_stuck.xml", "sticks to its target"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        Bullet* first = nullptr;
        Bullet* second = nullptr;
        // Held, so that the second cannot be built where the first was.
        IntrusivePtr<Bullet> keep;
        ASSERT_FALSE(fly(row.file, &first, &keep).empty());
        EXPECT_EQ(board->getBulletPool().waitingCount(), 0u);
        endFrame();
        fly(row.file, &second);
        EXPECT_NE(second, first);
        board->clear();
        board->setView(&view);
    }
    EXPECT_FALSE(board->getBulletPool().take("ini/units/missing.xml"));
}

TEST_F(BulletPoolTest, ABulletSomeoneStillHoldsWaitsUntilItIsLetGo) {
    IntrusivePtr<Unit> shooter = gun(kPlain);
    shooter->setLevel(3);
    IntrusivePtr<Unit> target = creep(Vec2(60, 0));
    shooter->setTargets({target});
    shooter->fire(0);
    endFrame();
    Bullet* bullet = dynamic_cast<Bullet*>(board->getUnits().back().get());
    ASSERT_TRUE(bullet);
    runFor(1, 1.0f / 60);
    endFrame();
    ASSERT_EQ(board->getBulletPool().waitingCount(), 1u);
    // The creep it hit keeps the bullet's level for its kill score, not the bullet.
    EXPECT_EQ(target->getLastAttacker(), nullptr);
    EXPECT_TRUE(target->hasLastAttacker());
    EXPECT_EQ(target->getLastAttackerLevel(), 1);

    IntrusivePtr<Bullet> held(bullet);
    IntrusivePtr<Bullet> other = board->getBulletPool().take(kPlain);
    EXPECT_NE(other.get(), bullet) << "it is still held";
    EXPECT_EQ(board->getBulletPool().waitingCount(), 1u);
    held.reset();
    IntrusivePtr<Bullet> again = board->getBulletPool().take(kPlain);
    EXPECT_EQ(again.get(), bullet);
    EXPECT_EQ(board->getBulletPool().waitingCount(), 0u);
}

TEST_F(BulletPoolTest, ClearingTheBoardLetsTheWaitingBulletsGo) {
    Bullet* bullet = nullptr;
    ASSERT_FALSE(fly(kPlain, &bullet).empty());
    IntrusivePtr<Bullet> held(bullet);
    ASSERT_EQ(board->getBulletPool().waitingCount(), 1u);
    // Held here, so a new one is built.
    IntrusivePtr<Bullet> flying = board->getBulletPool().take(kPlain);
    ASSERT_TRUE(flying);
    ASSERT_NE(flying.get(), bullet);
    board->clear();
    EXPECT_EQ(board->getBulletPool().waitingCount(), 0u);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    // One that was in flight when the board was cleared is not taken back.
    board->getBulletPool().giveBack(flying.get());
    EXPECT_EQ(board->getBulletPool().waitingCount(), 0u);
}

} // namespace
