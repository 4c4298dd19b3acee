// The battle scene's online duel: two boards, the wait for the opponent, the connection state
// and the end-of-match wishes exchanged through the match server.
#include "battlescreen/GameScene.h"

#include "battlescreen/GameLayer.h"

namespace cocos2d {

void GameScene::setupOnline() {}

void GameScene::openWaitOpponent() {}

void GameScene::startOnlineBoards() {}

void GameScene::onConnectionChanged(bool) {}

void GameScene::setFinishReporting(bool) {}

void GameScene::onOpponentFinishAction(bool, FinishAction) {}

} // namespace cocos2d
