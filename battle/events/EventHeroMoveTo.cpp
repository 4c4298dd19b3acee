#include "battle/events/EventHeroMoveTo.h"

#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battlescreen/GameScene.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventHeroMoveTo::setParam(const std::string& name, const std::string& value) {
    if (name == "hero" || name == "target") _hero = value;
    else if (name == "to") _to = strTo<Point>(value);
    else EventBase::setParam(name, value);
}

void EventHeroMoveTo::execute(NodeExt*) {
    auto* scene = dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene());
    if (!scene || !scene->getBoard()) return;
    for (const auto& hero : scene->getBoard()->getHeroes()) {
        if (hero->getName() == _hero) {
            hero->moveTo(_to);
            return;
        }
    }
}

} // namespace cocos2d
