/*
 * Turns text parameters into a one-shot kill: execute searches the board of the context unit and
 * sets the health of each accepted unit to zero. The name list is a whitelist, so an empty one, or
 * the default count of 0, makes the event do nothing. The search result lives in _scratch for one
 * execute only.
 */
#include "battle/events/EventDestroyTarget.h"

#include <cstdlib>

#include "2d/Action.h"
#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/ValueText.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

void EventDestroyTarget::setParam(const std::string& name, const std::string& value) {
    if (name == "allowunits") {
        _allowUnits.clear();
        if (!value.empty()) {
            for (const std::string& unit : split(value, ',')) _allowUnits.insert(unit);
        }
    } else if (name == "action") {
        _action = xmlLoader::buildAction(value);
    } else if (name == "gears") {
        _gears = strTo<int>(value);
    } else if (name == "count") {
        _count = strTo<int>(value);
    } else if (name == "radius") {
        _radius = strTo<float>(value);
    } else {
        EventBase::setParam(name, value);
    }
}

void EventDestroyTarget::execute(NodeExt* context) {
    auto* unit = dynamic_cast<Unit*>(context);
    if (!unit || !unit->getBoard() || _count <= 0 || _allowUnits.empty()) return;
    GameBoard* board = unit->getBoard();
    _scratch.clear();
    board->getUnitsInRadius(_radius, _scratch, unit->getPosition());
    int used = 0;
    for (const auto& target : _scratch) {
        if (used >= _count) break;
        // Skipped names do not use up the count: with count 2 and a search result of a, x, b,
        // where x is not listed, both a and b are killed.
        if (_allowUnits.count(target->getName()) == 0) continue;
        ++used;
        target->setHealth(0);
        if (_action && board->getView()) board->getView()->addMapEffect(target->getPosition(), 0, _action.get());
        if (_gears >= 1) ScoreCounter::shared().addScore(kScoreGears, _gears, false);
    }
    _scratch.clear();
}

} // namespace cocos2d
