// Firing: direct hits that kill, the shot's event lists, critical shots, bullets launched from
// the bullet table, fireAt; bullet flights stepped by hand (line, parabola, steering, misses,
// sector hits, spread, stuck bullets) and bullets leaving the board after their death.
#include <cmath>

#include "base/Random.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

// A bullet that covers 300 units a second in a straight line. Its readyfire delay of 100 is far
// longer than the flights stepped here, so a change to death means that it has landed. Death lasts
// 0.1 s, and on_die leaves a record that the tests count.
const char* kLineBullet = R"(<unit type="bullet" unittype="skill" velocity="300">
  <machine_unit start_state="readyfire">
    <transitions><readyfire die="death"/><death stop="sleep"/></transitions>
    <params><state_readyfire havetarget="no" delay="100" charge_volume="0"/><state_death duration="0.1"/></params>
  </machine_unit>
  <events><event name="on_die"><record id="on_die"/></event></events>
</unit>)";

// Supplies targets, a shooter at the origin and bullets built from the text above with extra
// attributes. Bullets are launched and updated by hand, so a test sees each stretch of the flight.
class FiringTest : public OpsTest {
protected:
    // A creep with plenty of health standing at the point.
    IntrusivePtr<Unit> target(const Vec2& at, float health = 1000) {
        IntrusivePtr<Unit> unit = plainUnit("target", Unit::kTypeCreep, at);
        unit->setHealth(health);
        return unit;
    }
    // A shooter with damage 10 at the origin.
    IntrusivePtr<Unit> shooter() {
        IntrusivePtr<Unit> unit = plainUnit("shooter", Unit::kTypeTower, Vec2(0, 0));
        // Equal ends take the randomness out of the damage: a hit always costs 10.
        unit->getDamageParams().damageL = unit->getDamageParams().damageR = 10;
        return unit;
    }
    IntrusivePtr<Bullet> bullet(const std::string& extra = "") {
        std::string text = kLineBullet;
        // Radius 5 unless the case gives its own.
        const std::string attributes = extra.find("radius=") == std::string::npos ? extra + " radius=\"5\"" : extra;
        // The attributes go in just before unittype, which lies in the root tag, so they apply to
        // the bullet itself. The radius decides how far from the landing point a target is still
        // hit.
        text.insert(text.find(" unittype"), " " + attributes);
        IntrusivePtr<Bullet> result = unitFromText<Bullet>(text.c_str(), "bullet");
        result->setBoard(board.get());
        made.push_back(result);
        return result;
    }
    static void step(Unit* unit, float dt, int times = 1) {
        for (int i = 0; i < times; ++i) unit->update(dt);
    }
};

TEST_F(FiringTest, ATowerKillsCreepsWithDirectHits) {
    loadMap();
    Node* place = view.places()[1].get();
    // Enough gears to pay for the tower.
    setScore(kScoreGears, 1000);
    IntrusivePtr<Unit> tower = board->buildTower("gun", place);
    ASSERT_TRUE(tower);
    board->getWaveGenerator().running = true;
    // At most 600 steps of 0.05 s, 30 s of play, so a fight that never ends fails the checks below
    // instead of hanging.
    for (int i = 0; i < 600 && !board->isFinished(); ++i) {
        // Set before every update, so the waves go on whatever the previous step did to the flag.
        board->getWaveGenerator().running = true;
        board->update(0.05f);
    }
    EXPECT_TRUE(board->isFinished());
    EXPECT_EQ(board->getResult().creepsKilled, 3);
    // No creep got through: the health score is a full 20 and earns three stars.
    EXPECT_EQ(score(kScoreHealth), 20);
    EXPECT_EQ(board->getResult().stars, 3);
    EXPECT_TRUE(view.contains("shoot_effects gun creep spark"));
}

