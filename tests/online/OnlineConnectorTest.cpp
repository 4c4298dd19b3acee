// The match-server client: what each request sends, how replies are read, the connection
// notices, the reporter chains and their pace after failures, and the player-id rules.
#include "online/OnlineConnector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "base/PlatformLog.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LogLayer.h"

using namespace cocos2d;
using onlinetest::OnlineFixture;

namespace {

// Joins the gtest fixture with OnlineFixture, from which the tests take the connector, the list of
// sent requests and deliver(), which hands over the waiting replies. Tests of reading call the
// parse functions directly. Tests of sending, pacing and notices go through the scripted
// transport.
class OnlineConnectorTest : public ::testing::Test, public OnlineFixture {};

// One request and the exact bytes expected for it. The whole body is compared as a string, so a
// pair that is added, dropped or moved fails its row.
struct BodyRow {
    const char* what;
    std::function<void(OnlineConnector&)> request;
    const char* path;
    const char* body;
};

// The rows run on one connector and no reply is delivered in between, so what a row sets stays
// set. The nickname and client id from the login row remain for the later rows, whose bodies
// contain neither.
TEST_F(OnlineConnectorTest, EachRequestSendsItsPairsInOrderFormEncoded) {
    const std::vector<BodyRow> rows = {
        {"login: & = space and UTF-8 in the nickname",
         [](OnlineConnector& c) {
             c.clientId = "P15234";
             // Covers the bytes that would break a form body: & would end the value, = could pass
             // for a second pair. The space must come out as %20, not +, and the two UTF-8 bytes
             // of one character are encoded one by one as %C3%A9.
             c.player.nickname = "A&B=C d\xC3\xA9(7)";
             c.login();
         },
         "/login.php", "client_id=P15234&nickname=A%26B%3DC%20d%C3%A9%287%29"},
        {"find wait", [](OnlineConnector& c) { c.findOpponent(SearchOpponentState::Wait); }, "/findopponent.php",
         "id=7&bet=50&state=wait"},
        {"find ready", [](OnlineConnector& c) { c.findOpponent(SearchOpponentState::Ready); }, "/findopponent.php",
         "id=7&bet=50&state=ready"},
        {"find break", [](OnlineConnector& c) { c.findOpponent(SearchOpponentState::Break); }, "/findopponent.php",
         "id=7&bet=50&state=break"},
        {"find, unknown state: no state pair",
         [](OnlineConnector& c) { c.findOpponent(static_cast<SearchOpponentState>(9)); }, "/findopponent.php",
         "id=7&bet=50"},
        {"synchronize carries JSON as one value", [](OnlineConnector& c) { c.synchronize("{\"a\":[1,2],\"b\":\"x y\"}"); },
         "/synchronize.php", "id=7&game_id=12&game_data=%7B%22a%22%3A%5B1%2C2%5D%2C%22b%22%3A%22x%20y%22%7D"},
        {"statistic, top list", [](OnlineConnector& c) { c.requestStatistic(20, -1); }, "/statistic.php",
         "scores_count=20&scores_skip=0"},
        {"statistic of one player", [](OnlineConnector& c) { c.requestStatistic(0, 7); }, "/statistic.php",
         "scores_count=0&scores_skip=0&id=7"},
        {"loading", [](OnlineConnector& c) { c.reportLoading(101); }, "/loadingreport.php",
         "id=7&game_id=12&loading_percent=101"},
        {"finish lost against a bot", [](OnlineConnector& c) { c.reportGameFinish(false, true); }, "/gamefinish.php",
         "id=7&game_id=12&state=lose&bot=yes"},
        {"finish won", [](OnlineConnector& c) { c.reportGameFinish(true, false); }, "/gamefinish.php",
         "id=7&game_id=12&state=win"},
        {"action restart", [](OnlineConnector& c) { c.sendFinishAction(FinishAction::Restart); }, "/gamefinish.php",
         "id=7&game_id=12&action=restart"},
        {"action wait", [](OnlineConnector& c) { c.sendFinishAction(FinishAction::Wait); }, "/gamefinish.php",
         "id=7&game_id=12&action=wait"},
        {"action, any other value is break",
         [](OnlineConnector& c) { c.sendFinishAction(static_cast<FinishAction>(5)); }, "/gamefinish.php",
         "id=7&game_id=12&action=break"},
        {"file without a name", [](OnlineConnector& c) { c.requestFile("bots", ""); }, "/file.php", "dir=bots"},
        {"file with a name", [](OnlineConnector& c) { c.requestFile("bots", "a b.json"); }, "/file.php",
         "dir=bots&name=a%20b.json"},
    };
    OnlineConnector& c = connector();
    // Requests that carry the player's id are held back while there is none, so without this line
    // the count check below would fail for them.
    c.player.id = 7;
    c.gameId = 12;
    for (const BodyRow& row : rows) {
        // The count before the request is also the index of the request about to be added, which
        // is why url() and body() below take it.
        size_t before = sentCount();
        row.request(c);
        // Fatal on purpose: if nothing was sent, the index `before` would lie past the end of the
        // list in the checks below.
        ASSERT_EQ(before + 1, sentCount()) << row.what;
        EXPECT_EQ(std::string(onlinetest::kBase) + row.path, url(before)) << row.what;
        EXPECT_EQ(row.body, body(before)) << row.what;
        EXPECT_EQ("POST", platform::http::sentRequests().back().method) << row.what;
    }
}

// Keys are encoded by the same rule as values: "a b" becomes a%20b. The & is written only when the
// body already holds a pair, so the first call adds none. Each other byte becomes % and two
// upper-case hex digits, for example a newline becomes %0A.
TEST_F(OnlineConnectorTest, AppendParamEncodesEveryByteButTheUnreservedOnes) {
    std::string body;
    OnlineConnector::appendParam(body, "k-_.~", "AZaz09-_.~");
    OnlineConnector::appendParam(body, "a b", "+/?#%\n");
    EXPECT_EQ("k-_.~=AZaz09-_.~&a%20b=%2B%2F%3F%23%25%0A", body);
}

// Plain joining: a prefix such as /prefix/v2 in the base is kept, and no slash is put in or taken
// out. An empty base leaves the bare path.
TEST_F(OnlineConnectorTest, TheUrlIsTheBaseFollowedByThePath) {
    struct Row {
        const char* base;
        const char* url;
    };
    for (const Row& row : {Row{"http://127.0.0.1:8080", "http://127.0.0.1:8080/file.php"},
                           Row{"http://host/prefix/v2", "http://host/prefix/v2/file.php"},
                           Row{"", "/file.php"}}) {
        // The setting changes between requests to the same connector, so the base has to be read
        // again for each request and not kept from the first one.
        Config::shared().set("multiplayerServerURL", row.base);
        connector().requestFile("bots", "");
        EXPECT_EQ(row.url, url(sentCount() - 1));
    }
}

// --- replies -------------------------------------------------------------------------------

struct Heard {
    // Each list records the events of one kind in the order they were raised, with the ok flag
    // first where it is kept, so a test can check both what was told and how often.
    std::vector<std::pair<bool, int>> login;
    std::vector<std::pair<bool, SearchOpponentState>> find;
    std::vector<bool> statistic;
    std::vector<OnlineConnector::PlayerInfo> own, other;
    std::vector<std::pair<bool, int>> loading;
    std::vector<std::pair<bool, FinishAction>> actions;
    std::vector<std::pair<bool, bool>> results;
    std::vector<bool> connection;
    std::vector<std::string> files;

