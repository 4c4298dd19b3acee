#include "battle/skills/UnitActiveSkill.h"

#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitInfo.h"
#include "framework/loader/GeometryHelpers.h"

namespace cocos2d {

IntrusivePtr<UnitActiveSkill> UnitActiveSkill::create() { return makeIntrusive<UnitActiveSkill>(); }

bool UnitActiveSkill::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _skillName = xml.attribute("skillname").as_string();
    _name = xml.attribute("name").as_string();
    _melee = battlexml::getFlag(xml, "melee", false);
    _stopUnit = battlexml::getFlag(xml, "stopunit", true);
    _stopDuration = battlexml::getFloat(xml, "stopduration", 0);
    _waitExecution = battlexml::getFlag(xml, "waitexecution", true);
    _count = battlexml::getInt(xml, "count", -1);
    loadStateSet(xml, "onlystates", _onlyStates);
    loadEventList(xml.child("eventlist"), _eventList);
    loadEventList(xml.child("eventlistonstop"), _eventListOnStop);
    return true;
}

bool UnitActiveSkill::activate(const Vec2& point) {
    _point = point;
    const int layer = UnitInfo::shared().getInfo(_skillName).unitLayer;
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (board) {
        for (const TripleRoute& route : board->getRoutes()) {
            if ((route.type == layer || layer == Unit::kLayerAny) && isNearPolyline(point, route.main, 100)) {
                _active = true;
                return true;
            }
        }
    }
    _active = _melee;
    return _active;
}

void UnitActiveSkill::update(float dt, Unit*) {
    if (!_active || !ownerStateIn(_onlyStates)) return;
    _timer += dt;
    if (!_stopUnit) {
        execute();
        finish();
        return;
    }
    if (_stopTimer < 0.001f) execute();
    if (_stopTimer >= _stopDuration) {
        finish();
        _timer = 0;
        _stopTimer = 0;
    } else {
        _stopTimer += dt;
    }
}

void UnitActiveSkill::execute() {
    if (_count == 0) return;
    --_count;
    auto* hero = dynamic_cast<Hero*>(_owner);
    if (hero) {
        hero->skillObserver.pushevent(true);
        if (_stopUnit) {
            hero->stop();
            // Sent to where it stands: a walk in progress ends.
            hero->moveTo(hero->getPosition());
        }
    }
    executeEvents(_eventList, _owner);
    if (_melee && _owner) _point = _owner->getPosition();
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (board) board->createUnits(_name, _point, 999, 0);
}

void UnitActiveSkill::finish() {
    executeEvents(_eventListOnStop, _owner);
    _active = false;
    if (auto* hero = dynamic_cast<Hero*>(_owner)) hero->skillObserver.pushevent(false);
}

} // namespace cocos2d
