// The client against the real match server, started on a free loopback port for each test and
// reached through libcurl: login, statistics, a pairing of two clients and a snapshot round trip.
// The second client speaks through blocking libcurl calls of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "OnlineTestUtil.h"
#include "framework/services/RapidJsonNode.h"
#include "online/CommandsDispatcher.h"
#include "online/GameStateSnapshot.h"
#include "tests/online/ServerProcess.h"

using namespace cocos2d;
using onlinetest::ServerProcess;

namespace {

// gtest builds a new fixture object for each test, so every test talks to a server of its own that
// starts with no players. The exact counts and ranks asserted below depend on that.
class MatchServerIntegrationTest : public ::testing::Test, public onlinetest::OnlineFixture {
protected:
    void SetUp() override {
        ASSERT_GT(server.port(), 0) << "the match server did not start";
        Config::shared().set("multiplayerServerURL", server.base());
        platform::http::useNetwork();
    }
    // The dispatcher is shared and outlives the test, and an ASSERT may leave the body before its
    // own stop(). When the pairing test passes, this is the second stop() in a row, so stop() has
    // to allow that.
    void TearDown() override { CommandsDispatcher::shared().stop(); }

    // Frames until `done` holds, for at most ten seconds.
    bool until(const std::function<bool()>& done) {
        // The limit is real time, not frames, because the server is another process. The condition
        // is checked first, so one that already holds costs no frame; a condition that blocks, as
        // in the pairing test, delays the limit check until it returns.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            h.step(0.005f);
        }
        return true;
    }

    // The second client: one blocking request, the parsed reply.
    RapidJsonNode other(const std::string& path, const std::string& body) {
        platform::http::Request request;
        request.method = "POST";
        request.url = server.base() + path;
        request.body.assign(body.begin(), body.end());
        platform::http::Reply reply = platform::http::performWithCurl(request);
        RapidJsonNode node;
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
        // return void. After a transport failure the body is still parsed.
        EXPECT_TRUE(reply.transportOk) << reply.error;
        node.parse(std::string(reply.body.begin(), reply.body.end()));
        return node;
    }
    static std::string form(std::initializer_list<std::pair<const char*, std::string>> pairs) {
        std::string body;
        // The second client encodes with the connector's own function, so game_data, which is JSON
        // full of quotes and commas, is escaped just as the real client does it.
        for (const auto& pair : pairs) OnlineConnector::appendParam(body, pair.first, pair.second);
        return body;
    }

    ServerProcess server;
};

TEST_F(MatchServerIntegrationTest, LoginAndStatistics) {
    OnlineConnector& c = connector();
    c.clientId = "IT-A";
    int replies = 0;
    int loginId = 0;
    bool loggedIn = false;
    c.onLogin.add(1, [&](bool ok, int id) {
        loggedIn = ok;
        loginId = id;
        // Counting replies rather than watching loggedIn lets the refused login end its wait too.
        ++replies;
    });
    // A nickname holding the screens' macro separator is refused, never stored.
    c.player.nickname = "Ann ##x##";
    c.login();
    ASSERT_TRUE(until([&] { return replies == 1; }));
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(-1, c.player.id);

    // Unescaped, the & and = would split this into several form parameters. Single # signs pass
    // where the doubled ones above were refused.
    c.player.nickname = "Ann & Co = #x#";
    c.login();
    ASSERT_TRUE(until([&] { return replies == 2; }));
    ASSERT_TRUE(loggedIn);
    EXPECT_EQ(loginId, c.player.id);
    EXPECT_EQ(1, c.connectionState);

    int own = -1;
    // -1 means still waiting and -2 a failed reply, so a failure ends the wait at once and shows
    // up in the comparison below.
    c.onOwnStatistic.add(1, [&](bool ok, const OnlineConnector::PlayerInfo& p) { own = ok ? p.score : -2; });
    c.requestStatistic(0, c.player.id);
    ASSERT_TRUE(until([&] { return own != -1; }));
    EXPECT_EQ(1000, own);

    // What the lobby shows: the counts and, per row, wins, games and rank.
    RapidJsonNode shown;
    c.onStatistic.add(1, [&](bool, const RapidJsonNode& reply) { shown = reply.node("scores").isArray() ? reply : shown; });
    c.requestStatistic(20, -1);
    ASSERT_TRUE(until([&] { return shown.node("scores").isArray(); }));
    const RapidJsonNode row = shown.node("scores").at(0);
    EXPECT_EQ("Ann & Co = #x#", row.getString("nickname"));   // arrived as one value
    EXPECT_EQ("0", row.getString("win_count"));
    EXPECT_EQ("0", row.getString("game_count"));
    EXPECT_EQ("1", row.getString("rank"));
    EXPECT_EQ(1, shown.getInt("online_count"));
    // The refused nickname left no player behind: only the second login counts.
    EXPECT_EQ(1, shown.getInt("player_count"));
}

