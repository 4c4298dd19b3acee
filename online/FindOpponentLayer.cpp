/*
 * Searches for an opponent through a small exchange of states. Entering announces Wait and starts
 * a repeating bot check; a waiting opponent is answered with Ready after a second, a ready one at
 * once, and then the match starts. A failed reply returns the layer to Wait, while the check
 * starts a bot match if no opponent is present. Both ways end in startMatch, whose flag silences
 * later replies and the Break otherwise sent on leaving.
 */
#include "online/FindOpponentLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "battlescreen/LoadLevelScene.h"
#include "framework/services/Config.h"

namespace cocos2d {

FindOpponentLayer::FindOpponentLayer() {
    OnlineConnector::shared().onFindOpponent.add(
        static_cast<int>(_ID),
        [this](bool ok, float elapsed, SearchOpponentState opponent) { onFindOpponent(ok, elapsed, opponent); });
}

FindOpponentLayer::~FindOpponentLayer() {
    // The listener captures `this`, so it must be removed under the same key before the layer is
    // gone.
    OnlineConnector::shared().onFindOpponent.remove(static_cast<int>(_ID));
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

IntrusivePtr<FindOpponentLayer> FindOpponentLayer::create() { return make<FindOpponentLayer>(); }

bool FindOpponentLayer::init() {
    if (!LayerExt::init()) return false;
    NodeExt::load("ini/multiplayer/findopponent.xml");
    return true;
}

void FindOpponentLayer::onEnter() {
    LayerExt::onEnter();
    sendState(SearchOpponentState::Wait, 0);
    scheduleBotCheck();
}

void FindOpponentLayer::onExit() {
    // A layer that leaves because its match is starting must not send Break here.
    if (!_starting) sendState(SearchOpponentState::Break, 0);
    LayerExt::onExit();
}

void FindOpponentLayer::sendState(SearchOpponentState state, float delay) {
    // Recorded at once even when the sending is delayed, so a bot check during the delay already
    // sees the new state.
    _ownState = state;
    if (delay <= 0.01f) {
        OnlineConnector::shared().findOpponent(state);
        return;
    }
    // A newer delayed send replaces the pending one. When the delay ends, the callback calls this
    // method with 0 and takes the immediate branch.
    stopActionByTag(kDelayedSendTag);
    auto send = Sequence::create(DelayTime::create(delay), CallFunc::create([this, state] { sendState(state, 0); }));
    send->setTag(kDelayedSendTag);
    runAction(send);
}

void FindOpponentLayer::onFindOpponent(bool ok, float elapsed, SearchOpponentState opponent) {
    _opponentState = opponent;
    // A closed search (its "break" answered) asks for nothing more.
    if (_starting || !isRunning()) return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // A successful reply cancels the bot check, so it cannot fire while an opponent is being
    // answered.
    if (ok) scheduler->unscheduleAllForTarget(this);
    if (ok && opponent == SearchOpponentState::Ready) {
        sendState(SearchOpponentState::Ready, 0);
        startMatch(false);
        return;
    }
    if (ok && opponent == SearchOpponentState::Wait) {
        sendState(SearchOpponentState::Ready, 1.0f);
        runEvent("opponent_ok");
        return;
    }
    runEvent("opponent_failed");
    // Keeps attempts about a second apart: 0.3 elapsed waits 0.7 more, while 1.4 gives a negative
    // delay and sends immediately.
    sendState(SearchOpponentState::Wait, 1.0f - elapsed);
    // Once the server says we are in no match (the partner broke off, its search fell back to a
    // bot, and the answer telling us so may have been lost), the bot is our fall-back again:
    // nobody is left to pair with us but the pool.
    if (OnlineConnector::shared().gameId <= 0 && !scheduler->isScheduled(kRunBotKey, this)) scheduleBotCheck();
}

void FindOpponentLayer::scheduleBotCheck() {
    // The check repeats at this interval until unscheduled, so one that declines is tried again.
    const float every = Config::shared().get<float>("online_runbot_duration");
    Director::getInstance()->getScheduler()->schedule([this](float dt) { checkBot(dt); }, this, every, false,
                                                      kRunBotKey);
}

void FindOpponentLayer::checkBot(float) {
    if (_ownState != SearchOpponentState::Wait || _opponentState != SearchOpponentState::Break) return;
    // Sent explicitly, since startMatch sets the flag that stops onExit from sending it.
    sendState(SearchOpponentState::Break, 0);
    startMatch(true);
}

void FindOpponentLayer::startMatch(bool runBot) {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // Must be set before the scene is pushed and the layer removed, as either can lead to onExit.
    _starting = true;
    if (IntrusivePtr<LoadLevelScene> scene = LoadLevelScene::create(0, 4, runBot))
        Director::getInstance()->pushScene(scene.get());
    // The parent may own the last reference; this one keeps the layer alive until the function
    // returns. Callers should not touch members afterwards.
    IntrusivePtr<FindOpponentLayer> hold(this);
    removeFromParent();
}

} // namespace cocos2d
