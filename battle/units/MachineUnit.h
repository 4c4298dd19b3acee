#pragma once
// The ten-state machine every unit runs: waiting, aiming, the "readyfire" shot cycle, charging,
// moving and dying. Each state has an enter action, a per-frame action, and some a leave action;
// the actions call the virtual hooks below, which the unit turns into its event lists.
#include "battle/units/MachineExt.h"

namespace cocos2d {

class Unit;

class MachineUnit : public MachineExt {
public:
    enum StateId {
        kStateEnter = 1,
        kStateSleep = 2,
        kStateCocking = 3,
        kStateRelaxation = 4,
        kStateReadyFire = 5,
        kStateCharging = 6,
        kStateWaitTarget = 7,
        kStateMove = 8,
        kStateStop = 9,
        kStateDeath = 10,
    };
    enum EventId {
        kEventSeeTarget = 1,
        kEventReady = 2,
        kEventCharge = 3,
        kEventNoTarget = 4,
        kEventRelax = 5,
        kEventSleep = 6,
        kEventMove = 7,
        kEventStop = 8,
        kEventDie = 9,
    };

    MachineUnit() = default;
    ~MachineUnit() override = default;

    // Creates the ten states and nine events and binds their actions.
    void build();

    // Queues "seetarget" or "notarget", keeps the target and processes the queue.
    virtual void setTarget(Unit* target);
    // Answers false in every unit class.
    virtual bool isMachineQuery() const { return false; }
    virtual void fire(int shotIndex);

    // Queues the event and processes the queue; an event that would change nothing (an empty
    // queue and no transition from the current state) is not queued at all.
    void pushAndProcess(int eventId);
    // Queues "move" and processes the queue.
    void move();
    // Queues "stop" and leaves it for the next processing.
    void stop();
    // Runs the current state's per-frame action.
    void updateState(float dt);

    float getCockingDuration() const { return _cockingDuration; }
    float getRelaxationDuration() const { return _relaxationDuration; }
    float getChargingDuration() const { return _chargingDuration; }
    float getWaitTargetDuration() const { return _waitTargetDuration; }
    float getReadyFireDelay() const { return _readyFireDelay; }
    // The time between shots alone (Unit::setFireDelay also retimes the animations).
    void setReadyFireDelay(float delay) { _readyFireDelay = delay; }
    bool getHaveTarget() const { return _haveTarget; }
    int getChargesLeft() const { return _chargesLeft; }
    int getChargeVolume() const { return _chargeVolume; }
    float getDeathDuration() const { return _deathDuration; }
    float getEnterDuration() const { return _enterDuration; }
    float getTimer() const { return _timer; }
    Unit* getMachineTarget() const { return _target; }

protected:
    // Events a unit's queue holds without growing (a frame queues two or three at most).
    static constexpr int kQueueRoom = 4;

    void loadParams(const pugi::xml_node& xml) override;

    virtual void onSleep() {}
    virtual void onCocking(float) {}
    virtual void onRelaxation(float) {}
    virtual void onReadyFire(float) {}
    virtual void onCharging(float) {}
    virtual void onWaitTarget(float) {}
    virtual void onWaitTargetFinish() {}
    virtual void onMove() {}
    virtual void onStop() {}
    virtual void onDeath() {}
    virtual void onDeathFinish() {}
    virtual void onEnterEnter() {}
    virtual void onMoveUpdate(float) {}
    virtual void onStopUpdate(float) {}
    virtual void onDeathUpdate(float) {}
    virtual void onEnterUpdate(float) {}
    virtual void onReadyFireUpdate(float) {}

    float _cockingDuration = 0;
    float _relaxationDuration = 0;
    float _chargingDuration = 0;
    float _waitTargetDuration = 0;
    float _readyFireDelay = 0;
    bool _haveTarget = true;
    int _chargesLeft = 0;
    int _chargeVolume = 0;
    float _deathDuration = 0;
    float _enterDuration = 0;
    float _timer = 0;
    Unit* _target = nullptr;

private:
    // The nine events by id, as build made them (the first of each id, as the lookup finds).
    static constexpr int kEventSlots = 10;
    FiniteState::EventRecord* _events[kEventSlots] = {};

    void enterEnter();
    void enterSleep();
    void enterCocking();
    void enterRelaxation();
    void enterReadyFire();
    void enterCharging();
    void enterWaitTarget();
    void leaveWaitTarget();
    void enterMove();
    void enterStop();
    void enterDeath();
    void leaveDeath();
    void updateReadyFire(float dt);
};

} // namespace cocos2d