TEST_F(MatchServerIntegrationTest, TwoClientsPairAndExchangeSnapshots) {
    OnlineConnector& c = connector();
    c.clientId = "IT-A";
    c.player.nickname = "Ann";
    bool loggedIn = false;
    c.onLogin.add(1, [&](bool ok, int) { loggedIn = ok; });
    c.login();
    ASSERT_TRUE(until([&] { return loggedIn; }));
    int b = other("/login.php", form({{"client_id", "IT-B"}, {"nickname", "Bob"}})).getInt("id");
    ASSERT_GT(b, 0);

    int replies = 0;
    bool lastOk = false;
    SearchOpponentState lastState = SearchOpponentState::Break;
    c.onFindOpponent.add(1, [&](bool ok, float, SearchOpponentState s) {
        ++replies;
        lastOk = ok;
        lastState = s;
    });
    c.findOpponent(SearchOpponentState::Wait);
    ASSERT_TRUE(until([&] { return replies == 1; }));
    EXPECT_FALSE(lastOk);   // nobody else waits yet
    // The order matters: A already waits, so B's wait is answered with ok and a game id, and B is
    // ready before A asks again, so A's single Ready request gets the final answer.
    RapidJsonNode found = other("/findopponent.php", form({{"id", std::to_string(b)}, {"bet", "50"}, {"state", "wait"}}));
    ASSERT_EQ("ok", found.getString("result"));
    int gameId = found.getInt("game_id");
    other("/findopponent.php", form({{"id", std::to_string(b)}, {"bet", "50"}, {"state", "ready"}}));
    c.findOpponent(SearchOpponentState::Ready);
    ASSERT_TRUE(until([&] { return replies == 2; }));
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(SearchOpponentState::Ready, lastState);
    EXPECT_EQ(gameId, c.gameId);
    EXPECT_EQ(b, c.opponent.id);
    EXPECT_EQ("Bob", c.opponent.nickname);

    // A's state goes out on the chain; B's comes back and is queued.
    CommandsDispatcher& dispatcher = CommandsDispatcher::shared();
    dispatcher.registerBoard(nullptr, 0);
    GameStateSnapshot mine;
    mine.id = dispatcher.takeNextSnapshotId();
    mine.sessionid = 0;
    mine.towers.push_back({"tower/gun", Point(120, 45.5f), 3, 1});
    dispatcher.setLocalState(mine);
    GameStateSnapshot theirs;
    theirs.id = 0;
    theirs.sessionid = 0;
    theirs.health = 20;
    theirs.creeps.push_back({"creep/walker", 11, 30, 1, 0, 0, 1, 0.5f});
    std::string theirsText;
    theirs.write(theirsText);
    std::string sentByA;
    const std::string bSync = form({{"id", std::to_string(b)}, {"game_id", std::to_string(gameId)}, {"game_data", theirsText}});
    // Each pass posts the same state for B and then gives A a frame, since until() checks before
    // it steps. Early replies may have no game_data yet. B's snapshot 0 can thus reach A several
    // times, which is what the repeat check further down is about.
    ASSERT_TRUE(until([&] {
        RapidJsonNode reply = other("/synchronize.php", bSync);
        if (reply.hasMember("game_data")) sentByA = reply.getString("game_data");
        return !sentByA.empty();
    }));
    EXPECT_EQ(dispatcher.getOutgoing(), sentByA);
    GameStateSnapshot received;
    ASSERT_TRUE(until([&] { return dispatcher.takeOldest(received); }));
    std::string receivedText;
    received.write(receivedText);
    EXPECT_EQ(theirsText, receivedText);
    dispatcher.stop();
    // stop() does not end a request already on its way; its late reply has to be in before an
    // empty queue means anything.
    ASSERT_TRUE(until([&] { return !c.syncReporter.inFlight; }));
    EXPECT_FALSE(dispatcher.takeOldest(received));   // the repeat was not queued again

    // A's report decides the match; B hears the verdict on its next synchronize.
    int result = -1;
    // win converts to 1 or 0, leaving -1 for waiting and -2 for failure.
    c.onGameResult.add(1, [&](bool ok, bool win) { result = ok ? win : -2; });
    c.reportGameFinish(true, false);
    ASSERT_TRUE(until([&] { return result != -1; }));
    EXPECT_EQ(1, result);
    EXPECT_EQ("lose", other("/synchronize.php", bSync).getString("outcome"));
}

} // namespace
