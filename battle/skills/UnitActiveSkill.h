#pragma once
// A hero's skill used on demand ("createunits"): activated at a point next to a route of its
// unit's layer (anywhere when melee), it creates its unit there, runs its event lists and can
// hold the hero for a stop window. The hero runs it itself.
#include <string>

#include "battle/skills/SkillTimetable.h"
#include "battle/units/UnitSkill.h"
#include "math/Vec2.h"

namespace cocos2d {

class UnitActiveSkill : public UnitSkill {
public:
    static IntrusivePtr<UnitActiveSkill> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override { return _active; }
    // Keeps the point; true (and active) when the skill may act there.
    virtual bool activate(const Vec2& point);
    virtual const std::string& getSkillName() const { return _skillName; }

    int getCount() const { return _table.count; }
    const Vec2& getPoint() const { return _point; }

private:
    void execute();
    void finish();

    float _timer = 0;
    SkillTimetable _table;
    std::string _skillName;
    bool _active = false;
    Vec2 _point;
    bool _melee = false;
    std::string _name;
};

} // namespace cocos2d
