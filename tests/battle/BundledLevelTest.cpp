// A whole bundled level played headless from its start to its end with the seeded generator
// and a fixed plan of tower builds: the result must stay what it is.
#include <gtest/gtest.h>

#include "base/Random.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

class BundledLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBattleTypes();
        Factory::shared().registerType<Bullet>("bullet");
        Factory::shared().registerType<Hero>("hero");
    }
    // A board on the view with the generators seeded, its level not loaded yet.
    IntrusivePtr<GameBoard> seededBoard(RecordingBattleView& view) {
        compat::srand(7);
        RandomHelper::getEngine().seed(7);
        auto board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        return board;
    }
    platform::test::Harness harness{fixtureOptions("Resources")};
};

struct Build {
    const char* card;
    size_t place;   // index among the level's places, in file order
};

TEST_F(BundledLevelTest, TheFirstLevelPlayedToItsEnd) {
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board = seededBoard(view);
    board->loadLevel(0, 1);
    // The places as the view made them, kept before the builds take them off.
    std::vector<IntrusivePtr<Node>> places = view.places();
    ASSERT_EQ(places.size(), 7u);
    // Built as soon as the gears allow, in this order.
    const Build plan[] = {{"tower_gun", 0}, {"tower_gun", 1}, {"tower_gun", 3}, {"tower_ice", 2}, {"tower_gun", 5}, {"tower_sniper", 6}};
    size_t next = 0;
    int frames = 0;
    while (!board->isFinished() && frames < 20000) {
        if (next < sizeof(plan) / sizeof(plan[0]) &&
            board->buildTower(plan[next].card, places[plan[next].place].get()))
            ++next;
        // The HUD's wave icon is tapped at once.
        board->getWaveGenerator().running = true;
        board->update(1.0f / 60);
        ++frames;
    }
    const FinishLevelParams& result = board->getResult();
    ASSERT_TRUE(board->isFinished());
    // A victory with two stars, every wave called at once.
    EXPECT_GT(result.healths, 0);
    EXPECT_EQ(result.healths, 12);
    EXPECT_EQ(result.stars, 2);
    EXPECT_EQ(result.creepsKilled, 17);
    EXPECT_EQ(result.wavesDone, 4);
    // The sniper was never affordable.
    EXPECT_EQ(next, 5u);
    EXPECT_EQ(result.gearsSpent, 370);
    EXPECT_EQ(view.rewardResults().size(), 1u);
    // Bullets and the dead have all left the board.
    for (const auto& unit : board->getUnits()) EXPECT_EQ(unit->getUnitType(), Unit::kTypeTower);
    EXPECT_TRUE(board->getDyingUnits().empty());
    board->clear();
}

// A bullet that counts how many were built.
class CountedBullet : public Bullet {
public:
    static IntrusivePtr<CountedBullet> create() {
        ++built;
        return make<CountedBullet>();
    }
    static int built;
};
int CountedBullet::built = 0;

// Every shot builds a bullet from its description, every creep its own: the level reads and
// parses each file once, however many shots and creeps it makes of it.
TEST_F(BundledLevelTest, ALevelParsesEachDescriptionOnceWhateverItBuilds) {
    Factory::shared().registerType<CountedBullet>("bullet");
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board = seededBoard(view);
    const int parsedBefore = xmlLoader::DescriptionCache::filesParsed();
    board->loadLevel(0, 1);
    std::vector<IntrusivePtr<Node>> places = view.places();
    const int parsedAtStart = xmlLoader::DescriptionCache::filesParsed();
    EXPECT_GT(parsedAtStart, parsedBefore) << "the level file itself";
    const Build plan[] = {{"tower_gun", 0}, {"tower_gun", 1}, {"tower_gun", 3}, {"tower_ice", 2}};
    size_t next = 0;
    int frames = 0;
    CountedBullet::built = 0;
    while (!board->isFinished() && frames < 20000) {
        if (next < 4 && board->buildTower(plan[next].card, places[plan[next].place].get())) ++next;
        board->getWaveGenerator().running = true;
        board->update(1.0f / 60);
        ++frames;
    }
    int creeps = 0;
    for (const std::string& line : view.lines()) creeps += line.rfind("unit_created creep", 0) == 0;
    const int parsedInPlay = xmlLoader::DescriptionCache::filesParsed() - parsedAtStart;
    EXPECT_GT(CountedBullet::built, 200);
    EXPECT_GT(creeps, 20);
    // Two tower kinds, their bullets, the creep kinds and the templates they name: a few dozen
    // files at most, read once each.
    EXPECT_LT(parsedInPlay, 40) << CountedBullet::built << " bullets, " << creeps << " creeps";
    board->clear();
    // A file changed on disk is seen again by the next level.
    const int parsedBeforeSecond = xmlLoader::DescriptionCache::filesParsed();
    board->loadLevel(0, 1);
    EXPECT_GT(xmlLoader::DescriptionCache::filesParsed(), parsedBeforeSecond);
    board->clear();
}

} // namespace

