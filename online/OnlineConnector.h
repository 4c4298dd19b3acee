#pragma once
// The one client of the match server: form-encoded POSTs under the configured base address,
// JSON replies published on result lists. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/Observer.h"
#include "framework/services/RapidJsonNode.h"
#include "framework/services/Singlton.h"
#include "base/ReadLimits.h"

namespace cocos2d {

// What a player chooses after an online match.
enum class FinishAction { Restart = 0, Break = 1, Wait = 2 };
// A player's state in the find-opponent exchange.
enum class SearchOpponentState { Wait = 0, Ready = 1, Break = 2 };

class OnlineConnector : public Singlton<OnlineConnector> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    struct PlayerInfo {
        std::string nickname;
        int score = 0;
        int id = -1;   // -1: none yet
    };

    // Keeps at most one request of a kind in flight; each reply sends the value given last.
    template <class T>
    class Reporter {
    public:
        const T* pending = nullptr;   // not owned; null: nothing more to send
        std::function<void(const T&)> send;
        std::function<void(const std::string&)> parse;
        bool inFlight = false;

        void report(const T* value);
        void onResponse(const std::string& body, float elapsed);

    private:
        friend class OnlineConnector;
        void sendPendingNow();
        OnlineConnector* _owner = nullptr;
    };

    OnlineConnector();
    OnlineConnector(const OnlineConnector&) = delete;
    OnlineConnector& operator=(const OnlineConnector&) = delete;
    ~OnlineConnector() = default;

    Observer<void(bool connected)> onConnectionChanged;
    Observer<void(bool ok, int playerId)> onLogin;
    Observer<void(bool ok, float elapsed, SearchOpponentState opponentState)> onFindOpponent;
    Observer<void(bool ok, const RapidJsonNode& reply)> onSynchronize;
    Observer<void(bool ok, const RapidJsonNode& reply)> onStatistic;
    Observer<void(bool ok, const PlayerInfo& player)> onOwnStatistic;
    Observer<void(bool ok, const PlayerInfo& opponent)> onOpponentStatistic;
    Observer<void(bool ok, int opponentPercent)> onLoadingReport;
    Observer<void(bool ok, FinishAction action)> onOpponentAction;
    Observer<void(bool ok, bool win)> onGameResult;
    Observer<void(const std::string& text)> onFile;

    std::string clientId;
    int connectionState = 0;   // 0 no reply yet, 1 last reply came, 2 last request failed
    int gameId = 0;
    int lastSendClock = 0;
    PlayerInfo opponent;
    PlayerInfo player;
    int bet = 50;
    Reporter<FinishAction> finishActionReporter;
    Reporter<std::string> syncReporter;

    // Requests; every answer arrives later on its list.
    void login();
    void findOpponent(SearchOpponentState state);
    void synchronize(const std::string& gameData);
    void requestStatistic(int count, int id);
    void reportLoading(int percent);
    void reportGameFinish(bool win, bool bot);
    void sendFinishAction(const FinishAction& action);
    void requestFile(const std::string& dir, const std::string& name);

    bool ensureClientId();
    // The platform name as a nickname the server accepts.
    static std::string safeNickname(std::string name);
    std::string getOpponentName() const { return opponent.nickname; }
    std::string getPlayerName() const { return player.nickname; }

    using ReplyFunction = std::function<void(const std::string& body, float elapsed)>;
    void post(const std::string& url, const std::string& body, const ReplyFunction& reply);
    static std::string& appendParam(std::string& body, const std::string& key, const std::string& value);

    // Reply parsers, one per kind of reply.
    void parseLogin(const std::string& body);
    void parseFindOpponent(const std::string& body, float elapsed);
    void parseSynchronize(const std::string& body);
    void parseStatistic(const std::string& body, float elapsed, int requestedId);
    void parseLoadingReport(const std::string& body);
    void parseGameFinish(const std::string& body);
    void parseFile(const std::string& body);

    // Seconds a reporter waits before sending again after a failed request: 0 while replies
    // come, then growing from kFirstRetryDelay, doubling up to kMaxRetryDelay.
    float getRetryDelay() const { return _retryDelay; }
    static constexpr float kFirstRetryDelay = 0.25f;
    static constexpr float kMaxRetryDelay = 4.0f;

    // Requests that carry the player's id wait, one per kind, until a login has given one.
    bool hasPlayerId() const { return player.id > 0; }
    size_t getWaitingForIdCount() const { return _waitingForId.size(); }

    // Puts a text from the server into the XML macro table as it stands: "##" in it is shown,
    // never expanded.
    static void setServerTextMacro(const std::string& name, const std::string& text);

    // Limits on what a reply may carry.
    static constexpr size_t kMaxReplyBytes = limits::kReplyBytes;
    static constexpr size_t kMaxFileBytes = limits::kDownloadBytes;
    static constexpr size_t kMaxTextBytes = limits::kReplyTextBytes;
    static constexpr int kMaxScoreRows = limits::kScoreRows;

private:
    void onReply(bool ok, const std::string& body, const ReplyFunction& reply);
    std::string url(const char* path) const;
    // Runs `request` now when the player has an id, else keeps it under `kind` until one comes.
    bool waitForId(const char* kind, std::function<void()> request);
    template <class T>
    void scheduleResend(Reporter<T>& reporter);
    void log(const std::string& line);

    float _retryDelay = 0;
    std::vector<std::pair<std::string, std::function<void()>>> _waitingForId;
};

} // namespace cocos2d
