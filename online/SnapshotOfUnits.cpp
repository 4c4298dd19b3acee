/*
 * Copies the current values of one creep or tower into a snapshot record returned by value,
 * leaving the unit unchanged.
 */
#include "online/SnapshotOfUnits.h"

#include "battle/units/Unit.h"

namespace cocos2d {

CreepSnapshot makeCreepSnapshot(const Unit& creep) {
    CreepSnapshot out;
    out.name = creep.getName();
    out.id = creep.getId();
    out.health = creep.getHealth();
    out.rate = creep.getHealthRate();
    out.rst = creep.getRouteSubType();
    out.routeindex = creep.getRouteIndex();
    // The segment index and the progress along it both come from the mover, the other fields from
    // the unit itself.
    out.routesegment = creep.getMover().getIndex();
    out.routesegmentpersent = creep.getMover().getSegmentProgress();
    return out;
}

TowerSnapshot makeTowerSnapshot(const Unit& tower) {
    TowerSnapshot out;
    out.name = tower.getName();
    out.pos = tower.getPosition();
    out.id = tower.getId();
    out.level = tower.getLevel();
    return out;
}

} // namespace cocos2d
