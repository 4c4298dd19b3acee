/*
 * Gives concrete skills their common part: load() stores the owner and shared attributes,
 * loadStateSet() fills name sets, and ownerStateIn() tests the owner's current state against such
 * a set.
 */
#include "battle/units/UnitSkill.h"

#include "battle/BattleXml.h"
#include "battle/units/Unit.h"
#include "framework/loader/ValueText.h"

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

void UnitSkill::loadStateSet(const pugi::xml_node& xml, const char* name, std::set<std::string>& out) {
    const std::string states = xml.attribute(name).as_string();
    if (states.empty()) return;
    // Adds to what the set already holds; duplicates collapse.
    for (const std::string& state : split(states, ',')) out.insert(state);
}

bool UnitSkill::ownerStateIn(const std::set<std::string>& states) const {
    if (states.empty()) return true;
    const FiniteState::State* state = _owner ? _owner->getCurrentState() : nullptr;
    // Without an owner or a current state, a non-empty set never matches.
    return state && states.count(state->getName()) > 0;
}

} // namespace cocos2d
