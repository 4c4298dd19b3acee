#include "battlescreen/GameScene.h"

#include "battle/GameBoard.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/ScoreNode.h"
#include "cards/DeckSelector.h"
#include "cards/Reward.h"

namespace cocos2d {

GameScene::GameScene() { setName("gameScene"); }

GameScene::~GameScene() = default;

IntrusivePtr<GameScene> GameScene::create(int level, int mode, bool botOpponent) {
    return make<GameScene>(level, mode, botOpponent);
}

bool GameScene::init(int levelIndex, int levelMode, bool bot) {
    if (!SmartScene::init(IntrusivePtr<Layer>())) return false;
    level = levelIndex;
    mode = levelMode;
    botOpponent = bot;
    return true;
}

void GameScene::onEnter() { SmartScene::onEnter(); }

void GameScene::onExit() { SmartScene::onExit(); }

void GameScene::reset() { SmartScene::reset(); }

void GameScene::onLayerPushed(IntrusivePtr<Layer>) {}

void GameScene::onLayerPopped(IntrusivePtr<Layer>) {}

GameBoard* GameScene::getHostedBoard() const {
    if (!boards.empty()) return boards.front();
    return nullptr;
}

void GameScene::openPause() {}

void GameScene::openShop(Ref*, bool) {}

void GameScene::prepareRewards(FinishLevelParams) {}

IntrusivePtr<LevelStatisticLayer> GameScene::showStatistics(int, FinishLevelParams*) {
    return IntrusivePtr<LevelStatisticLayer>();
}

bool GameScene::requestRestart(Layer*) { return false; }

void GameScene::restart() {}

bool GameScene::runBoardEvent(const std::string&) { return false; }

void GameScene::setupOffline() {}

void GameScene::createInterface(bool) {}

void GameScene::loadLevels(bool) {}

void GameScene::checkPreRunCutscene() {}

void GameScene::onPreRunEnd() {}

void GameScene::openDeckSelector() {}

void GameScene::publishTutorialPosition() {}

void GameScene::showInterstitial(const std::string&) {}

void GameScene::subscribeLostFocus() {}

} // namespace cocos2d
