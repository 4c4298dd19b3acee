#pragma once
// The search for an opponent: tells the match server whether this player waits, is ready or
// breaks off, until an opponent who is ready is paired with us; then the duel loads. When no
// search request has succeeded for "online_runbot_duration" seconds, a duel against a bot starts.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

class FindOpponentLayer : public LayerExt {
public:
    static constexpr const char* kRunBotKey = "FindOpponentLayer_runBot";
    static constexpr int kDelayedSendTag = 291;

    FindOpponentLayer();
    ~FindOpponentLayer() override;
    static IntrusivePtr<FindOpponentLayer> create();

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The own state is taken at once; the request goes now or after the delay (a newer delayed
    // send replaces an older one).
    void sendState(SearchOpponentState state, float delay);
    void startMatch(bool runBot);
    void onFindOpponent(bool ok, float elapsed, SearchOpponentState opponent);
    void checkBot(float dt);

    bool isStarting() const { return _starting; }
    SearchOpponentState getOwnState() const { return _ownState; }
    SearchOpponentState getOpponentState() const { return _opponentState; }

private:
    // Every "online_runbot_duration" seconds, until a reply pairs us.
    void scheduleBotCheck();

    bool _starting = false;
    SearchOpponentState _ownState = SearchOpponentState::Wait;
    SearchOpponentState _opponentState = SearchOpponentState::Break;
};

} // namespace cocos2d
