// The automatic player's stage in the program: it finds the world map and the battle layer of
// the running scene by name, and the developer keys start a player only for a developer.
#include <gtest/gtest.h>

#include "battle/AutoPlayer.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameLayer.h"
#include "frontend/AutoPlayerSceneStage.h"
#include "FrontendTestUtil.h"

using namespace cocos2d;
using namespace fronttest;

namespace {

// The tests ask one stage object about a real map scene and follow the developer keys through to a
// launch. What happened is read from outside: AutoPlayer::getRunning() tells whether a player
// exists, and the director's scene count tells whether a level was pushed. The running player is
// reached through static calls and belongs to no test, so the fixture stops it after each one. It
// also takes away the battle layer that a test may have hung into the scene.
class AutoPlayerSceneStageTest : public MapTest {
protected:
    void TearDown() override {
        AutoPlayer::stopRunning();
        if (battle) battle->removeFromParent();
        battle.reset();
        MapTest::TearDown();
    }
    IntrusivePtr<GameLayer> battle;
};

TEST_F(AutoPlayerSceneStageTest, FindsTheMapAndTheBattleLayerByName) {
    MapLayer* map = openMap();
    ASSERT_TRUE(map);
    // The same stage is asked before and after the battle layer is added, so its answers have to
    // follow the running scene instead of being fixed at construction.
    AutoPlayerSceneStage stage;
    EXPECT_TRUE(stage.hasMap());
    EXPECT_EQ(stage.getMapLevel(), map->getSelectedLevel());
    EXPECT_FALSE(stage.hasBattle());
    EXPECT_EQ(stage.getBoard(), nullptr);
    float elapsed = 0;
    float duration = 0;
    EXPECT_FALSE(stage.getWaveIcon(elapsed, duration));
    EXPECT_TRUE(stage.getFreeTowerPlaces().empty());

    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    battle = makeIntrusive<GameLayer>();
    ASSERT_TRUE(battle->init(nullptr, board.get()));
    running()->addChild(battle.get());
    EXPECT_TRUE(stage.hasBattle());
    EXPECT_EQ(stage.getBoard(), board.get());
    EXPECT_TRUE(stage.getDecorationPositions("base_point").empty());
}

TEST_F(AutoPlayerSceneStageTest, TheDeveloperKeysStartAPlayerOnlyForADeveloper) {
    ASSERT_TRUE(openMap());
    developer(false);
    // Key 1 does start a player further down, so this refusal can only come from the developer
    // check.
    EXPECT_FALSE(AutoPlayerSceneStage::startForKey(1));
    EXPECT_EQ(AutoPlayer::getRunning(), nullptr);
    developer(true);
    EXPECT_FALSE(AutoPlayerSceneStage::startForKey(9)) << "no such key";
    ASSERT_TRUE(AutoPlayerSceneStage::startForKey(1));
    ASSERT_NE(AutoPlayer::getRunning(), nullptr);
    EXPECT_EQ(AutoPlayer::getRunning()->getStep(), "launch");
}

TEST_F(AutoPlayerSceneStageTest, TheMapsDigitKeysStartAPlayerAndAPlayPastTheLastLocationEndsIt) {
    MapLayer* map = openMap();
    ASSERT_TRUE(map);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_2);
    frame();
    EXPECT_EQ(AutoPlayer::getRunning(), nullptr) << "not for players";

    developer(true);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_7);
    frame();
    EXPECT_EQ(AutoPlayer::getRunning(), nullptr) << "7 has no row";
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_2);
    frame();
    ASSERT_NE(AutoPlayer::getRunning(), nullptr);

    // The campaign has no such location: the run ends and nothing is pushed.
    const ssize_t scenes = Director::getInstance()->getSceneCount();
    // The check above that a player is running matters: without it, the null below would prove
    // nothing.
    map->launchLevel(1000, 1);
    EXPECT_EQ(AutoPlayer::getRunning(), nullptr);
    EXPECT_EQ(Director::getInstance()->getSceneCount(), scenes);
    developer(false);
}

TEST_F(AutoPlayerSceneStageTest, ACampaignRunEndsAfterTheLastCampaignLocationThoughSurvivalOnesFollow) {
    MapLayer* map = openMap();
    ASSERT_TRUE(map);
    // Without survival locations the index used below would lie past every location, and the test
    // could not tell the two limits apart.
    ASSERT_FALSE(map->getSurvivalLocations().empty());
    // Locations count from 0, so the size is the first index past the campaign: with 10 locations
    // the last is 9 and 10 is launched.
    const int campaign = static_cast<int>(map->getLocations().size());
    developer(true);
    const ssize_t scenes = Director::getInstance()->getSceneCount();
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // Mode 1 is started with key 2 and mode 2 with key 4. The first pass ends its player, so
        // the second needs a new one.
        ASSERT_TRUE(AutoPlayerSceneStage::startForKey(mode == 1 ? 2 : 4));
        map->launchLevel(campaign, mode);
        EXPECT_EQ(AutoPlayer::getRunning(), nullptr);
        EXPECT_EQ(Director::getInstance()->getSceneCount(), scenes) << "a campaign level past the last one was launched";
    }
    // The survival locations still open.
    map->launchLevel(0, 3);
    // One more scene than before the loop shows that the campaign's limit does not hold back mode
    // 3.
    EXPECT_EQ(Director::getInstance()->getSceneCount(), scenes + 1);
    developer(false);
}

} // namespace
