#pragma once
// HTTP with libcurl on one worker thread that keeps every request in flight at once (a curl
// multi handle): a slow or stalled request delays no other, and replies come back in the order
// they complete. Every callback runs once, on the main thread, in a scheduler pass. Redirects are
// not followed.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "base/EngineSingleton.h"

namespace cocos2d {
class Scheduler;
}

namespace platform::http {

// A request as it travels: plain data, copied on the main thread at send.
struct Request {
    std::string method;   // GET, POST, PUT, DELETE
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    std::string tag;
    int connectTimeout = 10;
    int readTimeout = 30;
    size_t maxResponseSize = 16u * 1024 * 1024;
};

struct Reply {
    bool transportOk = false;   // false: no answer at all (refused, timed out, bad address...)
    long status = 0;
    std::vector<char> body;
    std::vector<char> headers;
    std::string error;
};

// How requests travel. A set transport runs on the main thread when a request is sent and its
// reply arrives at the next scheduler pass; tests script the network with it.
using Transport = std::function<Reply(const Request&)>;
void setTransport(Transport transport);
// libcurl on the worker thread: the default outside tests.
void useNetwork();
bool usingNetwork();

// libcurl, blocking. `abort` stops a transfer in progress when it turns true.
Reply performWithCurl(const Request& request, const std::atomic<bool>* abort = nullptr);

// The scripted transport the harness selects: every request is recorded; the first scripted
// reply whose URL part occurs in the request's URL answers it (an empty part matches any URL);
// with none, the request fails.
void scriptReply(const std::string& urlPart, long status, const std::string& body);
void scriptFailure(const std::string& urlPart, const std::string& error);
void useScripted();
const std::vector<Request>& sentRequests();

// Back to the start-up state: transfers aborted, queue dropped, scripts forgotten, libcurl
// the transport again.
void reset();

} // namespace platform::http

namespace cocos2d::network {

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request);
    void setTimeoutForConnect(int seconds) { _connectTimeout = seconds; }
    int getTimeoutForConnect() const { return _connectTimeout; }
    void setTimeoutForRead(int seconds) { _readTimeout = seconds; }
    int getTimeoutForRead() const { return _readTimeout; }
    // A response body past this many bytes fails its request.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }
    static constexpr size_t kDefaultMaxResponseSize = 16u * 1024 * 1024;

    // Drops everything queued or in flight without calling back (tests, shutdown).
    void abandonAll();
    bool isIdle() const;

private:
    friend class platform::EngineSingleton<HttpClient>;
    HttpClient();
    ~HttpClient();
    struct Worker;

    void dispatch(HttpRequest* request);
    static void deliver(uint64_t serial, const platform::http::Reply& reply);
    platform::http::Request snapshot(HttpRequest* request) const;

    int _connectTimeout = 10;
    int _readTimeout = 30;
    size_t _maxResponseSize = kDefaultMaxResponseSize;
    std::map<uint64_t, HttpRequest*> _inFlight;   // main thread only; each retained once
    std::unique_ptr<Worker> _worker;
    std::shared_ptr<std::atomic<bool>> _abort;
    int _workerHandle = 0;

    friend void platform::http::reset();
};

} // namespace cocos2d::network
