#include "battle/units/UnitSkill.h"

namespace cocos2d {

void UnitSkill::onDamage(float) {}

void UnitSkill::stop() {}

void UnitSkill::update(float, Unit*) {}

} // namespace cocos2d
