/*
 * Runs a unit's behaviour as a loop of timers and events. build creates the states with their
 * actions, loadParams fills in the durations, and updateState works on the current state, mostly
 * by counting down the one timer that the states share. An expired timer does not switch the
 * state: it queues an event, and the loaded transitions decide where that leads when the queue is
 * next processed. build has to come before loading, since transitions are matched to states and
 * events by name.
 */
#include "battle/units/MachineUnit.h"

#include <cstdlib>

#include "framework/loader/ValueText.h"

namespace cocos2d {

void MachineUnit::build() {
    struct StateRow {
        int id;
        const char* name;
        void (MachineUnit::*enter)();
        void (MachineUnit::*leave)();
    };
    // Created in this order; the ids are what the rest of the battle queues and compares.
    const StateRow states[] = {
        {kStateSleep, "sleep", &MachineUnit::enterSleep, nullptr},
        {kStateEnter, "enter", &MachineUnit::enterEnter, nullptr},
        {kStateCocking, "cocking", &MachineUnit::enterCocking, nullptr},
        {kStateRelaxation, "relaxation", &MachineUnit::enterRelaxation, nullptr},
        {kStateReadyFire, "readyfire", &MachineUnit::enterReadyFire, nullptr},
        {kStateCharging, "charging", &MachineUnit::enterCharging, nullptr},
        {kStateWaitTarget, "waittarget", &MachineUnit::enterWaitTarget, &MachineUnit::leaveWaitTarget},
        {kStateMove, "move", &MachineUnit::enterMove, nullptr},
        {kStateStop, "stop", &MachineUnit::enterStop, nullptr},
        {kStateDeath, "death", &MachineUnit::enterDeath, &MachineUnit::leaveDeath},
    };
    for (const StateRow& row : states) {
        FiniteState::State* state = addState(row.id);
        state->setName(row.name);
        state->addOnActivate(this, row.enter);
        if (row.leave) state->addOnDeactivate(this, row.leave);
    }
    // The order must match EventId, because the name at index i gets the id i + 1: "seetarget"
    // becomes 1 and "die" becomes 9. Slot 0 of the table stays empty.
    const char* events[] = {"seetarget", "ready", "charge", "notarget", "relax", "sleep", "move", "stop", "die"};
    for (int i = 0; i < 9; ++i) {
        _events[i + 1] = addEvent(i + 1);
        _events[i + 1]->name = events[i];
    }
    // The queue's two buffers take their room now rather than at a unit's first events in the
    // battle. With no state current yet, the machine drops what it processes: nothing runs.
    if (!getCurrentState()) {
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kQueueRoom; ++i) pushEvent(kEventStop);
            process();
        }
    }
}

// An attribute that is absent leaves its field as it was. A charge volume also fills the current
// charges, so the unit starts with a full load; with a volume of 0 the ready-fire state asks for a
// charge without firing a shot.
void MachineUnit::loadParams(const pugi::xml_node& xml) {
    pugi::xml_node readyfire = xml.child("state_readyfire");
    if (pugi::xml_attribute volume = readyfire.attribute("charge_volume")) {
        _chargeVolume = static_cast<int>(std::strtol(volume.as_string(), nullptr, 10));
        _chargesLeft = _chargeVolume;
    }
    // pugixml's flag: the text begins with '1', 't', 'T', 'y' or 'Y'.
    if (pugi::xml_attribute have = readyfire.attribute("havetarget")) _haveTarget = have.as_bool();
    if (pugi::xml_attribute delay = readyfire.attribute("delay")) _readyFireDelay = strTo<float>(delay.as_string());

    struct DurationRow {
        const char* element;
        float* field;
    };
    const DurationRow durations[] = {
        {"state_waittarget", &_waitTargetDuration}, {"state_cocking", &_cockingDuration},
        {"state_charging", &_chargingDuration},     {"state_relaxation", &_relaxationDuration},
        {"state_death", &_deathDuration},           {"state_enter", &_enterDuration},
    };
    for (const DurationRow& row : durations) {
        if (pugi::xml_attribute duration = xml.child(row.element).attribute("duration"))
            *row.field = strTo<float>(duration.as_string());
    }
}

void MachineUnit::setTarget(Unit* target) {
    // Stored before the event is processed, so actions that run during the change of state already
    // see the new target. The pointer is plain and does not keep the unit alive.
    _target = target;
    pushAndProcess(target ? kEventSeeTarget : kEventNoTarget);
}

