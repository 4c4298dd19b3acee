// The HTTP client: libcurl against a tiny server on 127.0.0.1, failures, requests in flight at
// once, redirects, and the scripted transport tests use elsewhere.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "network/HttpClient.h"
#include "testing/Harness.h"
#include "testing/Workers.h"
#include "tests/platform/LocalServer.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;
using localserver::bodyOf;
using localserver::httpReply;
using localserver::LocalServer;

namespace {

// What a callback saw, copied out so that it can be checked after the response is gone. It is
// filled by position, so the order of the fields matters.
struct Outcome {
    std::string tag;
    bool succeed;
    std::string body;
    bool onMainThread;
    std::string error;
};

// Collects the outcome of requests sent through the shared HttpClient. post() sends and returns, a
// callback appends to outcomes during a later h.step(), and the test then looks outcomes up by
// tag. With real network traffic, waitForWorkers() has to come before the step, or an answer may
// not be there yet to deliver.
class HttpTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the harness is already in place when the
    // scene starts.
    HttpTest() { cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create()); }

    void post(const std::string& url, const std::string& tag, const std::string& body,
              std::vector<std::string> headers = {}) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::POST);
        request->setUrl(url);
        request->setTag(tag);
        // Passed with its size, not as a C string, so a body may contain zero bytes.
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        // Captures this, so the fixture has to be alive whenever the callback runs.
        request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
            const auto* data = response->getResponseData();
            // The body is built from a range and keeps zero bytes, and the thread is compared here
            // because only the callback itself can tell where it runs.
            outcomes.push_back(Outcome{response->getHttpRequest()->getTag(), response->isSucceed(),
                                       std::string(data->begin(), data->end()),
                                       std::this_thread::get_id() == mainThread, response->getErrorBuffer()});
        });
        HttpClient::getInstance()->send(request);
        // Gives up the creator's reference. The request has to live on until its callback, which
        // still reads the tag from it.
        request->release();
    }

    // The outcome of the request with this tag; requests finish in any order.
    const Outcome& outcome(const std::string& tag) const {
        for (const auto& o : outcomes)
            if (o.tag == tag) return o;
        // Static, because a reference to it is returned. ADD_FAILURE marks the test as failed but
        // does not stop it, so the caller still needs an object to read.
        static const Outcome none{"<none>", false, "", false, ""};
        ADD_FAILURE() << "no outcome for " << tag;
        return none;
    }

    platform::test::Harness h;
    // The fixture is built on the thread that runs the test body and calls h.step(), so this is
    // the thread callbacks are expected on.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Outcome> outcomes;
};

std::vector<std::string> startingWith(const std::vector<std::string>& requests, const std::string& line) {
    std::vector<std::string> found;
    // rfind with position 0 can match only at the very start, which makes it a prefix test that
    // does not search the rest of the request.
    for (const auto& r : requests)
        if (r.rfind(line, 0) == 0) found.push_back(r);
    return found;
}

TEST_F(HttpTest, PostsReturnTheirBodiesOnTheMainThread) {
    platform::http::useNetwork();
    LocalServer server([](const std::string& request) { return httpReply(200, "echo:" + bodyOf(request)); }, 3);
    // The explicit length 3 keeps the zero byte; from the bare literal the string would end after
    // "a". The echo is then 5 + 3 = 8 bytes, as checked below.
    post(server.url("/sync"), "first", std::string("a\0b", 3), {"X-Game: td"});
    post(server.url("/sync"), "second", "bb");
    post(server.url("/sync"), "third", "");
    ASSERT_TRUE(platform::test::waitForWorkers());
    EXPECT_TRUE(outcomes.empty());   // only a scheduler pass delivers
    h.step();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcome("first").body, std::string("echo:a\0b", 8));
    EXPECT_EQ(outcome("second").body, "echo:bb");
    EXPECT_EQ(outcome("third").body, "echo:");
    for (const auto& o : outcomes) {
        EXPECT_TRUE(o.succeed);
        EXPECT_TRUE(o.onMainThread);
    }
    auto requests = server.received();
    ASSERT_EQ(requests.size(), 3u);
    // Only the first post had the X-Game header. Comparing "has the header" with "has the first
    // body" fails both when the header is lost and when it leaks into another request.
    for (const auto& r : requests) {
        EXPECT_EQ(r.rfind("POST /sync HTTP/1.1\r\n", 0), 0u);
        // headers belong to their request
        EXPECT_EQ(r.find("X-Game: td\r\n") != std::string::npos, bodyOf(r) == std::string("a\0b", 3)) << r;
    }
}

