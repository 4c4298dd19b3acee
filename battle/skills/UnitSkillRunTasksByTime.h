#pragma once
// "runeventsbytime": runs an event list every "frequence" seconds; with "stopunit" the execution
// opens a stop window of "stopduration" seconds in which a walking owner stands, and the window's
// end walks it on and runs "eventlistonstop".
#include <set>
#include <string>

#include "battle/units/UnitSkill.h"
#include "framework/events/EventBase.h"

namespace cocos2d {

class UnitSkillRunTasksByTime : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillRunTasksByTime> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override;

    int getCount() const { return _count; }
    float getTimer() const { return _timer; }

private:
    void execute();
    void finish();

    float _timer = 0;
    float _stopTimer = 0;
    float _frequence = 0;
    bool _stopUnit = false;
    bool _stoppedUnit = false;
    bool _waitExecution = true;
    float _stopDuration = 0;
    int _count = -1;
    EventList _eventList;
    EventList _eventListOnStop;
    std::set<std::string> _onlyStates;
};

} // namespace cocos2d
