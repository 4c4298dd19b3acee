/*
 * Lets the automatic player see and steer whatever scene is running: map, cutscene, deck screen or
 * battle. No node is kept between calls; each lookup starts at the director's running scene and
 * casts what it finds, so a scene change between two steps leaves no stale pointer here. When the
 * wanted layer is absent, queries answer null, false, -1 or an empty list, and commands to it do
 * nothing.
 */
#include "frontend/AutoPlayerSceneStage.h"

#include <memory>

#include "2d/Scene.h"
#include "base/Director.h"
#include "battle/AutoPlayer.h"
#include "battlescreen/Decoration.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/WaveIcon.h"
#include "cardscreens/DeckSelector.h"
#include "framework/loader/NodePath.h"
#include "frontend/Cutscene.h"
#include "frontend/MapLayer.h"

namespace cocos2d {

namespace {

Node* runningChild(const char* name) {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByName(name) : nullptr;
}

// Takes a null layer, so callers can hand over the result of battle() unchecked.
WaveIcon* waveIcon(GameLayer* layer) { return layer ? getNodeByPath<WaveIcon>(layer, "interface/waveicon") : nullptr; }

} // namespace

bool AutoPlayerSceneStage::startForKey(int digit) {
    return AutoPlayer::startForKey(digit, std::make_unique<AutoPlayerSceneStage>());
}

MapLayer* AutoPlayerSceneStage::map() { return dynamic_cast<MapLayer*>(runningChild("maplayer")); }

GameLayer* AutoPlayerSceneStage::battle() { return dynamic_cast<GameLayer*>(runningChild("gamelayer")); }

bool AutoPlayerSceneStage::hasMap() { return map() != nullptr; }

int AutoPlayerSceneStage::getMapLevel() {
    MapLayer* layer = map();
    // Level indexes start at 0, so the answer without a map has to be negative.
    return layer ? layer->getSelectedLevel() : -1;
}

void AutoPlayerSceneStage::launchLevel(int index, int mode) {
    if (MapLayer* layer = map()) layer->launchLevel(index, mode);
}

bool AutoPlayerSceneStage::passCutscene() {
    // A cutscene is the running scene itself, not a named child of it, hence the direct cast.
    auto* cutscene = dynamic_cast<Cutscene*>(Director::getInstance()->getRunningScene());
    if (!cutscene) return false;
    // Forced, so a line still being typed is left at once. One call moves on by one line at most;
    // true means a cutscene is running, not that it is over.
    cutscene->advance(true);
    return true;
}

bool AutoPlayerSceneStage::startFromDeckScreen() {
    auto* scene = dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene());
    // Pressed once: the screen is on its way out until the scene lets go of it.
    if (!scene || !scene->deckSelector || !scene->deckSelector->cancelled) return false;
    scene->deckSelector->start();
    return true;
}

bool AutoPlayerSceneStage::hasBattle() { return battle() != nullptr; }

GameBoard* AutoPlayerSceneStage::getBoard() {
    GameLayer* layer = battle();
    return layer ? layer->getBoard() : nullptr;
}

// The two outputs are written only when the result is true; without an icon they keep the caller's
// values.
bool AutoPlayerSceneStage::getWaveIcon(float& elapsed, float& duration) {
    WaveIcon* icon = waveIcon(battle());
    if (!icon) return false;
    elapsed = icon->getElapsed();
    duration = icon->getDelay();
    return true;
}

void AutoPlayerSceneStage::activateWaveIcon() {
    if (WaveIcon* icon = waveIcon(battle())) icon->activate();
}

std::vector<Node*> AutoPlayerSceneStage::getFreeTowerPlaces() {
    std::vector<Node*> places;
    if (GameLayer* layer = battle()) {
        // These are bare pointers that do not keep the places alive, so the list should not
        // outlive the step that asked for it.
        for (const auto& place : layer->getTowerPlaces()) places.push_back(place.get());
    }
    return places;
}

std::vector<Vec2> AutoPlayerSceneStage::getDecorationPositions(const std::string& name) {
    std::vector<Vec2> positions;
    if (GameLayer* layer = battle()) {
        for (Decoration* decoration : layer->getDecorations(name)) positions.push_back(decoration->getPosition());
    }
    return positions;
}

void AutoPlayerSceneStage::setSelectedTowerPlace(Node* place) {
    // A null node, or one that is no TowerPlace, reaches the layer as an empty pointer.
    if (GameLayer* layer = battle()) layer->setSelectedTowerPlace(IntrusivePtr<TowerPlace>(dynamic_cast<TowerPlace*>(place)));
}

void AutoPlayerSceneStage::popScene() { Director::getInstance()->popScene(); }

} // namespace cocos2d
