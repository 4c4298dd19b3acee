/*
 * Starts a unit along a given route. Position and route are set before the move event, because the
 * machine handles that event inside the same call.
 */
#include "battle/units/UnitRoadMover.h"

#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

UnitRoadMover::~UnitRoadMover() = default;

bool UnitRoadMover::setProperty(const std::string& name, const std::string& value) {
    if (name != "available_distance") return Unit::setProperty(name, value);
    _availableDistance = strTo<float>(value);
    return true;
}

void UnitRoadMover::setRoute(const std::vector<Vec2>& points) {
    // Checked first, since front() of an empty vector is undefined.
    if (points.empty()) {
        logMessage("road mover [%s]: an empty path is not walked", getName().c_str());
        return;
    }
    setPosition(points.front());
    _mover.setRoute(points);
    pushAndProcess(kEventMove);
}

} // namespace cocos2d
