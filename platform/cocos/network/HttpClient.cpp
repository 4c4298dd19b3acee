/*
 * Sends HTTP requests and brings their replies back to the main thread. A send retains the request
 * in a map under a new serial, copies it to plain data, then either calls the installed transport
 * at once or queues a job for the worker thread, which drives curl. Both routes post the reply to
 * the scheduler, and delivery looks the serial up again, so a request abandoned in between is
 * simply not found. The worker's queue, active count and stop flag are shared under its mutex; the
 * abort flag is an atomic shared by client, worker and transfers.
 */
#include "network/HttpClient.h"


#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/Director.h"
#include "base/PlatformLog.h"
#include "base/Scheduler.h"
#include "base/WorkerRegistry.h"
#include "network/CurlLibrary.h"

namespace platform::http {
namespace {

// A canned answer, used up by the first request it matches.
struct Scripted {
    std::string urlPart;
    Reply reply;
};

// An empty function here means libcurl. The local static is built on first call, so it is ready
// even for a caller that runs during static initialisation.
Transport& transport() {
    static Transport t;
    return t;
}
std::deque<Scripted>& scripts() {
    static std::deque<Scripted> s;
    return s;
}
std::vector<Request>& sent() {
    static std::vector<Request> v;
    return v;
}

// Records the request first, so one that finds no answer still shows in the record. Scripts are
// tried in the order they were added: with "/login" then "" scripted, a request for "/score" skips
// the first and uses up the second, and another "/score" then fails.
Reply answerFromScript(const Request& request) {
    sent().push_back(request);
    auto& list = scripts();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->urlPart.empty() || request.url.find(it->urlPart) != std::string::npos) {
            // Copied out before the erase, which destroys the script entry.
            Reply reply = it->reply;
            list.erase(it);
            return reply;
        }
    }
    Log::writef("http: no scripted reply for %s", request.url.c_str());
    Reply reply;
    reply.error = "no scripted reply";
    return reply;
}

// Collects header bytes for curl. The return value must equal the bytes offered, or curl ends the
// transfer.
size_t appendTo(char* data, size_t size, size_t count, void* target) {
    auto* out = static_cast<std::vector<char>*>(target);
    out->insert(out->end(), data, data + size * count);
    return size * count;
}

// Where the body goes and how much of it is accepted. The overflowed flag lets finish tell a
// refused size from other write errors.
struct BodySink {
    std::vector<char>* body;
    size_t limit;
    bool overflowed = false;
};

// Refusing the bytes (a short count) makes curl end the transfer with a write error.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    size_t bytes = size * count;
    // Tested before inserting, so the body stays within the limit. With a limit of 100 and 90
    // bytes held, a chunk of 10 is taken, while one of 11 is refused whole.
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

// Called by curl during a transfer; a nonzero result aborts it. A null flag means the transfer
// cannot be cancelled this way.
int checkAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* abort = static_cast<const std::atomic<bool>*>(flag);
    return abort && abort->load() ? 1 : 0;
}


} // namespace

// Passing an empty function selects libcurl again.
void setTransport(Transport t) { transport() = std::move(t); }
void useNetwork() { transport() = nullptr; }
bool usingNetwork() { return !transport(); }
void useScripted() { transport() = answerFromScript; }

// Counts as an answer whatever the status: a scripted 500 has transportOk set and fails later, on
// its status.
void scriptReply(const std::string& urlPart, long status, const std::string& body) {
    Reply reply;
    reply.transportOk = true;
    reply.status = status;
    reply.body.assign(body.begin(), body.end());
    scripts().push_back(Scripted{urlPart, reply});
}

// Leaves transportOk false and the status 0, as when a server gave no answer.
void scriptFailure(const std::string& urlPart, const std::string& error) {
    Reply reply;
    reply.error = error;
    scripts().push_back(Scripted{urlPart, reply});
}

