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
    platform::test::Harness harness{fixtureOptions("Resources")};
};

struct Build {
    const char* card;
    size_t place;   // index among the level's places, in file order
};

TEST_F(BundledLevelTest, TheFirstLevelPlayedToItsEnd) {
    compat::srand(7);
    RandomHelper::getEngine().seed(7);
    RecordingBattleView view;
    auto board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.setBoard(board.get());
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

} // namespace
