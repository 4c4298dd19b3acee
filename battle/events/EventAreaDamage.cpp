/*
 * Lends the context unit the event's radius, sector and type for one damage call on its board,
 * then gives the unit its own values back. A context that is no unit, or has no board, is left
 * alone.
 */
#include "battle/events/EventAreaDamage.h"

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventAreaDamage::setParam(const std::string& name, const std::string& value) {
    if (name == "radius") _radius = strTo<float>(value);
    else if (name == "sector") _sector = strTo<float>(value);
    else if (name == "asunittype") _asUnitType = strToUnitType(value);
    else EventBase::setParam(name, value);
}

void EventAreaDamage::execute(NodeExt* context) {
    auto* unit = dynamic_cast<Unit*>(context);
    if (!unit || !unit->getBoard()) return;
    // Kept first, because damageBySector gets only the unit: the event's values can reach it in no
    // other way.
    const float radius = unit->getRadius();
    const float sector = unit->getSectorAngle();
    const int type = unit->getUnitType();
    unit->setRadius(_radius);
    unit->setSectorAngle(_sector);
    unit->setUnitType(_asUnitType);
    unit->getBoard()->damageBySector(unit, false);
    unit->setRadius(radius);
    unit->setSectorAngle(sector);
    unit->setUnitType(type);
}

} // namespace cocos2d
