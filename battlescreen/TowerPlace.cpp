/*
 * Keeps the state of one build spot and loads its look only once it is active: during init for a
 * spot described as active, otherwise on activate(). The idle methods just run events by name.
 */
#include "battlescreen/TowerPlace.h"

namespace cocos2d {

TowerPlace::~TowerPlace() = default;

IntrusivePtr<TowerPlace> TowerPlace::create(const TowerPlaceInfo& info) { return make<TowerPlace>(info); }

bool TowerPlace::init(const TowerPlaceInfo& info) {
    if (!Node::init()) return false;
    _active = info.active;
    _opponent = info.opponent;
    _towerAngles = info.towerAngles;
    // Reads _active and _opponent, so both must be set before this.
    loadLook();
    setPosition(info.position);
    return true;
}

void TowerPlace::activate() {
    _active = true;
    loadLook();
}

void TowerPlace::showIdle() { runEvent("show_idle"); }

void TowerPlace::hideIdle() { runEvent("hide_idle"); }

void TowerPlace::loadLook() {
    if (!_active) return;
    NodeExt::load(_opponent ? "ini/gamescene/online_tower_place_opponent.xml" : "ini/gamescene/tower_place.xml");
}

} // namespace cocos2d
