#pragma once
// "runeventsbytime": runs an event list every "frequence" seconds; with "stopunit" the execution
// opens a stop window of "stopduration" seconds in which a walking owner stands, and the window's
// end walks it on and runs "eventlistonstop".
#include "battle/skills/SkillTimetable.h"
#include "battle/units/UnitSkill.h"

namespace cocos2d {

class UnitSkillRunTasksByTime : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillRunTasksByTime> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override;

    int getCount() const { return _table.count; }
    float getTimer() const { return _timer; }

private:
    void execute();
    void finish();

    float _timer = 0;
    float _frequence = 0;
    bool _stoppedUnit = false;
    SkillTimetable _table;
};

} // namespace cocos2d