    // The callbacks hold a pointer to this object and nothing here takes them off the lists, so a
    // Heard must stay alive as long as events can still reach it.
    explicit Heard(OnlineConnector& c) {
        c.onLogin.add(1, [this](bool ok, int id) { login.emplace_back(ok, id); });
        c.onFindOpponent.add(1, [this](bool ok, float, SearchOpponentState s) { find.emplace_back(ok, s); });
        c.onStatistic.add(1, [this](bool ok, const RapidJsonNode&) { statistic.push_back(ok); });
        // The ok flag is dropped for the two player lists; what matters there is which of them was
        // called and with what data.
        c.onOwnStatistic.add(1, [this](bool, const OnlineConnector::PlayerInfo& p) { own.push_back(p); });
        c.onOpponentStatistic.add(1, [this](bool, const OnlineConnector::PlayerInfo& p) { other.push_back(p); });
        c.onLoadingReport.add(1, [this](bool ok, int p) { loading.emplace_back(ok, p); });
        c.onOpponentAction.add(1, [this](bool ok, FinishAction a) { actions.emplace_back(ok, a); });
        c.onGameResult.add(1, [this](bool ok, bool win) { results.emplace_back(ok, win); });
        c.onConnectionChanged.add(1, [this](bool up) { connection.push_back(up); });
        c.onFile.add(1, [this](const std::string& text) { files.push_back(text); });
    }
};

// The id counts only when the result is ok and the id is a JSON number above zero. The text "42"
// is refused here, unlike the opponent's id in a find reply, which comes as text. Any other reply
// reports failure with -1.
TEST_F(OnlineConnectorTest, LoginRepliesGiveAnIdOnlyWhenOkAndValid) {
    struct Row {
        const char* body;
        bool ok;
        int id;
    };
    const Row rows[] = {
        {R"({"result":"ok","id":42})", true, 42},
        {R"({"result":"ok"})", false, -1},   // no id: the player has none
        {R"({"result":"ok","id":0})", false, -1},
        {R"({"result":"ok","id":-5})", false, -1},
        {R"({"result":"error","id":42})", false, -1},
        {"null", false, -1},
        {"", false, -1},
        {"not json", false, -1},
        {R"({"result":"ok","id":"42"})", false, -1},
    };
    OnlineConnector& c = connector();
    Heard heard(c);
    for (const Row& row : rows) {
        // A known id is put in before each row, so a failed reply has to wipe it to -1. Without
        // this, a parser that left the old value alone could pass the failing rows.
        c.player.id = 99;
        c.parseLogin(row.body);
        ASSERT_FALSE(heard.login.empty());
        EXPECT_EQ(row.ok, heard.login.back().first) << row.body;
        EXPECT_EQ(row.id, heard.login.back().second) << row.body;
        EXPECT_EQ(row.id, c.player.id) << row.body;
    }
}

// The state and the ok flag are read separately: a "no" reply with a state still passes that state
// on. An unknown state word counts as break in an ok reply, while a missing state makes the reply
// a failure.
TEST_F(OnlineConnectorTest, FindOpponentRepliesTable) {
    struct Row {
        const char* body;
        bool ok;
        SearchOpponentState state;
        // The connector's game after the row, not the number in the reply. An ok reply with a
        // state replaces it, with -4 or no number becoming 0. Among the failed replies here only
        // "no_opponent" clears it; the others keep the earlier game.
        int gameId;
    };
    // In order: a failed, garbled or stateless reply keeps the game of the last ok one (the lost
    // reply to the last "ready" arrives after the duel has started).
    const Row rows[] = {
        {R"({"result":"ok","game_id":3,"opponent_state":"wait"})", true, SearchOpponentState::Wait, 3},
        {R"({"result":"ok","game_id":3,"opponent_state":"ready"})", true, SearchOpponentState::Ready, 3},
        {"", false, SearchOpponentState::Break, 3},
        {"{\"result\":\"ok\",\"game_id\":3,\"oppon{garbled", false, SearchOpponentState::Break, 3},
        {R"({"result":"ok","game_id":5})", false, SearchOpponentState::Break, 3},   // no state
        {R"({"result":"no","game_id":-4,"opponent_state":"wait"})", false, SearchOpponentState::Wait, 3},
        {R"({"result":"ok","game_id":-4,"opponent_state":"ready"})", true, SearchOpponentState::Ready, 0},
        {R"({"result":"ok","game_id":6,"opponent_state":"wait"})", true, SearchOpponentState::Wait, 6},
        {R"({"result":"no_opponent"})", false, SearchOpponentState::Break, 0},   // in no match
        {R"({"result":"ok","game_id":6,"opponent_state":"wait"})", true, SearchOpponentState::Wait, 6},
        {R"({"result":"ok","opponent_state":"odd"})", true, SearchOpponentState::Break, 0},
    };
    OnlineConnector& c = connector();
    Heard heard(c);
    for (const Row& row : rows) {
        // One connector serves the whole table, so a row's expected game depends on the rows
        // before it: the empty reply expects 3 because the first two rows set 3. Moving a row can
        // change the results of those after it.
        c.parseFindOpponent(row.body, 0);
        EXPECT_EQ(row.ok, heard.find.back().first) << row.body;
        EXPECT_EQ(row.state, heard.find.back().second) << row.body;
        EXPECT_EQ(row.gameId, c.gameId) << row.body;
    }
}

TEST_F(OnlineConnectorTest, TheOpponentIsTakenFromAnOkReplyWithItsTextsCapped) {
    OnlineConnector& c = connector();
    std::string longName(300, 'n');
    c.parseFindOpponent(R"({"result":"ok","opponent_state":"ready","opponent":{"id":"17","nickname":")" + longName +
                            R"(","score":"99999999999"}})",
                        0);
    // The opponent's numbers arrive as text and are converted: "17" becomes 17. A score of
    // 99999999999 does not fit an int and becomes 0, neither wrapped nor cut to the largest value.
    EXPECT_EQ(17, c.opponent.id);
    EXPECT_EQ(OnlineConnector::kMaxTextBytes, c.opponent.nickname.size());
    EXPECT_EQ(0, c.opponent.score);   // out of range
    // An empty object, or a failed reply, leaves the opponent as it was.
    c.parseFindOpponent(R"({"result":"ok","opponent_state":"ready","opponent":{}})", 0);
    // This reply names a different opponent, 3, so finding 17 below shows that the result is
    // checked before the opponent is read.
    c.parseFindOpponent(R"({"result":"no","opponent":{"id":"3","nickname":"x","score":"1"}})", 0);
    EXPECT_EQ(17, c.opponent.id);
    // A nickname cut inside a character keeps whole characters only.
    std::string wide;
    // Forty characters of two bytes make 80 bytes. The 64 bytes expected below are 32 whole
    // characters, with no half character at the end.
    for (int i = 0; i < 40; ++i) wide += "\xC3\xA9";
    c.parseFindOpponent(R"({"result":"ok","opponent_state":"ready","opponent":{"id":"5","nickname":")" + wide +
                            R"(","score":"12"}})",
                        0);
    EXPECT_EQ(wide.substr(0, 64), c.opponent.nickname);
    EXPECT_EQ(12, c.opponent.score);
}

