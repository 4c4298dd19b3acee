// The bundled lobby screens and the duel's HUD: every node path their descriptions name resolves, and the texts a
// screen shows arrive where the player sees them.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/ScoreNode.h"
#include "framework/loader/NodePath.h"
#include "framework/services/Config.h"
#include "framework/services/RapidJsonNode.h"
#include "framework/widgets/ScrollMenu.h"
#include "network/HttpClient.h"
#include "online/FindOpponentLayer.h"
#include "online/LoginLayer.h"
#include "online/OnlineConnector.h"
#include "online/WaitOpponentLayer.h"
#include "profile/ScoreCounter.h"
#include "testing/Harness.h"
#include "tests/profile/AppTestUtil.h"

using namespace cocos2d;

namespace {

// Points the harness at the Resources directory, so screens are built from the bundled
// descriptions and not from test fixtures.
platform::test::HarnessOptions bundled() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    return options;
}

// The harness member is constructed before SetUp runs and destroyed after TearDown, so both can
// rely on it and on the singletons used through it.
class BundledLobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameTypes();
        Director::getInstance()->runWithScene(Scene::create());
        // Set before any lobby exists, because creating one already starts a sign-in.
        Config::shared().set("multiplayerServerURL", "http://match.test/td");
        // A scene handed to the director becomes the running one on the next frame; a step of zero
        // seconds makes the switch without advancing time.
        h.step(0);
    }
    // The lobby starts a sign-in: its results come in before the next test.
    void TearDown() override {
        // Order matters: once the service threads are done their results are waiting, and the
        // frames after that deliver them. Stepping first could leave a result for the next test,
        // which shares the same connector.
        apptest::waitForServiceThreads();
        h.steps(5);
    }
    platform::test::Harness h{bundled()};
};

TEST_F(BundledLobbyTest, TheLobbyFindsEveryNodeItNames) {
    IntrusivePtr<LoginLayer> lobby = LoginLayer::create();
    ASSERT_TRUE(lobby);
    for (const char* key : {"pathto_player_name", "pathto_player_victory", "pathto_player_defeat",
                            "pathto_player_rating", "pathto_player_score", "pathto_online_out_of_total"}) {
        // The paths come from the lobby's own parameters, so the test follows the description when
        // a node moves. A failed check doesn't stop the loop, so one run reports every broken
        // path.
        const std::string path = lobby->getParamCollection().get(key);
        EXPECT_NE(nullptr, getNodeByPath<Label>(lobby.get(), path)) << key << " " << path;
    }
    auto* board = getNodeByPath<ScrollMenu>(lobby.get(), lobby->getParamCollection().get("pathto_leaderboard_menu"));
    ASSERT_NE(nullptr, board);
    // Must be set before the reply is handled: id 2 picks the second row as the player's own. That
    // row has 3 games and 0 wins, so the defeat label reads 3 - 0 = 3, while the online label
    // joins the two counts as 2/9.
    OnlineConnector::shared().player.id = 2;
    RapidJsonNode reply;
    reply.parse(R"({"result":"ok","online_count":2,"player_count":9,"scores":[)"
                R"({"id":"1","nickname":"a","win_count":"1","game_count":"2","score":"1001","rank":"1"},)"
                R"({"id":"2","nickname":"me","win_count":"0","game_count":"3","score":"990","rank":"2"}]})");
    lobby->onStatistic(true, reply);
    EXPECT_EQ(2u, board->getItems().size());
    EXPECT_EQ("me", getNodeByPath<Label>(lobby.get(), "stats/name")->getString());
    EXPECT_EQ("3", getNodeByPath<Label>(lobby.get(), "stats/defeat")->getString());
    EXPECT_EQ("2/9", getNodeByPath<Label>(lobby.get(), "stats/online")->getString());
}

TEST_F(BundledLobbyTest, TheWaitLayerShowsTheOpponentsProgress) {
    IntrusivePtr<WaitOpponentLayer> wait = WaitOpponentLayer::create();
    ASSERT_TRUE(wait);
    wait->setProgress(37);
    auto* label = getNodeByPath<Label>(wait.get(), "panel_node/progress");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("37%", label->getString());
    // The player can give up waiting: the button asks the layer to leave.
    bool left = false;
    wait->setLeaveCallback([&left] { left = true; });
    auto* leave = getNodeByPath<MenuItem>(wait.get(), "panel_node/menu/leave");
    ASSERT_NE(nullptr, leave);
    // Runs the item's action directly, without simulating a touch.
    leave->activate();
    EXPECT_TRUE(left);
    EXPECT_TRUE(FindOpponentLayer::create());
}

// The duel's battle scene over the same bundled files.
class BundledDuelSceneTest : public BundledLobbyTest {
protected:
    void TearDown() override {
        // TearDown also runs after a failed assertion, when the scene may never have been created.
        // If it exists, it was pushed, so one pop matches. The reference is dropped only after a
        // step has let the director switch away.
        if (scene) {
            Director::getInstance()->popScene();
            h.step(0);
            scene.reset();
        }
        BundledLobbyTest::TearDown();
    }
    IntrusivePtr<GameScene> scene;
};

// A missing label gives a readable mismatch instead of a crash.
std::string text(Label* label) { return label ? label->getString() : std::string("<none>"); }

TEST_F(BundledDuelSceneTest, TheOnlineCountersShowBothPlayers) {
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    OnlineConnector& connector = OnlineConnector::shared();
    connector.player.nickname = "Me";
    connector.opponent.nickname = "Rival";
    // Mode 4 is the duel, which is why two layers are expected: the player's own at index 0 and
    // the opponent's at index 1.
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
    for (Label* label : {counters->opponentHealthLabel.get(), counters->opponentGearsLabel.get(),
                         counters->opponentSurvivalLabel.get()}) {
        ASSERT_NE(nullptr, label);
        // Two paths could resolve to the same node; the opponent's values would then overwrite the
        // player's.
        EXPECT_NE(counters->healthLabel.get(), label);
        EXPECT_NE(counters->gearsLabel.get(), label);
        EXPECT_NE(counters->survivalLabel.get(), label);
    }
    EXPECT_EQ(connector.getPlayerName(),
              text(getNodeByPath<Label>(counters, counters->getParamCollection().get("pathto_nickname"))));

    ScoreCounter& scores = ScoreCounter::shared();
    // The three values differ, so a label wired to the wrong score shows up. The level score is
    // the one that appears in the survival label.
    scores.setScore(kScoreOpponentGears, 321, false);
    scores.setScore(kScoreOpponentHealth, 7, false);
    scores.setScore(kScoreOpponentLevel, 45, false);
    // The labels are read only after a second of frames, which gives the counters time to take
    // over the new scores.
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
    // Finding the pause button shows that the menu itself resolves, so the missing shop is not
    // just a broken path.
    EXPECT_NE(nullptr, getNodeByPath(hud, "menu/pause"));
}

} // namespace