TEST_F(FiringTest, AShotRunsItsListsAndHitsEveryTarget) {
    IntrusivePtr<Unit> unit = unitFromText(R"(<unit effect_on_shoot="fx">
      <events>
        <event name="on_shoot"><record id="shoot"/></event>
        <event name="on_shoot2"><record id="shoot2"/></event>
        <event name="on_shoot2_byangle90"><record id="shoot2_90"/></event>
        <event name="on_shoot_byangle90"><record id="shoot_90"/></event>
      </events></unit>)");
    unit->setBoard(board.get());
    made.push_back(unit);
    unit->getDamageParams().damageL = unit->getDamageParams().damageR = 3;
    // With 90 as the only allowed angle, the direction (0, -1) can resolve to nothing else, and
    // the lists ending in byangle90 apply.
    unit->getMover().setAllowAngles({90});
    unit->getMover().setDirection(Vec2(0, -1));
    unit->onMoverMoved(unit->getPosition(), Vec2(0, -1));
    ASSERT_EQ(unit->getFacingAngle(), 90);
    IntrusivePtr<Unit> a = target(Vec2(10, 0), 10), b = target(Vec2(20, 0), 10);
    unit->setTargets({a, b});
    records().clear();
    unit->fire(2);
    // The general list runs first, then the one for shot 2, then shot 2 at this angle, and last
    // the angle alone. Nothing follows the @ because this unit has no name.
    EXPECT_EQ(records(), (std::vector<std::string>{"shoot@", "shoot2@", "shoot2_90@", "shoot_90@"}));
    EXPECT_FLOAT_EQ(a->getHealth(), 7);
    EXPECT_FLOAT_EQ(b->getHealth(), 7);
    // One effect line for each target. The two spaces stand around the shooter's empty name.
    EXPECT_EQ(countLines("shoot_effects  target fx"), 2u);
}

TEST_F(FiringTest, ACriticalShotAlwaysGoesThroughTheSector) {
    IntrusivePtr<Unit> unit = unitFromText(R"(<unit critical_probability="1" critical_multiplier="2"
        bullet="ini/units/bullet_line.xml" radius="50" sectorangle="360" maxtargets="5">
      <events>
        <event name="on_shoot"><record id="shoot"/></event>
        <event name="on_shoot_critical"><record id="critical"/></event>
      </events></unit>)");
    unit->setBoard(board.get());
    made.push_back(unit);
    // Doubled by the critical factor this makes 6, which takes the target from 10 to 4.
    unit->getDamageParams().damageL = unit->getDamageParams().damageR = 3;
    IntrusivePtr<Unit> a = target(Vec2(10, 0), 10);
    // The creep stands on the board as well as in the target list, since the sector looks for its
    // victims there.
    board->addUnit(a.get());
    unit->setTargets({a});
    records().clear();
    unit->fire(0);
    EXPECT_EQ(countRecords("critical"), 1u);
    // The critical list replaces on_shoot; it does not run in addition to it.
    EXPECT_EQ(countRecords("shoot"), 0u);
    // Doubled, and no bullet was launched: the sector took the shot.
    EXPECT_FLOAT_EQ(a->getHealth(), 4);
    // The one unit is the creep added above. A launched bullet would have made it two, although
    // the shooter does have a bullet file.
    EXPECT_EQ(board->getUnits().size(), 1u);
}

