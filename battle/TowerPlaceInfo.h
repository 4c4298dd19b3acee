#pragma once
// One tower place as the board hands it to the view: made when a level loads and again when a
// tower leaves its place.
#include <string>

#include "math/Vec2.h"

namespace cocos2d {

struct TowerPlaceInfo {
    Vec2 position;
    bool active = false;
    bool opponent = false;
    // Comma-separated angles in degrees that a tower built here may face; empty for any.
    std::string towerAngles;
};

} // namespace cocos2d
