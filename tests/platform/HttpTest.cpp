// The HTTP client: libcurl against a tiny server on 127.0.0.1, failures, order of replies, and
// the scripted transport tests use elsewhere.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "network/HttpClient.h"
#include "testing/Harness.h"
#include "testing/Workers.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

// Serves a bounded number of connections on an ephemeral loopback port and stops by itself.
// `respond` turns a whole request into a whole response, or nullopt to hold the connection
// without answering until the server stops.
class LocalServer {
public:
    using Respond = std::function<std::optional<std::string>(const std::string& request)>;

    LocalServer(Respond respond, int connections) : _respond(std::move(respond)) {
        _listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(_listen, 8);
        socklen_t len = sizeof addr;
        getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this, connections] { serve(connections); });
    }
    ~LocalServer() {
        _stop = true;
        _thread.join();
        close(_listen);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

private:
    bool waitReadable(int fd) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }
    std::string readRequest(int fd) {
        std::string data;
        char buf[4096];
        size_t expected = std::string::npos;
        while (expected == std::string::npos || data.size() < expected) {
            if (!waitReadable(fd)) break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                size_t length = 0;
                size_t at = data.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
                expected = end + 4 + length;
            }
        }
        return data;
    }
    void serve(int connections) {
        for (int served = 0; served < connections && waitReadable(_listen); ++served) {
            int fd = accept(_listen, nullptr, nullptr);
            if (fd < 0) break;
            std::string request = readRequest(fd);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _received.push_back(request);
            }
            std::optional<std::string> response = _respond(request);
            if (response) {
                send(fd, response->data(), response->size(), MSG_NOSIGNAL);
            } else {
                while (!_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            close(fd);
        }
    }

    Respond _respond;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::vector<std::string> _received;
    std::thread _thread;
};

std::string httpReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string bodyOf(const std::string& request) {
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

struct Outcome {
    std::string tag;
    bool succeed;
    std::string body;
    bool onMainThread;
};

class HttpTest : public ::testing::Test {
protected:
    HttpTest() { cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create()); }

    void post(const std::string& url, const std::string& tag, const std::string& body,
              std::vector<std::string> headers = {}) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::POST);
        request->setUrl(url);
        request->setTag(tag);
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
            const auto* data = response->getResponseData();
            outcomes.push_back(Outcome{response->getHttpRequest()->getTag(), response->isSucceed(),
                                       std::string(data->begin(), data->end()),
                                       std::this_thread::get_id() == mainThread});
        });
        HttpClient::getInstance()->send(request);
        request->release();
    }

    platform::test::Harness h;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Outcome> outcomes;
};

TEST_F(HttpTest, PostsReturnTheirBodiesOnTheMainThreadInRequestOrder) {
    platform::http::useNetwork();
    LocalServer server([](const std::string& request) { return httpReply(200, "echo:" + bodyOf(request)); }, 3);
    post(server.url("/sync"), "first", std::string("a\0b", 3), {"X-Game: td"});
    post(server.url("/sync"), "second", "bb");
    post(server.url("/sync"), "third", "");
    ASSERT_TRUE(platform::test::waitForWorkers());
    EXPECT_TRUE(outcomes.empty());   // only a scheduler pass delivers
    h.step();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].tag, "first");
    EXPECT_EQ(outcomes[0].body, std::string("echo:a\0b", 8));
    EXPECT_EQ(outcomes[1].tag, "second");
    EXPECT_EQ(outcomes[2].body, "echo:");
    for (const auto& o : outcomes) {
        EXPECT_TRUE(o.succeed);
        EXPECT_TRUE(o.onMainThread);
    }
    auto requests = server.received();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("POST /sync HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("X-Game: td\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].find("X-Game"), std::string::npos);   // headers belong to their request
}

TEST_F(HttpTest, AnImmediateRequestDoesNotWaitBehindTheQueue) {
    platform::http::useNetwork();
    LocalServer silent([](const std::string&) { return std::nullopt; }, 1);
    LocalServer quick([](const std::string& request) { return httpReply(200, "now:" + bodyOf(request)); }, 1);
    HttpClient::getInstance()->setTimeoutForRead(2);
    post(silent.url("/slow"), "queued", "x");
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(quick.url("/ping"));
    request->setRequestData("p", 1);
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
        outcomes.push_back(Outcome{"immediate", response->isSucceed(), response->getResponseDataString(), true});
    });
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // the immediate reply arrives while the queued request still waits for its timeout
    for (int i = 0; i < 500 && outcomes.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h.step();
    }
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes[0].tag, "immediate");
    EXPECT_EQ(outcomes[0].body, "now:p");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].tag, "queued");
    EXPECT_FALSE(outcomes[1].succeed);
}

