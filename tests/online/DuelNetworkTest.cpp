// A duel's traffic over real connections to a small local server: the lobby's requests never
// hold up the duel's exchange, and no redirect takes the player's data to another host.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/online/OnlineBoardTestUtil.h"
#include "tests/platform/LocalServer.h"

using namespace cocos2d;
using namespace onlinetest;
using localserver::httpReply;
using localserver::LocalServer;

namespace {

// A bound on a wait for the network, not a timing: a loaded machine may take long, a broken
// client never ends.
constexpr auto kNetworkBound = std::chrono::seconds(20);

class DuelNetworkTest : public OnlineBoardTest {
protected:
    void SetUp() override {
        OnlineBoardTest::SetUp();
        platform::http::useNetwork();
    }
    void TearDown() override {
        platform::http::reset();
        OnlineBoardTest::TearDown();
    }
    // Frames until `done`, each after a short real pause so that replies can come.
    bool until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kNetworkBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            h.step(0.02f);
        }
        return true;
    }
};


// The lobby's statistic request stalls at the server (longer than the silence limit would
// allow, were it waited for); the duel's snapshots come and go meanwhile.
TEST_F(DuelNetworkTest, AStalledStatisticRequestHoldsUpNoSnapshotOfTheDuel) {
    const std::string syncReply = opponentStateReply();
    LocalServer server(
        [&syncReply](const std::string& request) -> std::optional<std::string> {
            if (request.rfind("POST /statistic.php", 0) == 0) return std::nullopt;
            if (request.rfind("POST /synchronize.php", 0) == 0) return httpReply(200, syncReply);
            return httpReply(200, R"({"result":"ok"})");
        },
        10000);
    Config::shared().set("multiplayerServerURL", server.url(""));
    // The watch stays out of it: only the order of the replies counts here.
    Config::shared().set("online_disconnectGameDuration", "100000");
    network::HttpClient::getInstance()->setTimeoutForRead(15);
    OnlineConnector& connector = OnlineConnector::shared();
    bool statisticCame = false;
    connector.onStatistic.add(5, [&statisticCame](bool, const RapidJsonNode&) { statisticCame = true; });
    connector.requestStatistic(20, -1);
    ASSERT_TRUE(until([&server] { return !server.received().empty(); }));

    Side& local = makeSide(0);
    Side& opponent = makeSide(1);
    local->startSync(false);
    opponent->startSync(false);
    const bool mirrored = until([&] { return !opponent->getMirroredTowers().empty() || statisticCame; });
    connector.onStatistic.remove(5);
    EXPECT_TRUE(mirrored);
    EXPECT_FALSE(statisticCame) << "the snapshot waited behind the stalled request";
    EXPECT_EQ(1u, opponent->getMirroredTowers().size());
    GameBoardOnline::stopSync();
    platform::http::reset();
}

// A reply that redirects (307 keeps the method and the form body) to another host: the client
// id and nickname never reach it, and the request counts as failed.
TEST_F(DuelNetworkTest, ALoginRedirectedToAnotherHostGoesNowhere) {
    LocalServer elsewhere([](const std::string&) { return httpReply(200, R"({"result":"ok","id":5})"); }, 4,
                          INADDR_LOOPBACK + 1);
    const std::string target = elsewhere.url("/login.php");
    LocalServer server(
        [&target](const std::string&) -> std::optional<std::string> {
            return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        },
        4);
    Config::shared().set("multiplayerServerURL", server.url(""));
    OnlineConnector& connector = OnlineConnector::shared();
    connector.player.id = -1;
    connector.clientId = "REDIRECTED-SECRET";
    connector.player.nickname = "Ann";
    int replies = 0;
    bool ok = true;
    connector.onLogin.add(5, [&](bool success, int) {
        ok = success;
        ++replies;
    });
    connector.login();
    ASSERT_TRUE(until([&replies] { return replies > 0; }));
    connector.onLogin.remove(5);
    EXPECT_FALSE(ok);
    EXPECT_EQ(-1, connector.player.id);
    EXPECT_EQ(1u, server.received().size());
    EXPECT_TRUE(elsewhere.received().empty()) << "the other host got: " << elsewhere.received().front();
}

} // namespace