TEST_F(FiringTest, BulletsStartFromTheirTableEntry) {
    IntrusivePtr<Unit> unit = shooter();
    unit->setProperty("bullet", "ini/units/bullet_line.xml");
    // Entries are separated by a bar and hold angle, rotation and offset from the shooter. For
    // angle 0, index 0 starts at (20, 35) turned by 10 and index 1 at (-20, 35) turned by -10.
    unit->addBulletParams("0,10,20x35|0,-10,-20x35|90,5,1x1");
    IntrusivePtr<Unit> a = target(Vec2(100, 0)), b = target(Vec2(0, 100)), c = target(Vec2(-100, 0));
    unit->setTargets({a, b, c});
    struct Case {
        int shot;
        Vec2 start;
        float rotation;
    };
    // Shot 1 takes the second entry of angle 0, shot 5 (beyond the list) the first.
    for (const Case& row : {Case{1, Vec2(-20, 35), -10}, Case{5, Vec2(20, 35), 10}, Case{0, Vec2(20, 35), 10}}) {
        // Removes the bullets of the previous row, so that units 0 to 2 below are the ones
        // launched by this shot.
        board->clear();
        board->setView(&view);
        unit->setBoard(board.get());
        unit->fire(row.shot);
        // One bullet for each target, launched in the order of the target list.
        ASSERT_EQ(board->getUnits().size(), 3u) << row.shot;
        for (size_t i = 0; i < 3; ++i) {
            auto* made = dynamic_cast<Bullet*>(board->getUnits()[i].get());
            ASSERT_TRUE(made);
            EXPECT_EQ(made->getStart(), row.start) << row.shot;
            EXPECT_FLOAT_EQ(made->getRotation(), row.rotation) << row.shot;
            EXPECT_EQ(made->getUnitType(), Unit::kTypeSkill);
            EXPECT_EQ(made->getTarget(), (std::vector<Unit*>{a.get(), b.get(), c.get()})[i]);
            // The bullet carries its shooter's damage, since its own file gives none.
            EXPECT_FLOAT_EQ(made->getDamageParams().damageL, 10);
        }
    }
    // An angle without entries starts at the shooter with rotation 0.
    board->clear();
    // The table has entries for 0 and 90 only.
    unit->getMover().setAngle(180);
    unit->fire(0);
    auto* plain = dynamic_cast<Bullet*>(board->getUnits()[0].get());
    EXPECT_EQ(plain->getStart(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
}

TEST_F(FiringTest, ABulletFileOfAnotherClassLaunchesNothing) {
    IntrusivePtr<Unit> unit = shooter();
    // The file loads a creep, which is no Bullet. The shot is then lost: nothing joins the board,
    // and the target is not hit directly in its place either.
    unit->setProperty("bullet", "ini/units/creep.xml");
    IntrusivePtr<Unit> a = target(Vec2(100, 0));
    unit->setTargets({a});
    unit->fire(0);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_FLOAT_EQ(a->getHealth(), 1000);
}

TEST_F(FiringTest, FireAtPutsTheUnitsOwnValuesBack) {
    IntrusivePtr<Unit> unit = shooter();
    // A running effect on the shooter, to show that borrowing other parameters does not wipe the
    // states it already has.
    unit->getDamageParams().states[UnitDamageParams::kFire].time = 3;
    IntrusivePtr<Unit> own = target(Vec2(5, 0));
    unit->setTargets({own});
    IntrusivePtr<Unit> other = target(Vec2(50, 0), 100);
    UnitDamageParams borrowed;
    borrowed.damageL = borrowed.damageR = 40;
    // The other unit and the borrowed damage of 40 count for this one shot only, 100 to 60. The
    // shooter's own target is neither hit nor lost from the list.
    unit->fireAt(other.get(), borrowed);
    EXPECT_FLOAT_EQ(other->getHealth(), 60);
    EXPECT_FLOAT_EQ(own->getHealth(), 1000);
    EXPECT_FLOAT_EQ(unit->getDamageParams().damageL, 10);
    EXPECT_FLOAT_EQ(unit->getDamageParams().damageR, 10);
    EXPECT_FLOAT_EQ(unit->getDamageParams().states[UnitDamageParams::kFire].time, 3);
    ASSERT_EQ(unit->getTargetList().size(), 1u);
    EXPECT_EQ(unit->getTargetList()[0].get(), own.get());
}

TEST_F(FiringTest, ALineBulletLandsExactlyOnTheTargetPoint) {
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(100, 0), 100);
    IntrusivePtr<Bullet> b = bullet();
    // The last two arguments are the starting point and the rotation at launch.
    b->launch(from, to, Vec2(0, 0), 0);
    const float expected[] = {30, 60, 90};
    for (float x : expected) {
        step(b.get(), 0.1f);
        EXPECT_FLOAT_EQ(b->getPosition().x, x);
        EXPECT_EQ(b->getCurrentStateId(), MachineUnit::kStateReadyFire);
    }
    step(b.get(), 0.1f);
    // At 30 units a step the fourth would reach 120. It is cut short at the target point, and the
    // hit and the change to death come in the same update.
    EXPECT_EQ(b->getPosition(), Vec2(100, 0));
    EXPECT_EQ(b->getCurrentStateId(), MachineUnit::kStateDeath);
    EXPECT_FLOAT_EQ(to->getHealth(), 90);
    // After landing the bullet no longer holds its shooter, so a bullet playing out its death does
    // not keep a removed tower alive.
    EXPECT_FALSE(b->getShooter());
}

// A bullet's hit shows as its shooter's shot: the shooter's effect, drawn from the shooter, unless
// the bullet's own file names one.
TEST_F(FiringTest, ABulletsHitShowsItsShootersEffect) {
    struct Case {
        const char* name;
        bool sector;
        std::string bulletExtra;
        std::string expected;
    };
    const Case cases[] = {
        {"a plain bullet", false, "", "shoot_effects shooter creep_a type:laser"},
        {"a sector bullet", true, "radius=\"60\" sectorangle=\"360\" maxtargets=\"9\"",
         "shoot_effects shooter creep_a type:laser"},
        {"a bullet with its own", false, "effect_on_shoot=\"type:bullet\"", "shoot_effects shooter creep_a type:bullet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts the lines of its own shot only.
        view.clear();
        IntrusivePtr<Unit> from = shooter();
        from->setProperty("effect_on_shoot", "type:laser");
        // The sector flag sits on the shooter, while radius, angle and the number of targets come
        // from the bullet.
        if (c.sector) from->setProperty("damagebysector", "yes");
        IntrusivePtr<Unit> to = target(Vec2(100, 0), 100);
        to->setName("creep_a");
        board->addUnit(to.get());
        IntrusivePtr<Bullet> b = bullet(c.bulletExtra);
        b->launch(from, to, Vec2(0, 0), 0);
        // The flight takes four steps; the limit of ten keeps a bullet that never lands from
        // looping forever.
        for (int i = 0; i < 10 && b->getCurrentStateId() != MachineUnit::kStateDeath; ++i) step(b.get(), 0.1f);
        EXPECT_TRUE(view.contains(c.expected));
        // Exactly one line for each shot, so the effect is not shown at the launch and again at
        // the landing.
        EXPECT_EQ(countLines(c.expected), 1u);
        // Taken off the board so that the next case's sector cannot find this creep too.
        board->removeUnit(to.get());
    }
}

TEST_F(FiringTest, AParabolicBulletIsHalfwayAndAtItsApexMidFlight) {
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(100, 40), 100);
    // No height given: the apex is 200; velocity plays no part.
    IntrusivePtr<Bullet> b = bullet("trajectory=\"parabolic\" velocity=\"1\"");
    b->launch(from, to, Vec2(0, 0), 0);
    EXPECT_FLOAT_EQ(b->getParabolicHeight(), 200);
    // Read back from the bullet because it is drawn at random, here within 0.2 s of 0.5 s.
    const float duration = b->getParabolicDuration();
    EXPECT_GE(duration, 0.3f);
    EXPECT_LE(duration, 0.7f);
    step(b.get(), duration / 2);
    EXPECT_NEAR(b->getPosition().x, 50, 1e-3);
    // Halfway along the straight line the height is 20, and the full apex of 200 is added on top
    // of it.
    EXPECT_NEAR(b->getPosition().y, 20 + 200, 1e-3);
    EXPECT_EQ(b->getCurrentStateId(), MachineUnit::kStateReadyFire);
    // The small extra makes sure rounding does not leave the flight just short of its end. The
    // overshoot is not visible: the bullet lands on the target point.
    step(b.get(), duration / 2 + 1e-4f);
    EXPECT_NEAR(b->getPosition().x, 100, 1e-3);
    EXPECT_NEAR(b->getPosition().y, 40, 1e-3);
    EXPECT_EQ(b->getCurrentStateId(), MachineUnit::kStateDeath);
    EXPECT_FLOAT_EQ(to->getHealth(), 90);
}

TEST_F(FiringTest, SteeringFollowsAMovedTargetWhereAPlainBulletMisses) {
    for (bool steering : {false, true}) {
        records().clear();
        IntrusivePtr<Unit> from = shooter();
        IntrusivePtr<Unit> to = target(Vec2(100, 0), 100);
        IntrusivePtr<Bullet> b = bullet(steering ? "steering=\"yes\"" : "");
        b->launch(from, to, Vec2(0, 0), 0);
        step(b.get(), 0.1f);
        // The target jumps after the first step, when the bullet is already under way. The plain
        // bullet keeps to the old point and lands 50 units away, far outside its radius of 5,
        // whereas the steering one turns to follow.
        to->setPosition(Vec2(100, 50));
        for (int i = 0; i < 10 && b->getCurrentStateId() != MachineUnit::kStateDeath; ++i) step(b.get(), 0.1f);
        ASSERT_EQ(b->getCurrentStateId(), MachineUnit::kStateDeath) << steering;
        EXPECT_FLOAT_EQ(to->getHealth(), steering ? 90 : 100) << steering;
        EXPECT_EQ(b->getPosition(), steering ? Vec2(100, 50) : Vec2(100, 0));
        // A miss still plays its end.
        EXPECT_EQ(countRecords("on_die"), 1u) << steering;
    }
}

TEST_F(FiringTest, ASectorShootersBulletHitsAroundWhereItLands) {
    IntrusivePtr<Unit> from = shooter();
    // Only the shooter is switched to sector damage; the bullet takes this over when it lands.
    from->setDamageBySector(true);
    IntrusivePtr<Unit> to = target(Vec2(100, 0), 100);
    IntrusivePtr<Unit> near = target(Vec2(100, 30), 100);
    IntrusivePtr<Unit> far = target(Vec2(300, 0), 100);
    for (auto* unit : {to.get(), near.get(), far.get()}) board->addUnit(unit);
    IntrusivePtr<Bullet> b = bullet("radius=\"60\" sectorangle=\"360\" maxtargets=\"9\"");
    b->launch(from, to, Vec2(0, 0), 0);
    // The target walks off: a plain bullet would miss, the sector still hits what is near.
    step(b.get(), 0.1f);
    to->setPosition(Vec2(100, -50));
    for (int i = 0; i < 10 && b->getCurrentStateId() != MachineUnit::kStateDeath; ++i) step(b.get(), 0.1f);
    // Around the landing point (100, 0) with radius 60, the neighbour is 30 away and the target,
    // having walked, 50. Both are hit, and the unit at a distance of 200 is not.
    EXPECT_FLOAT_EQ(near->getHealth(), 90);
    EXPECT_FLOAT_EQ(to->getHealth(), 90);
    EXPECT_FLOAT_EQ(far->getHealth(), 100);
}

TEST_F(FiringTest, SpreadStaysWithinTheTargetsBox) {
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(100, 0));
    // The box is 40 wide and 30 high around the aimed body part, which lies 10 above the unit's
    // position. Offsets therefore run from -20 to 20 across and from -5 to 25 upwards.
    to->getParamCollection().set("random_bullet", "40x30");
    to->getParamCollection().set("head", "0x10");
    bool spreadX = false, spreadY = false;
    // Fifty bullets give both axes ample chance to stray more than 1 from the centre, which would
    // fail to show if the offset were fixed.
    for (int i = 0; i < 50; ++i) {
        IntrusivePtr<Bullet> b = bullet("bodypart=\"head\"");
        b->launch(from, to, Vec2(0, 0), 0);
        const Vec2 offset = b->getAimOffset();
        EXPECT_LE(std::fabs(offset.x), 20.0f);
        EXPECT_LE(std::fabs(offset.y - 10), 15.0f);
        spreadX = spreadX || std::fabs(offset.x) > 1;
        spreadY = spreadY || std::fabs(offset.y - 10) > 1;
        EXPECT_EQ(b->getTargetPoint(), to->getPosition() + offset);
    }
    EXPECT_TRUE(spreadX);
    EXPECT_TRUE(spreadY);
}

