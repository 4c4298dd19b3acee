#include "battle/units/UnitSkill.h"

namespace cocos2d {

void UnitSkill::onDamage(float) {}

void UnitSkill::stop() {}

} // namespace cocos2d
