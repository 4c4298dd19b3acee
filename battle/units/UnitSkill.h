#pragma once
// A small behaviour a unit file attaches to a unit. The board runs a unit's skills before the
// unit's own step; while one reports itself active only the active ones run and the unit's own
// step is skipped, so a skill can hold its unit still while it works.
#include <set>
#include <string>

#include <pugixml.hpp>

#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Unit;

class UnitSkill : public Ref {
public:
    ~UnitSkill() override = default;
    virtual void update(float dt, Unit* owner) = 0;
    virtual void onDamage(float amount);
    virtual bool isActive() const { return false; }
    virtual void stop();
    virtual const std::string& getOnlyState() const { return _onlyState; }
    virtual const std::string& getUnitSkill() const { return _unitSkill; }
    virtual int getUnitSkillLevel() const { return _unitSkillLevel; }

    // Keeps the owner and reads "onlystate", "unitskill", "unitskilllevel"; false without an owner.
    bool load(const pugi::xml_node& xml, Unit* owner);
    void setOnlyState(const std::string& state) { _onlyState = state; }
    Unit* getOwner() const { return _owner; }
    // The comma-separated names of the attribute (state or unit names).
    static void loadStateSet(const pugi::xml_node& xml, const char* name, std::set<std::string>& out);

protected:
    // True for an empty set, else when the owner's current state is in it.
    bool ownerStateIn(const std::set<std::string>& states) const;

    Unit* _owner = nullptr;

private:
    std::string _onlyState;
    std::string _unitSkill;
    int _unitSkillLevel = 0;
};

} // namespace cocos2d