TEST_F(FiringTest, AStuckBulletKeepsItsScreenPosition) {
    IntrusivePtr<Node> objects(Node::create());
    // The parent and the holder are both shifted from their origins, so that a mix-up of local and
    // screen coordinates would change the result.
    objects->setPosition(Vec2(7, 3));
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(100, 50), 100);
    IntrusivePtr<Node> holder(Node::create());
    holder->setName("bullet_node");
    holder->setPosition(Vec2(10, 20));
    to->addChild(holder.get());
    objects->addChild(to.get());
    IntrusivePtr<Bullet> b = bullet("stuck=\"yes\"");
    objects->addChild(b.get());
    b->launch(from, to, Vec2(0, 50), 0);
    // The flight is level and 100 long: three steps reach 90, and the fourth lands.
    step(b.get(), 0.1f, 3);
    step(b.get(), 0.1f);
    // Where it landed on screen: the target point inside "objects".
    const Vec2 before = objects->convertToWorldSpace(Vec2(100, 50));
    ASSERT_EQ(b->getCurrentStateId(), MachineUnit::kStateDeath);
    // Landing moves the bullet from objects into the target's bullet_node. Its position has to be
    // converted for the new parent: the screen point (107, 53) becomes (-10, -20) inside the
    // holder. Keeping the old numbers would make it jump.
    EXPECT_EQ(b->getParent(), holder.get());
    EXPECT_EQ(b->getLocalZOrder(), -10);
    const Vec2 after = b->convertToWorldSpace(Vec2());
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_FLOAT_EQ(to->getHealth(), 90);
}

