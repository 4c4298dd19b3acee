#pragma once
// "skillcounter": a waiting and an active phase, each ended by seconds or by hits, whichever
// runs out first. The owner reacts to the phase change ("shield", "rage").
#include <string>

#include "battle/units/UnitSkill.h"

namespace cocos2d {

class UnitSkillCounter : public UnitSkill {
public:
    static IntrusivePtr<UnitSkillCounter> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    void onDamage(float amount) override;
    virtual float getValue() const { return _value; }
    virtual const std::string& getType() const { return _type; }

    bool getActive() const { return _active; }

private:
    template <class T>
    struct Block {
        bool given = false;
        T limit = 0;
        T left = 0;
    };
    template <class T>
    static void readBlock(const pugi::xml_node& xml, const char* name, Block<T>& block);
    void switchPhase();

    bool _active = false;
    Block<int> _damage;
    Block<float> _time;
    Block<int> _damageActive;
    Block<float> _timeActive;
    float _value = 0;
    std::string _type;
};

} // namespace cocos2d
