// The battle scene's side of a duel: two online boards with their layers and the wait for the
// opponent, the boards started as the wait ends, connection notices, the exchange of the
// players' choices after the match, and the duel's end waiting for the server's verdict.
#include <functional>

#include <gtest/gtest.h>

#include "2d/TransitionFade.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "profile/UserData.h"
#include "cardscreens/DeckSelector.h"
#include "cards/Reward.h"
#include "online/WaitOpponentLayer.h"
#include "tests/online/OnlineBoardTestUtil.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

size_t sentTo(const char* path) {
    size_t n = 0;
    for (const auto& request : platform::http::sentRequests()) n += request.url.find(path) != std::string::npos;
    return n;
}

size_t breaksSent() {
    size_t n = 0;
    for (const auto& request : platform::http::sentRequests()) {
        const std::string body(request.body.begin(), request.body.end());
        n += request.url.find("/gamefinish.php") != std::string::npos && body.find("action=break") != std::string::npos;
    }
    return n;
}

std::string lastBodyTo(const char* path) {
    std::string body;
    for (const auto& request : platform::http::sentRequests())
        if (request.url.find(path) != std::string::npos) body.assign(request.body.begin(), request.body.end());
    return body;
}

// A match server that answers every request at once, as the test sets it: the opponent has
// loaded, the verdict is `verdict` ("win"/"lose" for the local player), synchronize replies are
// `syncReply`, finish actions are answered with `opponentAction` when set.
struct ScriptedServer {
    std::string verdict = "lose";
    std::string syncReply = R"({"result":"ok"})";
    std::string opponentAction;

    ~ScriptedServer() { platform::http::useScripted(); }
    void install() {
        platform::http::setTransport([this](const platform::http::Request& request) {
            platform::http::Reply reply;
            reply.transportOk = true;
            reply.status = 200;
            const std::string body(request.body.begin(), request.body.end());
            std::string text = R"({"result":"ok"})";
            if (request.url.find("/loadingreport.php") != std::string::npos)
                text = R"({"result":"ok","opponent_loading_percent":101})";
            else if (request.url.find("/synchronize.php") != std::string::npos)
                text = syncReply;
            else if (request.url.find("/gamefinish.php") != std::string::npos && body.find("state=") != std::string::npos)
                text = R"({"result":"ok","state":")" + verdict + R"("})";
            else if (request.url.find("/gamefinish.php") != std::string::npos && !opponentAction.empty())
                text = R"({"result":"ok","opponent_action":")" + opponentAction + R"("})";
            reply.body.assign(text.begin(), text.end());
            sent.push_back(request);
            return reply;
        });
    }
    size_t count(const char* path, const char* part = "") const {
        size_t n = 0;
        for (const auto& request : sent) {
            const std::string body(request.body.begin(), request.body.end());
            n += request.url.find(path) != std::string::npos && body.find(part) != std::string::npos;
        }
        return n;
    }
    std::vector<platform::http::Request> sent;
};

class OnlineSceneTest : public OnlineBoardTest {
protected:
    GameScene* duel(bool bot) {
        scene = GameScene::create(0, 4, bot);
        // The scene sets itself up as it is made; it runs from the next frame.
        Director::getInstance()->pushScene(scene.get());
        return scene.get();
    }
    void TearDown() override {
        if (scene) {
            OnlineConnector::shared().onConnectionChanged.remove(static_cast<int>(scene->_ID));
            scene->setFinishReporting(false);
        }
        OnlineBoardTest::TearDown();
    }
    GameBoardOnline* board(size_t side) const {
        return dynamic_cast<GameBoardOnline*>(scene->layers.at(side)->getBoard());
    }
    // A duel against a person whose boards have started, as after the wait for the opponent.
    void startedDuel() {
        duel(false);
        for (int i = 0; i < 4 && GameBoardOnline::getLocalUpdaterBoard() == nullptr; ++i) h.step(0);
        ASSERT_EQ(board(0), GameBoardOnline::getLocalUpdaterBoard());
        ASSERT_EQ(board(1), GameBoardOnline::getOpponentUpdaterBoard());
    }
    // Plays until the result screen is up (at most `seconds` of play).
    bool untilResultScreen(float seconds) {
        for (float t = 0; t < seconds && !scene->statisticsLayer; t += 0.1f) h.step(0.1f);
        return scene->statisticsLayer != nullptr;
    }