TEST_F(FiringTest, ZOrderAndRotationFollowTheFlight) {
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(0, 300));
    IntrusivePtr<Bullet> sky = bullet("unitlayer=\"sky\" additionalzorder=\"5\"");
    sky->launch(from, to, Vec2(0, 0), 0);
    // A sky bullet gets 9000 plus its own 5 at launch, before any step.
    EXPECT_EQ(sky->getLocalZOrder(), 9005);
    IntrusivePtr<Bullet> ground = bullet("additionalzorder=\"5\"");
    ground->launch(from, to, Vec2(0, 0), 12);
    // The launch rotation holds until the first step turns the bullet along its path.
    EXPECT_FLOAT_EQ(ground->getRotation(), 12);
    step(ground.get(), 0.1f);
    // On the ground the order falls as y rises: after 30 units up it is 5 - 30 = -25, so units
    // higher on the screen are drawn behind lower ones.
    EXPECT_EQ(ground->getLocalZOrder(), 5 - 30);
    // The nose points at the target: straight up the screen is -90 degrees.
    EXPECT_FLOAT_EQ(ground->getRotation(), -90);
}

TEST_F(FiringTest, PropertiesOfTheBulletFile) {
    IntrusivePtr<Bullet> b = bullet("trajectory=\"parabolic\" parabolicheight=\"80\" bodypart=\"chest\"");
    EXPECT_EQ(b->getTrajectory(), Bullet::kParabolic);
    EXPECT_FLOAT_EQ(b->getParabolicHeight(), 80);
    EXPECT_EQ(b->getBodyPart(), "chest");
    // An unknown trajectory word keeps what was there.
    b->setProperty("trajectory", "zigzag");
    EXPECT_EQ(b->getTrajectory(), Bullet::kParabolic);
    b->setProperty("parabolic_duration", "2");
    // The given duration is not used exactly; up to 0.2 s is added or taken off.
    EXPECT_GE(b->getParabolicDuration(), 1.8f);
    EXPECT_LE(b->getParabolicDuration(), 2.2f);
    // A bullet never shoots.
    IntrusivePtr<Unit> to = target(Vec2(10, 0));
    b->setTargets({to});
    // Even with a target set and called directly, fire does nothing on a bullet. Its damage comes
    // from landing.
    b->fire(0);
    EXPECT_FLOAT_EQ(to->getHealth(), 1000);
}