// A request the server holds delays none sent after it, on the same server or elsewhere: the
// others come back while it still waits for its time-out (the lobby's statistics must not stall
// a duel's exchange).
TEST_F(HttpTest, AStalledRequestHoldsUpNoOther) {
    platform::http::useNetwork();
    LocalServer server(
        [](const std::string& request) -> std::optional<std::string> {
            // No value means no answer: the connection is left waiting, and the client's read
            // time-out has to end it.
            if (request.rfind("POST /statistic", 0) == 0) return std::nullopt;
            return httpReply(200, "now:" + bodyOf(request));
        },
        4);
    // Longer than the polling loop below is meant to last, so the stalled request is still open
    // when the other three are counted.
    HttpClient::getInstance()->setTimeoutForRead(3);
    post(server.url("/statistic"), "stalled", "x");
    post(server.url("/sync"), "sync1", "a");
    post(server.url("/sync"), "sync2", "b");
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(server.url("/login"));
    request->setRequestData("p", 1);
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
        // The thread flag is a fixed true here, not a measurement, so it proves nothing about
        // where sendImmediate calls back.
        outcomes.push_back(Outcome{"immediate", response->isSucceed(), response->getResponseDataString(), true, ""});
    });
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // Waiting for all workers would also wait for the stalled request, so this polls instead,
    // stepping each round because callbacks need it. 1000 rounds of 2 ms give about 2 seconds,
    // below the 3-second time-out; the loop stops early at three outcomes.
    for (int i = 0; i < 1000 && outcomes.size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h.step();
    }
    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& o : outcomes) {
        EXPECT_NE(o.tag, "stalled");
        EXPECT_TRUE(o.succeed) << o.tag;
    }
    EXPECT_EQ(outcome("sync1").body, "now:a");
    EXPECT_EQ(outcome("sync2").body, "now:b");
    EXPECT_EQ(outcome("immediate").body, "now:p");
    // Now the stalled request runs into its time-out, and one more step delivers it as the fourth
    // outcome.
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[3].tag, "stalled");
    EXPECT_FALSE(outcomes[3].succeed);
}

TEST_F(HttpTest, FailuresCallBackOnceWithSucceedFalse) {
    platform::http::useNetwork();
    // a bound socket that never listens refuses connections
    int closedSocket = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind() lets the system choose a free one and getsockname() reads it
    // back for the URL. The socket remains open until the outcomes are in, which keeps another
    // program from taking the port meanwhile.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(closedSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(closedSocket, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/find";

    LocalServer silent([](const std::string&) { return std::nullopt; }, 1);
    LocalServer failing([](const std::string&) { return httpReply(500, "oops"); }, 1);
    // Keeps the wait for the silent server to about a second.
    HttpClient::getInstance()->setTimeoutForRead(1);
    post(refusedUrl, "refused", "x");
    post(silent.url("/slow"), "timeout", "x");
    post(failing.url("/bad"), "status", "x");
    ASSERT_TRUE(platform::test::waitForWorkers());
    // One step is enough for all three, since the workers have finished. Exactly three outcomes
    // then means that no failure called back twice.
    h.step();
    close(closedSocket);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcome("refused").succeed);
    EXPECT_TRUE(outcome("refused").body.empty());
    EXPECT_FALSE(outcome("timeout").succeed);
    // The transfer itself worked here; the status 500 alone makes it a failure.
    EXPECT_FALSE(outcome("status").succeed);
    EXPECT_EQ(outcome("status").body, "oops");   // a failure keeps the body it had
}

