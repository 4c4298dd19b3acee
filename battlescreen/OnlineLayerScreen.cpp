/*
 * Passes an online board's requests on to the map layer and its scene. The layer is used without a
 * check and must outlive this object, while a scene, HUD or counter that is not there makes the
 * request do nothing.
 */
#include "battlescreen/OnlineLayerScreen.h"

#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/ScoreNode.h"
#include "battlescreen/TowerPlace.h"
#include "framework/nodes/LayerExt.h"

namespace cocos2d {

void OnlineLayerScreen::startWaveAfterDelay(float delay, const WaveGenerator::Wave& wave) {
    // Only the wave's index is handed on.
    _layer->startWaveAfterDelay(delay, wave.index);
}

void OnlineLayerScreen::setConnected(bool connected) {
    GameScene* scene = _layer->getGameScene();
    if (!scene || scene->layers.empty()) return;
    if (GameInterface* hud = scene->layers.front()->getInterface()) hud->setConnected(connected);
}

void OnlineLayerScreen::setOpponentNickname(const std::string& name) {
    GameScene* scene = _layer->getGameScene();
    if (scene && scene->scoreNode) scene->scoreNode->setNickname(name, true);
}

Node* OnlineLayerScreen::getTowerPlaceByName(const std::string& name) { return _layer->getTowerPlaceByName(name).get(); }

void OnlineLayerScreen::onBotReady() {
    GameScene* scene = _layer->getGameScene();
    if (!scene || !scene->waitOpponentLayer) return;
    // The scene's pointer is cleared first, so a second call finds nothing to close; the local
    // reference keeps the layer alive through disappearance().
    IntrusivePtr<LayerExt> wait = scene->waitOpponentLayer;
    scene->waitOpponentLayer.reset();
    wait->disappearance();
}

} // namespace cocos2d
