// The player's board operations: building, selling and losing towers, summoning the units of
// an ability, heroes, and units placed on a road; their prices, sounds and what the view hears.
#include "battle/units/Hero.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

// Drives the board's calls for towers, summoned units and heroes against a loaded map, then
// compares the places where an operation leaves traces: the shared gear score, the result's spent
// total, the board's unit list and the lines recorded by the view. The score is set before a
// purchase, because it decides whether the purchase goes through. Refused calls return an empty
// pointer, and the checks after them show that nothing was paid or placed. Prices, refunds,
// lifetimes and road distances are tried at or close to their limits.
const char* kFailSound = "sound_failcreateunit";
const char* kBuildSound = "audio/sound/Building.mp3";

class BoardOperationsTest : public OpsTest {
protected:
    // The macro is set to its own name, so a failure sound shows up in the view's log as that
    // plain word and soundCount can look for it. The log is cleared last, so that lines recorded
    // while the map loads don't count in a test.
    void SetUp() override {
        OpsTest::SetUp();
        xmlLoader::setMacro("sound_failcreateunit", kFailSound);
        loadMap();
        view.clear();
    }
    // Looks the place up in the view's current list. Building takes a place out and a sale adds
    // one at the end, so an index or pointer from before such a step may no longer fit.
    Node* place(size_t index) { return view.places()[index].get(); }
    // Counts in the view's log, so the number grows over a test until view.clear() starts it again
    // from zero.
    size_t soundCount(const std::string& file) const { return countLines("play_sound " + file); }
};

// The exact price must be enough: the gun costs 100, so 100 gears pay for it and leave 0. The next
// test takes the other side of the limit with 99.
TEST_F(BoardOperationsTest, BuildingForAllTheGearsLeavesNone) {
    setScore(kScoreGears, 100);
    IntrusivePtr<Unit> tower = board->buildTower("gun", place(1));
    ASSERT_TRUE(tower);
    EXPECT_EQ(score(kScoreGears), 0);
    EXPECT_EQ(board->getResult().gearsSpent, 100);
    EXPECT_EQ(tower->getCost(), 100);
    EXPECT_EQ(tower->getPosition(), Vec2(300, 60));
    EXPECT_EQ(unitNames(board->getUnits()), (std::vector<std::string>{"gun"}));
    EXPECT_EQ(soundCount(kBuildSound), 1u);
    EXPECT_TRUE(view.contains("remove_tower_place towerplace1"));
    EXPECT_TRUE(view.contains("unit_created gun"));
    // The map starts with two places, and the one built on is gone.
    EXPECT_EQ(view.places().size(), 1u);
}

// A refusal must leave the place list at two as well as the gears at 99, so that the player can
// build there later.
TEST_F(BoardOperationsTest, BuildingWithTooFewGearsFailsAndPaysNothing) {
    setScore(kScoreGears, 99);
    EXPECT_FALSE(board->buildTower("gun", place(1)));
    EXPECT_EQ(score(kScoreGears), 99);
    EXPECT_EQ(soundCount(kFailSound), 1u);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_EQ(view.places().size(), 2u);
}

TEST_F(BoardOperationsTest, ATowerFileWithoutHealthGets100) {
    setScore(kScoreGears, 500);
    IntrusivePtr<Unit> bare = board->buildTower("bare", place(1));
    ASSERT_TRUE(bare);
    // The 100 is only a fallback value: the unit still reports that it has no health property of
    // its own. The gun below has one and keeps its 50.
    EXPECT_FALSE(bare->hasHealthProperty());
    EXPECT_FLOAT_EQ(bare->getHealth(), 100);
    // Index 0 is still valid here because the place taken before it was the later one, index 1.
    IntrusivePtr<Unit> gun = board->buildTower("gun", place(0));
    EXPECT_FLOAT_EQ(gun->getHealth(), 50);
}

