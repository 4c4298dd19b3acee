#pragma once
// "medic": every "frequence" seconds opens a heal window of "duration" seconds; at its first
// frame it heals hurt creeps within "radius" and, when it healed any, stands for the window.
#include <set>
#include <string>
#include <vector>

#include "battle/units/UnitSkill.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class UnitSkillMedic : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillMedic> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override { return _healing; }

private:
    void startHealing();
    void stopHealing();

    float _radius = 0;
    float _frequence = 0;
    float _heal = 0;
    float _duration = 0;
    float _timer = 0;
    float _windowTimer = 0;
    int _maxTargets = 0;
    std::string _effectDescription;
    std::set<std::string> _units;
    bool _healing = false;
    std::vector<IntrusivePtr<Unit>> _scratch;
};

} // namespace cocos2d
