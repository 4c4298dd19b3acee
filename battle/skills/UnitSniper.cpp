/*
 * Runs a three-phase cycle on one timer, which goes back to zero at each phase change: wait, aim,
 * rest. The aiming phase searches again on each update until findTarget yields a creep, and only
 * then does the prepare time count. The target is kept through the rest, so isActive stays true
 * until the cycle starts over.
 */
#include "battle/skills/UnitSniper.h"

#include "2d/Action.h"
#include "2d/Node.h"
#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

IntrusivePtr<UnitSniper> UnitSniper::create() { return makeIntrusive<UnitSniper>(); }

bool UnitSniper::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _delay = battlexml::getFloat(xml, "delay", 0);
    _prepare = battlexml::getFloat(xml, "prepare", 0);
    _colling = battlexml::getFloat(xml, "colling", 0);
    _radius = battlexml::getFloat(xml, "radius", 0);
    if (pugi::xml_node aim = xml.child("aim")) _aim = xmlLoader::loadNode(aim);
    if (pugi::xml_node action = xml.child("aim_action")) _aimAction = xmlLoader::buildAction(action);
    if (pugi::xml_node effects = xml.child("effects")) _effects.load(effects);
    return true;
}

void UnitSniper::update(float dt, Unit*) {
    switch (_phase) {
        case 0:
            _timer += dt;
            if (_timer >= _delay) {
                _timer = 0;
                _phase = 1;
            }
            break;
        case 1:
            // A walking owner neither searches nor aims; the timer keeps its value until it
            // stands.
            if (_owner && _owner->getCurrentStateId() == MachineUnit::kStateMove) return;
            if (_target) _timer += dt;
            else findTarget();
            if (_timer >= _prepare) {
                _timer = 0;
                if (_target && _owner) _owner->fireAt(_target.get(), _effects);
                _phase = 2;
            }
            break;
        default:
            _timer += dt;
            if (_timer >= _colling) {
                _timer = 0;
                if (_aim) _aim->removeFromParent();
                _target.reset();
                _phase = 0;
            }
            break;
    }
}

void UnitSniper::stop() {
    if (_aim) _aim->removeFromParent();
    _target.reset();
    _phase = 0;
    _timer = 0;
}

void UnitSniper::findTarget() {
    if (!_owner || !_owner->getBoard()) return;
    _scratch.clear();
    _owner->getBoard()->getUnitsInRadius(_radius, _scratch, _owner->getPosition());
    for (const auto& unit : _scratch) {
        // The loop does not end at a match, so the last fitting creep in the list wins, not the
        // nearest.
        if (unit.get() != _owner && unit->getUnitType() == Unit::kTypeCreep && unit != _target) _target = unit;
    }
    _scratch.clear();
    if (!_target) return;
    if (_aim) {
        // One aim node serves every target, and a node can have only one parent, so it is detached
        // first. The action is cloned because a running action belongs to one node.
        _aim->removeFromParent();
        _target->addChild(_aim.get(), 999);
        if (_aimAction) _aim->runAction(_aimAction->clone());
    }
}

} // namespace cocos2d
