// The battle scene: its node tree and set-up order, the deck selector that holds the battle
// back, pause, shop and focus loss, restarts paid or refused, the level's rewards and the time
// scale around panels.
#include "BattleScreenTestUtil.h"

#include "battle/units/UnitRobot.h"

#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "battle/LevelParams.h"
#include "battlescreen/GamePauseLayer.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/ScoreNode.h"
#include "battlescreen/TowerPlace.h"
#include "cards/Reward.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/Scroller.h"
#include "frontend/shop/ShopLayer2.h"

namespace battlescreentest {
namespace {

// These tests open a battle through the fixture's open(), take the deck selector away with
// startFromSelector() where a running battle is needed, and then call the scene's own methods as
// the game would. Panels pile up in scene->getLevels(), whose first level is the battle itself, so
// the level count tells whether something stands over it. Checks on the outcome usually follow a
// harness.step(0), a frame in which no time passes. The time scale is read from the Director's
// scheduler, which outlives a single battle.
class GameSceneTest : public BattleScreenTest {
protected:
    size_t levels() const { return scene->getLevels().size(); }
    // The last layer of the last level is the one in front. Both lists must hold something, since
    // back() on an empty one is undefined.
    Layer* top() const { return scene->getLevels().back().back(); }
    float timeScale() const { return Director::getInstance()->getScheduler()->getTimeScale(); }
    // Dispatch is synchronous, so an event on the stack is enough; the empty step then lets the
    // scene settle before the caller looks.
    void loseFocus() {
        EventCustom event("lostFocus");
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        harness.step(0);
    }
};

TEST_F(GameSceneTest, SetUpBuildsTheTreeLoadsTheLevelAndPushesTheSelector) {
    ASSERT_TRUE(open(0));
    EXPECT_EQ(scene->getName(), "gameScene");
    ASSERT_EQ(scene->layers.size(), 1u);
    ASSERT_EQ(scene->boards.size(), 1u);
    EXPECT_EQ(scene->getMainLayer(), layer());
    // The board knows its view only as a BattleView, so the layer is cast to that base before the
    // addresses are compared.
    EXPECT_EQ(board()->getView(), static_cast<BattleView*>(layer()));
    EXPECT_EQ(scene->getHostedBoard(), board());

    // "gamelayer" > "mainlayer" > "objects"; the HUD with its counters on the layer.
    EXPECT_EQ(getNodeByPath(scene.get(), "gamelayer/mainlayer/objects"), layer()->getObjects());
    EXPECT_EQ(getNodeByPath(scene.get(), "gamelayer/interface"), hud());
    ASSERT_TRUE(scene->scoreNode);
    EXPECT_EQ(scene->scoreNode->getParent(), hud());
    EXPECT_EQ(scene->scoreNode->getPosition(), Vec2(0, 768));
    EXPECT_FALSE(hud()->isPassive());

    // The layer's own description first, then the actions file.
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().front(), "gamelayer_oncreate@gamelayer");
    // Exactly one record: a set-up that ran the actions file twice would fail here.
    EXPECT_EQ(countRecorded("actions_oncreate@gamelayer"), 1u);
    EXPECT_TRUE(recorded("hide_survival@scorenode"));
    EXPECT_FALSE(layer()->getTowerPlaces().empty());

