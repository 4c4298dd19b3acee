// Whole duels through the real match server on loopback, at the level of the online boards:
// each side logs in, searches, loads, waits for the other, and plays its board and the mirror of
// the other's until the match is decided. Two sides run in two processes (this test binary starts
// itself a second time for the other side); a bot duel replays the server's recording; a duel
// with the server dropping, delaying and garbling replies must still end on both sides.
#include <cstdlib>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/UserData.h"
#include "base/FileUtils.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "online/FindOpponentLayer.h"
#include "online/WaitOpponentLayer.h"
#include "tests/online/OnlineBoardTestUtil.h"
#include "tests/online/ServerProcess.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

// Bounds for a side that never ends, not timings: a duel under a fully loaded sanitizer run takes
// many times its usual few seconds, and both sides stop as soon as they are done.
constexpr int kSideSeconds = 90;
constexpr int kServerSeconds = 240;

// What a side of a duel saw in the end.
struct Outcome {
    bool paired = false;
    bool bot = false;
    bool finished = false;      // one of its boards finished the level
    bool verdict = false;       // the server's verdict arrived
    bool won = false;           // the result shown to the player
    int playerId = -1;
    int botActions = 0;
    int gold = -1;              // the profile's gold after the duel, read back from the file

    std::string text() const {
        std::ostringstream out;
        out << paired << " " << bot << " " << finished << " " << verdict << " " << won << " " << playerId << " "
            << botActions << " " << gold;
        return out.str();
    }
    static Outcome parse(const std::string& text) {
        Outcome o;
        std::istringstream in(text);
        in >> o.paired >> o.bot >> o.finished >> o.verdict >> o.won >> o.playerId >> o.botActions >> o.gold;
        return o;
    }
};

// The battle screen's part in a duel, as far as the boards need it: a wave starts after its
// delay, and a board's level end reports to the server and waits for the verdict (a failed
// report lets the local result stand).
class DuelView : public RecordingBattleView {
public:
    void onLevelFinished(const FinishLevelParams& result) override {
        RecordingBattleView::onLevelFinished(result);
        if (!outcome || outcome->finished) return;
        outcome->finished = true;
        OnlineConnector& connector = OnlineConnector::shared();
        const bool win = result.healths > 0;
        if (connector.connectionState == 2) {
            outcome->won = win;
            done = true;
            return;
        }
        connector.onGameResult.add(77, [this, win](bool ok, bool won) {
            OnlineConnector::shared().onGameResult.remove(77);
            outcome->verdict = ok;
            outcome->won = ok ? won : win;
            done = true;
        });
        connector.reportGameFinish(win, bot);
    }
    Outcome* outcome = nullptr;
    bool bot = false;
    bool done = false;
};

class DuelScreen : public RecordingScreen {
public:
    void startWaveAfterDelay(float delay, const WaveGenerator::Wave& wave) override {
        RecordingScreen::startWaveAfterDelay(delay, wave);
        waveDue = delay;
    }
    void onBotReady() override {
        RecordingScreen::onBotReady();
        botReady = true;
    }
    float waveDue = -1;
    bool botReady = false;
};

struct DuelBoard {
    DuelBoard(int side, Outcome* outcome, bool bot) {
        board = makeIntrusive<GameBoardOnline>(side);
        view.setMapSize(Size(800, 400));
        view.outcome = outcome;
        view.bot = bot;
        board->setView(&view);
        view.setBoard(board.get());
        auto made = std::make_unique<DuelScreen>();
        made->view = &view;
        screen = made.get();
        board->setScreen(std::move(made));
    }
    ~DuelBoard() { board->clear(); }
    void frame(float dt) {
        if (screen->waveDue >= 0) {
            screen->waveDue -= dt;
            if (screen->waveDue <= 0) {
                screen->waveDue = -1;
                board->getWaveGenerator().running = true;
            }
        }
        board->update(dt);
    }
    DuelView view;
    DuelScreen* screen = nullptr;
    IntrusivePtr<GameBoardOnline> board;
};

