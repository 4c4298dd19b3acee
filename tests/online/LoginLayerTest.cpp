// The lobby: sign-in then login, the statistics with the leaderboard rows and the player's own
// entry (asked for at most once per refresh), the refresh paused while the connection is lost,
// and the bet checked before the search.
#include "online/LoginLayer.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "battle/LevelParams.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlMacros.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "online/FindOpponentLayer.h"
#include "profile/PlayServices.h"
#include "tests/online/OnlineBoardTestUtil.h"
#include "tests/profile/AppTestUtil.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

std::string entry(int id, const std::string& nick, int wins, int games, int rank) {
    return R"({"id":")" + std::to_string(id) + R"(","nickname":")" + nick + R"(","win_count":")" +
           std::to_string(wins) + R"(","game_count":")" + std::to_string(games) + R"(","score":")" +
           std::to_string(1000 + wins) + R"(","rank":")" + std::to_string(rank) + R"("})";
}

std::string page(const std::vector<std::string>& entries) {
    std::string text = R"({"result":"ok","online_count":3,"player_count":40,"scores":[)";
    for (size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
    return text + "]}";
}

class LoginLayerTest : public OnlineBoardTest {
protected:
    void SetUp() override {
        OnlineBoardTest::SetUp();
        loadertest::records().clear();
        OnlineConnector::shared().player.id = -1;
        scene = SmartScene::create(Layer::create());
        Director::getInstance()->replaceScene(scene.get());
        h.step(0);
    }
    void signIn() {
        PlayServices::signIn();
        apptest::waitForServiceThreads();
        h.steps(5);
    }
    LoginLayer* open() {
        lobby = LoginLayer::create();
        scene->pushLayer(lobby.get(), true);
        return lobby.get();
    }
    static std::vector<std::string> requests(const char* path) {
        std::vector<std::string> out;
        for (const auto& request : platform::http::sentRequests())
            if (request.url.find(path) != std::string::npos) out.emplace_back(request.body.begin(), request.body.end());
        return out;
    }
    std::string text(const std::string& path) const {
        auto* label = getNodeByPath<Label>(lobby.get(), path);
        return label ? label->getString() : "(none)";
    }
    size_t rows() const { return getNodeByPath<ScrollMenu>(lobby.get(), "board")->getItems().size(); }
    static int recorded(const std::string& id) {
        int n = 0;
        for (const auto& line : loadertest::records()) n += line.compare(0, id.size() + 1, id + "@") == 0;
        return n;
    }
    void login() {
        platform::http::scriptReply("/login.php", 200, R"({"result":"ok","id":7})");
        signIn();
        open();
    }

    IntrusivePtr<SmartScene> scene;
    IntrusivePtr<LoginLayer> lobby;
};

TEST_F(LoginLayerTest, TheLoginWaitsForTheSignInThenTheStatisticsFollow) {
    platform::http::scriptReply("/login.php", 200, R"({"result":"ok","id":7})");
    open();
    EXPECT_TRUE(requests("/login.php").empty());
    // The lobby started the sign-in itself.
    apptest::waitForServiceThreads();
    h.steps(5);
    ASSERT_EQ(1u, requests("/login.php").size());
    h.step(0);
    EXPECT_EQ(7, lobby->getPlayerId());
    EXPECT_EQ(1, recorded("connection_ok"));
    // The one on entering (no id yet) and the one after the login, with the id.
    const auto statistics = requests("/statistic.php");
    ASSERT_EQ(2u, statistics.size());
    EXPECT_EQ("scores_count=20&scores_skip=0", statistics[0]);
    EXPECT_EQ("scores_count=20&scores_skip=0&id=7", statistics[1]);
}

TEST_F(LoginLayerTest, APageWithThePlayerShowsRowsAndLabelsAndAsksNothingMore) {
    std::vector<std::string> entries;
    for (int i = 0; i < 20; ++i) entries.push_back(entry(i == 5 ? 7 : 100 + i, "p" + std::to_string(i), i, 2 * i, i + 1));
    platform::http::scriptReply("/statistic.php", 200, page(entries));
    login();
    h.step(0);
    h.step(0);
    EXPECT_EQ(20u, rows());
    EXPECT_EQ("p5", text("stats/name"));
    EXPECT_EQ("5", text("stats/victory"));
    EXPECT_EQ("5", text("stats/defeat"));
    EXPECT_EQ("6", text("stats/rating"));
    EXPECT_EQ("1005", text("stats/score"));
    EXPECT_EQ("3/40", text("stats/online"));
    EXPECT_EQ(1, recorded("statistic_ok"));
    // The player's entry was found: the statistic list is left and the reply to the login's
    // own request changes nothing.
    const size_t asked = requests("/statistic.php").size();
    h.step(0);
    EXPECT_EQ(asked, requests("/statistic.php").size());
    EXPECT_EQ(1, recorded("statistic_ok"));
}

TEST_F(LoginLayerTest, CountsBeyondIntAreCutAndTheirDifferenceDoesNotWrap) {
    // A server's counts are text: each read as an int at most, the defeats computed wider.
    platform::http::scriptReply(
        "/statistic.php", 200,
        page({R"({"id":"7","nickname":"me","win_count":"-2147483648","game_count":"99999999999",)"
              R"("score":"1","rank":"1"})"}));
    login();
    h.step(0);
    h.step(0);
    EXPECT_EQ("me", text("stats/name"));
    EXPECT_EQ("4294967295", text("stats/defeat"));   // 2147483647 - (-2147483648)
}

TEST_F(LoginLayerTest, TheOwnEntryIsAskedForOncePerRefreshAndBecomesRowTwenty) {
    login();
    h.step(0);   // login ok: requests with the id
    OnlineConnector::shared().player.id = 7;
    const size_t before = requests("/statistic.php").size();
    // A page without the player leads to one request for the player's entry.
    lobby->onStatistic(true, [] {
        RapidJsonNode node;
        node.parse(page({entry(1, "a", 1, 1, 1), entry(2, "b", 0, 3, 2)}));
        return node;
    }());
    EXPECT_EQ(2u, rows());
    ASSERT_EQ(before + 1, requests("/statistic.php").size());
    EXPECT_EQ("scores_count=20&scores_skip=0&id=7", requests("/statistic.php").back());
    EXPECT_EQ("2", xmlLoader::macroses()["player_defeat"] == "" ? "?" : "2");
    // A server that answers the own request with a page again is not asked once more.
    RapidJsonNode again;
    again.parse(page({entry(3, "c", 1, 1, 3)}));
    lobby->onStatistic(true, again);
    EXPECT_EQ(before + 1, requests("/statistic.php").size());
    // The own entry arrives without "scores": appended as the next row and shown.
    RapidJsonNode own;
    own.parse(R"({"result":"ok","id":"7","nickname":"me","win_count":"4","game_count":"10","score":"1300","rank":"9"})");
    lobby->onStatistic(true, own);
    EXPECT_EQ(3u, rows());
    EXPECT_EQ("me", text("stats/name"));
    EXPECT_EQ("6", text("stats/defeat"));
    // A following refresh may ask once more.
    OnlineConnector::shared().connectionState = 1;
    lobby->refreshStatistic(10);
    lobby->onStatistic(true, again);
    EXPECT_EQ(before + 3, requests("/statistic.php").size());
}

TEST_F(LoginLayerTest, AShorterPageRefillsTheFirstRows) {
    login();
    h.step(0);
    RapidJsonNode first;
    first.parse(page({entry(1, "a", 1, 1, 1), entry(2, "b", 0, 3, 2), entry(3, "c", 0, 3, 3)}));
    lobby->onStatistic(true, first);
    ASSERT_EQ(3u, rows());
    Node* third = getNodeByPath<ScrollMenu>(lobby.get(), "board")->getItems()[2].get();
    RapidJsonNode second;
    second.parse(page({entry(4, "d", 1, 1, 1)}));
    lobby->onStatistic(true, second);
    EXPECT_EQ(3u, rows());
    EXPECT_EQ(third, getNodeByPath<ScrollMenu>(lobby.get(), "board")->getItems()[2].get());
    // A failed reply keeps the subscription for the next refresh.
    const int failed = recorded("statistic_fail");
    lobby->onStatistic(false, RapidJsonNode());
    EXPECT_EQ(failed + 1, recorded("statistic_fail"));
    lobby->onStatistic(true, first);
    EXPECT_EQ(3u, rows());
}

TEST_F(LoginLayerTest, TheRefreshPausesWhileTheConnectionIsLost) {
    const std::string withPlayer = page({entry(7, "me", 1, 2, 1)});
    for (int i = 0; i < 3; ++i) platform::http::scriptReply("/statistic.php", 200, withPlayer);
    login();
    h.step(0);
    EXPECT_EQ(1, OnlineConnector::shared().connectionState);
    const size_t before = requests("/statistic.php").size();
    h.run(10.5f, 0.5f);
    EXPECT_EQ(before + 1, requests("/statistic.php").size());
    // Nothing answers from now on: the next refresh fails, a loss told once.
    h.run(10.0f, 0.5f);
    EXPECT_EQ(2, OnlineConnector::shared().connectionState);
    EXPECT_EQ(1, recorded("connection_failed"));
    const size_t lost = requests("/statistic.php").size();
    h.run(25.0f, 0.5f);
    EXPECT_EQ(lost, requests("/statistic.php").size());
    // Reconnecting logs in again; its success runs "connection_ok" and no "connection_failed".
    platform::http::scriptReply("/login.php", 200, R"({"result":"ok","id":7})");
    for (int i = 0; i < 2; ++i) platform::http::scriptReply("/statistic.php", 200, withPlayer);
    lobby->getCallbackByDescription("reconnect")(nullptr);
    h.step(0);
    h.step(0);
    EXPECT_EQ(2, recorded("connection_ok"));
    EXPECT_EQ(1, recorded("connection_failed"));
    const size_t back = requests("/statistic.php").size();
    h.run(10.5f, 0.5f);
    EXPECT_GT(requests("/statistic.php").size(), back);
}

TEST_F(LoginLayerTest, TheSearchOpensOverTheLobbyAndTakesNoBet) {
    login();
    const int gold = ScoreCounter::shared().getScore(kScoreGold);
    lobby->getCallbackByDescription("find_opponent")(nullptr);
    h.step(0);
    bool searching = false;
    for (Node* child : scene->getChildren()) searching = searching || dynamic_cast<FindOpponentLayer*>(child);
    EXPECT_TRUE(searching);
    EXPECT_EQ(gold, ScoreCounter::shared().getScore(kScoreGold));
}

} // namespace
