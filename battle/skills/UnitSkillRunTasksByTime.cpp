/*
 * Counts time only while the owner is in a permitted state or a stop window is open, and fires the
 * event list when the timer passes the frequence. Without a stop, execute and finish run back to
 * back in one update; with one, the table's stepWindow decides when each runs.
 */
#include "battle/skills/UnitSkillRunTasksByTime.h"

#include "battle/BattleXml.h"
#include "battle/units/Unit.h"

namespace cocos2d {

IntrusivePtr<UnitSkillRunTasksByTime> UnitSkillRunTasksByTime::create() { return makeIntrusive<UnitSkillRunTasksByTime>(); }

bool UnitSkillRunTasksByTime::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _frequence = battlexml::getFloat(xml, "frequence", 0);
    _table.load(xml, false);
    return true;
}

void UnitSkillRunTasksByTime::update(float dt, Unit*) {
    if (!isActive() && !ownerStateIn(_table.onlyStates)) return;
    _timer += dt;
    if (!_table.stopUnit) {
        // Time past the mark is carried over: a frequence of 2 reached at 2.1 leaves 0.1 towards
        // the next run.
        if (_timer > _frequence) {
            _timer -= _frequence;
            execute();
            finish();
        }
        return;
    }
    if (_timer <= _frequence) return;
    if (_table.stepWindow(dt, [this] { execute(); })) {
        finish();
        _timer = 0;
    }
}

bool UnitSkillRunTasksByTime::isActive() const {
    return _table.waitExecution && _timer > _frequence && _table.stopDuration >= _table.stopTimer;
}

void UnitSkillRunTasksByTime::execute() {
    if (_table.count == 0) return;
    --_table.count;
    executeEvents(_table.eventList, _owner);
    if (_table.stopUnit && _owner) {
        // Remembered so that finish walks on only an owner that was walking.
        _stoppedUnit = _owner->getCurrentStateId() == MachineUnit::kStateMove;
        // Queued only: the active skill holds the unit until the window ends.
        if (_stoppedUnit) _owner->stop();
    }
}

void UnitSkillRunTasksByTime::finish() {
    if (_stoppedUnit && _owner) _owner->move();
    executeEvents(_table.eventListOnStop, _owner);
}

} // namespace cocos2d
