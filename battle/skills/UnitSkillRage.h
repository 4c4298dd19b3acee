#pragma once
// "rage": every "frequence" seconds the owner's kind of unit around it deals more damage and
// walks faster for "duration" seconds; the same units, found again by id, get their values back.
#include <vector>

#include "battle/units/UnitSkill.h"

namespace cocos2d {

class UnitSkillRage : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillRage> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    void stop() override;

    bool isRaging() const { return _raging; }

private:
    void startRage();
    void stopRage();
    static void scale(Unit* unit, float rate, float velocityRate);

    float _radius = 0;
    float _frequence = 0;
    float _duration = 0;
    float _rageRate = 0;
    float _velocityRate = 0;
    int _maxTargets = 0;
    float _timer = 0;
    bool _raging = false;
    std::vector<unsigned int> _targetIds;
    std::vector<IntrusivePtr<Unit>> _scratch;
};

} // namespace cocos2d