// This is the live record: later sends append to it and reset empties it, so copy what must
// outlast them.
const std::vector<Request>& sentRequests() { return sent(); }

namespace {

// One transfer's curl handle and everything it writes into; lives until the transfer ends.
struct Transfer {
    const curl::Api* api = nullptr;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    // Zeroed so that finish can tell whether curl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Reply reply;
    BodySink sink{nullptr, 0};
    size_t limit = 0;

    Transfer() = default;
    // Curl is given the addresses of the sink, the reply's headers and the error buffer, so a
    // prepared transfer must stay where it is.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // A handle that was added to a multi handle must be removed from it before this runs. Either
    // pointer being set implies that api is set too.
    ~Transfer() {
        if (headers) api->slist_free_all(headers);
        if (curl) api->easy_cleanup(curl);
    }

    // False when libcurl is missing or could not make a handle; the reply then says so.
    bool prepare(const Request& request, const std::atomic<bool>* abort) {
        api = curl::api();
        if (!api) {
            reply.error = "no network: " + curl::unavailableReason();
            return false;
        }
        curl = api->easy_init();
        if (!curl) {
            reply.error = "curl_easy_init failed";
            return false;
        }
        limit = request.maxResponseSize;
        sink = BodySink{&reply.body, request.maxResponseSize};
        for (const auto& h : request.headers) headers = api->slist_append(headers, h.c_str());

        api->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        // Keeps curl from using signals for its timeouts, which does not go together with
        // transfers on a second thread.
        api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // No redirect is followed: the protocol needs none, and a 307/308 would carry the form
        // body (client id, nickname, game state) to whatever host the reply names.
        api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
        // Other schemes are refused, so a file: URL cannot read from the local disk.
        api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
        api->easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeout));
        // In seconds, and for the whole transfer including the connect, not for a gap between
        // reads: at 30, a download still receiving bytes after 30 seconds is ended.
        api->easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.readTimeout));
        api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
        api->easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        api->easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendTo);
        api->easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
        // Curl calls the progress function, and with it the abort check, only while this option is
        // 0.
        api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
        api->easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
        // Curl keeps the pointer, not a copy, so the list is freed in the destructor.
        if (headers) api->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

        // The body goes as given, binary-safe (curl copies it); curl's default form content
        // type stays.
        const char* body = request.body.empty() ? "" : request.body.data();
        auto bodySize = static_cast<long>(request.body.size());
        // A method other than these three goes out as curl's default GET, and its body is not
        // sent.
        if (request.method == "POST") {
            api->easy_setopt(curl, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which otherwise measures the body as a C
            // string and would cut it at the first zero byte.
            api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, bodySize);
            api->easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body);
        } else if (request.method == "PUT" || request.method == "DELETE") {
            // Replaces just the verb: the fields below would otherwise make this a POST.
            api->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            if (!request.body.empty()) {
                api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, bodySize);
                api->easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body);
            }
        }
        return true;
    }

    // Call once, after the transfer has ended, since the reply is moved out. On failure the status
    // stays 0, and body or header bytes that came earlier remain in the reply.
    Reply finish(CURLcode code) {
        // Any complete HTTP answer lands here, a 404 included; the status is judged in deliver.
        if (code == CURLE_OK) {
            reply.transportOk = true;
            api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        } else if (sink.overflowed) {
            // Asked before the general case, where curl would report a mere write error.
            reply.error = "response body over " + std::to_string(limit) + " bytes";
        } else {
            // The buffer's text is more specific than the fixed text for the code, but curl may
            // leave it empty.
            reply.error = errorBuffer[0] ? errorBuffer : api->easy_strerror(code);
        }
        return std::move(reply);
    }
};

} // namespace

Reply performWithCurl(const Request& request, const std::atomic<bool>* abort) {
    Transfer transfer;
    if (!transfer.prepare(request, abort)) return std::move(transfer.reply);
    return transfer.finish(transfer.api->easy_perform(transfer.curl));
}

} // namespace platform::http

