// Who may attack whom: type, layer, range, angle and sector rules, the choice of targets in
// board order or at random, sector damage, and the board's area and route queries.
#include <gtest/gtest.h>

#include <cmath>

#include "compat_crt.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

// A unit whose facing angle the test sets.
class FacingUnit : public Unit {
public:
    static IntrusivePtr<FacingUnit> create() { return make<FacingUnit>(); }
    void setFacing(int angle) { _facingAngle = angle; }
};

class TargetingTest : public BoardTest {
protected:
    // The tower is not added to the board. Tests that go through updateTargets add it themselves;
    // the others pass it straight to the query, so it cannot turn up in the results.
    IntrusivePtr<Unit> tower(const Vec2& at = Vec2(0, 0), float radius = 100) {
        auto unit = plainUnit("tower", Unit::kTypeTower, at);
        unit->setRadius(radius);
        return unit;
    }
    // Unlike tower(), this puts the unit on the board at once, so the order of the calls is the
    // board order that the target lists are compared with.
    IntrusivePtr<Unit> creep(const std::string& name, const Vec2& at) {
        auto unit = plainUnit(name, Unit::kTypeCreep, at);
        board->addUnit(unit.get());
        return unit;
    }
    // The sine is negated because directions grow clockwise while the map's y points up:
    // towards(90) gives about (0, -50), a point below the origin.
    static Vec2 towards(float degrees, float distance = 50) {
        const double radians = degrees * 3.14159265358979 / 180;
        return Vec2(static_cast<float>(std::cos(radians) * distance), static_cast<float>(-std::sin(radians) * distance));
    }
};

TEST_F(TargetingTest, TypeRules) {
    struct Row {
        int attacker;
        int targetTypes;
        int candidate;
        bool allowed;
    };
    // A targetTypes of 0 falls back to a default chosen by the attacker's own type. A set value
    // replaces that default instead of adding to it: a tower with the hero type accepts a hero and
    // refuses the creep it would take at 0.
    const Row rows[] = {
        {Unit::kTypeTower, 0, Unit::kTypeCreep, true},  {Unit::kTypeTower, 0, Unit::kTypeHero, false},
        {Unit::kTypeHero, 0, Unit::kTypeCreep, true},   {Unit::kTypeCreep, 0, Unit::kTypeDesant, true},
        {Unit::kTypeCreep, 0, Unit::kTypeHero, true},   {Unit::kTypeCreep, 0, Unit::kTypeTower, false},
        {Unit::kTypeCreep, 0, Unit::kTypeCreep, false}, {352, 0, 352, true},
        {352, 0, Unit::kTypeCreep, false},              {Unit::kTypeTower, Unit::kTypeHero, Unit::kTypeHero, true},
        {Unit::kTypeTower, Unit::kTypeHero, Unit::kTypeCreep, false},
    };
    for (const Row& row : rows) {
        auto attacker = plainUnit("a", row.attacker, Vec2());
        attacker->setTargetTypes(row.targetTypes);
        // With a reach of 100 and the candidate 10 away, range cannot refuse anyone, so canTarget
        // has to give the same answer as the type rule alone.
        attacker->setRadius(100);
        auto candidate = plainUnit("c", row.candidate, Vec2(10, 0));
        EXPECT_EQ(board->checkTargetType(candidate.get(), attacker.get()), row.allowed)
            << row.attacker << " " << row.targetTypes << " " << row.candidate;
        EXPECT_EQ(board->canTarget(candidate.get(), attacker.get()), row.allowed);
    }
}

