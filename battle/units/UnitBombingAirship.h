#pragma once
// A road mover that drops bombs on its targets at its fire delay while it flies.
#include "battle/units/UnitRoadMover.h"

namespace cocos2d {

class UnitBombingAirship : public UnitRoadMover {
public:
    static IntrusivePtr<UnitBombingAirship> create();
    ~UnitBombingAirship() override;

    void update(float dt) override;

    float getBombTimer() const { return _bombTimer; }

private:
    float _bombTimer = 0;
};

} // namespace cocos2d