// One side of a duel: `loseAfter` > 0 makes this side's base fall after that many seconds of play.
Outcome playSide(platform::test::Harness& h, const std::string& base, const std::string& clientId, float loseAfter,
                 float runBotAfter, int seconds) {
    Outcome outcome;
    Config& config = Config::shared();
    config.set("multiplayerServerURL", base);
    config.set("online_frequencyGameUpdate", "0.2");
    config.set("online_disconnectGameDuration", "10");
    config.set("online_runbot_duration", toStr(runBotAfter));
    config.set("isometricValue", "1");
    platform::http::useNetwork();
    UserData::shared().setInt("scores_1", 500);
    UserData::shared().save();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto frame = [&h](float dt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        h.step(dt);
    };
    auto until = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame(0.05f);
        }
        return true;
    };

    OnlineConnector& connector = OnlineConnector::shared();
    connector.clientId = clientId;
    connector.player.nickname = clientId;
    bool loggedIn = false;
    int loginReplies = 0;
    connector.onLogin.add(1, [&](bool ok, int) {
        loggedIn = loggedIn || ok;
        ++loginReplies;
    });
    // A login lost or garbled on the way is simply sent again.
    for (int attempt = 0; attempt < 10 && !loggedIn; ++attempt) {
        const int before = loginReplies;
        connector.login();
        if (!until([&] { return loginReplies > before; })) break;
    }
    connector.onLogin.remove(1);
    outcome.playerId = connector.player.id;
    auto readProfile = [&outcome] {
        UserData::shared().load();
        outcome.gold = UserData::shared().getInt("scores_1", -1);
        return outcome;
    };
    if (!loggedIn) return readProfile();

    IntrusivePtr<FindOpponentLayer> search = FindOpponentLayer::create();
    Director::getInstance()->getRunningScene()->addChild(search.get());
    if (!until([] { return LoadLevelScene::current() != nullptr; })) return readProfile();
    outcome.paired = true;
    outcome.bot = LoadLevelScene::current()->isBot();
    // These boards stand in for the battle scene: the loading scene must not go on to push one.
    IntrusivePtr<Scene> stand = Scene::create();
    Director::getInstance()->replaceScene(stand.get());
    h.step(0);

    {
        DuelBoard local(0, &outcome, outcome.bot);
        DuelBoard opponent(1, &outcome, outcome.bot);
        for (DuelBoard* side : {&local, &opponent}) side->board->setAttempt(0);
        if (outcome.bot) opponent.board->runBot();
        for (DuelBoard* side : {&local, &opponent}) {
            side->board->loadLevel(0, 4);
            side->board->onLevelLoaded();
        }
        bool started = false;
        IntrusivePtr<WaitOpponentLayer> wait = WaitOpponentLayer::create();
        wait->setBotMatch(outcome.bot);
        wait->setonExitTransitionDidStartCallback([&] {
            if (started) return;
            started = true;
            local.board->startSync(outcome.bot);
            opponent.board->startSync(outcome.bot);
        });
        stand->addChild(wait.get());
        if (outcome.bot) {
            if (until([&] { return opponent.screen->botReady; })) wait->removeFromParent();
        }
        if (until([&] { return started; })) {
            float played = 0;
            while (!local.view.done && !opponent.view.done && std::chrono::steady_clock::now() < deadline) {
                frame(0.05f);
                played += 0.05f;
                if (loseAfter > 0 && played >= loseAfter && ScoreCounter::shared().getScore(kScoreHealth) > 0)
                    local.board->damagePlayer(1000);
                local.frame(0.05f);
                opponent.frame(0.05f);
            }
        }
        outcome.botActions = opponent.board->getNextBotAction();
        GameBoardOnline::stopSync();
        wait->removeFromParent();
    }
    // Replies still on the way come in; nothing of them may touch the profile.
    for (int i = 0; i < 10; ++i) frame(0.05f);
    return readProfile();
}

int serverScore(const std::string& base, int id) {
    platform::http::Request request;
    request.method = "POST";
    request.url = base + "/statistic.php";
    std::string body = "scores_count=0&scores_skip=0&id=" + std::to_string(id);
    request.body.assign(body.begin(), body.end());
    platform::http::Reply reply = platform::http::performWithCurl(request);
    RapidJsonNode node;
    node.parse(std::string(reply.body.begin(), reply.body.end()));
    return std::atoi(node.getString("score").c_str());
}