TEST_F(BoardOperationsTest, APlacesAnglesBecomeTheTowersAndAReMadePlaceGivesNone) {
    setScore(kScoreGears, 500);
    IntrusivePtr<Unit> first = board->buildTower("bare", place(0));
    EXPECT_EQ(first->getMover().getAllowAngles(), (std::vector<uint32_t>{45, 135}));
    // The place's angles bring a threshold of 0 with them, replacing the 30 that the same file
    // gives the second tower below.
    EXPECT_EQ(first->getMover().getThreshold(), 0u);
    board->sellTower(true, first.get());
    // The place made again at the tower's position has no angles: the file's stay.
    Node* remade = view.places().back().get();
    EXPECT_EQ(remade->getPosition(), Vec2(100, 60));
    IntrusivePtr<Unit> second = board->buildTower("bare", remade);
    EXPECT_EQ(second->getMover().getAllowAngles(), (std::vector<uint32_t>{0, 180}));
    EXPECT_EQ(second->getMover().getThreshold(), 30u);
}

// For the gun, 100 gears minus the cost of 100 plus the refund of 60 leaves 60, and the spent
// total rises by only 40, since a refund is taken off it again.
TEST_F(BoardOperationsTest, SellingReturnsTheCardsRateOfTheCost) {
    struct Case {
        const char* name;
        int refund;
    };
    for (const Case& row : {Case{"gun", 60}, Case{"cheap", 5}}) {
        setScore(kScoreGears, 100);
        // The spent total runs on from one row to the next, so each row is compared with the value
        // it started from.
        const int spentBefore = board->getResult().gearsSpent;
        // The last place is the one at (300, 60) in both rows: first as the map gives it, then as
        // the first row's sale puts it back at the end of the list.
        IntrusivePtr<Unit> tower = board->buildTower(row.name, view.places().back().get());
        ASSERT_TRUE(tower) << row.name;
        const int cost = tower->getCost();
        view.clear();
        board->sellTower(true, tower.get());
        EXPECT_EQ(score(kScoreGears), 100 - cost + row.refund) << row.name;
        EXPECT_EQ(board->getResult().gearsSpent, spentBefore + cost - row.refund) << row.name;
        EXPECT_TRUE(board->getUnits().empty());
        EXPECT_TRUE(view.contains("remove_node " + std::string(row.name)));
        EXPECT_TRUE(view.contains("add_card " + std::string(row.name) + " -1"));
        EXPECT_TRUE(view.contains("tower_place 300.00x60.00 yes no "));
    }
}

// Removal takes the path of a tower lost in play. It gives the same place and card lines as a
// sale, but the score stays at 0 and the spent total at the full 100.
TEST_F(BoardOperationsTest, ADestroyedTowerGivesItsPlaceAndCardBackWithoutRefund) {
    setScore(kScoreGears, 100);
    IntrusivePtr<Unit> tower = board->buildTower("gun", place(1));
    view.clear();
    board->removeUnit(tower.get());
    EXPECT_EQ(score(kScoreGears), 0);
    EXPECT_EQ(board->getResult().gearsSpent, 100);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_TRUE(view.contains("tower_place 300.00x60.00 yes no "));
    EXPECT_TRUE(view.contains("add_card gun -1"));
}

TEST_F(BoardOperationsTest, TheRefundOfAnUpgradedTowerCountsWhatItsUpgradesCost) {
    setScore(kScoreGears, 200);
    IntrusivePtr<Unit> tower = board->buildTower("gun", place(1));
    ASSERT_TRUE(tower);
    // An upgrade adds its price to the tower's cost as it is paid (the tower menu does both).
    ScoreCounter::shared().spendScore(kScoreGears, 50, false);
    // The sale works from the tower's current cost, so this must come before it. With 150 the
    // refund is 90 and the score ends at 140; with the old cost it would be 60.
    tower->setCost(tower->getCost() + 50);
    board->sellTower(true, tower.get());
    EXPECT_EQ(score(kScoreGears), 200 - 100 - 50 + 90);   // 0.6 of 150
}

