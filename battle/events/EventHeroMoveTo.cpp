/*
 * Finds a hero by name on the board of the running scene and orders it to a stored point; the
 * context plays no part. Nothing happens when the scene hosts no board or no hero matches, and
 * only the first match moves.
 */
#include "battle/events/EventHeroMoveTo.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "battle/BoardHost.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventHeroMoveTo::setParam(const std::string& name, const std::string& value) {
    if (name == "hero" || name == "target") _hero = value;
    else if (name == "to") _to = strTo<Point>(value);
    else EventBase::setParam(name, value);
}

void EventHeroMoveTo::execute(NodeExt*) {
    auto* host = dynamic_cast<BoardHost*>(Director::getInstance()->getRunningScene());
    GameBoard* board = host ? host->getHostedBoard() : nullptr;
    if (!board) return;
    for (const auto& hero : board->getHeroes()) {
        if (hero->getName() == _hero) {
            hero->moveTo(_to);
            return;
        }
    }
}

} // namespace cocos2d