// The other side, in a process of its own: this binary again, with the side's part chosen by
// the environment.
class OtherSide {
public:
    OtherSide(const std::string& base, const std::string& role, const std::string& outPath) {
        const std::string filter = "--gtest_filter=DuelEndToEnd.OtherSide";
        char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("DUEL_BASE=" + base);
        env.push_back("DUEL_ROLE=" + role);
        env.push_back("DUEL_OUT=" + outPath);
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&_pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) _pid = -1;
    }
    // The process's exit status, -1 when it did not run.
    int wait() {
        if (_pid <= 0) return -1;
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~OtherSide() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            wait();
        }
    }

private:
    pid_t _pid = -1;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DuelEndToEnd : public OnlineBoardTest {
protected:
    std::string outPath() const { return FileUtils::getInstance()->getWritablePath() + "other_side.txt"; }
};

// The second process's entry: plays the side the environment names and writes what it saw.
TEST_F(DuelEndToEnd, OtherSide) {
    const char* base = std::getenv("DUEL_BASE");
    const char* role = std::getenv("DUEL_ROLE");
    const char* out = std::getenv("DUEL_OUT");
    if (!base || !role || !out) GTEST_SKIP() << "the other side of a duel, started by the duel tests";
    const std::string which = role;
    const float loseAfter = which == "weak" || which == "faulty-weak" ? 3.0f : 0.0f;
    const float runBotAfter = which.compare(0, 6, "faulty") == 0 ? 8.0f : 60.0f;
    Outcome outcome = playSide(h, base, "E2E-" + which, loseAfter, runBotAfter, kSideSeconds);
    std::ofstream(out) << outcome.text();
}

TEST_F(DuelEndToEnd, TwoProcessesDuelUntilOneWinsAndAgreeOnTheVerdict) {
    ServerProcess server({}, kServerSeconds);
    ASSERT_GT(server.port(), 0);
    OtherSide weak(server.base(), "weak", outPath());
    Outcome strong = playSide(h, server.base(), "E2E-strong", 0, 60, kSideSeconds);
    ASSERT_EQ(0, weak.wait());
    Outcome other = Outcome::parse(readAll(outPath()));
    ASSERT_TRUE(strong.paired);
    ASSERT_TRUE(other.paired);
    EXPECT_FALSE(strong.bot);
    EXPECT_FALSE(other.bot);
    EXPECT_TRUE(strong.finished);
    EXPECT_TRUE(other.finished);
    EXPECT_TRUE(strong.verdict);
    EXPECT_TRUE(other.verdict);
    EXPECT_TRUE(strong.won);
    EXPECT_FALSE(other.won);
    EXPECT_EQ(1050, serverScore(server.base(), strong.playerId));
    EXPECT_EQ(950, serverScore(server.base(), other.playerId));
    EXPECT_EQ(500, strong.gold);
    EXPECT_EQ(500, other.gold);
}

TEST_F(DuelEndToEnd, ADuelAgainstTheServersBotRecording) {
    ServerProcess server({"--bots", std::string(SOURCE_ROOT) + "/tests/fixtures/online/bots"}, kServerSeconds);
    ASSERT_GT(server.port(), 0);
    Outcome alone = playSide(h, server.base(), "E2E-alone", 4.0f, 1.0f, kSideSeconds);
    ASSERT_TRUE(alone.paired);
    EXPECT_TRUE(alone.bot);
    EXPECT_TRUE(alone.finished);
    EXPECT_TRUE(alone.verdict);
    EXPECT_FALSE(alone.won);
    // The recording's three actions were replayed before the end.
    EXPECT_EQ(3, alone.botActions);
    EXPECT_EQ(950, serverScore(server.base(), alone.playerId));
}

