// Finding an opponent (the states sent to the server, the fall-back to a bot, starting the duel)
// and awaiting the opponent's loading.
#include "online/FindOpponentLayer.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "battlescreen/LoadLevelScene.h"
#include "framework/loader/NodePath.h"
#include "online/WaitOpponentLayer.h"
#include "tests/online/OnlineBoardTestUtil.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

const char* const kWaiting =
    R"({"result":"ok","game_id":3,"opponent_state":"wait","opponent":{"id":"9","nickname":"Bob","score":"1200"}})";
const char* const kReady = R"({"result":"ok","game_id":3,"opponent_state":"ready"})";

class FindOpponentLayerTest : public OnlineBoardTest {
protected:
    void SetUp() override {
        OnlineBoardTest::SetUp();
        loadertest::records().clear();
        Config::shared().set("online_runbot_duration", "7");
    }
    FindOpponentLayer* open() {
        layer = FindOpponentLayer::create();
        Director::getInstance()->getRunningScene()->addChild(layer.get());
        return layer.get();
    }
    // The "state" of every find-opponent request sent so far, in order.
    static std::vector<std::string> states() {
        std::vector<std::string> out;
        for (const auto& request : platform::http::sentRequests()) {
            if (request.url.find("/findopponent.php") == std::string::npos) continue;
            std::string body(request.body.begin(), request.body.end());
            size_t at = body.find("state=");
            out.push_back(at == std::string::npos ? "-" : body.substr(at + 6));
        }
        return out;
    }
    static int recorded(const std::string& id) {
        int n = 0;
        for (const auto& line : loadertest::records()) n += line.compare(0, id.size() + 1, id + "@") == 0;
        return n;
    }

    IntrusivePtr<FindOpponentLayer> layer;
};

TEST_F(FindOpponentLayerTest, AnUnreachableServerLeadsToABotAfterSevenSeconds) {
    open();
    EXPECT_EQ((std::vector<std::string>{"wait"}), states());
    h.run(6.8f, 0.1f);
    // Failed every time: about one request a second, each failure shown.
    EXPECT_GE(states().size(), 6u);
    EXPECT_LE(states().size(), 8u);
    EXPECT_EQ(static_cast<int>(states().size()), recorded("opponent_failed"));
    EXPECT_EQ(nullptr, LoadLevelScene::current());
    h.run(0.5f, 0.1f);
    EXPECT_EQ("break", states().back());
    ASSERT_NE(nullptr, LoadLevelScene::current());
    EXPECT_TRUE(LoadLevelScene::current()->isBot());
    EXPECT_EQ(4, LoadLevelScene::current()->getMode());
    EXPECT_EQ(0, LoadLevelScene::current()->getLevel());
    EXPECT_EQ(nullptr, layer->getParent());
    // Starting sends nothing more, whatever comes.
    const size_t sent = states().size();
    h.run(3.0f, 0.1f);
    EXPECT_EQ(sent, states().size());
}

TEST_F(FindOpponentLayerTest, AWaitingOpponentThenAReadyOneStartsADuelWithoutABot) {
    platform::http::scriptReply("/findopponent.php", 200, kWaiting);
    platform::http::scriptReply("/findopponent.php", 200, kReady);
    open();
    h.step(0);
    EXPECT_EQ(SearchOpponentState::Ready, layer->getOwnState());
    EXPECT_EQ(1, recorded("opponent_ok"));
    EXPECT_EQ((std::vector<std::string>{"wait"}), states());
    EXPECT_EQ("Bob", OnlineConnector::shared().getOpponentName());
    h.run(0.9f, 0.1f);
    EXPECT_EQ(1u, states().size());
    h.run(0.2f, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"wait", "ready", "ready"}), states());
    ASSERT_NE(nullptr, LoadLevelScene::current());
    EXPECT_FALSE(LoadLevelScene::current()->isBot());
    EXPECT_TRUE(layer->isStarting());
    EXPECT_EQ(nullptr, layer->getParent());
    // The bot check went with the first ok result.
    h.run(8.0f, 0.5f);
    EXPECT_EQ(3u, states().size());
}

TEST_F(FindOpponentLayerTest, APartnerWhoBrokeOffSendsUsBackToSearchingThenToABot) {
    // Paired, then the partner's own search fell back to a bot: the server answers our "ready"
    // with its "break" and has let us go.
    platform::http::scriptReply("/findopponent.php", 200, kWaiting);
    platform::http::scriptReply("/findopponent.php", 200, R"({"result":"ok","game_id":0,"opponent_state":"break"})");
    open();
    h.step(0);
    h.run(1.1f, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"wait", "ready"}), states());
    EXPECT_EQ(SearchOpponentState::Wait, layer->getOwnState());
    EXPECT_EQ(1, recorded("opponent_failed"));
    // Searching again, about once a second; nobody comes and the bot takes over.
    h.run(2.5f, 0.1f);
    ASSERT_GE(states().size(), 4u);
    EXPECT_EQ("wait", states().back());
    EXPECT_EQ(nullptr, LoadLevelScene::current());
    h.run(5.5f, 0.1f);
    EXPECT_EQ("break", states().back());
    ASSERT_NE(nullptr, LoadLevelScene::current());
    EXPECT_TRUE(LoadLevelScene::current()->isBot());
}

