#pragma once
// The lobby of the online duel: signs in to the play services, logs in to the match server,
// shows the player's statistics, the players online and a leaderboard page (refreshed every
// 10 s while the connection holds), and starts the search for an opponent once the bet can be paid.
#include <functional>
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "base/ReadLimits.h"

namespace cocos2d {

class RapidJsonNode;

class LoginLayer : public LayerExt, public LayerBlurOps<LoginLayer> {
public:
    static constexpr const char* kRefreshKey = "refreshstatistic";
    static constexpr float kRefreshSeconds = 10.0f;
    static constexpr int kPageSize = 20;
    // The row the player's own entry takes when the page does not hold it.
    static constexpr int kOwnRow = 20;
    // Rows a reply may fill at most; a longer list is cut.
    static constexpr int kMaxRows = limits::kLeaderboardRows;

    LoginLayer() = default;
    ~LoginLayer() override;
    static IntrusivePtr<LoginLayer> create();

    bool init() override;
    void onEnter() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    // False when no client id can be made yet (no platform player).
    bool connect();
    void requestStatistic(int id);
    void findOpponent();
    void onLogin(bool ok, int id);
    void onStatistic(bool ok, const RapidJsonNode& reply);
    void refreshStatistic(float elapsed);
    void onConnectionChanged(bool connected);
    void onSignInFailed();

    int getPlayerId() const { return _playerId; }

private:
    void showPlayerStatistic(const RapidJsonNode& entry);
    void setLeaderboardRow(const RapidJsonNode& entry, int index);
    void setText(const std::string& pathKey, const std::string& text);
    void unsubscribeStatistic();

    int _playerId = -1;
    // The player's own entry was asked for since the last refresh.
    bool _ownEntryAsked = false;
};

} // namespace cocos2d
