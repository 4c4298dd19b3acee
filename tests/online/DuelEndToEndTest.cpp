// Whole duels through the real match server on loopback, as the game plays them: each side logs
// in, the lobby's search finds the other (or falls back to a bot), the loading scene pushes the
// battle scene, whose wait ends once both have loaded; both sides play until the match is
// decided, the scene shows the server's verdict, and the player leaves it. Two sides run in two
// processes (this test binary starts itself a second time for the other side); a bot duel
// replays the server's recording; a duel with the server dropping, delaying and garbling replies
// must still end on both sides.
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

#include "base/FileUtils.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/TowerPlace.h"
#include "online/FindOpponentLayer.h"
#include "profile/UserData.h"
#include "tests/online/OnlineBoardTestUtil.h"
#include "tests/online/ServerProcess.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

// Bounds for a side that never ends, not timings: a duel under a fully loaded sanitizer run takes
// many times its usual few seconds, and both sides stop as soon as they are done.
constexpr int kSideSeconds = 90;
constexpr int kServerSeconds = 240;
// The other process gets this much beyond its own bound before it counts as hung.
constexpr int kOtherSideGraceSeconds = 30;
// A losing side waits for the opponent's tower to show on its mirror before its base falls, but
// no longer than this much play past its time: a broken exchange still ends the duel.
constexpr float kMirrorWaitSeconds = 20.0f;

// What a side of a duel saw in the end.
struct Outcome {
    bool paired = false;
    bool bot = false;
    bool battle = false;        // the loading scene pushed the duel's battle scene
    bool builtTower = false;    // the side built its tower
    bool finished = false;      // the scene showed its result
    bool verdict = false;       // the server's verdict arrived
    bool won = false;           // the result shown to the player
    bool left = false;          // the player left the scene and the loading scene went on back
    int playerId = -1;
    int opponentTowers = 0;     // the opponent's towers mirrored on this side
    int botActions = 0;
    int gold = -1;              // the profile's gold after the duel, read back from the file

    std::string text() const {
        std::ostringstream out;
        out << paired << " " << bot << " " << battle << " " << builtTower << " " << finished << " " << verdict << " "
            << won << " " << left << " " << playerId << " " << opponentTowers << " " << botActions << " " << gold;
        return out.str();
    }
    static Outcome parse(const std::string& text) {
        Outcome o;
        std::istringstream in(text);
        in >> o.paired >> o.bot >> o.battle >> o.builtTower >> o.finished >> o.verdict >> o.won >> o.left >>
            o.playerId >> o.opponentTowers >> o.botActions >> o.gold;
        return o;
    }
};

