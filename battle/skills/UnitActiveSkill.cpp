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
    _table.load(xml, true);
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
    if (!_active || !ownerStateIn(_table.onlyStates)) return;
    _timer += dt;
    if (!_table.stopUnit) {
        execute();
        finish();
        return;
    }
    if (_table.stepWindow(dt, [this] { execute(); })) {
        finish();
        _timer = 0;
    }
}

void UnitActiveSkill::execute() {
    if (_table.count == 0) return;
    --_table.count;
    auto* hero = dynamic_cast<Hero*>(_owner);
    if (hero) {
        hero->skillObserver.pushevent(true);
        if (_table.stopUnit) {
            hero->stop();
            // Sent to where it stands: a walk in progress ends.
            hero->moveTo(hero->getPosition());
        }
    }
    executeEvents(_table.eventList, _owner);
    if (_melee && _owner) _point = _owner->getPosition();
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (board) board->createUnits(_name, _point, 999, 0);
}

void UnitActiveSkill::finish() {
    executeEvents(_table.eventListOnStop, _owner);
    _active = false;
    if (auto* hero = dynamic_cast<Hero*>(_owner)) hero->skillObserver.pushevent(false);
}

} // namespace cocos2d
