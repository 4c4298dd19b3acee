#include "battle/units/UnitCharger.h"

#include "battle/GameBoard.h"

namespace cocos2d {

IntrusivePtr<UnitCharger> UnitCharger::create() { return make<UnitCharger>(); }

UnitCharger::~UnitCharger() = default;

void UnitCharger::update(float dt) {
    Unit::update(dt);
    if (getCurrentStateId() != kStateMove) return;
    _timerLeft += dt;
    if (_timerLeft > 0.3f) {
        _timerLeft -= 0.3f;
        runEvent("timer");
    }
    if (!_board) return;
    const std::vector<IntrusivePtr<Unit>>& units = _board->getUnits();
    // By index: a hit may kill and the board may add units meanwhile (they wait in its pending list).
    for (size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units[i].get();
        if (unit == this || unit->getUnitType() != kTypeCreep || _struck.count(unit->_ID)) continue;
        const float reach = unit->getPhysicsBodyRadius() + getPhysicsBodyRadius() + getRadius();
        if (reach > getPosition().distance(unit->getPosition())) {
            IntrusivePtr<Unit> hold(unit);
            hit(unit);
            _struck.insert(unit->_ID);
        }
    }
}

} // namespace cocos2d