TEST_F(FiringTest, ABulletWhoseShooterWasReleasedDoesNothingOnArrival) {
    IntrusivePtr<Unit> from = shooter();
    IntrusivePtr<Unit> to = target(Vec2(30, 0), 100);
    IntrusivePtr<Bullet> b = bullet();
    b->launch(from, to, Vec2(0, 0), 0);
    // Lets go of the shooter in mid-flight, as when a board is emptied.
    b->clear();
    records().clear();
    // One step covers the whole 30 units, so the bullet does arrive. Without a shooter it neither
    // hurts the target nor runs on_die.
    step(b.get(), 0.1f);
    EXPECT_FLOAT_EQ(to->getHealth(), 100);
    EXPECT_EQ(countRecords("on_die"), 0u);
}

TEST_F(FiringTest, BulletsLeaveTheBoardUnpaidWhenTheirDeathEnds) {
    loadMap();
    IntrusivePtr<Unit> tower = board->loadUnit("cannon");
    tower->setPosition(Vec2(100, 60));
    board->addUnit(tower.get());
    IntrusivePtr<Unit> creep = board->createCreep("creep", 0, 0);
    // Enough health to outlast the two seconds of fire. As the creep cannot die, any payment or
    // unit_died line would have to come from a bullet.
    creep->setHealth(1000);
    const int gearsBefore = score(kScoreGears);
    size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        board->update(0.05f);
        size_t bullets = 0;
        for (const auto& unit : board->getUnits()) bullets += dynamic_cast<Bullet*>(unit.get()) ? 1 : 0;
        most = std::max(most, bullets);
    }
    EXPECT_LT(creep->getHealth(), 1000);
    // Shows that bullets really were in flight, otherwise the checks for nothing left behind would
    // pass without meaning.
    EXPECT_GE(most, 1u);
    // Bullets pass through death like other units but must be gone from this list when it ends,
    // with no gears paid.
    EXPECT_TRUE(board->getDyingUnits().empty());
    EXPECT_EQ(score(kScoreGears), gearsBefore);
    EXPECT_FALSE(view.contains("unit_died "));
    // At most the bullets of the last few shots are still flying or ending.
    size_t left = 0;
    for (const auto& unit : board->getUnits()) left += dynamic_cast<Bullet*>(unit.get()) ? 1 : 0;
    EXPECT_LE(left, 3u);
}