// libcurl is loaded on the first network use; a machine where it cannot be (here an unloadable
// file found first under its name) still runs: requests fail as ones that got no answer, saying
// why, once logged. In a process of its own, since the library loads once per process.
TEST_F(HttpTest, WithoutLibcurlRequestsFailAndSayWhy) {
    std::string dir = h.writablePath() + "nocurl";
    mkdir(dir.c_str(), 0755);
    // An empty file is no loadable library, but its name matches, so the loader stops at it.
    std::ofstream(dir + "/libcurl.so.4").flush();
    const char* before = std::getenv("LD_LIBRARY_PATH");
    // Copied at once, because the pointer from getenv() may no longer be valid after setenv().
    std::string saved = before ? before : "";
    setenv("LD_LIBRARY_PATH", dir.c_str(), 1);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process reads the variable
    // The child sends one request through the client and one directly, and both must give the same
    // error text. It reports through its exit code and stderr, and both are checked. std::_Exit
    // ends it without running destructors or exit handlers, which have no part in the result.
    EXPECT_EXIT(
        {
            platform::http::useNetwork();
            post("http://127.0.0.1:9/none", "sent", "x");
            platform::http::Request direct;
            direct.method = "GET";
            direct.url = "http://127.0.0.1:9/none";
            platform::http::Reply reply = platform::http::performWithCurl(direct);
            h.step();
            bool failed = outcomes.size() == 1 && !outcomes[0].succeed && outcomes[0].onMainThread &&
                          outcomes[0].error.rfind("no network: ", 0) == 0 && !reply.transportOk &&
                          reply.error == outcomes[0].error && HttpClient::getInstance()->isIdle() &&
                          platform::Log::contains("http: no network: ") && platform::Log::contains("libcurl.so.4");
            std::fprintf(stderr, "outcome: %s\n", failed ? "failed as expected" : "unexpected");
            std::_Exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "failed as expected");
    // The flag and the variable are shared by the whole process, so later tests would inherit
    // them. A variable that was not set before is removed again, since an empty one is not the
    // same as none.
    GTEST_FLAG_SET(death_test_style, style);
    if (before) setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else unsetenv("LD_LIBRARY_PATH");
}

// A body past the limit fails the request instead of growing without end; the default is 16 MB.
TEST_F(HttpTest, BodiesPastTheLimitFail) {
    EXPECT_EQ(HttpClient::getInstance()->getMaxResponseSize(), 16u * 1024 * 1024);
    platform::http::useNetwork();
    LocalServer server([](const std::string& request) {
        return httpReply(200, std::string(bodyOf(request) == "big" ? 5000 : 1000, 'b'));
    }, 2);
    // The limit is inclusive: the 1000-byte reply arrives whole, while the 5000-byte one fails.
    HttpClient::getInstance()->setMaxResponseSize(1000);
    post(server.url("/big"), "big", "big");
    post(server.url("/fits"), "fits", "fits");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcome("big").succeed);
    // The failed reply may keep the part received before the limit was reached, but no more than
    // that.
    EXPECT_LE(outcome("big").body.size(), 1000u);
    EXPECT_TRUE(outcome("fits").succeed);
    EXPECT_EQ(outcome("fits").body.size(), 1000u);

    // The scripted transport keeps the same limit.
    platform::http::useScripted();
    // One byte more than the limit of 1000 set above, which still holds after the change of
    // transport.
    platform::http::scriptReply("", 200, std::string(1001, 's'));
    post("http://example.invalid/x", "scripted", "");
    h.step();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[2].succeed);
}

TEST_F(HttpTest, OtherProtocolsAreRefused) {
    platform::http::useNetwork();
    // A local file that usually exists, so a client that accepted the scheme would come back with
    // a body.
    post("file:///etc/hostname", "file", "");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].succeed);
    EXPECT_TRUE(outcomes[0].body.empty());
}

// No redirect is followed, on the same host or to another: a 307/308 would carry the form body
// (client id, nickname, game state) to the host the reply names. The redirect is the failed reply.
TEST_F(HttpTest, RedirectsAreNotFollowed) {
    platform::http::useNetwork();
    HttpClient::getInstance()->setTimeoutForRead(2);
    LocalServer elsewhere([](const std::string&) { return httpReply(200, "taken"); }, 1, INADDR_LOOPBACK + 1);
    // Declared before the server because its handler captures it by reference. The port is known
    // only once the server exists, so the text is filled in below, before the first post.
    std::string ftpUrl;
    LocalServer server(
        [&](const std::string& request) -> std::optional<std::string> {
            // The reply has no body (Content-Length: 0), which is why the outcomes below are
            // expected to be empty as well as failed.
            auto redirect = [](int status, const std::string& to) {
                return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + to +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            };
            if (request.rfind("POST /moved", 0) == 0) return redirect(302, "/final");
            if (request.rfind("POST /escape", 0) == 0) return redirect(302, ftpUrl);
            if (request.rfind("POST /away", 0) == 0) return redirect(307, elsewhere.url("/login.php"));
            if (request.rfind("POST /kept", 0) == 0) return redirect(308, elsewhere.url("/synchronize.php"));
            return httpReply(200, "final");
        },
        4);
    ftpUrl = "ftp://127.0.0.1:" + server.url("").substr(std::string("http://127.0.0.1:").size()) + "/secret";
    post(server.url("/moved"), "moved", "x");
    post(server.url("/escape"), "escape", "x");
    post(server.url("/away"), "away", "client_id=secret&nickname=Ann");
    post(server.url("/kept"), "kept", "game_data=state");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 4u);
    for (const auto& o : outcomes) {
        EXPECT_FALSE(o.succeed) << o.tag;
        EXPECT_TRUE(o.body.empty()) << o.tag;
    }
    auto requests = server.received();
    // One request for each of the four posts; a fifth would be the client following a Location.
    EXPECT_EQ(requests.size(), 4u) << "a redirect was followed on the same server";
    EXPECT_TRUE(startingWith(requests, "GET /final").empty());
    // The streamed text is evaluated only when the check fails, so front() is called only on a
    // list that has an entry.
    EXPECT_TRUE(elsewhere.received().empty()) << "the other host got: " << elsewhere.received().front();
}

