#include "battle/events/EventCreateUnitReverseRoute.h"

#include <algorithm>

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

void EventCreateUnitReverseRoute::setParam(const std::string& name, const std::string& value) {
    if (name == "runfullroute") _runFullRoute = strTo<bool>(value);
    else EventCreateUnit::setParam(name, value);
}

void EventCreateUnitReverseRoute::execute(NodeExt* context) {
    std::vector<IntrusivePtr<Unit>> made = createUnits(context);
    auto* parent = dynamic_cast<Unit*>(context);
    if (!parent || !parent->getBoard()) return;
    GameBoard* board = parent->getBoard();
    // One limit for the whole execution: each route found lowers it.
    float limit = 200.0f;
    for (const auto& unit : made) {
        // A creep is made at its route's start: it sets off where its parent stands instead,
        // or its way back would be its own position only.
        if (unit->getUnitType() == Unit::kTypeCreep) {
            unit->setPosition(parent->getPosition());
            unit->setCatchUpRoute(false);
        }
        TripleRoute route = board->getNearestRoute(unit->getPosition(), limit);
        if (route.main.empty()) continue;
        std::reverse(route.main.begin(), route.main.end());
        if (_runFullRoute) unit->setPosition(route.main.front());
        unit->setRoute(route.main);
        unit->setWalksBack(true);
    }
}

} // namespace cocos2d
