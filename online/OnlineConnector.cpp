/*
 * Talks to the match server by form-encoded POSTs and turns its replies into events. A request
 * method builds its body and calls post; the reply comes back through onReply, which updates the
 * connection state and the retry delay, then goes to a parser that stores the results and pushes
 * them to observers. Requests carrying the player's id pass through waitForId, so before a
 * successful login they are kept, and parseLogin releases them. The two reporters repeat their
 * request after each reply for as long as they have a pending value, and slow down while requests
 * fail.
 */
#include "online/OnlineConnector.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/Director.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "compat_crt.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LogLayer.h"
#include "framework/services/Config.h"
#include "profile/PlayServices.h"
#include "network/HttpClient.h"

namespace cocos2d {
namespace {

const char* const kRetryKey = "OnlineConnector_retry";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Appends to out without clearing it. Text goes byte by byte, so a space becomes %20 and a
// two-byte UTF-8 letter such as C3 A9 becomes %C3%A9.
void formEncode(std::string& out, const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// Server texts are shown on screens: keep them short, cut on a character boundary.
std::string capText(std::string text) {
    if (text.size() <= OnlineConnector::kMaxTextBytes) return text;
    // text[end] is the first byte to be dropped. While it is a UTF-8 continuation byte (10xxxxxx)
    // the cut would split a character, so it moves back to that character's lead byte and the
    // whole character goes.
    size_t end = OnlineConnector::kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// A decimal number sent as text: leading digits as atoi reads them, 0 when out of int32 range.
int decimal(const std::string& text) {
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would turn a good
    // number into 0. "12abc" gives 12, text without leading digits gives 0, and "3000000000" fits
    // long long but not int, so it gives 0 as well.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

// Ids the server hands out are positive; anything else means none.
int checkedId(int id) { return id > 0 ? id : -1; }

// An empty, "null" or oversized body never reaches the parser and yields a default node. Most
// callers just look for "result" in it; parsedToValue is for a caller that must know whether a
// real value was read.
RapidJsonNode parseReply(const std::string& body, bool* parsedToValue = nullptr) {
    RapidJsonNode root;
    bool parsed = false;
    if (!body.empty() && body != "null" && body.size() <= OnlineConnector::kMaxReplyBytes) parsed = root.parse(body);
    if (parsedToValue) *parsedToValue = parsed && !root.isNull();
    return root;
}

bool resultOk(const RapidJsonNode& reply) { return reply.getString("result") == "ok"; }

// A value outside the enum gives null, and findOpponent then leaves the "state" field out.
const char* searchStateText(SearchOpponentState state) {
    switch (state) {
        case SearchOpponentState::Wait: return "wait";
        case SearchOpponentState::Ready: return "ready";
        case SearchOpponentState::Break: return "break";
    }
    return nullptr;
}

} // namespace

// Stores the pointer, not the value, so the caller must keep the value alive until it reports
// another one or null. During a flight only the pointer changes, and the reply then sends whatever
// is newest. Sending does not clear pending: the value goes out again after each reply until
// report(nullptr).
template <class T>
void OnlineConnector::Reporter<T>::report(const T* value) {
    pending = value;
    if (pending && !inFlight) sendPendingNow();
}

template <class T>
void OnlineConnector::Reporter<T>::onResponse(const std::string& body, float) {
    // Cleared before parse, because an observer reached from parse may call report() and should be
    // able to send at once. If it did, inFlight is true again below and a second send is skipped.
    inFlight = false;
    if (parse) parse(body);
    if (!pending || inFlight) return;
    // After a failure the next try waits, longer each time; a reply restores the pace.
    if (_owner && _owner->_retryDelay > 0)
        _owner->scheduleResend(*this);
    else
        sendPendingNow();
}

// Dereferences pending, so callers check it first. The flag is raised before send so that a
// report() made from inside it does not start another request.
template <class T>
void OnlineConnector::Reporter<T>::sendPendingNow() {
    inFlight = true;
    if (send) send(*pending);
}

// The member templates are defined in this source file, so other files can link just these two
// instantiations; a reporter of another type needs its own line here.
template class OnlineConnector::Reporter<FinishAction>;
template class OnlineConnector::Reporter<std::string>;

// Sends the reporter's pending value once, after _retryDelay. The reporter's address is the
// timer's target, so both reporters can wait under the same key without replacing each other.
template <class T>
void OnlineConnector::scheduleResend(Reporter<T>& reporter) {
    // In flight while waiting, so that a report() meanwhile does not send at once.
    reporter.inFlight = true;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // At most one timer stays per reporter, and it takes the newest delay.
    scheduler->unschedule(kRetryKey, &reporter);
    scheduler->schedule(
        [&reporter](float) {
            Director::getInstance()->getScheduler()->unschedule(kRetryKey, &reporter);
            // report(nullptr) may have come during the wait. Then nothing is sent, and the lowered
            // flag lets the next report() send at once.
            reporter.inFlight = false;
            if (reporter.pending) reporter.sendPendingNow();
        },
        &reporter, 0, 0, _retryDelay, false, kRetryKey);
}

// Closes the loop of each reporter: send leads to a request method, whose reply goes to the
// reporter's onResponse, which calls parse and may send again. The lambdas hold this, so the
// connector must stay at one address.
OnlineConnector::OnlineConnector() {
    finishActionReporter._owner = this;
    finishActionReporter.send = [this](const FinishAction& action) { sendFinishAction(action); };
    finishActionReporter.parse = [this](const std::string& body) { parseGameFinish(body); };
    syncReporter._owner = this;
    syncReporter.send = [this](const std::string& gameData) { synchronize(gameData); };
    syncReporter.parse = [this](const std::string& body) { parseSynchronize(body); };
}

// Adds the separator only when something is already there: "id=7", then "id=7&bet=50". Key and
// value are encoded, so an & or = inside a value cannot start a new field.
std::string& OnlineConnector::appendParam(std::string& body, const std::string& key, const std::string& value) {
    if (!body.empty()) body += '&';
    formEncode(body, key);
    body += '=';
    formEncode(body, value);
    return body;
}

// The two parts are joined as they are; the paths passed in begin with a slash.
std::string OnlineConnector::url(const char* path) const {
    return Config::shared().get("multiplayerServerURL") + path;
}

void OnlineConnector::log(const std::string& line) { Singlton<LogLayer>::shared().addLine(line); }

// Returns true when the request ran at once. A second request of the same kind replaces the
// waiting one but keeps its place in the queue, so the newest values go out and the list holds one
// entry per kind.
bool OnlineConnector::waitForId(const char* kind, std::function<void()> request) {
    if (hasPlayerId()) {
        request();
        return true;
    }
    for (auto& entry : _waitingForId) {
        if (entry.first == kind) {
            entry.second = std::move(request);
            return false;
        }
    }
    _waitingForId.emplace_back(kind, std::move(request));
    return false;
}

void OnlineConnector::post(const std::string& address, const std::string& body, const ReplyFunction& reply) {
    Singlton<LogLayer>::shared();
    lastSendClock = static_cast<int>(compat::clock());
    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::POST);
    request->setUrl(address);
    request->setRequestData(body.data(), body.size());
    // The reply function is captured by value because the answer comes after post has returned.
    request->setResponseCallback([this, reply](network::HttpClient*, network::HttpResponse* response) {
        bool ok = response && response->isSucceed();
        onReply(ok, ok ? response->getResponseDataString() : std::string(), reply);
    });
    network::HttpClient::getInstance()->send(request);
    // send keeps its own reference until the request is finished; this gives up the one from new.
    request->release();
    // The body may hold the client id: only the address goes to the log.
    log("> " + address);
}

// The connection event marks a change only: success after failure or failure after success. The
// first reply, with state 0, raises none. The delay is settled before the reply function runs,
// because a reporter's onResponse reads it to choose between sending now and waiting. Failures in
// a row give 0.25, 0.5, 1, 2, 4 and then 4 seconds; one success of any request sets it back to 0.
void OnlineConnector::onReply(bool ok, const std::string& received, const ReplyFunction& reply) {
    if ((connectionState == 1 && !ok) || (connectionState == 2 && ok)) onConnectionChanged.pushevent(ok);
    connectionState = ok ? 1 : 2;
    if (ok)
        _retryDelay = 0;
    else
        _retryDelay = _retryDelay <= 0 ? kFirstRetryDelay : std::min(kMaxRetryDelay, _retryDelay * 2);
    // A failed request answers with an empty body, whatever the response held.
    const std::string& body = received;
    Singlton<LogLayer>::shared();
    log(ok ? "< " + std::to_string(body.size()) + " bytes" : std::string("< failed"));
    float elapsed = static_cast<float>(compat::clock() - lastSendClock) / 1000.0f;
    if (reply) reply(body, elapsed);
}

// Builds the id and the nickname once; with an id present it changes nothing, so the clock suffix
// is not added twice. False means the platform gave no player id, and the next call asks again.
bool OnlineConnector::ensureClientId() {
    if (!clientId.empty()) return true;
    clientId = PlayServices::getPlayerId();
    if (clientId.empty()) return false;
    player.nickname = safeNickname(PlayServices::getPlayerName());
    clientId += std::to_string(compat::clock());
    player.nickname += "(" + std::to_string(compat::clock()) + ")";
    // The id is what the server knows the player by: it stays out of the log.
    CCLOG("OnlineConnector: client id ready for %s", player.nickname.c_str());
    return true;
}

// The search resumes at the same position after each erase, so longer runs shrink too: "a###b"
// becomes "a##b" and then "a#b".
std::string OnlineConnector::safeNickname(std::string name) {
    // The server refuses a nickname holding the screens' macro separator "##"; a player whose
    // platform name has one plays as the name with it halved.
    for (size_t at = name.find("##"); at != std::string::npos; at = name.find("##", at)) name.erase(at, 1);
    return name;
}

// Needs no player id and so does not wait; its reply supplies the id the other requests wait for.
void OnlineConnector::login() {
    ensureClientId();
    std::string body;
    appendParam(body, "client_id", clientId);
    appendParam(body, "nickname", player.nickname);
    post(url("/login.php"), body, [this](const std::string& reply, float) { parseLogin(reply); });
}

void OnlineConnector::findOpponent(SearchOpponentState state) {
    // The body is built inside the lambda, so player.id and bet are read when the request really
    // goes out. Built earlier, a request kept until login would carry the id -1.
    waitForId("/findopponent.php", [this, state] {
        std::string body;
        appendParam(body, "id", std::to_string(player.id));
        appendParam(body, "bet", std::to_string(bet));
        if (const char* text = searchStateText(state)) appendParam(body, "state", text);
        post(url("/findopponent.php"), body,
             [this](const std::string& reply, float elapsed) { parseFindOpponent(reply, elapsed); });
    });
}

// When syncReporter's value has to wait for a login, the reporter counts as in flight all that
// time, and newer values go out only after the reply to this one.
void OnlineConnector::synchronize(const std::string& gameData) {
    waitForId("/synchronize.php", [this, gameData] {
        std::string body;
        appendParam(body, "id", std::to_string(player.id));
        appendParam(body, "game_id", std::to_string(gameId));
        appendParam(body, "game_data", gameData);
        post(url("/synchronize.php"), body,
             [this](const std::string& reply, float elapsed) { syncReporter.onResponse(reply, elapsed); });
    });
}

// An id of -1 asks for the score table, another id for that player's score. The id travels with
// the callback because parseStatistic needs it to tell the replies apart.
void OnlineConnector::requestStatistic(int count, int id) {
    std::string body;
    appendParam(body, "scores_count", std::to_string(count));
    appendParam(body, "scores_skip", "0");
    if (id != -1) appendParam(body, "id", std::to_string(id));
    post(url("/statistic.php"), body,
         [this, id](const std::string& reply, float elapsed) { parseStatistic(reply, elapsed, id); });
}

void OnlineConnector::reportLoading(int percent) {
    waitForId("/loadingreport.php", [this, percent] {
        std::string body;
        appendParam(body, "id", std::to_string(player.id));
        appendParam(body, "game_id", std::to_string(gameId));
        appendParam(body, "loading_percent", std::to_string(percent));
        post(url("/loadingreport.php"), body, [this](const std::string& reply, float) { parseLoadingReport(reply); });
    });
}

void OnlineConnector::reportGameFinish(bool win, bool bot) {
    // This request and sendFinishAction post to the same address. The suffix makes them separate
    // kinds, so while both wait for an id neither replaces the other.
    waitForId("/gamefinish.php:state", [this, win, bot] {
        std::string body;
        appendParam(body, "id", std::to_string(player.id));
        appendParam(body, "game_id", std::to_string(gameId));
        appendParam(body, "state", win ? "win" : "lose");
        if (bot) appendParam(body, "bot", "yes");
        post(url("/gamefinish.php"), body, [this](const std::string& reply, float) {
            // Pushes the result itself when the reply has "state"; the check below covers the
            // other case, so one reply gives one onGameResult.
            parseGameFinish(reply);
            // A verdict that never comes would hold the duel's end for ever: its failure is told.
            if (!parseReply(reply).hasMember("state")) onGameResult.pushevent(false, false);
        });
    });
}

void OnlineConnector::sendFinishAction(const FinishAction& action) {
    // The request may run long after this call, so it carries its own copy of the action.
    FinishAction value = action;
    waitForId("/gamefinish.php:action", [this, value] {
        std::string body;
        appendParam(body, "id", std::to_string(player.id));
        appendParam(body, "game_id", std::to_string(gameId));
        const char* text = value == FinishAction::Wait ? "wait" : value == FinishAction::Restart ? "restart" : "break";
        appendParam(body, "action", text);
        post(url("/gamefinish.php"), body,
             [this](const std::string& reply, float elapsed) { finishActionReporter.onResponse(reply, elapsed); });
    });
}

void OnlineConnector::requestFile(const std::string& dir, const std::string& name) {
    std::string body;
    appendParam(body, "dir", dir);
    if (!name.empty()) appendParam(body, "name", name);
    post(url("/file.php"), body, [this](const std::string& reply, float) { parseFile(reply); });
}

void OnlineConnector::parseLogin(const std::string& body) {
    bool parsed = false;
    RapidJsonNode reply = parseReply(body, &parsed);
    bool ok = parsed && resultOk(reply);
    // Without a valid id the player has none: later requests wait instead of going out as 0.
    player.id = ok ? checkedId(reply.getInt("id")) : -1;
    // A reply of "ok" without a positive id still counts as a failed login.
    ok = ok && hasPlayerId();
    onLogin.pushevent(ok, player.id);
    if (!hasPlayerId()) return;
    // The list is emptied before the requests run, so one that calls waitForId again does not
    // change the vector being walked. They run in the order they were queued; after a failed login
    // they stay for the next one.
    auto waiting = std::move(_waitingForId);
    _waitingForId.clear();
    for (auto& entry : waiting) entry.second();
}

void OnlineConnector::parseFindOpponent(const std::string& body, float elapsed) {
    RapidJsonNode reply = parseReply(body);
    bool ok = resultOk(reply);
    if (ok) {
        RapidJsonNode other = reply.node("opponent");
        // Without a filled "opponent" object the opponent already known is kept.
        if (other.isObject() && other.size() > 0) {
            opponent.id = checkedId(decimal(other.getString("id")));
            opponent.nickname = capText(other.getString("nickname"));
            opponent.score = decimal(other.getString("score"));
        }
    }
    // A missing state makes the reply not ok, and a missing or unknown one is passed on as Break.
    std::string stateText = reply.getString("opponent_state");
    SearchOpponentState state = stateText == "wait"    ? SearchOpponentState::Wait
                                : stateText == "ready" ? SearchOpponentState::Ready
                                                       : SearchOpponentState::Break;
    ok = ok && !stateText.empty();
    // Only a reply that speaks of the match moves the game id: the lost reply to the last
    // "ready" comes after the duel has started and must not leave its reports without a game.
    if (ok)
        gameId = std::max(0, reply.getInt("game_id"));
    else if (reply.getString("result") == "no_opponent")
        gameId = 0;   // the server's word that we are in no match
    onFindOpponent.pushevent(ok, elapsed, state);
}

void OnlineConnector::parseSynchronize(const std::string& body) {
    RapidJsonNode reply = parseReply(body);
    onSynchronize.pushevent(resultOk(reply), reply);
}

// Updates the stored player or opponent first and pushes onStatistic last, so its observers see
// the new values. A failed reply raises onStatistic alone.
void OnlineConnector::parseStatistic(const std::string& body, float, int requestedId) {
    RapidJsonNode reply = parseReply(body);
    bool ok = resultOk(reply);
    // Must be tested before player.id, which is also -1 until a login: the table would otherwise
    // be read as the player's own score.
    if (ok && requestedId == -1) {
        RapidJsonNode scores = reply.node("scores");
        int count = scores.isArray() ? std::min(scores.size(), kMaxScoreRows) : 0;
        for (int i = 0; i < count; ++i) {
            RapidJsonNode row = scores.at(i);
            // The table is searched only for the player's own row; the rows themselves reach
            // observers in the reply.
            if (hasPlayerId() && decimal(row.getString("id")) == player.id) player.score = decimal(row.getString("score"));
        }
    } else if (ok && requestedId == player.id) {
        player.score = decimal(reply.getString("score"));
        onOwnStatistic.pushevent(ok, player);
    } else if (ok) {
        opponent.id = requestedId;
        opponent.score = decimal(reply.getString("score"));
        opponent.nickname = capText(reply.getString("nickname"));
        onOpponentStatistic.pushevent(ok, opponent);
    }
    onStatistic.pushevent(ok, reply);
}

// Out-of-range percents are pulled in: 150 becomes 101 and -5 becomes 0.
void OnlineConnector::parseLoadingReport(const std::string& body) {
    RapidJsonNode reply = parseReply(body);
    // 101 is the "loaded and waiting" report; nothing beyond it means anything.
    int percent = std::clamp(reply.getInt("opponent_loading_percent"), 0, 101);
    onLoadingReport.pushevent(resultOk(reply), percent);
}

// Serves both kinds of finish request. A reply may hold the opponent's action, the result, both or
// neither, and each raises its own event. An unknown action counts as Break, and a state other
// than "win" as a loss.
void OnlineConnector::parseGameFinish(const std::string& body) {
    RapidJsonNode reply = parseReply(body);
    bool ok = resultOk(reply);
    if (reply.hasMember("opponent_action")) {
        std::string text = reply.getString("opponent_action");
        FinishAction action = text == "wait"      ? FinishAction::Wait
                              : text == "restart" ? FinishAction::Restart
                                                  : FinishAction::Break;
        onOpponentAction.pushevent(ok, action);
    }
    if (reply.hasMember("state")) onGameResult.pushevent(ok, reply.getString("state") == "win");
}

// The body is passed on raw, not read as JSON. One over the limit gives empty text, just as a
// failed request does.
void OnlineConnector::parseFile(const std::string& body) {
    if (body.size() > kMaxFileBytes) {
        onFile.pushevent(std::string());
        return;
    }
    onFile.pushevent(body);
}

void OnlineConnector::setServerTextMacro(const std::string& name, const std::string& text) {
    xmlLoader::setMacroLiteral(name, text);
}

} // namespace cocos2d