TEST_F(TargetingTest, AdmissionNeedsLifeALayerAndReach) {
    auto attacker = tower(Vec2(0, 0), 100);
    auto target = plainUnit("c", Unit::kTypeCreep, Vec2(110, 0));
    EXPECT_TRUE(board->canTarget(target.get(), attacker.get()));   // 100 + both body radii 10
    // The reach is 100 + 10 + 10 = 120, so 110 was inside and 121 is just outside.
    target->setPosition(Vec2(121, 0));
    EXPECT_FALSE(board->canTarget(target.get(), attacker.get()));
    // Back within reach, so that the refusals that follow come from the unit itself, null, layer
    // or health and not from distance.
    target->setPosition(Vec2(50, 0));
    EXPECT_FALSE(board->canTarget(attacker.get(), attacker.get()));
    EXPECT_FALSE(board->canTarget(nullptr, attacker.get()));
    target->setUnitLayer(Unit::kLayerSky);
    attacker->setAllowTargets(Unit::kLayerEarth);
    EXPECT_FALSE(board->canTarget(target.get(), attacker.get()));
    // The layer is made acceptable again before health drops to 0; otherwise the layer would still
    // refuse the target and the health rule would go untested.
    target->setUnitLayer(Unit::kLayerEarth);
    target->setHealth(0);
    EXPECT_FALSE(board->canTarget(target.get(), attacker.get()));

    auto entering = unitFromText(R"(<unit unittype="creep" health="5">
        <machine_unit start_state="enter"><params><state_enter duration="1"/></params></machine_unit></unit>)");
    // Asserted first, since a unit that had already left its enter state would make the refusal
    // below prove nothing about entering units.
    ASSERT_EQ(entering->getCurrentStateId(), MachineUnit::kStateEnter);
    entering->getMover().setAllowAngles({0});
    EXPECT_FALSE(board->canTarget(entering.get(), attacker.get()));
}

