#include "battlescreen/GameLayer.h"

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/Decoration.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"
#include "battlescreen/WaveIcon.h"
#include "framework/widgets/Highlighter.h"
#include "framework/widgets/Scroller.h"

namespace cocos2d {

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() = default;

bool GameLayer::init(GameScene* owner, GameBoard* shown) {
    if (!LayerExt::init()) return false;
    scene = owner;
    board = shown;
    setName("gamelayer");
    return true;
}

void GameLayer::onEnter() { LayerExt::onEnter(); }

void GameLayer::onExit() { LayerExt::onExit(); }

void GameLayer::update(float dt) {
    if (board) board->update(dt);
}

void GameLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

bool GameLayer::setProperty(const std::string& name, const std::string& value) {
    return LayerExt::setProperty(name, value);
}

void GameLayer::loadLevelMap(int, const pugi::xml_node&) {
    if (board) board->startGame();
}

Size GameLayer::getMapSize() const { return Size(); }

Node* GameLayer::addTowerPlace(const TowerPlaceInfo&) { return nullptr; }

void GameLayer::removeTowerPlace(Node*) {}

Node* GameLayer::getSelectedTowerPlace() { return selectedPlace; }

std::string GameLayer::getTowerPlaceAngles(Node*) { return std::string(); }

bool GameLayer::hasActiveInterface() const { return interface && !interface->isPassive(); }

void GameLayer::addWaveIcon(const std::vector<Vec2>&, int, float) {}

void GameLayer::addCard(const std::string&, int) {}

void GameLayer::onHeroDestroyed(Unit*) {}

void GameLayer::onLevelStarted() {}

void GameLayer::onLevelFinished(const FinishLevelParams&) {}

void GameLayer::prepareRewards(FinishLevelParams) {}

void GameLayer::onUnitCreated(Unit*) {}

void GameLayer::onUnitDied(Unit*) {}

void GameLayer::onUnitRevived(Unit*) {}

void GameLayer::onWaveStarted(int) {}

void GameLayer::onWaveFinished() {}

void GameLayer::panCameraTo(const Vec2&) {}

void GameLayer::addShootEffects(Unit*, Unit*, const std::string&) {}

void GameLayer::addMapEffect(const Vec2&, int, Action*) {}

void GameLayer::addUnitNode(Node*, int) {}

void GameLayer::removeUnitNode(Node*) {}

int GameLayer::playSound(const std::string&, bool) { return -1; }

void GameLayer::stopSound(int) {}

void GameLayer::stopAllEffects() {}

IntrusivePtr<TowerPlace> GameLayer::getTowerPlaceAt(const Vec2&) const { return IntrusivePtr<TowerPlace>(); }

IntrusivePtr<TowerPlace> GameLayer::getTowerPlaceByName(const std::string&) const { return IntrusivePtr<TowerPlace>(); }

void GameLayer::setSelectedTowerPlace(const IntrusivePtr<TowerPlace>& place) { selectedPlace = place; }

std::vector<Decoration*> GameLayer::getDecorations(const std::string&) const { return {}; }

void GameLayer::startWaveAfterDelay(float, int) {}

void GameLayer::onWaveIconActivated(WaveIcon*, float, float) {}

void GameLayer::refreshUpgradeIcons(int) {}

void GameLayer::setFastSpeed(bool on) { fastSpeed = on; }

void GameLayer::showResult(const FinishLevelParams&) {}

void GameLayer::handOffResult() {}

IntrusivePtr<Decoration> GameLayer::createDecoration(const pugi::xml_node&) { return IntrusivePtr<Decoration>(); }

IntrusivePtr<Node> GameLayer::createAnimationNode(const pugi::xml_node&, const std::function<void()>&) {
    return IntrusivePtr<Node>();
}

int GameLayer::depthZ(const Vec2& position) { return -static_cast<int>(position.y); }

void GameLayer::addToObjects(Node*) {}

void GameLayer::setInterface(GameInterface* hud) { interface = hud; }

void GameLayer::startWave() {}

void GameLayer::showFireworks(Unit*) {}

void GameLayer::showUnitTutorial(Unit*) {}

void GameLayer::drawRoutes() {}

void GameLayer::subscribeCardLists() {}

void GameLayer::unsubscribeDragLists() {}

} // namespace cocos2d
