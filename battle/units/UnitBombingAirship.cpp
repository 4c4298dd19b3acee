#include "battle/units/UnitBombingAirship.h"

namespace cocos2d {

IntrusivePtr<UnitBombingAirship> UnitBombingAirship::create() { return make<UnitBombingAirship>(); }

UnitBombingAirship::~UnitBombingAirship() = default;

void UnitBombingAirship::update(float dt) {
    Unit::update(dt);
    if (getCurrentStateId() != kStateMove || _targets.empty()) return;
    // Kept while no target is under the airship: the next one is bombed on the first frame.
    _bombTimer -= dt;
    if (_bombTimer <= 0) {
        fire(0);
        _bombTimer = getReadyFireDelay();
    }
}

} // namespace cocos2d