TEST_F(BoardOperationsTest, ASecondSaleOfTheSameTowerDoesNothing) {
    setScore(kScoreGears, 100);
    // This pointer keeps the tower alive after the board has let it go, so the later calls still
    // get a valid object.
    IntrusivePtr<Unit> tower = board->buildTower("gun", place(1));
    ASSERT_TRUE(tower);
    board->sellTower(true, tower.get());
    const int afterSale = score(kScoreGears);
    const int spent = board->getResult().gearsSpent;
    view.clear();
    // A double click on the sale's confirmation: no second place, card or refund.
    board->sellTower(true, tower.get());
    EXPECT_EQ(score(kScoreGears), afterSale);
    EXPECT_EQ(board->getResult().gearsSpent, spent);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(view.lines().empty()) << view.lines().front();
    // Nor does a destroyed tower's end, once it was sold.
    board->removeUnit(tower.get());
    EXPECT_FALSE(view.contains("add_card gun -1"));
}

// A unit that counts its steps.
class CountingUnit : public Unit {
public:
    // Counts first and then runs the normal step, so the unit otherwise behaves like any other on
    // the board.
    void update(float dt) override {
        ++steps;
        Unit::update(dt);
    }
    int steps = 0;
};

// The tower is added before the counting unit. When it leaves the list in the middle of a step,
// the units behind it move up by one, and a loop that simply went on to the next index would skip
// one. Ten steps counted in ten updates show that none was lost.
TEST_F(BoardOperationsTest, ATowerWhoseOwnDeathEndsInTheStepLeavesNoLaterUnitWithoutItsStep) {
    IntrusivePtr<Unit> tower = unitFromText(R"(<unit name="doomed" unittype="tower" health="50">
        <machine_unit start_state="sleep">
          <transitions><sleep die="death"/><death stop="sleep"/></transitions>
          <params><state_death duration="0.25"/></params>
        </machine_unit></unit>)");
    ASSERT_TRUE(tower);
    tower->setBoard(board.get());
    tower->setPosition(Vec2(300, 60));
    board->addUnit(tower.get());
    made.push_back(tower);
    auto after = makeIntrusive<CountingUnit>();
    after->setName("after");
    after->setBoard(board.get());
    after->setPosition(Vec2(900, 900));
    board->addUnit(after.get());
    made.push_back(after);
    // Its death comes from its own machine, not from the board's removal of the dead.
    tower->pushEvent(MachineUnit::kEventDie);
    // Handles the queued event at once, so the tower is already in its death state before the
    // board's first step. The 0.25 seconds then run out within the ten steps of 0.1.
    tower->process();
    ASSERT_EQ(tower->getCurrentStateId(), MachineUnit::kStateDeath);
    view.clear();
    for (int i = 0; i < 10; ++i) board->update(0.1f);
    EXPECT_EQ(after->steps, 10);
    EXPECT_EQ(unitNames(board->getUnits()), std::vector<std::string>{"after"});
    EXPECT_EQ(countLines("add_card doomed -1"), 1u);
    EXPECT_EQ(countLines("remove_node doomed"), 1u);
}

// The price belongs to the card, not to the unit: three units cost 30 together, so 100 gears
// become 70. The view likewise hears one creation and one sound, while the units' own "summoned"
// record appears three times.
TEST_F(BoardOperationsTest, AnAbilitysRingOfUnitsIsPaidOnce) {
    CardsController::shared().addCard("trio", 1);
    setScore(kScoreGears, 100);
    records().clear();
    IntrusivePtr<Unit> last = board->createUnits("trio", Vec2(500, 20), 999.0f, 0);
    ASSERT_TRUE(last);
    ASSERT_EQ(board->getUnits().size(), 3u);
    for (const auto& unit : board->getUnits()) {
        // The units stand on a circle of radius 25 around the chosen point; the tolerance allows
        // for float rounding.
        EXPECT_NEAR(unit->getPosition().distance(Vec2(500, 20)), 25, 1e-3);
        EXPECT_EQ(unit->getBoard(), board.get());
    }
    EXPECT_EQ(board->getUnits().back().get(), last.get());
    EXPECT_EQ(score(kScoreGears), 70);
    EXPECT_EQ(board->getResult().gearsSpent, 30);
    // Named after their card, so that the duel's snapshot can tell which ability it was.
    EXPECT_EQ(countLines("unit_created trio"), 1u);
    EXPECT_EQ(soundCount(kBuildSound), 1u);
    EXPECT_EQ(countRecords("summoned"), 3u);
    // Landing parties leave after the card level's lifetime.
    ASSERT_EQ(board->getLifetimes().size(), 3u);
    // The owned card level's 12 seconds win over the 999 passed by the caller. The two runs below
    // stop at 11.9 and 12.1 seconds, on either side of that end.
    EXPECT_FLOAT_EQ(board->getLifetimes().front().secondsLeft, 12);
    runFor(11.9f);
    EXPECT_EQ(board->getUnits().size(), 3u);
    runFor(0.2f);
    EXPECT_TRUE(board->getUnits().empty());
}

