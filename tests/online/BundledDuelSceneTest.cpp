// The bundled duel's battle scene: the online HUD and counters build from the game's own files,
// and both players' names and the opponent's counters arrive where the player sees them.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "app/ScoreCounter.h"
#include "base/Director.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/ScoreNode.h"
#include "framework/loader/NodePath.h"
#include "framework/services/Config.h"
#include "network/HttpClient.h"
#include "online/OnlineConnector.h"
#include "testing/Harness.h"
#include "tests/app/AppTestUtil.h"

using namespace cocos2d;

namespace {

// Builds the online battle scene from the game's own resources instead of fixtures and reads what
// its labels show. The server address, the bot's scripted reply and both nicknames are set before
// the scene is created. Values then go into the shared ScoreCounter and reach the labels as frames
// run. The scene is pushed over a plain one and popped again at the end.
platform::test::HarnessOptions bundled() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    return options;
}

class BundledDuelSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameTypes();
        // Gives the Director a scene to return to: popping the only scene on its stack would end
        // it.
        Director::getInstance()->runWithScene(Scene::create());
        Config::shared().set("multiplayerServerURL", "http://match.test/td");
        h.step(0);
    }
    void TearDown() override {
        // A test that failed before creating its scene has nothing to pop. Otherwise the frame
        // after the pop lets the Director change scenes before the last reference here is dropped.
        if (scene) {
            Director::getInstance()->popScene();
            h.step(0);
            scene.reset();
        }
        apptest::waitForServiceThreads();
        h.steps(5);
    }
    platform::test::Harness h{bundled()};
    IntrusivePtr<GameScene> scene;
};

std::string text(Label* label) { return label ? label->getString() : std::string("<none>"); }

TEST_F(BundledDuelSceneTest, TheOnlineCountersShowBothPlayers) {
    // An empty list of actions lets the bot's board start without doing anything that could change
    // the counters.
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    OnlineConnector& connector = OnlineConnector::shared();
    connector.player.nickname = "Me";
    connector.opponent.nickname = "Rival";
    scene = GameScene::create(0, 4, true);
    ASSERT_TRUE(scene);
    Director::getInstance()->pushScene(scene.get());
    h.step(0);
    ASSERT_EQ(2u, scene->layers.size());
    ScoreNode* counters = scene->scoreNode.get();
    ASSERT_NE(nullptr, counters);
    // Every label the duel's counters name is there, apart from the player's own.
    for (Label* label : {counters->healthLabel.get(), counters->gearsLabel.get(), counters->crystalsLabel.get(),
                         counters->wavesLabel.get(), counters->survivalLabel.get()})
        EXPECT_NE(nullptr, label);
    // Each opponent label has to be a separate object. If two paths led to the same label, the
    // opponent's value would overwrite the player's own.
    for (Label* label : {counters->opponentHealthLabel.get(), counters->opponentGearsLabel.get(),
                         counters->opponentSurvivalLabel.get()}) {
        ASSERT_NE(nullptr, label);
        EXPECT_NE(counters->healthLabel.get(), label);
        EXPECT_NE(counters->gearsLabel.get(), label);
        EXPECT_NE(counters->survivalLabel.get(), label);
    }
    EXPECT_EQ(connector.getPlayerName(),
              text(getNodeByPath<Label>(counters, counters->getParamCollection().get("pathto_nickname"))));

    ScoreCounter& scores = ScoreCounter::shared();
    // Three different numbers, so that labels swapped among themselves would be noticed. They are
    // read after a second of frames, not straight after being set.
    scores.setScore(kScoreOpponentGears, 321, false);
    scores.setScore(kScoreOpponentHealth, 7, false);
    scores.setScore(kScoreOpponentLevel, 45, false);
    h.run(1.0f);
    EXPECT_EQ("321", text(counters->opponentGearsLabel.get()));
    EXPECT_EQ("7", text(counters->opponentHealthLabel.get()));
    EXPECT_EQ("45", text(counters->opponentSurvivalLabel.get()));
    EXPECT_NE("321", text(counters->gearsLabel.get()));

    counters->setNickname("Rival", true);
    EXPECT_EQ("Rival",
              text(getNodeByPath<Label>(counters, counters->getParamCollection().get("pathto_nickname_opponent"))));
    // The duel's HUD offers no shop.
    GameInterface* hud = scene->layers[0]->getInterface();
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(nullptr, getNodeByPath(hud, "menu/shop"));
    // Finding the pause button under the same parent shows that the shop is really absent and the
    // path to the menu is not simply wrong.
    EXPECT_NE(nullptr, getNodeByPath(hud, "menu/pause"));
}

} // namespace