TEST_F(TargetingTest, AngleTable) {
    struct Row {
        uint32_t angle;
        uint32_t threshold;
        float direction;
        bool accepted;
    };
    // The window wraps at 360: 10±20 runs from 350 to 30 with both ends accepted. When the upper
    // end wraps instead, the lower end is left out: 350±20 refuses 330, takes 331, and still takes
    // 10. A threshold of 0 sets no window at all, so 270 passes against an allowed angle of 90.
    const Row rows[] = {
        {90, 45, 45, true},   {90, 45, 135, true},  {90, 45, 44.9f, false}, {90, 45, 135.1f, false},
        {10, 20, 350, true},  {10, 20, 25, true},   {10, 20, 30, true},     {10, 20, 331, false},
        {350, 20, 5, true},   {350, 20, 331, true}, {350, 20, 330, false},  {350, 20, 10, true},
        {350, 20, 11, false}, {90, 0, 270, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GameBoard::isAngleAllowed({row.angle}, row.threshold, row.direction), row.accepted)
            << row.angle << "±" << row.threshold << " at " << row.direction;
    // An empty list refuses every direction, even with the threshold of 0 that lets 270 through in
    // the table.
    EXPECT_FALSE(GameBoard::isAngleAllowed({}, 0, 10));
    // One matching angle in the list is enough: 85 is outside 170 to 190 but inside 80 to 100.
    EXPECT_TRUE(GameBoard::isAngleAllowed({180, 90}, 10, 85));

    // Directions grow clockwise from screen right, the map's y pointing up.
    auto attacker = tower();
    attacker->getMover().setAllowAngles({90});
    attacker->getMover().setThreshold(45);
    auto below = plainUnit("below", Unit::kTypeCreep, Vec2(0, -50));
    auto above = plainUnit("above", Unit::kTypeCreep, Vec2(0, 50));
    // The attacker comes first here, while canTarget, checkTargetType and checkTargetSector take
    // the candidate first. Below lies at direction 90, in the middle of 45 to 135; above lies at
    // 270, outside it.
    EXPECT_TRUE(board->checkTargetAngle(attacker.get(), below.get()));
    EXPECT_FALSE(board->checkTargetAngle(attacker.get(), above.get()));
    // With the angles cleared, canTarget refuses the same unit that passed the angle check a
    // moment ago, so an attacker without allowed angles has no targets.
    attacker->getMover().setAllowAngles({});
    EXPECT_FALSE(board->canTarget(below.get(), attacker.get()));
}

TEST_F(TargetingTest, SectorsCompareFacingWithoutWrapping) {
    auto attacker = FacingUnit::create();
    attacker->setPosition(Vec2(0, 0));
    attacker->setDamageBySector(true);
    attacker->setSectorAngle(30);
    attacker->setFacing(350);
    auto at10 = plainUnit("c", Unit::kTypeCreep, towards(10));
    auto at340 = plainUnit("d", Unit::kTypeCreep, towards(340));
    // On the circle 10 is just 20 degrees from 350, but the plain difference is 340, far over the
    // sector's 30. Direction 340 differs by 10 and passes.
    EXPECT_FALSE(board->checkTargetSector(at10.get(), attacker.get()));
    EXPECT_TRUE(board->checkTargetSector(at340.get(), attacker.get()));
    // Not facing yet (-1) counts as 359.
    attacker->setFacing(-1);
    // 359 - 340 = 19 is still accepted, so the sector angle of 30 is the limit to one side and is
    // not halved.
    EXPECT_TRUE(board->checkTargetSector(at340.get(), attacker.get()));
    // With sector damage off the facing no longer matters: the creep refused above is now
    // accepted.
    attacker->setDamageBySector(false);
    EXPECT_TRUE(board->checkTargetSector(at10.get(), attacker.get()));
}

TEST_F(TargetingTest, TargetsAreTheFirstAdmissibleAndStayWhileAdmissible) {
    auto attacker = tower();
    attacker->setProperty("maxtargets", "2");
    board->addUnit(attacker.get());
    std::vector<IntrusivePtr<Unit>> creeps;
    for (int i = 0; i < 5; ++i) creeps.push_back(creep("c" + toStr(i), Vec2(10.0f * i, 0)));
    board->updateTargets();
    EXPECT_EQ(unitNames(attacker->getTargetList()), (std::vector<std::string>{"c0", "c1"}));
    creeps[0]->setHealth(0);
    // The dead c0 leaves the list, c1 keeps its place, and the free slot goes to the next
    // admissible unit in board order, c2.
    board->updateTargets();
    EXPECT_EQ(unitNames(attacker->getTargetList()), (std::vector<std::string>{"c1", "c2"}));
    // A lower maximum does not shorten a list that stays admissible.
    attacker->setProperty("maxtargets", "1");
    board->updateTargets();
    EXPECT_EQ(unitNames(attacker->getTargetList()), (std::vector<std::string>{"c1", "c2"}));
}

TEST_F(TargetingTest, RandomTargetsAreDifferentAndFollowTheSeed) {
    // Tears the board down and builds it anew, so both picks start from the same state. The
    // fixture's own TearDown later closes the last board set up here.
    auto pick = [this]() {
        BoardTest::TearDown();
        SetUp();
        auto attacker = tower();
        attacker->setProperty("maxtargets", "2");
        attacker->setRandomTarget(true);
        board->addUnit(attacker.get());
        for (int i = 0; i < 5; ++i) creep("c" + toStr(i), Vec2(10.0f * i, 0));
        // Seeded after the units are built and right before the choice, so that the random numbers
        // used by updateTargets start at the same point in both runs.
        compat::srand(7);
        board->updateTargets();
        return unitNames(attacker->getTargetList());
    };
    const std::vector<std::string> first = pick();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(pick(), first);
}

TEST_F(TargetingTest, BucketedSelectionMatchesTheScanInBoardOrder) {
    // The factor has to be set before the first distance test, because it is read once per test.
    Config::shared().set("isometricValue", "0.75");
    compat::srand(3);
    std::vector<IntrusivePtr<Unit>> all;
    for (int i = 0; i < 300; ++i) {
        const bool isTower = i % 5 == 0;
        auto unit = plainUnit("u" + toStr(i), isTower ? Unit::kTypeTower : Unit::kTypeCreep,
                              Vec2(static_cast<float>(compat::rand() % 2000), static_cast<float>(compat::rand() % 1200)));
        unit->setRadius(static_cast<float>(20 + compat::rand() % 200));
        unit->setPhysicsBodyRadius(static_cast<float>(compat::rand() % 30));
        // Maxima run from 1 to 4, so lists that fill up early are compared as well as lists that
        // end for lack of candidates.
        unit->setProperty("maxtargets", toStr(1 + i % 4));
        board->addUnit(unit.get());
        all.push_back(unit);
    }
    board->updateTargets();
    for (const auto& attacker : all) {
        std::vector<std::string> expected;
        for (const auto& unit : all) {
            // Checked before a candidate is tested, so the expected list is cut at the first
            // admissible units in the order of adding. Creeps are walked as attackers too; by
            // default they accept neither creeps nor towers, so their lists must be empty.
            if (expected.size() >= static_cast<size_t>(attacker->getMaxTargets())) break;
            if (board->canTarget(unit.get(), attacker.get())) expected.push_back(unit->getName());
        }
        EXPECT_EQ(unitNames(attacker->getTargetList()), expected) << attacker->getName();
    }
}

TEST_F(TargetingTest, SectorDamageStopsAtItsMaximumInBoardOrder) {
    auto attacker = tower();
    attacker->setDamageBySector(true);
    attacker->setSectorAngle(360);
    attacker->setProperty("maxtargets", "3");
    // The offset of 5 keeps c0 off the attacker's own position, where no direction could be worked
    // out. All five creeps are in reach, so the maximum of 3 is what ends the shots.
    for (int i = 0; i < 5; ++i) creep("c" + toStr(i), Vec2(10.0f * i + 5, 0));
    board->damageBySector(attacker.get(), false);
    std::vector<std::string> shots;
    for (const std::string& line : view.lines())
        if (line.compare(0, 13, "shoot_effects") == 0) shots.push_back(line);
    EXPECT_EQ(shots, (std::vector<std::string>{"shoot_effects tower c0 ", "shoot_effects tower c1 ",
                                               "shoot_effects tower c2 "}));
}

TEST_F(TargetingTest, NearestRandomAndRadiusQueries) {
    auto attacker = tower();
    // With no candidates on the board both queries return null, so callers have to check the
    // result.
    EXPECT_EQ(board->getNearestTarget(attacker.get()), nullptr);
    EXPECT_EQ(board->getRandomTarget(attacker.get()), nullptr);
    creep("far", Vec2(60, 0));
    auto nearBy = creep("near", Vec2(-20, 0));
    creep("out", Vec2(500, 0));
    EXPECT_EQ(board->getNearestTarget(attacker.get()), nearBy.get());
    Unit* random = board->getRandomTarget(attacker.get());
    ASSERT_NE(random, nullptr);
    EXPECT_NE(random->getName(), "out");
    std::vector<IntrusivePtr<Unit>> found;
    // "far" stands exactly 60 away and is found. The result keeps board order, not distance order:
    // "far" was added before "near".
    board->getUnitsInRadius(60, found, Vec2(0, 0));
    EXPECT_EQ(unitNames(found), (std::vector<std::string>{"far", "near"}));
}

TEST_F(TargetingTest, RouteLanesAndTheNearestRoute) {
    TripleRoute a;
    a.type = 1;
    a.main = {Vec2(0, 0), Vec2(100, 0)};
    a.left = {Vec2(0, 10)};
    a.right = {Vec2(0, -10)};
    TripleRoute b = a;
    b.type = 2;
    b.main = {Vec2(0, 100), Vec2(100, 100)};
    board->setRoutes({a, b});
    int lane = 5;
    // Lanes 0, 1 and 2 are main, left and right; a lane above that range falls back to main.
    EXPECT_EQ(board->getRouteLane(0, lane), a.main);
    lane = 1;
    // The route index wraps around the number of routes: with two routes, 2 leads back to a and 3
    // to b.
    EXPECT_EQ(board->getRouteLane(2, lane), a.left);
    lane = 2;
    EXPECT_EQ(board->getRouteLane(3, lane), b.right);
    // The lane is passed by reference: a negative one is replaced by a lane from 0 to 2, which the
    // caller can read afterwards.
    lane = -1;
    board->getRouteLane(1, lane);
    EXPECT_GE(lane, 0);
    EXPECT_LE(lane, 2);

    // The distance works both ways: on entry it is the farthest distance accepted, on return the
    // one found. From (50, 80) route b at y = 100 is 20 away and route a is 80 away.
    float distance = 50;
    TripleRoute nearest = board->getNearestRoute(Vec2(50, 80), distance);
    EXPECT_EQ(nearest.type, 2);
    EXPECT_FLOAT_EQ(distance, 20);
    // Both routes are 50 away, beyond the limit of 5, so an empty route of type 0 comes back and
    // the distance is left as it was.
    distance = 5;
    nearest = board->getNearestRoute(Vec2(50, 50), distance);
    EXPECT_EQ(nearest.type, 0);
    EXPECT_TRUE(nearest.main.empty());
    EXPECT_FLOAT_EQ(distance, 5);
}

} // namespace
