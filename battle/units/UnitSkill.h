#pragma once
// What a unit and its board ask of the unit's skills: told of damage taken, stopped when the
// unit dies, run each frame by the board (only the active ones while one is active).
#include <string>

#include "base/Ref.h"

namespace cocos2d {

class Unit;

class UnitSkill : public Ref {
public:
    ~UnitSkill() override = default;
    virtual void onDamage(float amount);
    virtual void stop();
    virtual bool isActive() const { return false; }
    virtual void update(float dt, Unit* unit);
    // The machine state the skill runs in; empty for any.
    const std::string& getOnlyState() const { return _onlyState; }
    void setOnlyState(const std::string& state) { _onlyState = state; }

private:
    std::string _onlyState;
};

} // namespace cocos2d