void MachineUnit::pushAndProcess(int eventId) {
    // The shortcut holds only for an empty queue: an event already waiting could change the state
    // first, and then this one might have a transition after all.
    if (getQueueSize() == 0) {
        // The board sets every unit's targets every frame: most of these events lead nowhere.
        const FiniteState::EventRecord* event =
            eventId > 0 && eventId < kEventSlots && _events[eventId] ? _events[eventId] : getEvent(eventId);
        const FiniteState::State* current = getCurrentState();
        if (!event || !current || current->getTransition(*event) == -1) return;
    }
    pushEvent(eventId);
    process();
}

void MachineUnit::fire(int) {}

void MachineUnit::move() {
    pushEvent(kEventMove);
    process();
}

void MachineUnit::stop() { pushEvent(kEventStop); }

void MachineUnit::enterEnter() {
    _timer = _enterDuration;
    onEnterEnter();
}

void MachineUnit::enterSleep() {
    _timer = 0;
    onSleep();
}

void MachineUnit::enterCocking() {
    _timer = _cockingDuration;
    onCocking(_cockingDuration);
}

void MachineUnit::enterRelaxation() {
    _timer = _relaxationDuration;
    onRelaxation(_relaxationDuration);
}

void MachineUnit::enterReadyFire() {
    // Zero instead of the delay, so the first shot needs no wait; the delay applies between shots.
    _timer = 0;
    onReadyFire(_readyFireDelay);
}

void MachineUnit::enterCharging() {
    _timer = _chargingDuration;
    onCharging(_chargingDuration);
}

void MachineUnit::enterWaitTarget() {
    _timer = _waitTargetDuration;
    onWaitTarget(_waitTargetDuration);
}

void MachineUnit::leaveWaitTarget() { onWaitTargetFinish(); }

// Move and stop leave the timer alone, since their per-frame actions in updateState do not read
// it.
void MachineUnit::enterMove() { onMove(); }

void MachineUnit::enterStop() { onStop(); }

void MachineUnit::enterDeath() {
    _timer = _deathDuration;
    onDeath();
}

void MachineUnit::leaveDeath() { onDeathFinish(); }

// A timed state whose timer has run out queues its event again on each call until the state is
// left. Where a state has a per-frame hook, it runs after the countdown but before the test, so it
// still gets the last frame.
void MachineUnit::updateState(float dt) {
    switch (getCurrentStateId()) {
    case kStateEnter:
        _timer -= dt;
        onEnterUpdate(dt);
        if (_timer <= 0) pushEvent(kEventStop);
        break;
    case kStateCocking:
        _timer -= dt;
        if (_timer <= 0) pushEvent(kEventReady);
        break;
    case kStateRelaxation:
        _timer -= dt;
        if (_timer <= 0) pushEvent(kEventSleep);
        break;
    case kStateReadyFire:
        updateReadyFire(dt);
        break;
    case kStateCharging:
        _timer -= dt;
        if (_timer <= 0) {
            pushEvent(kEventReady);
            // Refilled while still charging, so the load is full by the time "ready" is processed.
            _chargesLeft = _chargeVolume;
        }
        break;
    case kStateWaitTarget:
        _timer -= dt;
        if (_timer <= 0) pushEvent(kEventRelax);
        break;
    case kStateMove:
        onMoveUpdate(dt);
        break;
    case kStateStop:
        onStopUpdate(dt);
        break;
    // The end of the timer only queues "stop"; onDeathFinish runs when the state is actually left.
    case kStateDeath:
        _timer -= dt;
        onDeathUpdate(dt);
        if (_timer <= 0) pushEvent(kEventStop);
        break;
    default:
        break;
    }
}

void MachineUnit::updateReadyFire(float dt) {
    onReadyFireUpdate(dt);
    // A unit that needs a target gives up before the timer is touched, so no shot is fired at
    // nothing.
    if (_haveTarget && !_target) {
        pushEvent(kEventNoTarget);
        return;
    }
    _timer -= dt;
    if (_timer <= 0) {
        if (_chargesLeft > 0) {
            // Adding the delay, instead of assigning it, carries the overshoot over: with a delay
            // of 0.5 and a timer at -0.03, the next shot is due in 0.47. One call fires at most
            // one shot, even when dt is longer than the delay.
            _timer += _readyFireDelay;
            // The index counts up from zero within a load: with a volume of 3, charges left of 3,
            // 2 and 1 give shots 0, 1 and 2. The charge is taken after fire returns, so fire still
            // sees it counted.
            fire(_chargeVolume - _chargesLeft);
            --_chargesLeft;
        } else {
            pushEvent(kEventCharge);
        }
    }
}

} // namespace cocos2d