TEST_F(FiringTest, ABoardDroppedMidFightLeavesNoUnitAlive) {
    // The sanitizer's leak check sees units that keep each other alive.
    IntrusivePtr<GameBoard> other = makeIntrusive<GameBoard>();
    RecordingBattleView otherView;
    other->setView(&otherView);
    otherView.setBoard(other.get());
    other->loadLevel(0, 1);
    // A direct hit: the tower aims at the creep and the creep remembers the tower.
    IntrusivePtr<Unit> tower = other->loadUnit("gun");
    tower->setPosition(Vec2(100, 60));
    other->addUnit(tower.get());
    other->createCreep("creep", 0, 0)->setHealth(1000);
    for (int i = 0; i < 10; ++i) other->update(0.05f);
    ASSERT_FALSE(tower->getTargetList().empty());
    // The two checks establish the loop the test is about: the tower refers to the creep as its
    // target, and the creep to the tower as its last attacker.
    EXPECT_EQ(tower->getTargetList()[0]->getLastAttacker(), tower.get());
    // The local handle goes first, so the tower is no longer kept by the test when the board is
    // dropped.
    tower.reset();
    // Dropping the board has to break the loop between the two units. It happens here, not at the
    // end of the scope, because otherView was declared later and would be destroyed before the
    // board.
    other.reset();
}

} // namespace
