// The online duel's side of the battle scene: two boards and layers, the wait for the opponent,
// the connection notices and the exchange of what each player chooses after the match.
#include "battlescreen/GameScene.h"

#include <memory>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "profile/ScoreCounter.h"
#include "base/Director.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/OnlineLayerScreen.h"
#include "battlescreen/ScoreNode.h"
#include "compat_crt.h"
#include "online/GameBoardOnline.h"
#include "online/OnlineConnector.h"
#include "online/WaitOpponentLayer.h"

namespace cocos2d {

void GameScene::setupOnline() {
    for (int side = 0; side < 2; ++side) {
        IntrusivePtr<GameBoardOnline> board = makeIntrusive<GameBoardOnline>(side);
        IntrusivePtr<GameLayer> layer = make<GameLayer>(this, board.get());
        if (!layer) continue;
        board->setView(layer.get());
        board->setAttempt(attemptCount);
        board->setScreen(std::make_unique<OnlineLayerScreen>(layer.get()));
        if (side == 1 && botOpponent) board->runBot();
        if (side == 0)
            setMainLayer(layer.get());
        else
            pushLayer(layer.get(), false, false);
        layers.push_back(layer);
    }
    createInterface(true);
    if (layers.size() > 1) {
        // The opponent's HUD shows and takes nothing of its own.
        IntrusivePtr<GameInterface> passive = make<GameInterface>(layers[1].get(), this, true);
        if (passive) {
            layers[1]->addChild(passive.get());
            layers[1]->setInterface(passive.get());
        }
    }
    loadLevels(true);
    if (!layers.empty()) layers[0]->NodeExt::load("ini/gamescene/online_gamelayer_local.xml");
    if (layers.size() > 1) layers[1]->NodeExt::load("ini/gamescene/online_gamelayer_opponent.xml");
    // The boards are drawn small, side by side; their HUDs (counters, cards) stand in the view's
    // own points, at full size, as in a single battle.
    for (const auto& layer : layers) {
        GameInterface* hud = layer->getInterface();
        const float scale = layer->getScaleX();
        if (!hud || scale <= 0) continue;
        hud->setScale(1.0f / scale);
        hud->setPosition(layer->convertToNodeSpace(Vec2::ZERO));
    }
    checkPreRunCutscene();
    OnlineConnector& connector = OnlineConnector::shared();
    if (scoreNode) scoreNode->setNickname(connector.getPlayerName(), false);
    openWaitOpponent();
    ownFinishAction = FinishAction::Wait;
    opponentFinishAction = FinishAction::Wait;
    setPushMode(2);
    connector.onConnectionChanged.add(static_cast<int>(_ID), [this](bool connected) { onConnectionChanged(connected); });
}

void GameScene::openWaitOpponent() {
    IntrusivePtr<WaitOpponentLayer> wait = WaitOpponentLayer::create();
    if (!wait) return;
    // The boards start syncing as the layer begins to leave.
    wait->setonExitTransitionDidStartCallback([this] { startOnlineBoards(); });
    // Giving up leaves the duel (the scene's going sends break) without starting the boards.
    WaitOpponentLayer* layer = wait.get();
    wait->setLeaveCallback([layer] {
        layer->setonExitTransitionDidStartCallback(nullptr);
        Director::getInstance()->popScene();
    });
    if (botOpponent) {
        wait->setBotMatch(true);
        wait->setProgress(100);
    }
    pushLayer(wait.get(), true, false);
    waitOpponentLayer = wait;
}

void GameScene::startOnlineBoards() {
    // A duel has no deck selector: the player's piles come from the deck in force as play starts.
    if (!layers.empty() && !_duelCardsDealt)
        if (GameInterface* hud = layers.front()->getInterface()) {
            _duelCardsDealt = true;
            hud->createCardStacks();
        }
    for (const auto& layer : layers)
        if (auto* board = dynamic_cast<GameBoardOnline*>(layer->getBoard())) board->startSync(botOpponent);
}

void GameScene::onConnectionChanged(bool connected) {
    runEvent(connected ? "on_connected" : "on_disconnected");
    for (const auto& layer : layers) {
        if (GameInterface* hud = layer->getInterface()) hud->setEnabled(connected);
        if (GameBoard* board = layer->getBoard()) board->connectionHook(connected);
    }
}

void GameScene::setFinishReporting(bool on) {
    OnlineConnector& connector = OnlineConnector::shared();
    if (on) {
        connector.onOpponentAction.add(static_cast<int>(_ID),
                                       [this](bool ok, FinishAction action) { onOpponentFinishAction(ok, action); });
        connector.finishActionReporter.report(&ownFinishAction);
    } else {
        connector.onOpponentAction.remove(static_cast<int>(_ID));
        connector.finishActionReporter.report(nullptr);
    }
}

void GameScene::onOpponentFinishAction(bool ok, FinishAction action) {
    if (!ok) return;
    if (statisticsLayer && action != opponentFinishAction) {
        if (action == FinishAction::Restart) statisticsLayer->runEvent("showtryagain_opponent");
        if (action == FinishAction::Break) statisticsLayer->runEvent("multiplayer_opponent_break");
    }
    opponentFinishAction = action;
    if (action == FinishAction::Break) {
        ownFinishAction = FinishAction::Wait;
    } else if (action == FinishAction::Restart && ownFinishAction == FinishAction::Restart) {
        setFinishReporting(false);
        restart();
    }
}

bool GameScene::requestOnlineRestart(Layer* from) {
    if (botOpponent) return false;
    // A second tap would count a second attempt: the two sides would then play different
    // attempts and drop each other's states for the whole rematch.
    if (_rematchAsked) return false;
    auto* statistics = dynamic_cast<LevelStatisticLayer*>(from);
    if (ScoreCounter::shared().getScore(kScoreGold) < OnlineConnector::shared().bet) {
        if (statistics) statistics->showNotEnough(kScoreGold);
        return false;
    }
    if (statistics) statistics->runEvent("showtryagain_local");
    _rematchAsked = true;
    ++attemptCount;
    ownFinishAction = FinishAction::Restart;
    if (opponentFinishAction != FinishAction::Restart) return false;
    setFinishReporting(false);
    restart();
    return true;
}

void GameScene::onOnlineStatistics(LevelStatisticLayer* statistics) {
    if (!statistics) return;
    if (botOpponent) {
        const float delay = 1.0f + static_cast<float>(compat::rand()) / compat::kRandMax;
        IntrusivePtr<LevelStatisticLayer> shown(statistics);
        statistics->runAction(Sequence::create(DelayTime::create(delay),
                                               CallFunc::create([shown] { shown->runEvent("multiplayer_bot"); })));
        return;
    }
    ownFinishAction = FinishAction::Wait;
    _rematchAsked = false;
    setFinishReporting(true);
}

void GameScene::leaveOnlineMatch() {
    if (mode != 4 || botOpponent || _matchLeft) return;
    _matchLeft = true;
    setFinishReporting(false);
    ownFinishAction = FinishAction::Break;
    OnlineConnector::shared().sendFinishAction(ownFinishAction);
}

} // namespace cocos2d
