#pragma once
// A road mover that rams the creeps on its way: each creep it touches is hit once, and it runs
// its "timer" event list every 0.3 s while it moves.
#include <set>

#include "battle/units/UnitRoadMover.h"

namespace cocos2d {

class UnitCharger : public UnitRoadMover {
public:
    static IntrusivePtr<UnitCharger> create();
    ~UnitCharger() override;

    void update(float dt) override;

    bool hasStruck(const Unit* unit) const { return _struck.count(unit->_ID) != 0; }
    float getTimer() const { return _timerLeft; }

private:
    // The engine's unique ids: a creep once hit is never hit again, and a new one made where a
    // dead one lay in memory is not mistaken for it.
    std::set<unsigned int> _struck;
    float _timerLeft = 0.3f;
};

} // namespace cocos2d