    // The selector stands exclusively over the battle.
    ASSERT_TRUE(scene->deckSelector);
    // One level for the battle and one for the selector; the count falls back to 1 when the
    // selector goes.
    EXPECT_EQ(levels(), 2u);
    EXPECT_EQ(top(), scene->deckSelector.get());
    EXPECT_FALSE(layer()->isRunning());
    EXPECT_FALSE(hud()->isEnabled());
}

TEST_F(GameSceneTest, TheBattleWaitsForTheSelectorThenRuns) {
    ASSERT_TRUE(open(0));
    const Vec2 before = layer()->getScroller()->getPosition();
    // Three seconds pass under the selector, long enough for a battle that was not held back to
    // leave a trace in the checks below.
    harness.run(3.0f);
    // Not one step: no first-frame tutorial, no camera pan toward the first wave.
    EXPECT_FALSE(recorded("tutorial@level_start_1"));
    EXPECT_EQ(layer()->getScroller()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(layer()->getScroller()->getPosition(), before);

    startFromSelector();
    // An empty step is enough for the first-frame tutorial; the camera pan needs the further steps
    // below.
    harness.step(0);
    EXPECT_TRUE(layer()->isRunning());
    EXPECT_TRUE(hud()->isEnabled());
    EXPECT_FALSE(scene->deckSelector);
    EXPECT_EQ(levels(), 1u);
    EXPECT_TRUE(recorded("tutorial@level_start_1"));
    harness.steps(3);
    // The wave generator announced the first wave: the camera pans to it.
    EXPECT_GT(layer()->getScroller()->getNumberOfRunningActions(), 0u);
}

TEST_F(GameSceneTest, PreRunCutsceneComesBeforeTheSelector) {
    ASSERT_TRUE(open(4));
    EXPECT_FALSE(scene->deckSelector);
    EXPECT_FALSE(hud()->isVisible());
    // The robot waits off screen while the scene plays.
    ASSERT_TRUE(board()->getRobot());
    EXPECT_FALSE(board()->getRobot()->isVisible());
    Node* cutscene = layer()->getScroller()->getChildByName("prerun");
    ASSERT_TRUE(cutscene);
    // A plain node has order 0 and scale 1 by 1, so these values show that settings were applied
    // to the cutscene. Different scales for x and y also catch the two being swapped.
    EXPECT_EQ(cutscene->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(cutscene->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(cutscene->getScaleY(), 3.0f);
    // One second outlasts the cutscene, and only then do the selector, the HUD and the robot
    // appear.
    harness.run(1.0f);
    ASSERT_TRUE(scene->deckSelector);
    EXPECT_TRUE(hud()->isVisible());
    EXPECT_TRUE(board()->getRobot()->isVisible());
    EXPECT_EQ(scene->getLevels().size(), 2u);
}

TEST_F(GameSceneTest, LeavingTheSelectorWithoutStartLeavesTheBattle) {
    ASSERT_TRUE(open(0));
    ASSERT_TRUE(scene->deckSelector);
    // The selector goes without its cancelled flag being cleared first, which the scene takes as
    // leaving. The anchors test below clears the flag before the same call, and there the battle
    // starts.
    scene->deckSelector->removeFromParent();
    harness.step(0);
    EXPECT_NE(Director::getInstance()->getRunningScene(), scene.get());
    EXPECT_FALSE(scene->deckSelector);
}

TEST_F(GameSceneTest, StartPublishesTheTutorialAnchorsOfPlacesThatExist) {
    // A marker value: the macros belong to the loader and not to a scene, so it stays readable
    // afterwards and shows whether the start wrote over it.
    xmlLoader::setMacro("pos_x_towerplace3", "earlier");
    ASSERT_TRUE(open(1));   // a level without tower places
    startFromSelector();
    EXPECT_EQ(xmlLoader::macroses()["pos_x_towerplace3"], "earlier");
    // The first battle is released and popped before the next one opens, so the second half works
    // with a single battle.
    scene.reset();
    Director::getInstance()->popScene();
    harness.step(0);

    ASSERT_TRUE(open(0));
    // Published as the selector goes, before the camera moves.
    scene->deckSelector->cancelled = false;
    // No step follows the removal, because a moving camera would change the world position
    // computed below and the two could no longer be compared.
    scene->deckSelector->removeFromParent();
    Node* place = getNodeByPath(scene.get(), "gamelayer/mainlayer/objects/towerplace3");
    ASSERT_TRUE(place);
    // A node's position is given in its parent's space, so the parent converts it; converting
    // through the place itself would count its offset twice.
    const Vec2 world = place->getParent()->convertToWorldSpace(place->getPosition());
    EXPECT_EQ(xmlLoader::macroses()["pos_x_towerplace3"], toStr<float>(world.x));
    EXPECT_EQ(xmlLoader::macroses()["pos_y_towerplace3"], toStr<float>(world.y));
}

TEST_F(GameSceneTest, PauseAndShopOpenOnlyWhereAllowed) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    scene->openPause();
    harness.step(0);
    ASSERT_TRUE(scene->pauseLayer);
    EXPECT_TRUE(dynamic_cast<GamePauseLayer*>(scene->pauseLayer.get()));
    EXPECT_EQ(levels(), 2u);
    EXPECT_FALSE(layer()->isRunning());
    Layer* pause = scene->pauseLayer;
    scene->openPause();
    EXPECT_EQ(scene->pauseLayer.get(), pause);
    EXPECT_EQ(levels(), 2u);

    // The shop opens over the pause menu; the pause menu does not open over the shop.
    scene->openShop(nullptr, true);
    harness.step(0);
    ASSERT_TRUE(scene->shopLayer);
    EXPECT_EQ(top(), scene->shopLayer.get());
    // The pause menu is taken from under the shop, so the refusal that follows is due to the open
    // shop and not to a menu already there.
    pause->removeFromParent();
    harness.step(0);
    EXPECT_FALSE(scene->pauseLayer);
    scene->openPause();
    EXPECT_FALSE(scene->pauseLayer);

    Layer* shop = scene->shopLayer;
    scene->openShop(nullptr, false);
    EXPECT_EQ(scene->shopLayer.get(), shop);
    shop->removeFromParent();
    harness.step(0);
    EXPECT_FALSE(scene->shopLayer);
    // The battle runs again only now that both panels are gone.
    EXPECT_TRUE(layer()->isRunning());
}

// A "shop:" callback in a battle (the currency bar's, a dialog's) opens the battle's own shop, not
// the world map's.
TEST_F(GameSceneTest, AShopCallbackInABattleOpensTheBattlesShop) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    // The callback gets neither a sender nor a scene, so it has to find the running battle by
    // itself.
    ShopLayer2::createShopCallback("shop:2,index:1,tab:3")(nullptr);
    harness.step(0);
    ASSERT_TRUE(scene->shopLayer);
    EXPECT_EQ(top(), scene->shopLayer.get());
    // Once open, the same name only switches its tab: no second shop.
    Layer* shop = scene->shopLayer;
    ShopLayer2::createShopCallback("shop:2,index:1,tab:1")(nullptr);
    harness.step(0);
    EXPECT_EQ(top(), shop);
}

TEST_F(GameSceneTest, LosingFocusPausesOnce) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    loseFocus();
    ASSERT_TRUE(scene->pauseLayer);
    // The count is taken after the first loss, so the test asks only that a second loss adds no
    // level.
    const size_t paused = levels();
    Layer* pause = scene->pauseLayer;
    loseFocus();
    EXPECT_EQ(scene->pauseLayer.get(), pause);
    EXPECT_EQ(levels(), paused);
}

TEST_F(GameSceneTest, RestartHappensOnlyWhenThePriceIsCovered) {
    Config::shared().set("useFuel", "yes");
    ASSERT_TRUE(open(0));
    startFromSelector();
    FinishLevelParams result;
    IntrusivePtr<LevelStatisticLayer> statistics = makeIntrusive<LevelStatisticLayer>();
    ASSERT_TRUE(statistics->init(scene.get(), 0, &result));
    // Holding the first board keeps its memory in use. Were it freed, a new board could get the
    // same address and the inequality check after the restart would mean nothing.
    IntrusivePtr<GameBoard> first = scene->boards.front();

    // The first level costs 2 fuel.
    ScoreCounter::shared().setScore(kScoreFuel, 1);
    // With 1 fuel against a price of 2 the restart is refused and the board stays as it was.
    EXPECT_FALSE(scene->requestRestart(statistics));
    EXPECT_EQ(scene->boards.front(), first);

    ScoreCounter::shared().setScore(kScoreFuel, 2);
    // Having exactly the price is enough: 2 against 2 passes.
    EXPECT_TRUE(scene->requestRestart(statistics));
    harness.step(0);
    // Still one board and one layer, so the restart replaces the old pair and does not add to it.
    ASSERT_EQ(scene->boards.size(), 1u);
    ASSERT_EQ(scene->layers.size(), 1u);
    EXPECT_NE(scene->boards.front(), first);
    EXPECT_EQ(board()->getView(), static_cast<BattleView*>(layer()));
    // Back to the deck selector, the restart itself costs nothing yet.
    EXPECT_TRUE(scene->deckSelector);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), 2);
}