TEST_F(OnlineConnectorTest, TheThreeStatisticForms) {
    OnlineConnector& c = connector();
    Heard heard(c);
    // The third argument of parseStatistic is the id that was asked for, and comparing it with
    // this one picks the form: -1 is the top list, 7 the player's own score, and 9 another
    // player's.
    c.player.id = 7;
    // The top list: the player's rows set the score, the last one wins.
    c.parseStatistic(R"({"result":"ok","scores":[{"id":"3","score":"5"},{"id":"7","score":"10"},{"id":"7","score":"11"}]})",
                     0, -1);
    // Rows of other players are passed over. Both rows with id 7 are applied in turn, 10 and then
    // 11, and neither the own nor the opponent list is told.
    EXPECT_EQ(11, c.player.score);
    EXPECT_TRUE(heard.own.empty());
    EXPECT_TRUE(heard.other.empty());
    // The player's own.
    c.parseStatistic(R"({"result":"ok","score":"250"})", 0, 7);
    ASSERT_EQ(1u, heard.own.size());
    EXPECT_EQ(250, heard.own[0].score);
    // Another player's.
    c.parseStatistic(R"({"result":"ok","score":"30","nickname":"Bob##x##"})", 0, 9);
    ASSERT_EQ(1u, heard.other.size());
    EXPECT_EQ(9, heard.other[0].id);
    EXPECT_EQ(30, heard.other[0].score);
    // The nickname is kept as received, ## included. Keeping such a text from being expanded is
    // left to setServerTextMacro, tested at the end.
    EXPECT_EQ("Bob##x##", heard.other[0].nickname);
    // A failed reply tells only the general list.
    c.parseStatistic("", 0, 9);
    // The general list hears each of the four replies, the failed one as false. The opponent list
    // stays at one entry, so its listeners cannot count on being told of a failure.
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), heard.statistic);
    EXPECT_EQ(1u, heard.other.size());
}