TEST_F(BoardOperationsTest, AnAbilityOffEveryRoadFailsWithItsSoundAndNoPay) {
    CardsController::shared().addCard("trio", 1);
    setScore(kScoreGears, 100);
    EXPECT_FALSE(board->createUnits("trio", Vec2(500, 300), 999.0f, 0));
    // 101 is just outside the reach of the road along y = 0; the summon at 99 in the next test is
    // accepted.
    EXPECT_FALSE(board->createUnits("single", Vec2(500, 101), 999.0f, 0));
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_EQ(score(kScoreGears), 100);
    EXPECT_EQ(soundCount(kFailSound), 2u);
    EXPECT_EQ(soundCount(kBuildSound), 0u);
    // Too few gears refuse before anything is made.
    setScore(kScoreGears, 29);
    // This point lies on the road, so the one missing gear (29 against a price of 30) is the only
    // reason left to refuse. The log was not cleared, which is why the count goes on to 3.
    EXPECT_FALSE(board->createUnits("single", Vec2(500, 0), 999.0f, 0));
    EXPECT_EQ(soundCount(kFailSound), 3u);
}

TEST_F(BoardOperationsTest, SummonLifetimesAndTargets) {
    setScore(kScoreGears, 100);
    // No owned level: one unit and the caller's lifetime.
    ASSERT_TRUE(board->createUnits("single", Vec2(500, 99), 999.0f, 0));
    ASSERT_EQ(board->getLifetimes().size(), 1u);
    EXPECT_FLOAT_EQ(board->getLifetimes().front().secondsLeft, 999);
    // A card that needs no road stands anywhere; a unit that is not a landing party has no lifetime.
    ASSERT_TRUE(board->createUnits("anywhere", Vec2(500, 300), 999.0f, 0));
    EXPECT_EQ(board->getLifetimes().size(), 1u);
    // Without a card: free, and near a road.
    EXPECT_FALSE(board->createUnits("skyunit", Vec2(500, 300), 999.0f, 0));
    EXPECT_TRUE(board->createUnits("skyunit", Vec2(500, 450), 999.0f, 0));
    // Only two summons were paid: 30 for "single" and 5 for "anywhere", which leaves 65. The
    // refused calls and the unit without a card cost nothing.
    EXPECT_EQ(score(kScoreGears), 100 - 30 - 5);
    EXPECT_FALSE(board->createUnits("", Vec2(500, 0), 999.0f, 0));
    EXPECT_FALSE(board->createUnits("../single", Vec2(500, 0), 999.0f, 0));
}

// The distance must be strictly below 100, and only routes of the unit's own layer count: at y =
// 480 the sky unit is made and the ground unit is refused. Unlike a summon, this call takes no
// gears and reports no creation to the view.
TEST_F(BoardOperationsTest, AUnitOnTheRoadNeedsARouteOfItsLayerWithin100) {
    struct Case {
        const char* name;
        Vec2 point;
        bool made;
    };
    const Case cases[] = {
        {"single", Vec2(400, 99), true},    // earth route 0 along y = 0
        {"single", Vec2(400, 100), false},  // the bound itself is too far
        {"single", Vec2(400, 480), false},  // near the sky route only
        {"skyunit", Vec2(400, 480), true},
        {"skyunit", Vec2(400, 20), false},
        {"../single", Vec2(400, 0), false},
    };
    setScore(kScoreGears, 7);
    for (const Case& row : cases) {
        IntrusivePtr<Unit> unit = board->createUnitOnRoad(row.point, row.name);
        EXPECT_EQ(static_cast<bool>(unit), row.made) << row.name << " " << row.point.y;
        // The unit stands exactly where it was asked for and is not moved onto the route.
        if (unit) EXPECT_EQ(unit->getPosition(), row.point);
    }
    EXPECT_EQ(board->getUnits().size(), 2u);
    EXPECT_EQ(score(kScoreGears), 7);
    EXPECT_EQ(countLines("unit_created "), 0u);
}

