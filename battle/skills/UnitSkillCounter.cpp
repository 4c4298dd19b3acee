/*
 * Alternates between a waiting and an active phase, with update counting seconds and onDamage
 * counting hits. Each phase has its own pair of blocks, and only the pair of the current phase is
 * counted. A block whose attribute is absent is ignored, so a phase with neither attribute does
 * not end by itself.
 */
#include "battle/skills/UnitSkillCounter.h"

#include <type_traits>

#include "battle/BattleXml.h"
#include "battle/units/Unit.h"

namespace cocos2d {

IntrusivePtr<UnitSkillCounter> UnitSkillCounter::create() { return makeIntrusive<UnitSkillCounter>(); }

template <class T>
void UnitSkillCounter::readBlock(const pugi::xml_node& xml, const char* name, Block<T>& block) {
    if (!xml.attribute(name)) return;
    block.given = true;
    if constexpr (std::is_integral<T>::value) {
        block.limit = battlexml::getInt(xml, name);
    } else {
        block.limit = battlexml::getFloat(xml, name);
    }
    block.left = block.limit;
}

bool UnitSkillCounter::load(const pugi::xml_node& xml, Unit* owner) {
    if (!UnitSkill::load(xml, owner)) return false;
    readBlock(xml, "damage", _damage);
    readBlock(xml, "time", _time);
    readBlock(xml, "damageactive", _damageActive);
    readBlock(xml, "timeactive", _timeActive);
    _type = xml.attribute("skilltype").as_string();
    _value = battlexml::getFloat(xml, "skillvalue", 0);
    return true;
}

void UnitSkillCounter::update(float dt, Unit*) {
    Block<float>& block = _active ? _timeActive : _time;
    if (!block.given) return;
    block.left -= dt;
    if (block.left > 0) return;
    block.left = block.limit;
    switchPhase();
}

void UnitSkillCounter::onDamage(float) {
    Block<int>& block = _active ? _damageActive : _damage;
    if (!block.given) return;
    // A hit counts as one whatever its damage: a limit of 3 switches the phase on the third hit.
    block.left -= 1;
    if (block.left > 0) return;
    block.left = block.limit;
    switchPhase();
}

void UnitSkillCounter::switchPhase() {
    if (_active) {
        // The caller refilled only the block that ran out. The other may be partly used, so both
        // are refilled for the next active phase.
        _damageActive.left = _damageActive.limit;
        _timeActive.left = _timeActive.limit;
        _active = false;
        if (_owner) _owner->onSkillDeactivated(this);
    } else {
        _active = true;
        if (_owner) _owner->onSkillActivated(this);
    }
}

} // namespace cocos2d