    IntrusivePtr<GameScene> scene;
};

TEST_F(OnlineSceneTest, ADuelAgainstABotWaitsForItsRecordingThenStartsTheBoards) {
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    duel(true);
    ASSERT_EQ(2u, scene->layers.size());
    EXPECT_TRUE(scene->boards.empty());
    EXPECT_EQ(0, board(0)->getSide());
    EXPECT_EQ(1, board(1)->getSide());
    EXPECT_EQ(0, board(0)->getAttempt());
    EXPECT_TRUE(board(1)->isBot());
    EXPECT_FALSE(board(0)->isBot());
    ASSERT_NE(nullptr, scene->layers[1]->getInterface());
    EXPECT_TRUE(scene->layers[1]->getInterface()->isPassive());
    IntrusivePtr<WaitOpponentLayer> wait(dynamic_cast<WaitOpponentLayer*>(scene->waitOpponentLayer.get()));
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isBotMatch());
    EXPECT_EQ(0u, sentTo("/loadingreport.php"));
    EXPECT_EQ(1u, sentTo("/file.php"));
    EXPECT_EQ(2, scene->getPushMode());
    // The recording comes: the wait ends and the bot ticks; the local board sends nothing.
    h.step(0);
    h.step(0);
    EXPECT_EQ(nullptr, scene->waitOpponentLayer.get());
    EXPECT_EQ(nullptr, wait->getParent());
    EXPECT_EQ(nullptr, GameBoardOnline::getLocalUpdaterBoard());
    h.run(1.2f, 0.1f);
    EXPECT_GT(board(1)->getClock(), 0.0f);
    EXPECT_EQ(0u, sentTo("/synchronize.php"));
}

TEST_F(OnlineSceneTest, AgainstAPersonBothBoardsSyncOnceTheOpponentHasLoaded) {
    platform::http::scriptReply("/loadingreport.php", 200, R"({"result":"ok","opponent_loading_percent":101})");
    duel(false);
    h.step(0);   // the scene enters: the wait layer tells the server this side has loaded
    EXPECT_EQ(1u, sentTo("/loadingreport.php"));
    EXPECT_EQ(0u, sentTo("/file.php"));
    EXPECT_EQ(nullptr, GameBoardOnline::getLocalUpdaterBoard());
    h.step(0);
    h.step(0);
    EXPECT_EQ(board(0), GameBoardOnline::getLocalUpdaterBoard());
    EXPECT_EQ(board(1), GameBoardOnline::getOpponentUpdaterBoard());
    EXPECT_GE(sentTo("/synchronize.php"), 1u);
    // A lost connection reaches both boards and the HUDs.
    OnlineConnector::shared().onConnectionChanged.pushevent(false);
    EXPECT_FALSE(board(0)->isConnected());
    EXPECT_FALSE(board(1)->isConnected());
    EXPECT_FALSE(scene->layers[0]->getInterface() && scene->layers[0]->getInterface()->isEnabled());
    OnlineConnector::shared().onConnectionChanged.pushevent(true);
    EXPECT_TRUE(board(1)->isConnected());
}

TEST_F(OnlineSceneTest, GivingUpTheWaitLeavesTheDuelWithoutStartingTheBoards) {
    // An opponent that never loads: the reports go on and on until the player leaves.
    platform::http::scriptReply("/loadingreport.php", 200, R"({"result":"ok","opponent_loading_percent":40})");
    duel(false);
    h.run(1.2f, 0.1f);
    EXPECT_GE(sentTo("/loadingreport.php"), 2u);
    auto* wait = dynamic_cast<WaitOpponentLayer*>(scene->waitOpponentLayer.get());
    ASSERT_NE(nullptr, wait);
    std::function<void(Ref*)> leave = wait->getCallbackByDescription("leave");
    ASSERT_TRUE(leave);
    leave(nullptr);
    h.step(0);
    h.step(0);
    EXPECT_NE(scene.get(), Director::getInstance()->getRunningScene());
    EXPECT_EQ(1u, breaksSent());
    EXPECT_EQ(nullptr, GameBoardOnline::getLocalUpdaterBoard());
    EXPECT_EQ(nullptr, GameBoardOnline::getOpponentUpdaterBoard());
    EXPECT_EQ(0u, sentTo("/synchronize.php"));
}