// The two keys are independent: opponent_action raises the action event, state raises the result
// event, and a missing key raises nothing. A failed reply with a state still says who won, as
// {false, true}, so listeners must look at the flag first. An empty body raises neither event from
// the parser itself.
TEST_F(OnlineConnectorTest, GameFinishRepliesWithAndWithoutTheirKeys) {
    struct Row {
        const char* body;
        std::vector<std::pair<bool, FinishAction>> actions;
        std::vector<std::pair<bool, bool>> results;
    };
    const std::vector<Row> rows = {
        {R"({"result":"ok","opponent_action":"restart","state":"win"})", {{true, FinishAction::Restart}}, {{true, true}}},
        {R"({"result":"ok","opponent_action":"wait"})", {{true, FinishAction::Wait}}, {}},
        {R"({"result":"ok","opponent_action":"other"})", {{true, FinishAction::Break}}, {}},
        {R"({"result":"ok","state":"lose"})", {}, {{true, false}}},
        {R"({"result":"fail","state":"win"})", {}, {{false, true}}},
        {R"({"result":"ok"})", {}, {}},
        {"", {}, {}},
    };
    for (const Row& row : rows) {
        // A new recorder for each row, so the lists compared below hold that row's events alone.
        Heard heard(connector());
        connector().parseGameFinish(row.body);
        EXPECT_EQ(row.actions, heard.actions) << row.body;
        EXPECT_EQ(row.results, heard.results) << row.body;
    }
}

