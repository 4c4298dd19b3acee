/*
 * Reads a rate, 1 when the description gives none, and a parameter name, and keeps both for
 * callers to query; nothing happens over time.
 */
#include "battle/skills/UnitSkillRateParameter.h"

#include "battle/BattleXml.h"

namespace cocos2d {

IntrusivePtr<UnitSkillRateParameter> UnitSkillRateParameter::create() { return makeIntrusive<UnitSkillRateParameter>(); }

bool UnitSkillRateParameter::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _rate = battlexml::getFloat(xml, "rate", 1.0f);
    _parameter = xml.attribute("parameter").as_string();
    return true;
}

} // namespace cocos2d
