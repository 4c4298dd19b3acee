/*
 * Alternates between a pause and a rage, timed by a single _timer that restarts at each change.
 * startRage multiplies the speed and damage of nearby units of the owner's type and notes their
 * ids; stopRage finds those still on the board and multiplies by the reciprocals. The rates must
 * stay the same between the two, or the units would not return to their former values.
 */
#include "battle/skills/UnitSkillRage.h"

#include <algorithm>

#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

IntrusivePtr<UnitSkillRage> UnitSkillRage::create() { return makeIntrusive<UnitSkillRage>(); }

bool UnitSkillRage::load(const pugi::xml_node& xml, Unit* owner) {
    _radius = battlexml::getFloat(xml, "radius", 0);
    _frequence = battlexml::getFloat(xml, "frequence", 0);
    _duration = battlexml::getFloat(xml, "duration", 0);
    _rageRate = battlexml::getFloat(xml, "rageRate", 0);
    _velocityRate = battlexml::getFloat(xml, "velocityRate", 0);
    _maxTargets = static_cast<int>(battlexml::getFloat(xml, "maxtargets", 0));
    // The rage's end divides by both rates: one that is not above 0 could never be taken back.
    for (float* rate : {&_rageRate, &_velocityRate}) {
        // An absent attribute reads as 0 and so also ends up as 1, which leaves the values it
        // scales unchanged.
        if (*rate > 0) continue;
        logMessage("rage skill: rate %g refused, 1 used", *rate);
        *rate = 1.0f;
    }
    UnitSkill::load(xml, owner);
    return true;
}

void UnitSkillRage::update(float dt, Unit*) {
    _timer += dt;
    if (_raging) {
        if (_timer >= _duration) {
            _timer = 0;
            stopRage();
        }
    } else if (_timer > _frequence) {
        _timer = 0;
        startRage();
    }
}

// Ends a running rage early, taking the scaling back; without a rage it does nothing.
void UnitSkillRage::stop() {
    if (_raging) stopRage();
}

// Serves both directions: with a rate of 2 a damage of 10 becomes 20, and the later call with 1 /
// 2 makes it 10 again. Values are changed in place, so each scaling needs exactly one matching
// reversal.
void UnitSkillRage::scale(Unit* unit, float rate, float velocityRate) {
    // The speed factor survives the per-frame slowdown step; the mover's speed changes now too.
    unit->setVelocityFactor(unit->getVelocityFactor() * velocityRate);
    Mover& mover = unit->getMover();
    mover.setVelocity(mover.getVelocity() * velocityRate);
    UnitDamageParams& params = unit->getDamageParams();
    params.damageL *= rate;
    params.damageR *= rate;
    for (int kind : {UnitDamageParams::kFire, UnitDamageParams::kIce, UnitDamageParams::kElectro, UnitDamageParams::kPoison}) {
        params.params[kind].rateL *= rate;
        params.params[kind].rateR *= rate;
    }
}

void UnitSkillRage::startRage() {
    _raging = true;
    if (!_owner) return;
    GameBoard* board = _owner->getBoard();
    if (board) {
        _scratch.clear();
        board->getUnitsInRadius(_radius, _scratch, _owner->getPosition());
        int n = 0;
        for (const auto& unit : _scratch) {
            if (unit->getUnitType() != _owner->getUnitType()) continue;
            if (n > _maxTargets) break;
            ++n;
            // Ids are kept instead of pointers because a unit may leave the board before the rage
            // ends.
            _targetIds.push_back(unit->_ID);
            scale(unit.get(), _rageRate, _velocityRate);
            unit->runEvent("on_rage");
        }
        _scratch.clear();
    }
    _owner->runEvent("on_rage_initiator");
    _owner->runEvent("on_rage_initiator_rand" + toStr(compat::rand() % 3));
}

void UnitSkillRage::stopRage() {
    _raging = false;
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (board && !_targetIds.empty()) {
        // In the order of the rage, each id once: look every board unit up among the ids.
        std::vector<Unit*> found(_targetIds.size(), nullptr);
        std::vector<std::pair<unsigned int, size_t>> order;
        order.reserve(_targetIds.size());
        for (size_t i = 0; i < _targetIds.size(); ++i) order.emplace_back(_targetIds[i], i);
        // Sorted for the binary search, with each id's place in the rage kept beside it. Ids 7, 3,
        // 5 become (3,1), (5,2), (7,0), so board unit 3 lands in found[1].
        std::sort(order.begin(), order.end());
        for (const auto& unit : board->getUnits()) {
            // Index 0 makes the smallest possible pair for this id, so the search cannot step past
            // its entry.
            auto it = std::lower_bound(order.begin(), order.end(), std::make_pair(unit->_ID, size_t(0)));
            if (it != order.end() && it->first == unit->_ID) found[it->second] = unit.get();
        }
        for (Unit* unit : found) {
            if (!unit) continue;  // it has left the board
            scale(unit, 1.0f / _rageRate, 1.0f / _velocityRate);
            unit->runEvent("on_rage_stop");
        }
    }
    // Emptied so that the next rage's end does not scale these units back a second time.
    _targetIds.clear();
}

} // namespace cocos2d