TEST_F(OnlineSceneTest, ARestartNeedsBothPlayersAndTheBet) {
    duel(false);
    auto statistics = make<LevelStatisticLayer>(scene.get(), 1, nullptr);
    ASSERT_TRUE(statistics);
    scene->statisticsLayer = statistics;
    scene->onOnlineStatistics(statistics.get());
    EXPECT_EQ(&scene->ownFinishAction, OnlineConnector::shared().finishActionReporter.pending);
    EXPECT_NE(std::string::npos, lastBodyTo("/gamefinish.php").find("action=wait"));

    ScoreCounter::shared().setScore(kScoreGold, OnlineConnector::shared().bet - 1);
    EXPECT_FALSE(scene->requestOnlineRestart(statistics.get()));
    EXPECT_EQ(kScoreGold, statistics->notEnough);
    EXPECT_EQ(FinishAction::Wait, scene->ownFinishAction);

    ScoreCounter::shared().setScore(kScoreGold, OnlineConnector::shared().bet);
    EXPECT_FALSE(scene->requestOnlineRestart(statistics.get()));
    EXPECT_EQ(FinishAction::Restart, scene->ownFinishAction);
    EXPECT_EQ(1, scene->attemptCount);
    // The opponent asks too: reporting stops and the battle is rebuilt; no gold is taken here.
    scene->onOpponentFinishAction(true, FinishAction::Restart);
    EXPECT_EQ(nullptr, OnlineConnector::shared().finishActionReporter.pending);
    EXPECT_EQ(OnlineConnector::shared().bet, ScoreCounter::shared().getScore(kScoreGold));
}

TEST_F(OnlineSceneTest, TheOpponentsChoicesAndLeaving) {
    duel(false);
    scene->ownFinishAction = FinishAction::Restart;
    scene->onOpponentFinishAction(false, FinishAction::Break);   // failed replies change nothing
    EXPECT_EQ(FinishAction::Wait, scene->opponentFinishAction);
    scene->onOpponentFinishAction(true, FinishAction::Break);
    EXPECT_EQ(FinishAction::Break, scene->opponentFinishAction);
    EXPECT_EQ(FinishAction::Wait, scene->ownFinishAction);
    scene->leaveOnlineMatch();
    EXPECT_EQ(FinishAction::Break, scene->ownFinishAction);
    EXPECT_NE(std::string::npos, lastBodyTo("/gamefinish.php").find("action=break"));
    // Against a bot nothing is exchanged and no restart is asked of anyone.
    const size_t sent = sentTo("/gamefinish.php");
    scene->botOpponent = true;
    scene->leaveOnlineMatch();
    EXPECT_FALSE(scene->requestOnlineRestart(nullptr));
    EXPECT_EQ(sent, sentTo("/gamefinish.php"));
}

TEST_F(OnlineSceneTest, AFailedGameFinishReportEndsTheDuelAsALostConnection) {
    duel(false);
    GameLayer* layer = scene->layers[0].get();
    const int key = static_cast<int>(layer->_ID);
    FinishLevelParams result;
    result.healths = 5;
    layer->onOnlineLevelFinished(result);
    EXPECT_TRUE(OnlineConnector::shared().onGameResult.has(key));
    EXPECT_EQ("id=7&game_id=12&state=win", lastBodyTo("/gamefinish.php"));
    // Nothing answers: the failure is told, and the layer stops waiting.
    h.step(0);
    EXPECT_FALSE(OnlineConnector::shared().onGameResult.has(key));

    // With the connection already lost nothing is asked at all.
    OnlineConnector::shared().connectionState = 2;
    const size_t sent = sentTo("/gamefinish.php");
    layer->onOnlineLevelFinished(result);
    EXPECT_EQ(sent, sentTo("/gamefinish.php"));
    EXPECT_FALSE(OnlineConnector::shared().onGameResult.has(key));
}

