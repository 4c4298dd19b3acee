// The map files the game ships load in their modes and spawn their creeps on their routes.
#include <gtest/gtest.h>

#include "battle/AStarGrid.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

// Loads the shipped levels in their modes, each on a fresh board and view, then plays ten seconds
// of battle on it. A case passes when loading logs neither of two error texts, leaves routes,
// waves, a grid and health, and play leaves units on an unfinished board.
class BundledMapsTest : public ::testing::Test {
protected:
    void SetUp() override { registerBattleTypes(); }
    platform::test::Harness harness{fixtureOptions("Resources")};
};

TEST_F(BundledMapsTest, EveryLevelLoadsAndSpawnsInEachMode) {
    struct Case {
        int level;
        int mode;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {0, 4}};
    for (const Case& c : cases) {
        // The log outlives a case, so without this a message from one level would fail the ones
        // after it.
        platform::Log::clear();
        RecordingBattleView view;
        auto board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        board->loadLevel(c.level, c.mode);
        const std::string which = toStr(c.level) + " mode " + toStr(c.mode);
        EXPECT_FALSE(loadertest::logged("Node not found")) << which;
        EXPECT_FALSE(loadertest::logged("cannot parce")) << which;
        EXPECT_FALSE(board->getRoutes().empty()) << which;
        EXPECT_GT(board->getWaveGenerator().getWavesCount(), 0) << which;
        ASSERT_NE(board->getGrid(), nullptr);
        EXPECT_EQ(board->getGrid()->getRows(), 19) << which;
        EXPECT_GT(ScoreCounter::shared().getScore(kScoreHealth), 0) << which;
        // 200 steps of 0.05 make 10 seconds; the flag is raised before each step so that the waves
        // cannot stay held.
        for (int frame = 0; frame < 200; ++frame) {
            board->getWaveGenerator().running = true;
            board->update(0.05f);
        }
        EXPECT_FALSE(board->getUnits().empty()) << which;
        EXPECT_FALSE(board->isFinished()) << which;
        board->clear();
    }
}

} // namespace