TEST_F(HttpTest, ScriptedRepliesRecordTheRequestAndArriveAtTheNextPass) {
    // The reply for "/find" is picked by its place in the URL, not by order: the sync request is
    // sent first and does not use it up.
    platform::http::scriptReply("/find", 200, "opponent");
    platform::http::scriptFailure("", "offline");
    post("http://match.invalid/sync", "sync", "state=1");
    post("http://match.invalid/find", "find", "deck=2");
    post("http://match.invalid/other", "unscripted", "");
    // Requests are recorded as soon as they are sent, before any step, while the callbacks wait
    // for the next pass. The scripted outcomes come in sending order, so they can be read by
    // index.
    ASSERT_EQ(platform::http::sentRequests().size(), 3u);
    EXPECT_EQ(platform::http::sentRequests()[1].url, "http://match.invalid/find");
    EXPECT_EQ(std::string(platform::http::sentRequests()[1].body.begin(), platform::http::sentRequests()[1].body.end()),
              "deck=2");
    EXPECT_TRUE(outcomes.empty());
    h.step();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].succeed);   // took the catch-all failure
    EXPECT_TRUE(outcomes[1].succeed);
    EXPECT_EQ(outcomes[1].body, "opponent");
    EXPECT_FALSE(outcomes[2].succeed);
}

TEST_F(HttpTest, ARequestAbandonedByAResetNeverCallsBack) {
    platform::http::useNetwork();
    LocalServer silent([](const std::string&) { return std::nullopt; }, 1);
    post(silent.url("/slow"), "held", "x");
    platform::http::reset();   // aborts the transfer and drops the request
    // Waiting and stepping give a late callback every chance to arrive, so an empty list means the
    // request was dropped and not merely slow.
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    EXPECT_TRUE(outcomes.empty());
}

// Engine singletons are never destroyed: exit-time code holding the client keeps a live one, and
// what was pending is dropped without a callback.
TEST_F(HttpTest, DestroyInstanceKeepsTheClientAndDropsWhatIsPending) {
    using cocos2d::network::HttpClient;
    HttpClient* client = HttpClient::getInstance();
    platform::http::scriptReply("/late", 200, "late");
    post("http://match.invalid/late", "late", "");
    HttpClient::destroyInstance();
    // Uses the pointer taken before destroyInstance(), as code holding on to the client would; the
    // value read back and the equal pointer show it is the same live object.
    client->setTimeoutForConnect(5);
    EXPECT_EQ(client->getTimeoutForConnect(), 5);
    EXPECT_EQ(HttpClient::getInstance(), client);
    h.step();
    EXPECT_TRUE(outcomes.empty());
    // Scripted and sent anew, to show that the client still delivers after destroyInstance().
    platform::http::scriptReply("/late", 200, "again");
    post("http://match.invalid/late", "again", "");
    h.step();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].succeed);
}

// A test that ends while the worker still waits for an answer must leave the next one clean:
// nothing from the old request arrives there, and the client keeps working.
TEST(HttpShutdown, AHarnessEndingMidRequestLeavesTheNextOneClean) {
    // Lives outside both harnesses because the callbacks hold a reference to it. An old request
    // that called back during the second harness would therefore leave its tag here.
    std::vector<std::string> heard;
    auto request = [&heard](const std::string& url, const std::string& tag) {
        auto* r = new HttpRequest();
        r->setRequestType(HttpRequest::Type::GET);
        r->setUrl(url);
        // The tag is captured by value, since the parameter is gone by the time the callback runs.
        r->setResponseCallback([&heard, tag](HttpClient*, HttpResponse*) { heard.push_back(tag); });
        HttpClient::getInstance()->send(r);
        r->release();
    };
    LocalServer silent([](const std::string&) { return std::nullopt; }, 1);   // outlives the first test
    {
        platform::test::Harness h;
        cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
        platform::http::useNetwork();
        request(silent.url("/held"), "old");
        // Waits up to 500 x 10 ms, about 5 seconds, for the request to reach the server. Ending
        // the harness earlier could catch the request before its transfer began, which is not the
        // case meant here.
        for (int i = 0; i < 500 && silent.received().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(silent.received().size(), 1u);   // the worker is now inside the transfer
    }
    platform::test::Harness h;
    cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
    platform::http::scriptReply("", 200, "ok");
    request("http://match.invalid/next", "new");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    // A second pass, so that something left over from the first harness and delivered late would
    // still be heard before the comparison.
    h.step();
    EXPECT_EQ(heard, std::vector<std::string>{"new"});
}

} // namespace