TEST_F(OnlineConnectorTest, LoadingPercentIsKeptInItsRange) {
    Heard heard(connector());
    for (const char* body : {R"({"result":"ok","opponent_loading_percent":55})",
                             R"({"result":"ok","opponent_loading_percent":100000})",
                             R"({"result":"ok","opponent_loading_percent":-3})", ""})
        connector().parseLoadingReport(body);
    // Values are clamped to 0..101: 100000 becomes 101 and -3 becomes 0. The top is 101 and not
    // 100, because 101 is what a side reports once it has loaded. The empty reply gives a failure
    // with 0.
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, 55}, {true, 101}, {true, 0}, {false, 0}}), heard.loading);
}

TEST_F(OnlineConnectorTest, RepliesArriveThroughTheTransportWithTheirBodies) {
    OnlineConnector& c = connector();
    Heard heard(c);
    platform::http::scriptReply("/file.php", 200, "{\"frames\":[]}");
    // Replies scripted for one path are used up in order, so the second request gets the 500. Its
    // listeners receive an empty text, not the "oops" of the error page.
    platform::http::scriptReply("/file.php", 500, "oops");
    c.requestFile("bots", "");
    c.requestFile("bots", "");
    EXPECT_TRUE(heard.files.empty());   // answers come later
    deliver();
    EXPECT_EQ((std::vector<std::string>{"{\"frames\":[]}", ""}), heard.files);
}

TEST_F(OnlineConnectorTest, ConnectionNoticesOnlyOnChangesAfterTheFirstReply) {
    OnlineConnector& c = connector();
    Heard heard(c);
    // Step by step: the two failures before the first reply tell nothing, the first ok gives true,
    // the second changes nothing, then the failure gives false and the last ok true. Six requests,
    // three notices.
    const char* const script[] = {"fail", "fail", "ok", "ok", "fail", "ok"};
    for (const char* step : script) {
        if (std::string(step) == "ok")
            platform::http::scriptReply("", 200, "{}");
        else
            platform::http::scriptFailure("", "refused");
        c.requestStatistic(20, -1);
        deliver();
    }
    EXPECT_EQ((std::vector<bool>{true, false, true}), heard.connection);
    EXPECT_EQ(1, c.connectionState);
}

// --- reporters and pace --------------------------------------------------------------------

TEST_F(OnlineConnectorTest, AReporterKeepsOneRequestInFlightAndSendsTheLatestValue) {
    OnlineConnector& c = connector();
    c.player.id = 7;
    // report() takes a pointer and reads the text only when a request is built, so these strings
    // must live until the reporter is stopped with nullptr.
    std::string first = "A", second = "B", third = "C";
    // The scripted transport answers when a request goes out: replies are set up first.
    platform::http::scriptReply("", 200, R"({"result":"ok"})");
    platform::http::scriptReply("", 200, R"({"result":"ok"})");
    c.syncReporter.report(&first);
    // While the request with A is in flight, a new report only replaces the pending pointer. B is
    // replaced by C before its turn and is never sent.
    c.syncReporter.report(&second);
    c.syncReporter.report(&third);
    ASSERT_EQ(1u, sentCount());
    EXPECT_EQ("id=7&game_id=0&game_data=A", body(0));
    third = "C2";   // read at sending time
    // The reply to A frees the reporter, which sends the pending value at once. It reads the text
    // at that moment, hence C2 and not C.
    deliver();
    ASSERT_EQ(2u, sentCount());
    EXPECT_EQ("id=7&game_id=0&game_data=C2", body(1));
    // Stopping does not call back the request already out. Its reply is still delivered, but with
    // nothing pending no third request follows.
    c.syncReporter.report(nullptr);
    deliver();
    EXPECT_EQ(2u, sentCount());
    EXPECT_FALSE(c.syncReporter.inFlight);
}