namespace cocos2d::network {
namespace {
// Serials are not reused, so a late reply cannot reach a newer request.
std::atomic<uint64_t> s_nextSerial{1};

// All the worker needs from the main thread. The scheduler is looked up at send, so the worker
// does not ask the Director for it.
struct Job {
    uint64_t serial;
    platform::http::Request request;
    Scheduler* scheduler;
};

// UNKNOWN, the type of a request that was given none, is sent as GET.
const char* methodName(HttpRequest::Type type) {
    switch (type) {
    case HttpRequest::Type::POST: return "POST";
    case HttpRequest::Type::PUT: return "PUT";
    case HttpRequest::Type::DELETE: return "DELETE";
    default: return "GET";
    }
}
} // namespace

// One thread drives every transfer through a curl multi handle: requests are in flight at once,
// so a stalled one holds up none of the others, and each reply is handed over as it completes.
struct HttpClient::Worker {
    // Held through a unique_ptr, so the transfer keeps its address while the map changes.
    struct Running {
        Job job;
        platform::http::Transfer transfer;
    };

    std::thread thread;
    // Guards incoming, active and stop.
    mutable std::mutex mutex;
    std::deque<Job> incoming;
    size_t active = 0;   // taken from incoming and not yet handed over
    bool stop = false;
    // Must be set before the thread starts, because run reads it without a null check.
    std::shared_ptr<std::atomic<bool>> abort;
    CURLM* multi = nullptr;

    const platform::http::curl::Api& api;
    std::condition_variable woken;   // stands in for the multi handle's wake-up when it is missing

    // If multi_init gives null, the worker still runs and fails each job with an error reply.
    explicit Worker(const platform::http::curl::Api& library) : api(library) { multi = api.multi_init(); }
    ~Worker() {
        if (multi) api.multi_cleanup(multi);
    }

    // Call it without holding the mutex, which the second branch locks itself. A multi wake-up
    // sent before the poll begins makes that poll return at once, so it is not lost.
    void wake() {
        if (multi) {
            api.multi_wakeup(multi);
        } else {
            std::lock_guard<std::mutex> lock(mutex);
            woken.notify_all();
        }
    }

    // Each turn takes the queue, drops transfers if aborted, starts new ones, lets curl advance,
    // hands over what finished, then sleeps. The map belongs to this thread alone and needs no
    // lock.
    void run() {
        std::map<CURL*, std::unique_ptr<Running>> running;
        // Handles leave the multi handle before their transfers are freed. The count falls last,
        // so whoever sees the worker idle knows that the memory is released.
        auto drop = [this, &running] {
            for (auto& entry : running) api.multi_remove_handle(multi, entry.first);
            const size_t count = running.size();
            running.clear();
            std::lock_guard<std::mutex> lock(mutex);
            active -= count;
        };
        for (;;) {
            std::deque<Job> taken;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop) break;
                taken.swap(incoming);
                // Counted under the same lock as the swap; otherwise isIdle could see a job
                // neither queued nor active.
                active += taken.size();
            }
            // Abandoned transfers are dropped here without waiting for curl to notice the flag.
            if (abort->load()) drop();
            for (Job& job : taken) {
                auto entry = std::make_unique<Running>();
                entry->job = std::move(job);
                if (!multi || !entry->transfer.prepare(entry->job.request, abort.get()) ||
                    api.multi_add_handle(multi, entry->transfer.curl) != CURLM_OK) {
                    // Keeps the reason prepare gave; the general text serves when the multi handle
                    // is missing or refused the transfer.
                    if (entry->transfer.reply.error.empty()) entry->transfer.reply.error = "curl multi handle refused";
                    hand(entry->job, std::move(entry->transfer.reply));
                    continue;
                }
                // Read before entry is moved from on the next line.
                CURL* handle = entry->transfer.curl;
                running[handle] = std::move(entry);
            }
            int still = 0;
            if (multi) api.multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* message = multi ? api.multi_info_read(multi, &left) : nullptr) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = running.find(message->easy_handle);
                if (it == running.end()) continue;
                // Taken out of the map first, so that erasing the entry does not free the transfer
                // while its reply is still needed.
                std::unique_ptr<Running> done = std::move(it->second);
                running.erase(it);
                api.multi_remove_handle(multi, done->transfer.curl);
                hand(done->job, done->transfer.finish(message->data.result));
            }
            if (multi) {
                // Sleeps up to 1000 ms, less when a socket is ready or wake is called.
                api.multi_poll(multi, nullptr, 0, 1000, nullptr);
            } else {
                // Without a multi handle every request fails at once: sleep until there are more.
                std::unique_lock<std::mutex> lock(mutex);
                woken.wait(lock, [this] { return stop || !incoming.empty(); });
            }
        }
        drop();
    }

    // Worker thread: the reply goes to the main thread, then the transfer counts as finished.
    void hand(const Job& job, platform::http::Reply reply) {
        uint64_t serial = job.serial;
        job.scheduler->performFunctionInCocosThread(
            [serial, reply = std::move(reply)] { HttpClient::deliver(serial, reply); });
        std::lock_guard<std::mutex> lock(mutex);
        // Lowered after the post, so once isIdle is true the reply is already with the scheduler.
        --active;
    }
};

