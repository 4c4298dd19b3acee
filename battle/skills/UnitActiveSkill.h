#pragma once
// A hero's skill used on demand ("createunits"): activated at a point next to a route of its
// unit's layer (a melee skill acts where the hero stands, its units on the nearest route), it
// creates its unit there, runs its event lists and can hold the hero for a stop window. An
// activation costs "cost" gears; after each use the skill cools down for "cooldown" seconds.
// The hero runs it itself.
#include <string>

#include "battle/skills/SkillTimetable.h"
#include "battle/units/UnitSkill.h"
#include "math/Vec2.h"

namespace cocos2d {

class UnitActiveSkill : public UnitSkill {
public:
    // Why the last activation was refused.
    enum Refusal {
        kAccepted = 0,
        kBusy,          // running already
        kCoolingDown,
        kOwnerDead,
        kNoGears,
        kNoRoute,       // no route of the skill's layer near enough
    };
    // How far from the hero a melee skill still finds a route to make its units on.
    static constexpr float kMeleeReach = 200.0f;

    static IntrusivePtr<UnitActiveSkill> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override { return _active; }
    // Keeps the point; true (and active, the cost paid) when the skill may act there now.
    virtual bool activate(const Vec2& point);
    virtual const std::string& getSkillName() const { return _skillName; }

    // The cooldown runs down in every frame of the hero, dead or alive.
    void updateCooldown(float dt);
    float getCooldown() const { return _cooldown; }
    float getCooldownLeft() const { return _cooldownLeft; }
    int getCost() const { return _cost; }
    bool isMelee() const { return _melee; }
    Refusal getRefusal() const { return _refusal; }

    int getCount() const { return _table.count; }
    const Vec2& getPoint() const { return _point; }

private:
    void execute();
    void finish();
    // Where the units are made: the point, or for a melee skill the hero's position, moved onto
    // the nearest route of the skill's layer when the hero stands away from the routes. False
    // when no such route lies within reach.
    bool placeUnits(Vec2& place) const;
    bool refuse(Refusal why);

    float _timer = 0;
    SkillTimetable _table;
    std::string _skillName;
    bool _active = false;
    Vec2 _point;
    bool _melee = false;
    std::string _name;
    float _cooldown = 0;
    float _cooldownLeft = 0;
    int _cost = 0;
    Refusal _refusal = kAccepted;
};

} // namespace cocos2d
