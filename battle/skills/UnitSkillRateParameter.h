#pragma once
// "rateparameter": carries a rate and the name of the parameter it is meant for.
#include <string>

#include "battle/units/UnitSkill.h"

namespace cocos2d {

class UnitSkillRateParameter : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillRateParameter> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float, Unit*) override {}
    virtual float getRate() const { return _rate; }
    virtual const std::string& getParameter() const { return _parameter; }

private:
    float _rate = 1.0f;
    std::string _parameter;
};

} // namespace cocos2d