HttpClient::HttpClient() : _abort(std::make_shared<std::atomic<bool>>(false)) {
    // The thread itself starts with the first request that goes through libcurl.
    _workerHandle = platform::workers::add([this] { return isIdle(); });
}

// The order matters: drop the work, set stop, wake the thread so it sees the flag, and join before
// the Worker is destroyed. The idle check captures this, so it is unregistered before the members
// go.
HttpClient::~HttpClient() {
    abandonAll();
    if (_worker) {
        {
            std::lock_guard<std::mutex> lock(_worker->mutex);
            _worker->stop = true;
        }
        _worker->wake();
        _worker->thread.join();
    }
    platform::workers::remove(_workerHandle);
}

HttpClient* HttpClient::getInstance() { return platform::EngineSingleton<HttpClient>::instance(); }

// Never destroyed, like every engine singleton: what is queued or in flight is dropped, without
// callbacks.
void HttpClient::destroyInstance() {
    if (auto* client = platform::EngineSingleton<HttpClient>::existing()) client->abandonAll();
}

// Timeouts and size limit are fixed here; changing them later affects later sends only.
platform::http::Request HttpClient::snapshot(HttpRequest* request) const {
    platform::http::Request r;
    r.method = methodName(request->getRequestType());
    r.url = request->getUrl();
    r.headers = request->getHeaders();
    if (request->getRequestDataSize() > 0)
        r.body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());
    r.tag = request->getTag();
    r.connectTimeout = _connectTimeout;
    r.readTimeout = _readTimeout;
    r.maxResponseSize = _maxResponseSize;
    return r;
}

void HttpClient::send(HttpRequest* request) { dispatch(request); }
// Every request goes out at once; kept for callers that ask for it by name.
void HttpClient::sendImmediate(HttpRequest* request) { dispatch(request); }

