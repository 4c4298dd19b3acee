// The bundled lobby screens: every node path their descriptions name resolves, and the texts a
// screen shows arrive where the player sees them.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "framework/loader/NodePath.h"
#include "framework/services/Config.h"
#include "framework/services/RapidJsonNode.h"
#include "framework/widgets/ScrollMenu.h"
#include "online/FindOpponentLayer.h"
#include "online/LoginLayer.h"
#include "online/OnlineConnector.h"
#include "online/WaitOpponentLayer.h"
#include "testing/Harness.h"
#include "tests/app/AppTestUtil.h"

using namespace cocos2d;

namespace {

platform::test::HarnessOptions bundled() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    return options;
}

class BundledLobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameTypes();
        Director::getInstance()->runWithScene(Scene::create());
        Config::shared().set("multiplayerServerURL", "http://match.test/td");
        h.step(0);
    }
    // The lobby starts a sign-in: its results come in before the next test.
    void TearDown() override {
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
        const std::string path = lobby->getParamCollection().get(key);
        EXPECT_NE(nullptr, getNodeByPath<Label>(lobby.get(), path)) << key << " " << path;
    }
    auto* board = getNodeByPath<ScrollMenu>(lobby.get(), lobby->getParamCollection().get("pathto_leaderboard_menu"));
    ASSERT_NE(nullptr, board);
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
    EXPECT_TRUE(FindOpponentLayer::create());
}

} // namespace