TEST_F(OnlineConnectorTest, ADirectFinishActionRepliesThroughItsReporterAndEnds) {
    OnlineConnector& c = connector();
    Heard heard(c);
    c.player.id = 7;
    platform::http::scriptReply("", 200, R"({"result":"ok","opponent_action":"restart","state":"lose"})");
    c.sendFinishAction(FinishAction::Break);
    deliver();
    // Nothing was given to the reporter with report(), so the reply does not start a chain: its
    // events are raised and the count stays at one.
    EXPECT_EQ(1u, sentCount());
    EXPECT_EQ((std::vector<std::pair<bool, FinishAction>>{{true, FinishAction::Restart}}), heard.actions);
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, false}}), heard.results);
}

// Times, from the first failure on, at which the chain sent again, in seconds.
TEST_F(OnlineConnectorTest, AFailedChainRetriesAfterAGrowingDelayAndAReplyRestoresThePace) {
    OnlineConnector& c = connector();
    c.player.id = 7;
    FinishAction action = FinishAction::Wait;
    platform::http::scriptFailure("", "refused");
    c.finishActionReporter.report(&action);
    ASSERT_EQ(1u, sentCount());
    // The wait doubles with each failure in a row, from 0.25 s up to a limit of 4 s, where it
    // stays: the last two entries are equal.
    const std::vector<float> expected = {0.25f, 0.5f, 1, 2, 4, 4};
    for (float delay : expected) {
        size_t before = sentCount();
        deliver();   // the failure arrives
        EXPECT_EQ(before, sentCount()) << "sent again at once, delay " << delay;
        EXPECT_FLOAT_EQ(delay, c.getRetryDelay());
        // The transport settles the answer when a request goes out, so the next failure has to be
        // scripted before the timer sends again.
        platform::http::scriptFailure("", "refused");
        h.step(0);   // a new timer starts counting on its first frame
        // The two steps bracket the moment of sending. For a delay of 2 s, nothing may go out by
        // 1.95 s, and the request must be out by 2.05 s.
        h.step(delay - 0.05f);
        EXPECT_EQ(before, sentCount()) << "sent again early, delay " << delay;
        h.step(0.1f);
        EXPECT_EQ(before + 1, sentCount()) << "not sent again, delay " << delay;
    }
    // A reply restores the pace: the request after it goes out at once.
    deliver();
    platform::http::scriptReply("", 200, R"({"result":"ok"})");
    // This failure is for the request that follows the ok one. It shows that the delay starts from
    // 0.25 s again and does not go on from 4 s.
    platform::http::scriptFailure("", "refused");
    h.step(0);
    h.step(4.1f);
    deliver();
    // Six delays plus three make nine requests: the first one, six from the loop, one after the
    // last 4 s wait, and one sent at once when that got its ok.
    EXPECT_EQ(expected.size() + 3, sentCount());
    // Stopping during a wait sends nothing more.
    deliver();
    EXPECT_FLOAT_EQ(0.25f, c.getRetryDelay());
    // The reporter is now waiting out 0.25 s. Clearing the value must end that wait too, so a
    // whole second passes without a tenth request.
    c.finishActionReporter.report(nullptr);
    h.step(0);
    h.step(1);
    EXPECT_EQ(expected.size() + 3, sentCount());
    EXPECT_FALSE(c.finishActionReporter.inFlight);
}

// --- the player's id -----------------------------------------------------------------------