TEST_F(FindOpponentLayerTest, AfterALostBreakTheServersNoOpponentBringsTheBotBack) {
    // Paired; the answer that the partner broke off is lost, and from then on the server, which
    // has let us go, finds nobody.
    platform::http::scriptReply("/findopponent.php", 200, kWaiting);
    platform::http::scriptReply("/findopponent.php", 200, R"({"result":"ok","game_id":3,"oppon{garbled)");
    for (int i = 0; i < 20; ++i) platform::http::scriptReply("/findopponent.php", 200, R"({"result":"no_opponent"})");
    open();
    h.step(0);
    h.run(1.1f, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"wait", "ready"}), states());
    h.run(2.0f, 0.1f);
    EXPECT_EQ(nullptr, LoadLevelScene::current());
    EXPECT_EQ(SearchOpponentState::Wait, layer->getOwnState());
    h.run(7.5f, 0.1f);
    EXPECT_EQ("break", states().back());
    ASSERT_NE(nullptr, LoadLevelScene::current());
    EXPECT_TRUE(LoadLevelScene::current()->isBot());
}

TEST_F(FindOpponentLayerTest, APairedSearchWhoseRequestsFailKeepsTryingWithoutABot) {
    // Failed requests say nothing of the match: the partner may already be loading the duel.
    platform::http::scriptReply("/findopponent.php", 200, kWaiting);
    open();
    h.step(0);
    h.run(12.0f, 0.1f);
    EXPECT_GE(states().size(), 10u);
    EXPECT_EQ("wait", states().back());
    EXPECT_EQ(nullptr, LoadLevelScene::current());
    EXPECT_EQ(3, OnlineConnector::shared().gameId);
}

TEST_F(FindOpponentLayerTest, ClosingTheSearchSendsBreakAtOnce) {
    platform::http::scriptReply("/findopponent.php", 200, kWaiting);
    platform::http::scriptReply("/findopponent.php", 200, R"({"result":"ok","game_id":0,"opponent_state":"break"})");
    open();
    h.step(0);
    layer->removeFromParent();
    EXPECT_EQ((std::vector<std::string>{"wait", "break"}), states());
    // The pending "ready" went with the layer, and the answer to the "break" starts no new search.
    h.run(2.0f, 0.1f);
    layer->onFindOpponent(false, 1.5f, SearchOpponentState::Break);
    h.run(2.0f, 0.1f);
    EXPECT_EQ(2u, states().size());
}

TEST_F(FindOpponentLayerTest, DelayedSendsReplaceEachOtherAndKeepAboutASecondApart) {
    platform::http::scriptReply("/findopponent.php", 200, R"({"result":"ok","opponent_state":"gone"})");
    open();
    h.step(0);
    layer->sendState(SearchOpponentState::Wait, 0.5f);
    layer->sendState(SearchOpponentState::Ready, 0.8f);
    EXPECT_EQ(SearchOpponentState::Ready, layer->getOwnState());
    h.run(1.0f, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"wait", "ready"}), states());
    // A failed request that took 0.3 s is repeated 0.7 s later.
    layer->onFindOpponent(false, 0.3f, SearchOpponentState::Break);
    h.run(0.6f, 0.1f);
    EXPECT_EQ(2u, states().size());
    h.run(0.2f, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"wait", "ready", "wait"}), states());
}

class WaitOpponentLayerTest : public OnlineBoardTest {
protected:
    WaitOpponentLayer* open(bool bot) {
        layer = WaitOpponentLayer::create();
        layer->setBotMatch(bot);
        if (bot) layer->setProgress(100);
        Director::getInstance()->getRunningScene()->addChild(layer.get());
        return layer.get();
    }
    std::string shown() const {
        auto* label = getNodeByPath<Label>(layer.get(), "panel/progress");
        return label ? label->getString() : "(none)";
    }
    static int reports() {
        int n = 0;
        for (const auto& request : platform::http::sentRequests())
            n += request.url.find("/loadingreport.php") != std::string::npos;
        return n;
    }

    IntrusivePtr<WaitOpponentLayer> layer;
};

TEST_F(WaitOpponentLayerTest, ReportsLoadedShowsTheOpponentAndLeavesAt101) {
    platform::http::scriptReply("/loadingreport.php", 200, R"({"result":"ok","opponent_loading_percent":37})");
    open(false);
    ASSERT_EQ(1, reports());
    const auto& first = platform::http::sentRequests().at(0);
    EXPECT_NE(std::string::npos, std::string(first.body.begin(), first.body.end()).find("loading_percent=101"));
    h.step(0);
    EXPECT_EQ("37%", shown());
    h.run(0.4f, 0.1f);
    EXPECT_EQ(1, reports());
    h.run(0.2f, 0.1f);
    EXPECT_EQ(2, reports());
    // That one fails: 0% shown, asked again half a second later.
    h.step(0);
    EXPECT_EQ("0%", shown());
    platform::http::scriptReply("/loadingreport.php", 200, R"({"result":"ok","opponent_loading_percent":101})");
    h.run(0.6f, 0.1f);
    EXPECT_EQ(3, reports());
    h.run(0.2f, 0.1f);
    EXPECT_EQ(nullptr, layer->getParent());
}

TEST_F(WaitOpponentLayerTest, AgainstABotNothingIsReported) {
    open(true);
    h.run(2.0f, 0.1f);
    EXPECT_EQ(0, reports());
    EXPECT_EQ("100%", shown());
}

} // namespace
