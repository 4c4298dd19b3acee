#include "battle/units/Hero.h"

#include <cmath>

#include "app/tutorial/TutorialManager.h"
#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"

namespace cocos2d {

IntrusivePtr<Hero> Hero::create() { return make<Hero>(); }

bool Hero::moveTo(const Vec2& point) {
    if (getCurrentStateId() == kStateDeath) return false;
    if (!_board || !_board->getGrid()) return false;
    // A copy: the search shares the cells but keeps its own state.
    AStarGrid grid(*_board->getGrid());
    std::vector<Vec2> path = grid.findPath(getPosition(), point);
    if (path.empty()) return false;
    _destination = point;
    // Leading points behind the hero (a turn sharper than a right angle) are dropped.
    while (path.size() >= 2) {
        const Vec2 a = path[0] - getPosition();
        const Vec2 b = path[1] - path[0];
        const float turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 180.0f / 3.14159265f;
        if (std::fabs(turn) <= 90.0f) break;
        path.erase(path.begin());
    }
    path.insert(path.begin(), getPosition());
    _mover.setRoute(path);
    move();
    _walkingOnCommand = true;
    Singlton<TutorialManager>::shared().onEvent("level_hero_move_start");
    return true;
}

void Hero::onStop() {
    Unit::onStop();
    _walkingOnCommand = false;
}

} // namespace cocos2d