TEST_F(GameSceneTest, RewardsFollowTheWavesInSurvivalAndTheStarsOtherwise) {
    ASSERT_TRUE(open(0, 3));
    EXPECT_TRUE(recorded("show_survival@scorenode"));
    FinishLevelParams params;
    // Zero stars with one wave done: in survival mode the reward can come only from the waves.
    params.stars = 0;
    params.wavesDone = 1;
    scene->prepareRewards(params);
    ASSERT_FALSE(scene->rewards.empty());
    IntrusivePtr<LevelStatisticLayer> statistics = scene->showStatistics(2, &params);
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->result, 2);

    FinishLevelParams none;
    // The second call must also drop what the first one prepared, since the list is the scene's
    // and is kept between calls.
    scene->prepareRewards(none);
    // An empty list and a null first entry both count as no reward; the empty test comes first
    // because front() needs an element.
    EXPECT_TRUE(scene->rewards.empty() || !scene->rewards.front());
}

TEST_F(GameSceneTest, RewardsFollowTheStarsOutsideSurvival) {
    ASSERT_TRUE(open(0));
    FinishLevelParams params;
    // The mirror of the survival case: three waves without a star earn nothing here.
    params.wavesDone = 3;
    scene->prepareRewards(params);
    EXPECT_TRUE(scene->rewards.empty() || !scene->rewards.front());
    params.stars = 2;
    // The same params with two stars now give a reward, so it is worked out anew on each call.
    scene->prepareRewards(params);
    ASSERT_FALSE(scene->rewards.empty());
    EXPECT_TRUE(scene->rewards.front());
    IntrusivePtr<LevelStatisticLayer> statistics = scene->showStatistics(1, &params);
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->result, 1);
}

TEST_F(GameSceneTest, FastSpeedDropsToNormalUnderAPanelAndComesBack) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    layer()->setFastSpeed(true);
    EXPECT_FLOAT_EQ(timeScale(), 3.0f);   // the layer's "speedRate"
    scene->openPause();
    harness.step(0);
    // The panel brings the scale down although fast speed was not switched off on the layer.
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    scene->pauseLayer->removeFromParent();
    harness.step(0);
    EXPECT_FLOAT_EQ(timeScale(), 2.0f);
    layer()->setFastSpeed(false);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

TEST_F(GameSceneTest, TheBattleEndsWithTheTimeScaleBackToNormal) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    layer()->setFastSpeed(true);
    // This is the scene's own reset(), not the pointer's, and fast speed is still on when it is
    // called. A scale left behind in the shared scheduler would speed up whatever runs next.
    scene->reset();
    harness.step(0);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

} // namespace
} // namespace battlescreentest
