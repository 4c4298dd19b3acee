#pragma once
// What a unit's hits do (damage range, armour penetration, the effects they put on the target)
// and how it takes hits (armour, reflection, dexterity, resistances, effects running on it).
#include <cmath>
#include <string>

#include <pugixml.hpp>

namespace cocos2d {

class Unit;

class UnitDamageParams {
public:
    enum Kind { kIce = 0, kFire, kPoison, kElectro, kVelocity, kKindCount };

    // What this unit's hits put on others, and its own resistance to the kind.
    struct EffectParams {
        bool overTime = true;
        float time = 0;
        float rateL = 0;
        float rateR = 0;
        float resist = 0;
    };

    // An effect running on this unit.
    struct EffectState {
        float time = 0;
        float value = 0;
        float total = 0;
    };

    static const char* kindWord(int kind);

    explicit UnitDamageParams(Unit* owner = nullptr);

    // The "effects" element: all attributes come from its "positive" child.
    void load(const pugi::xml_node& xml);
    // A property key ("damage", "addarmor", "iceRate", "addfireTime" ...); false when unknown.
    bool setParam(const std::string& name, const std::string& text);
    // Every running effect back to nothing.
    void reset();
    void update(float dt);
    // No effect running and none left to clear: update would change nothing, and the damage
    // over time is +0.
    bool isIdle() const {
        for (const EffectState& state : states)
            if (state.time != 0 || state.total != 0 || !std::isfinite(state.value)) return false;
        return true;
    }
    // Puts the attacker's effects on this unit.
    void applyEffects(const UnitDamageParams& attacker);
    float getDamageOverTime(float dt) const;
    // On the target's record: the damage and absorbed armour of one hit, and its outcome
    // ("reflection", "dexterity" or empty).
    void computeDamage(const UnitDamageParams& attacker, std::string& outcome, float& damage, float& absorbed) const;

    Unit* getOwner() const { return _owner; }
    void setOwner(Unit* owner) { _owner = owner; }

    EffectState states[kKindCount];
    float damageL = 0;
    float damageR = 0;
    float armor = 0;
    float armorPenetrate = 0;
    float reflection = 0;
    float dexterity = 0;
    bool isCanStoppedMove = false;
    EffectParams params[kKindCount];

private:
    Unit* _owner = nullptr;
};

// A uniform draw in [0, 1] from the battle's 15-bit generator.
float randomUnit();
// A uniform draw in [a, b].
float randomBetween(float a, float b);

} // namespace cocos2d
