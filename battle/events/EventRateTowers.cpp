/*
 * Scales the fire delay of towers within a radius, once per execute, and keeps no record of which
 * towers it touched. Undoing it therefore takes a second event with the same rate, "inverted" set
 * and the same towers in range.
 */
#include "battle/events/EventRateTowers.h"

#include "2d/Action.h"
#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventRateTowers::setParam(const std::string& name, const std::string& value) {
    if (name == "rate") _rate = strTo<float>(value);
    else if (name == "radius") _radius = strTo<float>(value);
    else if (name == "inverted") _inverted = strTo<bool>(value);
    else if (name == "property") _property = value;
    else if (name == "action") _action = xmlLoader::buildAction(value);
    else EventBase::setParam(name, value);
}

void EventRateTowers::execute(NodeExt* context) {
    auto* unit = dynamic_cast<Unit*>(context);
    if (!unit || !unit->getBoard()) return;
    GameBoard* board = unit->getBoard();
    _scratch.clear();
    board->getUnitsInRadius(_radius, _scratch, unit->getPosition());
    for (const auto& tower : _scratch) {
        if (tower.get() == unit || tower->getUnitType() != Unit::kTypeTower) continue;
        if (_action && board->getView()) board->getView()->addMapEffect(tower->getPosition(), 9999, _action.get());
        if (_property == "rate") {
            // The rate acts on the delay, so below 1 it means faster fire: a delay of 2 at rate
            // 0.5 becomes 1, and the inverted event gives 1 / 0.5 = 2 again.
            const float delay = tower->getReadyFireDelay();
            // Only the time between shots: the animations keep their timing.
            tower->setReadyFireDelay(_inverted ? delay / _rate : delay * _rate);
        }
    }
    _scratch.clear();
}

} // namespace cocos2d
