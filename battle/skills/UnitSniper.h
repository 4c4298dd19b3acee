#pragma once
// "sniper": after "delay" seconds picks a creep within "radius", marks it with the aim node,
// fires one shot of its own damage values after "prepare" seconds and rests "colling" seconds.
// It holds its owner from the aim to the end of the rest.
#include <vector>

#include "battle/units/UnitDamageParams.h"
#include "battle/units/UnitSkill.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Action;
class Node;

class UnitSniper : public UnitSkill {
public:
    static IntrusivePtr<UnitSniper> create();

    bool load(const pugi::xml_node& xml, Unit* owner);
    void update(float dt, Unit* owner) override;
    bool isActive() const override { return _phase != 0 && _target; }
    // Its owner is gone: the aim marker leaves its creep and the skill starts over.
    void stop() override;

    int getPhase() const { return _phase; }
    Unit* getTarget() const { return _target.get(); }
    Node* getAim() const { return _aim.get(); }

private:
    void findTarget();

    IntrusivePtr<Unit> _target;
    IntrusivePtr<Action> _aimAction;
    IntrusivePtr<Node> _aim;
    int _phase = 0;
    float _timer = 0;
    float _delay = 0;
    float _prepare = 0;
    float _colling = 0;
    float _radius = 0;
    UnitDamageParams _effects;
    std::vector<IntrusivePtr<Unit>> _scratch;
};

} // namespace cocos2d
