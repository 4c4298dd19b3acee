/*
 * Makes one unit per name in "units" and returns those that came to be. The unit type picks the
 * way: creeps go on the parent's route and copy its values, landing units go to points of a ring
 * around it, and other types make nothing. execute() drops the returned list; callers that need
 * the units use createUnits() directly.
 */
#include "battle/events/EventCreateUnit.h"

#include <cmath>

#include "battle/GameBoard.h"
#include "battle/units/Bullet.h"
#include "battle/units/Unit.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventCreateUnit::setParam(const std::string& name, const std::string& value) {
    if (name == "units") {
        // A second "units" replaces the first list instead of adding to it.
        _units.clear();
        if (!value.empty()) split(_units, value, ',');
    } else if (name == "radius") {
        _radius = strTo<float>(value);
    } else if (name == "lifetime") {
        _lifetime = strTo<float>(value);
    } else if (name == "unittype") {
        _unitType = strToUnitType(value);
    } else if (name == "copyeffects") {
        _copyEffects = strTo<bool>(value);
    } else {
        EventBase::setParam(name, value);
    }
}

void EventCreateUnit::execute(NodeExt* context) { createUnits(context); }

std::vector<IntrusivePtr<Unit>> EventCreateUnit::createUnits(NodeExt* context) {
    std::vector<IntrusivePtr<Unit>> made;
    auto* parent = dynamic_cast<Unit*>(context);
    const int n = static_cast<int>(_units.size());
    if (!parent || n == 0) return made;
    GameBoard* board = parent->getBoard();
    if (!board) return made;
    const float pi = 3.14159265f;
    // Turns the whole ring by a random angle of up to one gap either way: for four units a draw of
    // 0 gives -90 degrees and 32767 gives +90. The division is in whole degrees, so seven units
    // use 51.
    const float start = static_cast<float>(360 / n) * (2.0f * compat::rand() / 32767.0f - 1) * pi / 180.0f;
    const float step = 2 * pi / n;
    for (int i = 0; i < n; ++i) {
        // Only landing units use this point.
        const Vec2 point = parent->getPosition() +
                           Vec2(std::cos(i * step + start) * _radius, std::sin(i * step + start) * _radius);
        IntrusivePtr<Unit> unit;
        if (_unitType == Unit::kTypeCreep) {
            unit = board->createUnitOnRoute(_units[i], parent->getMover().getRoute());
            if (unit) {
                unit->setCost(parent->getCost());
                unit->setHealthRate(parent->getHealthRate());
                unit->setRouteIndex(parent->getRouteIndex());
                unit->setRouteSubType(parent->getRouteSubType());
                unit->getMover().setSecondIndex(parent->getMover().getIndex());
                // The creep is at its route's start here; it hurries or lingers once walking.
                unit->setCatchUpRoute(true);
            }
        } else if (_unitType == Unit::kTypeDesant || _unitType == Unit::kTypeUnstoppable) {
            unit = board->createUnits(_units[i], point, 999.0f, 0);
        }
        // A name that gave no unit is passed over, so the result may be shorter than the names and
        // must not be matched to them by index.
        if (!unit) continue;
        // The values only: the running effects and the owner stay the new unit's own.
        if (_copyEffects) Bullet::copyDamageValues(parent, unit.get());
        made.push_back(unit);
    }
    return made;
}

} // namespace cocos2d
