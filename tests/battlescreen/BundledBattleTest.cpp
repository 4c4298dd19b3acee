// The first bundled level played through the real battle scene: the deck selector started,
// towers built through the board, each wave started as its icon would, until the level ends
// and the scene hands the result to its statistics screen.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/TowerPlace.h"
#include "cardscreens/DeckSelector.h"
#include "framework/services/Config.h"
#include "framework/services/ImageManager.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "tests/profile/AppTestUtil.h"

namespace {

using namespace cocos2d;

TEST(BundledBattle, FirstLevelIsPlayedToItsResultScreen) {
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    registerGameTypes();
    Config::shared().set("isometricValue", "1");
    Config::shared().set("useAds", "no");
    for (const char* alias : {"splash", "lighting", "electro", "fire2"})
        ImageManager::shared().loadPlist(std::string("images/effects/") + alias + ".plist", alias);

    IntrusivePtr<GameScene> scene = GameScene::create(0, 1);
    ASSERT_TRUE(scene);
    Director::getInstance()->pushScene(scene.get());
    run.h().step(0);
    ASSERT_EQ(scene->layers.size(), 1u);
    GameLayer* layer = scene->layers.front();
    GameBoard* board = layer->getBoard();
    ASSERT_TRUE(layer->getBackground());
    EXPECT_EQ(layer->getBackground()->getContentSize(), Size(1400, 800));
    EXPECT_EQ(layer->getDecorations("tree").size(), 2u);

    ASSERT_TRUE(scene->deckSelector);
    scene->deckSelector->start();
    run.h().steps(3);
    ASSERT_FALSE(scene->deckSelector);
    ASSERT_TRUE(layer->isRunning());

    // As many towers as the gears pay for, on the active places in order.
    int built = 0;
    const int places = static_cast<int>(layer->getTowerPlaces().size());
    for (const auto& place : std::vector<IntrusivePtr<TowerPlace>>(layer->getTowerPlaces())) {
        if (!place->isActive()) continue;
        if (board->buildTower("tower_gun", place)) ++built;
    }
    ASSERT_GT(built, 0);
    // A built place leaves the list; the others stay.
    EXPECT_EQ(static_cast<int>(layer->getTowerPlaces().size()), places - built);

    const float dt = 1.0f / 20;
    int steps = 0;
    while (!board->isFinished() && steps < 20 * 900) {
        // The player starts every announced wave at once.
        if (!board->getWaveGenerator().running) layer->onWaveIconActivated(nullptr, 0, 0);
        run.h().step(dt);
        ++steps;
    }
    ASSERT_TRUE(board->isFinished());
    // The level ends after its four waves, whoever won.
    EXPECT_EQ(board->getResult().wavesDone, 4);
    EXPECT_GT(board->getResult().creepsKilled, 0);
    EXPECT_FALSE(scene->statisticsLayer);
    run.h().run(1.6f, dt);
    ASSERT_TRUE(scene->statisticsLayer);
    EXPECT_EQ(scene->getLevels().back().back(), scene->statisticsLayer.get());
    const bool won = board->getResult().healths > 0;
    EXPECT_EQ(scene->statisticsLayer->result, won ? 1 : 0);
    EXPECT_EQ(UserData::shared().getValue("lastgameresult"), won ? "2" : "1");

    Director::getInstance()->popScene();
    run.h().step(0);
}

} // namespace