// One side of a duel, played through the lobby's search, the loading scene and the battle scene:
// the player builds a tower on the first place as the battle starts; `loseAfter` > 0 makes this
// side's base fall after that many seconds of play, once the opponent's tower has shown up on the
// mirror (against a person). When the result is shown the player closes the statistics screen.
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
    constexpr float kFrame = 0.05f;
    auto frame = [&h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        h.step(kFrame);
    };
    auto until = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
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

    Director* director = Director::getInstance();
    IntrusivePtr<Scene> lobby(director->getRunningScene());
    IntrusivePtr<FindOpponentLayer> search = FindOpponentLayer::create();
    lobby->addChild(search.get());
    if (!until([] { return LoadLevelScene::current() != nullptr; })) return readProfile();
    outcome.paired = true;
    outcome.bot = LoadLevelScene::current()->isBot();
    if (!until([director] { return dynamic_cast<GameScene*>(director->getRunningScene()) != nullptr; }))
        return readProfile();
    IntrusivePtr<GameScene> scene(dynamic_cast<GameScene*>(director->getRunningScene()));
    outcome.battle = scene->getMode() == 4 && scene->isBotOpponent() == outcome.bot && scene->layers.size() == 2;
    if (!outcome.battle) return readProfile();
    IntrusivePtr<GameLayer> localLayer = scene->layers[0];
    IntrusivePtr<GameLayer> opponentLayer = scene->layers[1];
    auto* local = dynamic_cast<GameBoardOnline*>(localLayer->getBoard());
    auto* opponent = dynamic_cast<GameBoardOnline*>(opponentLayer->getBoard());
    if (!local || !opponent) return readProfile();

    const int key = 77;
    connector.onGameResult.add(key, [&outcome](bool ok, bool) { outcome.verdict = outcome.verdict || ok; });
    if (until([&] { return scene->waitOpponentLayer == nullptr; })) {
        IntrusivePtr<TowerPlace> place = localLayer->getTowerPlaceByName("towerplace0");
        outcome.builtTower = place && local->buildTower("gun", place.get());
        float played = 0;
        const bool ended = until([&] {
            played += kFrame;
            const bool mirrored = outcome.bot || !opponent->getMirroredTowers().empty();
            if (loseAfter > 0 && played >= loseAfter && (mirrored || played >= loseAfter + kMirrorWaitSeconds) &&
                ScoreCounter::shared().getScore(kScoreHealth) > 0)
                local->damagePlayer(1000);
            return scene->statisticsLayer != nullptr;
        });
        outcome.opponentTowers = static_cast<int>(opponent->getMirroredTowers().size());
        outcome.botActions = opponent->getNextBotAction();
        if (ended) {
            outcome.finished = true;
            outcome.won = scene->statisticsLayer->result == 1;
            // The player closes the result: the duel's scene goes, and the loading scene after it.
            scene->statisticsLayer->onClose();
            outcome.left = until([director, &lobby] { return director->getRunningScene() == lobby.get(); });
        }
    }
    connector.onGameResult.remove(key);
    GameBoardOnline::stopSync();
    scene.reset();
    // Replies still on the way come in; nothing of them may touch the profile.
    for (int i = 0; i < 10; ++i) frame();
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
        std::remove(outPath.c_str());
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
    // The process's exit status: -1 when it did not run, -2 when it was still running after
    // `seconds` (it is killed then, so a hung side fails the test instead of hanging it).
    int wait(int seconds) {
        if (_pid <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
                _pid = -1;
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~OtherSide() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            wait(kOtherSideGraceSeconds);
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

// Two players in two processes: each builds a tower that the other's mirror shows; the weak
// side's base falls, both scenes show the server's verdict (won for one, lost for the other),
// the server moves the bet between their scores, and both profiles keep their gold.
TEST_F(DuelEndToEnd, TwoProcessesDuelUntilOneWinsAndAgreeOnTheVerdict) {
    ServerProcess server({}, kServerSeconds);
    ASSERT_GT(server.port(), 0);
    OtherSide weak(server.base(), "weak", outPath());
    Outcome strong = playSide(h, server.base(), "E2E-strong", 0, 60, kSideSeconds);
    ASSERT_EQ(0, weak.wait(kSideSeconds + kOtherSideGraceSeconds));
    Outcome other = Outcome::parse(readAll(outPath()));
    for (const Outcome* side : {&strong, &other}) {
        ASSERT_TRUE(side->paired) << side->text();
        EXPECT_FALSE(side->bot) << side->text();
        EXPECT_TRUE(side->battle) << side->text();
        EXPECT_TRUE(side->builtTower) << side->text();
        EXPECT_EQ(1, side->opponentTowers) << side->text();
        EXPECT_TRUE(side->finished) << side->text();
        EXPECT_TRUE(side->verdict) << side->text();
        EXPECT_TRUE(side->left) << side->text();
        EXPECT_EQ(500, side->gold) << side->text();
    }
    EXPECT_TRUE(strong.won);
    EXPECT_FALSE(other.won);
    EXPECT_EQ(1050, serverScore(server.base(), strong.playerId));
    EXPECT_EQ(950, serverScore(server.base(), other.playerId));
}

TEST_F(DuelEndToEnd, ADuelAgainstTheServersBotRecording) {
    ServerProcess server({"--bots", std::string(SOURCE_ROOT) + "/tests/fixtures/online/bots"}, kServerSeconds);
    ASSERT_GT(server.port(), 0);
    Outcome alone = playSide(h, server.base(), "E2E-alone", 4.0f, 1.0f, kSideSeconds);
    ASSERT_TRUE(alone.paired);
    EXPECT_TRUE(alone.bot);
    EXPECT_TRUE(alone.battle);
    EXPECT_TRUE(alone.builtTower);
    EXPECT_TRUE(alone.finished);
    EXPECT_TRUE(alone.verdict);
    EXPECT_FALSE(alone.won);
    EXPECT_TRUE(alone.left);
    // The recording's three actions were replayed before the end.
    EXPECT_EQ(3, alone.botActions);
    EXPECT_EQ(950, serverScore(server.base(), alone.playerId));
    EXPECT_EQ(500, alone.gold);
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
    ASSERT_EQ(0, weak.wait(kSideSeconds + kOtherSideGraceSeconds));
    Outcome other = Outcome::parse(readAll(outPath()));
    // Both processes came to an end within their time, each side's match was decided (by the
    // verdict or, where that failed, by the side's own result) and shown, the player got out of
    // the battle, and neither profile lost anything.
    for (const Outcome* side : {&strong, &other}) {
        EXPECT_TRUE(side->paired) << side->text();
        EXPECT_TRUE(side->battle) << side->text();
        EXPECT_TRUE(side->finished) << side->text();
        EXPECT_TRUE(side->left) << side->text();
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
