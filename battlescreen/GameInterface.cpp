#include "battlescreen/GameInterface.h"

#include "2d/Menu.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/WaveIcon.h"
#include "cards/CardsStack.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

GameInterface::GameInterface() = default;

GameInterface::~GameInterface() = default;

bool GameInterface::init(GameLayer* owner, GameScene* battle, bool isPassive) {
    if (!Node::init()) return false;
    setName("interface");
    layer = owner;
    scene = battle;
    passive = isPassive;
    if (layer && !passive) {
        menu = Menu::create();
        menu->setName("menu");
        menu->setEnabled(false);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 99);
    }
    return true;
}

void GameInterface::setEnabled(bool on) {
    enabled = on;
    if (menu) menu->setEnabled(on);
}

void GameInterface::onEnter() { Node::onEnter(); }

void GameInterface::onExit() { Node::onExit(); }

std::function<void(Ref*)> GameInterface::getCallbackByDescription(const std::string& description) {
    if (description == "openshop") return [this](Ref* sender) { if (scene) scene->openShop(sender, true); };
    if (description == "pause") return [this](Ref*) { if (scene) scene->openPause(); };
    return NodeExt::getCallbackByDescription(description);
}

void GameInterface::onLoaded() { NodeExt::onLoaded(); }

bool GameInterface::setProperty(const std::string& name, const std::string& value) {
    if (name == "enabled") {
        setEnabled(strTo<bool>(value));
        return true;
    }
    return NodeExt::setProperty(name, value);
}

void GameInterface::createCardStacks() {}

void GameInterface::addCard(const std::string&, int) {}

void GameInterface::addWaveIcon(const std::vector<Vec2>&, int, float) {}

void GameInterface::removeWaveIcons() {
    for (auto& icon : waveIcons) icon->removeFromParent();
    waveIcons.clear();
}

void GameInterface::onWaveStarted(int) {}

void GameInterface::onWaveFinished() {}

void GameInterface::setConnected(bool on) { connected = on; }

void GameInterface::setTimeRate(bool fast) {
    if (layer) layer->setFastSpeed(fast);
}

void GameInterface::toggleTimeRate() {
    if (layer) setTimeRate(!layer->isFastSpeed());
}

void GameInterface::resurrectHero(Hero*) {}

bool GameInterface::startNextWave() { return false; }

CardsStack* GameInterface::getCardStack(int) { return nullptr; }

CardsStack* GameInterface::getSkillStack(int) { return nullptr; }

void GameInterface::installTouchListener() {
    if (_touchListener) return;
    _touchListener = EventListenerTouchAllAtOnce::create();
    _touchListener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    _touchListener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    _touchListener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    _touchListener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void GameInterface::onHeroDestroyed(Unit*) {}

void GameInterface::onHeroDied(Unit*) {}

void GameInterface::onHeroRevived(Unit*) {}

HeroButton* GameInterface::getHeroButton(const std::string&) const { return nullptr; }

void GameInterface::onGearsChanged(int) {}

void GameInterface::onHeroButton(HeroButton*) {}

void GameInterface::onCardTap(UICard*) {}

void GameInterface::onCardDragBegan(UICard*, const Vec2&) {}

void GameInterface::onCardDragMoved(UICard*, const Vec2&) {}

void GameInterface::onCardDragEnded(UICard*, const Vec2&) {}

void GameInterface::prepareCard(CardData*) {}

void GameInterface::cancelSelectedCard() { selectedCard = nullptr; }

bool GameInterface::dropCard(CardData*, const Vec2&, bool) { return false; }

CardData* GameInterface::cardOf(UICard*) { return nullptr; }

void GameInterface::onTouchesBegan(const std::vector<Touch*>&, Event*) {}

void GameInterface::onTouchesMoved(const std::vector<Touch*>&, Event*) {}

void GameInterface::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!enabled || !layer) return;
    for (Touch* touch : touches) layer->onTap(touch->getLocation());
}

void GameInterface::buildDevMenu() {}

void GameInterface::onDevCommand(int) {}

} // namespace cocos2d