TEST_F(HttpTest, FailuresCallBackOnceWithSucceedFalse) {
    platform::http::useNetwork();
    // a bound socket that never listens refuses connections
    int closedSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(closedSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(closedSocket, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/find";

    LocalServer silent([](const std::string&) { return std::nullopt; }, 1);
    LocalServer failing([](const std::string&) { return httpReply(500, "oops"); }, 1);
    HttpClient::getInstance()->setTimeoutForRead(1);
    post(refusedUrl, "refused", "x");
    post(silent.url("/slow"), "timeout", "x");
    post(failing.url("/bad"), "status", "x");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    close(closedSocket);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].tag, "refused");
    EXPECT_FALSE(outcomes[0].succeed);
    EXPECT_TRUE(outcomes[0].body.empty());
    EXPECT_EQ(outcomes[1].tag, "timeout");
    EXPECT_FALSE(outcomes[1].succeed);
    EXPECT_EQ(outcomes[2].tag, "status");
    EXPECT_FALSE(outcomes[2].succeed);
    EXPECT_EQ(outcomes[2].body, "oops");   // a failure keeps the body it had
}

// A body past the limit fails the request instead of growing without end; the default is 16 MB.
TEST_F(HttpTest, BodiesPastTheLimitFail) {
    EXPECT_EQ(HttpClient::getInstance()->getMaxResponseSize(), 16u * 1024 * 1024);
    platform::http::useNetwork();
    LocalServer server([](const std::string& request) {
        return httpReply(200, std::string(bodyOf(request) == "big" ? 5000 : 1000, 'b'));
    }, 2);
    HttpClient::getInstance()->setMaxResponseSize(1000);
    post(server.url("/big"), "big", "big");
    post(server.url("/fits"), "fits", "fits");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].tag, "big");
    EXPECT_FALSE(outcomes[0].succeed);
    EXPECT_LE(outcomes[0].body.size(), 1000u);
    EXPECT_TRUE(outcomes[1].succeed);
    EXPECT_EQ(outcomes[1].body.size(), 1000u);

    // The scripted transport keeps the same limit.
    platform::http::useScripted();
    platform::http::scriptReply("", 200, std::string(1001, 's'));
    post("http://example.invalid/x", "scripted", "");
    h.step();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[2].succeed);
}

TEST_F(HttpTest, OtherProtocolsAreRefused) {
    platform::http::useNetwork();
    post("file:///etc/hostname", "file", "");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].succeed);
    EXPECT_TRUE(outcomes[0].body.empty());
}

// curl would follow a redirect to ftp by default; only web addresses may be followed here.
TEST_F(HttpTest, RedirectsAreFollowedOnlyToWebAddresses) {
    platform::http::useNetwork();
    HttpClient::getInstance()->setTimeoutForRead(2);
    std::string ftpUrl;
    LocalServer server(
        [&ftpUrl](const std::string& request) -> std::optional<std::string> {
            auto redirect = [](const std::string& to) {
                return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            };
            if (request.rfind("POST /moved", 0) == 0) return redirect("/final");
            if (request.rfind("POST /escape", 0) == 0) return redirect(ftpUrl);
            return httpReply(200, "final");
        },
        4);
    ftpUrl = "ftp://127.0.0.1:" + server.url("").substr(std::string("http://127.0.0.1:").size()) + "/secret";
    post(server.url("/moved"), "moved", "x");
    post(server.url("/escape"), "escape", "x");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].succeed);
    EXPECT_EQ(outcomes[0].body, "final");
    EXPECT_FALSE(outcomes[1].succeed);
    auto requests = server.received();
    ASSERT_EQ(requests.size(), 3u) << "the ftp address was contacted";
    EXPECT_EQ(requests[1].rfind("GET /final ", 0), 0u);
    EXPECT_EQ(requests[2].rfind("POST /escape ", 0), 0u);
}

TEST_F(HttpTest, ScriptedRepliesRecordTheRequestAndArriveAtTheNextPass) {
    platform::http::scriptReply("/find", 200, "opponent");
    platform::http::scriptFailure("", "offline");
    post("http://match.invalid/sync", "sync", "state=1");
    post("http://match.invalid/find", "find", "deck=2");
    post("http://match.invalid/other", "unscripted", "");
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
    client->setTimeoutForConnect(5);
    EXPECT_EQ(client->getTimeoutForConnect(), 5);
    EXPECT_EQ(HttpClient::getInstance(), client);
    h.step();
    EXPECT_TRUE(outcomes.empty());
    platform::http::scriptReply("/late", 200, "again");
    post("http://match.invalid/late", "again", "");
    h.step();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].succeed);
}

// A test that ends while the worker still waits for an answer must leave the next one clean:
// nothing from the old request arrives there, and the client keeps working.
TEST(HttpShutdown, AHarnessEndingMidRequestLeavesTheNextOneClean) {
    std::vector<std::string> heard;
    auto request = [&heard](const std::string& url, const std::string& tag) {
        auto* r = new HttpRequest();
        r->setRequestType(HttpRequest::Type::GET);
        r->setUrl(url);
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
        for (int i = 0; i < 500 && silent.received().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(silent.received().size(), 1u);   // the worker is now inside the transfer
    }
    platform::test::Harness h;
    cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
    platform::http::scriptReply("", 200, "ok");
    request("http://match.invalid/next", "new");
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    h.step();
    EXPECT_EQ(heard, std::vector<std::string>{"new"});
}

} // namespace
