/*
 * Passes the stored description to the board's view with the context unit as both shooter and
 * target; without a unit, a board or a view it does nothing.
 */
#include "battle/events/EventCreateEffect.h"

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"

namespace cocos2d {

void EventCreateEffect::setParam(const std::string& name, const std::string& value) {
    if (name == "description") _description = value;
    else EventBase::setParam(name, value);
}

void EventCreateEffect::execute(NodeExt* context) {
    auto* unit = dynamic_cast<Unit*>(context);
    if (!unit || !unit->getBoard() || !unit->getBoard()->getView()) return;
    unit->getBoard()->getView()->addShootEffects(unit, unit, _description);
}

} // namespace cocos2d
