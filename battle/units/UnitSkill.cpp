#include "battle/units/UnitSkill.h"

#include "battle/BattleXml.h"

namespace cocos2d {

void UnitSkill::onDamage(float) {}

void UnitSkill::stop() {}

bool UnitSkill::load(const pugi::xml_node& xml, Unit* owner) {
    _owner = owner;
    _onlyState = xml.attribute("onlystate").as_string();
    _unitSkill = xml.attribute("unitskill").as_string();
    _unitSkillLevel = battlexml::getInt(xml, "unitskilllevel", 0);
    return _owner != nullptr;
}

} // namespace cocos2d
