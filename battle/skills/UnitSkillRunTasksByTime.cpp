#include "battle/skills/UnitSkillRunTasksByTime.h"

#include "battle/BattleXml.h"
#include "battle/units/Unit.h"

namespace cocos2d {

IntrusivePtr<UnitSkillRunTasksByTime> UnitSkillRunTasksByTime::create() { return makeIntrusive<UnitSkillRunTasksByTime>(); }

bool UnitSkillRunTasksByTime::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _frequence = battlexml::getFloat(xml, "frequence", 0);
    _stopUnit = battlexml::getFlag(xml, "stopunit", false);
    _stopDuration = battlexml::getFloat(xml, "stopduration", 0);
    _waitExecution = battlexml::getFlag(xml, "waitexecution", true);
    _count = battlexml::getInt(xml, "count", -1);
    loadStateSet(xml, "onlystates", _onlyStates);
    loadEventList(xml.child("eventlist"), _eventList);
    loadEventList(xml.child("eventlistonstop"), _eventListOnStop);
    return true;
}

void UnitSkillRunTasksByTime::update(float dt, Unit*) {
    if (!isActive() && !ownerStateIn(_onlyStates)) return;
    _timer += dt;
    if (!_stopUnit) {
        if (_timer > _frequence) {
            _timer -= _frequence;
            execute();
            finish();
        }
        return;
    }
    if (_timer <= _frequence) return;
    if (_stopTimer < 0.001f) execute();
    if (_stopTimer >= _stopDuration) {
        finish();
        _timer = 0;
        _stopTimer = 0;
    } else {
        _stopTimer += dt;
    }
}

bool UnitSkillRunTasksByTime::isActive() const {
    return _waitExecution && _timer > _frequence && _stopDuration >= _stopTimer;
}

void UnitSkillRunTasksByTime::execute() {
    if (_count == 0) return;
    --_count;
    executeEvents(_eventList, _owner);
    if (_stopUnit && _owner) {
        _stoppedUnit = _owner->getCurrentStateId() == MachineUnit::kStateMove;
        // Queued only: the active skill holds the unit until the window ends.
        if (_stoppedUnit) _owner->stop();
    }
}

void UnitSkillRunTasksByTime::finish() {
    if (_stoppedUnit && _owner) _owner->move();
    executeEvents(_eventListOnStop, _owner);
}

} // namespace cocos2d
