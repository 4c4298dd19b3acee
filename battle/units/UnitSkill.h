#pragma once
// What a unit asks of its skills: told of damage taken, stopped when the unit dies.
#include "base/Ref.h"

namespace cocos2d {

class UnitSkill : public Ref {
public:
    ~UnitSkill() override = default;
    virtual void onDamage(float amount);
    virtual void stop();
};

} // namespace cocos2d
