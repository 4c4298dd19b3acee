#pragma once
// What a snapshot takes from one unit of the battle model. The online boards build the whole
// record from these and from their own counters; this is the one place that reads units for it.
#include "online/GameStateSnapshot.h"

namespace cocos2d {

class Unit;

// Name, id, health, health rate, lane, route index, the route point walked to and the
// progress on the current segment.
CreepSnapshot makeCreepSnapshot(const Unit& creep);
// Name, position, id, upgrade level.
TowerSnapshot makeTowerSnapshot(const Unit& tower);

} // namespace cocos2d