TEST_F(OnlineSceneTest, AFailedGameFinishRequestIsTold) {
    int told = 0;
    bool okSeen = true;
    OnlineConnector::shared().onGameResult.add(1, [&](bool ok, bool) {
        ++told;
        okSeen = ok;
    });
    OnlineConnector::shared().reportGameFinish(true, false);
    h.step(0);
    EXPECT_EQ(1, told);
    EXPECT_FALSE(okSeen);
    platform::http::scriptReply("/gamefinish.php", 200, R"({"result":"ok","state":"lose"})");
    OnlineConnector::shared().reportGameFinish(true, false);
    h.step(0);
    EXPECT_EQ(2, told);
    EXPECT_TRUE(okSeen);
    OnlineConnector::shared().onGameResult.remove(1);
}

} // namespace

namespace {

// The battle scene's own steps take their duel paths in mode 4.
TEST_F(OnlineSceneTest, TheStatisticsScreenStartsTheExchangeOfChoicesAgainstAPerson) {
    duel(false);
    FinishLevelParams params;
    params.healths = 3;
    IntrusivePtr<LevelStatisticLayer> shown = scene->showStatistics(1, &params);
    ASSERT_TRUE(shown);
    EXPECT_EQ(&scene->ownFinishAction, OnlineConnector::shared().finishActionReporter.pending);
}

TEST_F(OnlineSceneTest, AgainstABotTheStatisticsScreenExchangesNothing) {
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    duel(true);
    IntrusivePtr<LevelStatisticLayer> shown = scene->showStatistics(0, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(nullptr, OnlineConnector::shared().finishActionReporter.pending);
    EXPECT_EQ(0u, sentTo("/gamefinish.php"));
}

TEST_F(OnlineSceneTest, ARestartInADuelAsksForTheBetNotTheLevelsPrice) {
    duel(false);
    auto statistics = make<LevelStatisticLayer>(scene.get(), 0, nullptr);
    ASSERT_TRUE(statistics);
    ScoreCounter::shared().setScore(kScoreFuel, 1000);
    ScoreCounter::shared().setScore(kScoreGold, OnlineConnector::shared().bet - 1);
    EXPECT_FALSE(scene->requestRestart(statistics.get()));
    EXPECT_EQ(kScoreGold, statistics->notEnough);
    ScoreCounter::shared().setScore(kScoreGold, OnlineConnector::shared().bet);
    // Only asked for: the battle waits for the opponent to ask too.
    EXPECT_FALSE(scene->requestRestart(statistics.get()));
    EXPECT_EQ(FinishAction::Restart, scene->ownFinishAction);
    EXPECT_EQ(2u, scene->layers.size());
}

TEST_F(OnlineSceneTest, LeavingTheSceneBreaksTheDuelAndReleasesTheReporter) {
    duel(false);
    h.step(0);
    FinishLevelParams params;
    scene->showStatistics(1, &params);
    ASSERT_NE(nullptr, OnlineConnector::shared().finishActionReporter.pending);
    Director::getInstance()->popScene();
    h.step(0);
    EXPECT_NE(std::string::npos, lastBodyTo("/gamefinish.php").find("action=break"));
    EXPECT_EQ(nullptr, OnlineConnector::shared().finishActionReporter.pending);
    // Gone, the scene hears no more of the connection.
    const int id = static_cast<int>(scene->_ID);
    scene.reset();
    h.step(0);
    EXPECT_FALSE(OnlineConnector::shared().onConnectionChanged.has(id));
}

// Another scene over a running duel (a dialog, the settings) keeps the match and its exchange of
// choices; the duel ends with break only when its scene goes for good, however that happens.
TEST_F(OnlineSceneTest, OnlyASceneThatGoesForGoodBreaksTheDuel) {
    struct Case {
        const char* what;
        std::function<void(platform::test::Harness&)> act;
        bool breaks;
    };
    Director* director = Director::getInstance();
    const Case cases[] = {
        {"a scene pushed over it, then popped again",
         [director](platform::test::Harness& h) {
             director->pushScene(Scene::create());
             h.step(0);
             director->popScene();
             h.step(0);
         },
         false},
        {"a scene pushed over it with a fade", [director](platform::test::Harness& h) {
             director->pushScene(TransitionFade::create(0.5f, Scene::create()));
             h.run(1.0f, 0.1f);
         },
         false},
        {"popped", [director](platform::test::Harness& h) {
             director->popScene();
             h.step(0);
         },
         true},
        {"replaced", [director](platform::test::Harness& h) {
             director->replaceScene(Scene::create());
             h.step(0);
         },
         true},
        {"replaced with a fade", [director](platform::test::Harness& h) {
             director->replaceScene(TransitionFade::create(0.5f, Scene::create()));
             h.run(1.0f, 0.1f);
         },
         true},
        {"covered, then every scene above the root popped", [director](platform::test::Harness& h) {
             director->pushScene(Scene::create());
             h.step(0);
             director->popToRootScene();
             h.step(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = breaksSent();
        duel(false);
        h.step(0);
        FinishLevelParams params;
        scene->showStatistics(1, &params);
        ASSERT_NE(nullptr, OnlineConnector::shared().finishActionReporter.pending);
        c.act(h);
        EXPECT_EQ(c.breaks ? 1u : 0u, breaksSent() - before);
        EXPECT_EQ(c.breaks, OnlineConnector::shared().finishActionReporter.pending == nullptr);
        if (!c.breaks) {
            EXPECT_EQ(FinishAction::Wait, scene->ownFinishAction);
        }
        // Whatever is left goes: a duel still on ends now, one that ended sends nothing more.
        director->popToRootScene();
        h.step(0);
        EXPECT_EQ(1u, breaksSent() - before);
        EXPECT_EQ(1, director->getSceneCount());
        OnlineConnector::shared().onConnectionChanged.remove(static_cast<int>(scene->_ID));
        scene.reset();
        h.step(0);
        EXPECT_EQ(1u, breaksSent() - before);
    }
}

// The game ending while another scene covers the duel drops the duel's scene without a cleanup:
// the match is left all the same.
TEST_F(OnlineSceneTest, ADuelStillCoveredWhenTheGameEndsIsLeftToo) {
    duel(false);
    h.step(0);
    const size_t before = breaksSent();
    Director::getInstance()->pushScene(Scene::create());
    h.step(0);
    EXPECT_EQ(before, breaksSent());
    scene.reset();   // the director's stack holds it alone now
    Director::getInstance()->end();
    h.step(0);
    EXPECT_EQ(before + 1, breaksSent());
}

TEST_F(OnlineSceneTest, TheMapLayersLevelEndWaitsForTheVerdictAndAFailedReportKeepsTheWin) {
    duel(false);
    GameLayer* layer = scene->layers[0].get();
    FinishLevelParams result;
    result.healths = 5;
    layer->onLevelFinished(result);
    EXPECT_TRUE(OnlineConnector::shared().onGameResult.has(static_cast<int>(layer->_ID)));
    EXPECT_EQ("id=7&game_id=12&state=win", lastBodyTo("/gamefinish.php"));
    h.step(0);   // nothing answers
    EXPECT_FALSE(OnlineConnector::shared().onGameResult.has(static_cast<int>(layer->_ID)));
    EXPECT_EQ("2", UserData::shared().getValue("lastgameresult"));
}

// A duel ends once, whichever way it ends: the player staying on the result screen for 15 s
// (longer than the silence limit), or the local base falling after the opponent's verdict came,
// neither finishes it again: one report, one win counted, no level flag for a lost duel.
TEST_F(OnlineSceneTest, ADuelEndsOnceThoughTheResultScreenStaysOpenForFifteenSeconds) {
    struct Case {
        const char* what;
        std::string verdict;        // the server's, for the local player
        bool opponentEndsIt;        // the verdict comes in a synchronize reply first
    };
    const Case cases[] = {
        {"the local base falls", "lose", false},
        {"the local base lasts and the opponent's falls", "win", true},
        {"the opponent's verdict, then the local base falls anyway", "lose", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::shared().setInt("gamewincounter", 4);
        UserData::shared().setBool("level_successfull_hard0", false);
        ScoreCounter::shared().setScore(kScoreHealth, 20);
        ScriptedServer server;
        server.verdict = c.verdict;
        server.install();
        startedDuel();
        h.run(1.0f, 0.1f);
        if (c.opponentEndsIt)
            server.syncReply = R"({"result":"ok","outcome":")" + c.verdict + R"("})";
        else
            board(0)->damagePlayer(1000);
        ASSERT_TRUE(untilResultScreen(5.0f));
        IntrusivePtr<LevelStatisticLayer> shown = scene->statisticsLayer;
        const size_t syncs = server.count("/synchronize.php");
        // The player looks at the result; meanwhile the local base falls if it had not.
        board(0)->damagePlayer(1000);
        h.run(15.0f, 0.1f);
        EXPECT_EQ(shown, scene->statisticsLayer);
        EXPECT_EQ(1u, server.count("/gamefinish.php", "state="));
        EXPECT_EQ(syncs, server.count("/synchronize.php")) << "the exchange went on after the end";
        EXPECT_EQ(nullptr, GameBoardOnline::getLocalUpdaterBoard());
        EXPECT_EQ(nullptr, GameBoardOnline::getOpponentUpdaterBoard());
        EXPECT_TRUE(board(0)->isFinished());
        EXPECT_TRUE(board(1)->isFinished());
        const bool won = c.verdict == "win";
        EXPECT_EQ(won ? 5 : 4, UserData::shared().getInt("gamewincounter", 0));
        EXPECT_EQ(won, UserData::shared().getBool("level_successfull_hard0", false));
        EXPECT_EQ(won ? "2" : "1", UserData::shared().getValue("lastgameresult"));
        scene->setFinishReporting(false);
        OnlineConnector::shared().onConnectionChanged.remove(static_cast<int>(scene->_ID));
        Director::getInstance()->popToRootScene();
        h.step(0);
        scene.reset();
        GameBoardOnline::stopSync();
    }
}

// Two taps on "restart" ask for one rematch: the rematch's boards play attempt 1 like the
// opponent's, so each side mirrors the other's states.
TEST_F(OnlineSceneTest, RestartTappedTwiceAsksForOneRematchThatStaysInStep) {
    ScriptedServer server;
    server.install();
    startedDuel();
    board(0)->damagePlayer(1000);
    ASSERT_TRUE(untilResultScreen(5.0f));
    ScoreCounter::shared().setScore(kScoreGold, OnlineConnector::shared().bet * 3);
    std::function<void(Ref*)> restart = scene->statisticsLayer->getCallbackByDescription("restart");
    ASSERT_TRUE(restart);
    restart(nullptr);
    restart(nullptr);
    h.run(0.5f, 0.1f);
    EXPECT_EQ(1, scene->attemptCount);
    EXPECT_EQ(FinishAction::Restart, scene->ownFinishAction);
    // The opponent asks too: the battle is rebuilt for attempt 1.
    server.opponentAction = "restart";
    for (int i = 0; i < 10 && scene->statisticsLayer; ++i) h.step(0.1f);
    ASSERT_EQ(nullptr, scene->statisticsLayer.get());
    ASSERT_EQ(2u, scene->layers.size());
    EXPECT_EQ(1, board(0)->getAttempt());
    EXPECT_EQ(1, board(1)->getAttempt());
    server.opponentAction.clear();
    for (int i = 0; i < 4 && GameBoardOnline::getLocalUpdaterBoard() == nullptr; ++i) h.step(0);
    ASSERT_EQ(board(1), GameBoardOnline::getOpponentUpdaterBoard());
    // The opponent's state of attempt 1 (it tapped once) shows on the mirror.
    server.syncReply = opponentStateReply(3, 1);
    h.run(1.0f, 0.1f);
    EXPECT_EQ(1u, board(1)->getMirroredTowers().size());
    EXPECT_EQ(1, lastSent().sessionid);
}

TEST_F(OnlineSceneTest, ThePauseMenuLetsTheDuelGoOnAndThereIsNoShop) {
    platform::http::scriptReply("/loadingreport.php", 200, R"({"result":"ok","opponent_loading_percent":101})");
    duel(false);
    for (int i = 0; i < 3; ++i) h.step(0);
    ASSERT_EQ(nullptr, scene->waitOpponentLayer.get());
    ASSERT_TRUE(scene->layers[0]->isRunning());
    scene->openShop(nullptr, false);
    EXPECT_EQ(nullptr, scene->shopLayer.get());
    scene->openPause();
    ASSERT_NE(nullptr, scene->pauseLayer.get());
    h.step(0);
    // Not exclusive: the map layers below stay running.
    EXPECT_TRUE(scene->layers[0]->isRunning());
    EXPECT_NE(nullptr, scene->pauseLayer->getParent());
}

} // namespace
