#pragma once
// A unit the player sends along a path drawn on the map; the battle screen limits the drawing
// to "available_distance". It always starts at the first drawn point.
#include "battle/units/Unit.h"

namespace cocos2d {

class UnitRoadMover : public Unit {
public:
    ~UnitRoadMover() override;

    // An empty path is refused (logged): the unit keeps waiting where it stands.
    void setRoute(const std::vector<Vec2>& points) override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using Unit::setProperty;

    float getAvailableDistance() const { return _availableDistance; }

protected:
    float _availableDistance = 0;
};

} // namespace cocos2d
