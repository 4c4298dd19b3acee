/*
 * The escape hangs on setHealth, which compares the health ratio before and after the base class
 * has applied a change and calls teleport when the ratio drops through the limit. Two shared
 * values gate it: the timer that update gathers and the count of teleports left. teleport spends
 * both only once it has found a reachable point, so a failed search costs nothing and the next
 * crossing may try again.
 */
#include "battle/units/HeroIncognito.h"

#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"
#include "compat_crt.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

namespace {
// Draws of a route point before the escape is given up.
constexpr int kMaxTeleportDraws = 64;
} // namespace

IntrusivePtr<HeroIncognito> HeroIncognito::create() { return make<HeroIncognito>(); }

bool HeroIncognito::setProperty(const std::string& name, const std::string& value) {
    if (name == "frequence") {
        _frequence = strTo<float>(value);
    } else if (name == "teleports") {
        _teleports = strTo<int>(value);
        _teleportsLeft = _teleports;
    } else {
        return Hero::setProperty(name, value);
    }
    return true;
}

void HeroIncognito::update(float dt) {
    Hero::update(dt);
    _teleportTimer += dt;
}

// The timer is set to the full wait, not to zero, so a hero just resurrected can escape at once.
void HeroIncognito::resurrect() {
    _teleportsLeft = _teleports;
    Hero::resurrect();
    _teleportTimer = _frequence;
}

// With a maximum of 200, a hit from 80 to 50 takes the ratio from 0.4 to 0.25 and triggers the
// escape; a further hit from 50 to 20 does not, as the ratio was already low. A hit down to 0 is
// left out by r1 > 0. The raise to 70 calls the base version directly, so this check is not
// entered again.
void HeroIncognito::setHealth(float health) {
    const float r0 = _maxHealth > 0 ? _health / _maxHealth : 0;
    Hero::setHealth(health);
    const float r1 = _maxHealth > 0 ? _health / _maxHealth : 0;
    if (r1 > 0 && r1 <= 0.3f && r0 > 0.3f && _teleportTimer >= _frequence && _teleportsLeft > 0) {
        // Escape only when there is somewhere to go; the health is then raised.
        if (teleport()) Hero::setHealth(0.35f * _maxHealth);
    }
}

bool HeroIncognito::teleport() {
    if (!_board || !_board->getGrid()) return false;
    const std::vector<TripleRoute>& routes = _board->getRoutes();
    // Only lanes with a segment can be drawn from.
    int withSegments = 0;
    for (const TripleRoute& route : routes) withSegments += route.main.size() >= 2 ? 1 : 0;
    if (withSegments == 0) return false;
    AStarGrid grid(*_board->getGrid());
    const Vec2 old = getPosition();
    bool found = false;
    Vec2 point;
    for (int draw = 0; draw < kMaxTeleportDraws && !found; ++draw) {
        // The pick counts only lanes with a segment: for lanes of 3, 1 and 2 points, withSegments
        // is 2 and a pick of 1 passes the first, ignores the second and takes the third.
        int pick = compat::rand() % withSegments;
        const TripleRoute* route = nullptr;
        for (const TripleRoute& candidate : routes) {
            if (candidate.main.size() < 2) continue;
            if (pick-- == 0) {
                route = &candidate;
                break;
            }
        }
        const std::vector<Vec2>& lane = route->main;
        const size_t segment = static_cast<size_t>(compat::rand()) % (lane.size() - 1);
        const float t = compat::rand() / 32767.0f;
        point = lane[segment] + (lane[segment + 1] - lane[segment]) * t;
        found = grid.canReach(old, point);
    }
    if (!found) return false;
    --_teleportsLeft;
    _teleportTimer = 0;
    // The old place is read before the move because the direction is the offset between the two.
    // The move itself is silent, so the callback runs once, after position and direction are both
    // set.
    const Vec2 previous = _mover.getPosition();
    _mover.setPosition(point, false);
    _mover.setDirection(point - previous);
    if (_mover.getOnMoved()) _mover.getOnMoved()(_mover.getPosition(), _mover.getDirection());
    auto& macros = xmlLoader::macroses();
    macros["oldpos"] = toStr<Point>(old);
    macros["newpos"] = toStr<Point>(point);
    macros["unit"] = getName();
    runEvent("teleport");
    clearTargetList();
    pushEvent(kEventStop);
    return true;
}

} // namespace cocos2d