// For the main thread, as the in-flight map has no lock. The retain is paired with a release in
// deliver or abandonAll.
void HttpClient::dispatch(HttpRequest* request) {
    if (!request) return;
    request->retain();
    uint64_t serial = s_nextSerial++;
    _inFlight[serial] = request;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Job job{serial, snapshot(request), scheduler};

    if (!platform::http::usingNetwork()) {
        platform::http::Reply reply = platform::http::transport()(job.request);
        // Gives a transport the same size limit as curl, dropping the whole reply.
        if (reply.body.size() > job.request.maxResponseSize) {
            reply = platform::http::Reply();
            reply.error = "response body over " + std::to_string(job.request.maxResponseSize) + " bytes";
        }
        // Posted rather than delivered here, so the callback does not run inside send.
        scheduler->performFunctionInCocosThread([serial, reply] { HttpClient::deliver(serial, reply); });
        return;
    }
    const platform::http::curl::Api* curl = platform::http::curl::api();
    if (!curl) {
        // No libcurl on this machine: the request fails as one that got no answer.
        platform::http::Reply reply;
        reply.error = "no network: " + platform::http::curl::unavailableReason();
        scheduler->performFunctionInCocosThread([serial, reply] { HttpClient::deliver(serial, reply); });
        return;
    }
    if (!_worker) {
        _worker = std::make_unique<Worker>(*curl);
        _worker->abort = _abort;
        _worker->thread = std::thread([w = _worker.get()] { w->run(); });
    }
    {
        std::lock_guard<std::mutex> lock(_worker->mutex);
        _worker->incoming.push_back(std::move(job));
    }
    // Done after the lock is released, because wake may take the same mutex.
    _worker->wake();
}

// Main thread, in a scheduler pass. A request abandoned meanwhile (reset, shutdown) is skipped.
void HttpClient::deliver(uint64_t serial, const platform::http::Reply& reply) {
    HttpClient* client = platform::EngineSingleton<HttpClient>::existing();
    if (!client) return;
    auto it = client->_inFlight.find(serial);
    if (it == client->_inFlight.end()) return;
    HttpRequest* request = it->second;
    // Erased before the callback, which may then send again or abandon everything without this
    // request being released twice.
    client->_inFlight.erase(it);

    auto* response = new HttpResponse(request);
    // Needs an answer and a 2xx status: 204 succeeds, 302 fails.
    response->setSucceed(reply.transportOk && reply.status >= 200 && reply.status < 300);
    response->setResponseCode(reply.status);
    response->setResponseData(reply.body);
    response->setResponseHeader(reply.headers);
    response->setErrorBuffer(reply.error);
    if (!response->isSucceed())
        log("HttpClient: %s failed: %s (status %ld)", request->getUrl(),
            reply.error.empty() ? "bad status" : reply.error.c_str(), reply.status);
    const ccHttpRequestCallback& callback = request->getCallback();
    if (callback) callback(client, response);
    response->release();
    request->release();
}

// Speaks for the worker only: replies may still wait in the scheduler, and scripted requests do
// not count.
bool HttpClient::isIdle() const {
    if (!_worker) return true;
    std::lock_guard<std::mutex> lock(_worker->mutex);
    return _worker->incoming.empty() && _worker->active == 0;
}

// Blocks until the worker is idle, so it must not run on the worker thread. The queue is emptied
// before the flag is raised; replies already posted find no serial later and are skipped.
void HttpClient::abandonAll() {
    if (_worker) {
        std::lock_guard<std::mutex> lock(_worker->mutex);
        _worker->incoming.clear();
    }
    _abort->store(true);
    if (_worker) _worker->wake();
    while (!isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Lowered only once the worker is idle; left up, it would abort the next requests as well.
    _abort->store(false);
    // Moved to a local first, so a release that leads back into the client meets an empty map.
    auto inFlight = std::move(_inFlight);
    _inFlight.clear();
    for (auto& entry : inFlight) entry.second->release();
}

} // namespace cocos2d::network

namespace platform::http {

void reset() {
    using cocos2d::network::HttpClient;
    if (HttpClient* client = platform::EngineSingleton<HttpClient>::existing()) {
        client->abandonAll();
        // These repeat the initial values in the class and must change together with them.
        client->_connectTimeout = 10;
        client->_readTimeout = 30;
        client->_maxResponseSize = HttpClient::kDefaultMaxResponseSize;
    }
    scripts().clear();
    sent().clear();
    useNetwork();   // as a fresh process; the test harness selects the scripted transport itself
}

} // namespace platform::http
