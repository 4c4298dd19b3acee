/*
 * Heals in cycles driven by two timers. _timer waits out the pause and, once past _frequence,
 * keeps the window branch open while _windowTimer measures the window. The healing itself happens
 * once, on the window's first frame; at the end both timers return to zero together, since either
 * one left running would upset the next cycle.
 */
#include "battle/skills/UnitSkillMedic.h"

#include <algorithm>

#include "battle/BattleView.h"
#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"

namespace cocos2d {

IntrusivePtr<UnitSkillMedic> UnitSkillMedic::create() { return makeIntrusive<UnitSkillMedic>(); }

bool UnitSkillMedic::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _radius = battlexml::getFloat(xml, "radius", 0);
    _frequence = battlexml::getFloat(xml, "frequence", 0);
    _heal = battlexml::getFloat(xml, "health", 0);
    _duration = battlexml::getFloat(xml, "duration", 0);
    _effectDescription = xml.attribute("effect_description").as_string();
    _maxTargets = battlexml::getInt(xml, "maxtargets", 0);
    loadStateSet(xml, "units", _units);
    return true;
}

void UnitSkillMedic::update(float dt, Unit*) {
    _timer += dt;
    if (_timer <= _frequence) return;
    if (_windowTimer < 0.001f) startHealing();
    if (_windowTimer >= _duration) {
        stopHealing();
        _timer = 0;
        _windowTimer = 0;
    } else {
        _windowTimer += dt;
    }
}

void UnitSkillMedic::startHealing() {
    if (!_owner || !_owner->getBoard()) return;
    GameBoard* board = _owner->getBoard();
    _scratch.clear();
    board->getUnitsInRadius(_radius, _scratch, _owner->getPosition());
    int remaining = _maxTargets;
    bool healedAny = false;
    for (const auto& unit : _scratch) {
        // An empty name list accepts every creep.
        if (!_units.empty() && _units.count(unit->getName()) == 0) continue;
        if (unit->getUnitType() != Unit::kTypeCreep) continue;
        if (unit->getHealth() < unit->getFullHealth()) {
            // Capped at full health: 95 of 100 with a heal of 10 ends at 100.
            unit->setHealth(std::min(unit->getHealth() + _heal, unit->getFullHealth()));
            if (board->getView()) board->getView()->addShootEffects(_owner, unit.get(), _effectDescription);
            // Only a creep that was really healed uses up a target: with a limit of 2, unhurt
            // creeps met first do not count.
            --remaining;
            healedAny = true;
        }
        if (remaining == 0) break;
    }
    _scratch.clear();
    // When nobody needed healing the owner is not stopped and isActive stays false, though the
    // window still runs its length.
    if (healedAny) {
        _healing = true;
        // Queued only: the active skill holds the owner through the window.
        _owner->stop();
        _owner->runEvent("on_healing");
    }
}

void UnitSkillMedic::stopHealing() {
    _healing = false;
    if (_owner) _owner->move();
}

} // namespace cocos2d