TEST_F(OnlineConnectorTest, WithoutAnIdRequestsWaitForALoginOnePerKind) {
    OnlineConnector& c = connector();
    Heard heard(c);
    c.clientId = "P1";
    platform::http::scriptFailure("/login.php", "refused");
    c.login();
    deliver();
    EXPECT_EQ(-1, c.player.id);
    // With no id the request is kept, one for each kind: the second find call replaces this one,
    // and the loading report waits beside it, making two. Only the failed login and the statistic
    // have gone out.
    c.findOpponent(SearchOpponentState::Wait);
    c.findOpponent(SearchOpponentState::Ready);   // replaces the waiting one
    c.reportLoading(40);
    c.requestStatistic(20, -1);                   // needs no id
    ASSERT_EQ(2u, sentCount());
    EXPECT_NE(std::string::npos, url(1).find("/statistic.php"));
    EXPECT_EQ(2u, c.getWaitingForIdCount());
    platform::http::scriptReply("/login.php", 200, R"({"result":"ok","id":31})");
    c.login();
    deliver();
    // Request 2 is the second login; its reply releases the two held ones as 3 and 4, in the order
    // their kinds were first asked for. Their bodies carry 31, an id that was not known when they
    // were requested.
    ASSERT_EQ(5u, sentCount());
    EXPECT_EQ("id=31&bet=50&state=ready", body(3));
    EXPECT_EQ("id=31&game_id=0&loading_percent=40", body(4));
    EXPECT_EQ(0u, c.getWaitingForIdCount());
    // rfind with position 0 can match only at the start, so this tests for a prefix: the first
    // login and the statistic must not begin with an id, and the released requests must begin with
    // the new one.
    for (size_t i = 0; i < 2; ++i) EXPECT_NE(0u, body(i).rfind("id=", 0)) << body(i);
    for (size_t i = 3; i < sentCount(); ++i) EXPECT_EQ(0u, body(i).rfind("id=31&", 0)) << body(i);
}

TEST_F(OnlineConnectorTest, TheClientIdStaysOutOfTheLogs) {
    OnlineConnector& c = connector();
    EXPECT_FALSE(c.ensureClientId());   // not signed in
    EXPECT_TRUE(c.clientId.empty());
    c.clientId = "SECRET12345";
    c.player.nickname = "Ann(3)";
    EXPECT_TRUE(c.ensureClientId());
    platform::Log::clear();
    // No reply is scripted yet, so this login fails while the next one is answered, and the logs
    // are checked for both outcomes.
    c.login();
    platform::http::scriptReply("", 200, R"({"result":"ok","id":4})");
    c.login();
    deliver();
    // Looks for the first letters only, so a shortened id that keeps its beginning is caught as
    // well.
    for (const std::string& line : platform::Log::captured()) EXPECT_EQ(std::string::npos, line.find("SECRET")) << line;
    for (const std::string& line : Singlton<LogLayer>::shared().getLines())
        EXPECT_EQ(std::string::npos, line.find("SECRET")) << line;
}

// A run of # of whatever length shrinks to a single one, so "####x##" becomes "#x#". A lone #
// stays, since only two in a row mark a macro.
TEST_F(OnlineConnectorTest, ANicknameNeverHoldsTheMacroSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ann", "Ann"}, {"A#n", "A#n"}, {"A##n", "A#n"}, {"###", "#"}, {"####x##", "#x#"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, OnlineConnector::safeNickname(c.first)) << c.first;
}

TEST_F(OnlineConnectorTest, ServerTextsGoIntoTheMacroTableLiterally) {
    xmlLoader::setMacro("score", "100");
    // The server's text is put in as it is and not searched again, while the ordinary ##score## in
    // the same line still expands to 100. Otherwise a player could show other macros' values
    // through a nickname.
    OnlineConnector::setServerTextMacro("nickname", "Eve##score##");
    EXPECT_EQ("Hi Eve##score## (100)", xmlLoader::substituteMacroses("Hi ##nickname## (##score##)"));
    // A text naming itself cannot loop.
    OnlineConnector::setServerTextMacro("nickname", "##nickname####nickname##");
    EXPECT_EQ("[##nickname####nickname##]", xmlLoader::substituteMacroses("[##nickname##]"));
    // Reached through another macro, still literal.
    xmlLoader::setMacro("title", "Player ##nickname##");
    OnlineConnector::setServerTextMacro("nickname", "a##b##c");
    EXPECT_EQ("Player a##b##c", xmlLoader::substituteMacroses("##title##"));
    // Set again as an ordinary macro, it expands as before.
    xmlLoader::setMacro("nickname", "##score##");
    EXPECT_EQ("100", xmlLoader::substituteMacroses("##nickname##"));
    // The macro table is shared by the whole program, so the names set here are taken out again to
    // keep them from other tests.
    xmlLoader::removeMacro("nickname");
    xmlLoader::removeMacro("title");
    xmlLoader::removeMacro("score");
}

} // namespace