TEST_F(DuelEndToEnd, ADuelThroughDroppedDelayedAndGarbledRepliesEndsOnBothSides) {
    // DUEL_FAULT_SEED picks another set of faults, to hunt with.
    const char* seed = std::getenv("DUEL_FAULT_SEED");
    ServerProcess server({"--drop", "0.1", "--delay", "0.1", "--garble", "0.1", "--delay-seconds", "0.3", "--seed",
                          seed ? seed : "1"},
                         kServerSeconds);
    ASSERT_GT(server.port(), 0);
    OtherSide weak(server.base(), "faulty-weak", outPath());
    Outcome strong = playSide(h, server.base(), "E2E-faulty-strong", 0, 8.0f, kSideSeconds);
    ASSERT_EQ(0, weak.wait());
    Outcome other = Outcome::parse(readAll(outPath()));
    // Both processes came to an end within their time, each side's match was decided (by the
    // verdict or, where that failed, by the side's own result), and neither profile lost anything.
    for (const Outcome* side : {&strong, &other}) {
        EXPECT_TRUE(side->finished) << side->text();
        EXPECT_EQ(500, side->gold) << side->text();
    }
    // Where both heard the server's verdict on one match between them, they agree on it.
    if (strong.verdict && other.verdict && !strong.bot && !other.bot) {
        EXPECT_NE(strong.won, other.won);
    }
}

// The same bot duel as the game plays it, in one process: the lobby's search falls back to a bot,
// the loading scene goes on to the battle scene, whose wait ends once the server's recording has
// come; the bot replays it while the player's base falls, and the scene shows the server's verdict.
TEST_F(DuelEndToEnd, ABotDuelThroughTheLoadingAndBattleScenes) {
    ServerProcess server({"--bots", std::string(SOURCE_ROOT) + "/tests/fixtures/online/bots"}, kServerSeconds);
    ASSERT_GT(server.port(), 0);
    Config& config = Config::shared();
    config.set("multiplayerServerURL", server.base());
    config.set("online_runbot_duration", "1");
    platform::http::useNetwork();
    UserData::shared().setInt("scores_1", 500);
    UserData::shared().save();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSideSeconds);
    auto until = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            h.step(0.05f);
        }
        return true;
    };
    OnlineConnector& connector = OnlineConnector::shared();
    connector.clientId = "E2E-scene";
    connector.player.nickname = "E2E-scene";
    bool loggedIn = false;
    int replies = 0;
    connector.onLogin.add(1, [&](bool ok, int) {
        loggedIn = loggedIn || ok;
        ++replies;
    });
    connector.login();
    ASSERT_TRUE(until([&] { return replies > 0; }));
    connector.onLogin.remove(1);
    ASSERT_TRUE(loggedIn);

    IntrusivePtr<FindOpponentLayer> search = FindOpponentLayer::create();
    Director::getInstance()->getRunningScene()->addChild(search.get());
    ASSERT_TRUE(until([] { return dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene()) != nullptr; }));
    IntrusivePtr<GameScene> scene(dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene()));
    EXPECT_EQ(4, scene->getMode());
    EXPECT_TRUE(scene->isBotOpponent());
    ASSERT_EQ(2u, scene->layers.size());
    auto* local = dynamic_cast<GameBoardOnline*>(scene->layers[0]->getBoard());
    auto* bot = dynamic_cast<GameBoardOnline*>(scene->layers[1]->getBoard());
    ASSERT_TRUE(local && bot);
    EXPECT_TRUE(bot->isBot());

    // The wait ends with the recording; the bot's three actions come before the base falls.
    ASSERT_TRUE(until([&] { return scene->waitOpponentLayer == nullptr; }));
    ASSERT_TRUE(until([&] { return bot->getNextBotAction() >= 3; }));
    EXPECT_EQ(3, bot->getNextBotAction());
    bool verdict = false;
    bool won = true;
    connector.onGameResult.add(77, [&](bool ok, bool result) {
        verdict = ok;
        won = result;
    });
    local->damagePlayer(1000);
    ASSERT_TRUE(until([&] { return scene->statisticsLayer != nullptr; }));
    connector.onGameResult.remove(77);
    EXPECT_TRUE(verdict);
    EXPECT_FALSE(won);
    EXPECT_EQ("1", UserData::shared().getValue("lastgameresult"));
    EXPECT_EQ(950, serverScore(server.base(), connector.player.id));
    // Against a bot nothing is exchanged after the match.
    EXPECT_EQ(nullptr, connector.finishActionReporter.pending);
    GameBoardOnline::stopSync();
}

} // namespace