TEST_F(BoardOperationsTest, AHeroIsPaidAndPlaced) {
    setScore(kScoreGears, 40);
    records().clear();
    IntrusivePtr<Hero> hero = board->createHero("knight", Vec2(150, 150));
    ASSERT_TRUE(hero);
    EXPECT_EQ(score(kScoreGears), 0);
    EXPECT_EQ(board->getResult().gearsSpent, 40);
    // A hero is listed twice, among the heroes and among the board's ordinary units.
    EXPECT_EQ(board->getHeroes().size(), 1u);
    EXPECT_EQ(unitNames(board->getUnits()), (std::vector<std::string>{"knight"}));
    EXPECT_EQ(countRecords("knight_spawned"), 1u);
    EXPECT_TRUE(view.contains("unit_created knight"));
    EXPECT_EQ(soundCount(kBuildSound), 1u);
}

TEST_F(BoardOperationsTest, EveryUnitTheBoardBuildsAsksTheViewForItsAtlasesFirst) {
    setScore(kScoreGears, 1000);
    CardsController::shared().addCard("trio", 1);
    ASSERT_TRUE(board->buildTower("gun", place(1)));
    ASSERT_TRUE(board->createHero("knight", Vec2(150, 150)));
    ASSERT_TRUE(board->createUnits("trio", Vec2(500, 20), 999.0f, 0));
    // The name still appears in the list below although the load fails, so the request goes out
    // before the outcome of the load is known.
    EXPECT_FALSE(board->loadNamedUnit("no_such_unit"));
    // A ring of three units asks once.
    EXPECT_EQ(view.unitTextures(), (std::vector<std::string>{"gun", "knight", "trio", "no_such_unit"}));
}

TEST_F(BoardOperationsTest, AFailedHeroKeepsTheGears) {
    setScore(kScoreGears, 100);
    // The file makes a plain unit, not a hero.
    EXPECT_FALSE(board->createHero("fake", Vec2(150, 150)));
    EXPECT_EQ(score(kScoreGears), 100);
    EXPECT_EQ(board->getResult().gearsSpent, 0);
    EXPECT_FALSE(board->createHero("../knight", Vec2(150, 150)));
    // Too few gears: a silent refusal.
    setScore(kScoreGears, 39);
    EXPECT_FALSE(board->createHero("knight", Vec2(150, 150)));
    EXPECT_EQ(score(kScoreGears), 39);
    EXPECT_TRUE(board->getUnits().empty());
    // Covers the three refusals above. A tower or a summon that can't be paid plays the failure
    // sound; a hero does not.
    EXPECT_EQ(soundCount(kFailSound), 0u);
    EXPECT_EQ(soundCount(kBuildSound), 0u);
}

TEST_F(BoardOperationsTest, BuildingOnTheSelectedPlace) {
    setScore(kScoreGears, 300);
    // The gears would suffice, so it is the missing selection that makes this return nothing.
    EXPECT_FALSE(board->buildTowerOnSelectedPlace("gun"));
    view.setSelectedTowerPlace(place(0));
    IntrusivePtr<Unit> tower = board->buildTowerOnSelectedPlace("gun");
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->getPosition(), Vec2(100, 60));
    // The build also drops the selection, which would otherwise still name a place that is no
    // longer on the map.
    EXPECT_FALSE(view.getSelectedTowerPlace());
}

} // namespace
