#include "battle/skills/UnitSkillRunTasksByTime.h"

#include "battle/BattleXml.h"
#include "battle/units/Unit.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

namespace {

void loadEventList(const pugi::xml_node& xml, EventList& out) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        IntrusivePtr<EventBase> event = xmlLoader::loadEvent(child);
        if (event) out.push_back(event);
    }
}

} // namespace

IntrusivePtr<UnitSkillRunTasksByTime> UnitSkillRunTasksByTime::create() { return makeIntrusive<UnitSkillRunTasksByTime>(); }

bool UnitSkillRunTasksByTime::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _frequence = battlexml::getFloat(xml, "frequence", 0);
    _stopUnit = battlexml::getFlag(xml, "stopunit", false);
    _stopDuration = battlexml::getFloat(xml, "stopduration", 0);
    _waitExecution = battlexml::getFlag(xml, "waitexecution", true);
    _count = battlexml::getInt(xml, "count", -1);
    const std::string states = xml.attribute("onlystates").as_string();
    if (!states.empty()) {
        for (const std::string& name : split(states, ',')) _onlyStates.insert(name);
    }
    loadEventList(xml.child("eventlist"), _eventList);
    loadEventList(xml.child("eventlistonstop"), _eventListOnStop);
    return true;
}

bool UnitSkillRunTasksByTime::inStates() const {
    if (_onlyStates.empty()) return true;
    const FiniteState::State* state = _owner ? _owner->getCurrentState() : nullptr;
    return state && _onlyStates.count(state->getName()) > 0;
}

void UnitSkillRunTasksByTime::update(float dt, Unit*) {
    if (!isActive() && !inStates()) return;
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
