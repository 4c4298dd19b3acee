/*
 * Sends a hand-to-hand fighter after its targets. When it is ready to fire but the front target is
 * out of reach, update asks for a grid path and starts a walk; while it moves, a timer allows a
 * new choice of target and the walk stops once that target is near enough. Both branches work on
 * the front entry of _targets, and onMove restarts the timer with each move.
 */
#include "battle/units/UnitDesant.h"

#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

IntrusivePtr<UnitDesant> UnitDesant::create() { return make<UnitDesant>(); }

bool UnitDesant::setProperty(const std::string& name, const std::string& value) {
    if (name == "handradius") _handRadius = strTo<float>(value);
    else if (name == "handradiussector") _handRadiusSector = strTo<float>(value);
    else return Unit::setProperty(name, value);
    return true;
}

std::vector<Vec2> UnitDesant::findReachablePath(GameBoard* board, const Vec2& from, const Vec2& to) {
    std::vector<Vec2> path;
    if (!board || !board->getGrid()) return path;
    // A copy: the search shares the cells but keeps its own state.
    AStarGrid grid(*board->getGrid());
    path = grid.findPath(from, to);
    if (path.empty()) return path;
    const std::pair<int, int> goal = grid.getNearestCell(to);
    if (path.back() != grid.getCellPosition(goal.first, goal.second)) path.clear();
    return path;
}

bool UnitDesant::inReach(Unit* target) const {
    // Distances run between centres: with the default hand radius 60, an own body of 20 and a
    // target body of 15, a target up to 95 away is in reach.
    return getPosition().distance(target->getPosition()) <= _handRadius + _bodyRadius + target->getPhysicsBodyRadius();
}

void UnitDesant::walkToTarget() {
    if (_targets.empty()) return;
    const Vec2 p = _targets.front()->getPosition();
    std::vector<Vec2> path = findReachablePath(_board, getPosition(), p);
    if (path.empty()) return;
    // Cell points at both ends give way to exact positions. Inserting first matters for a path of
    // one cell: [cell] becomes [unit, cell], then [unit, target], so the start is not popped.
    path.insert(path.begin(), getPosition());
    path.pop_back();
    path.push_back(p);
    _mover.setRoute(path);
    move();
}

void UnitDesant::update(float dt) {
    const int state = getCurrentStateId();
    if (state == kStateReadyFire && !_targets.empty()) {
        Unit* t = _targets.front().get();
        if (!inReach(t)) {
            if (!_randomTarget && _board) {
                Unit* n = _board->getNearestTarget(this);
                if (n && n != t) _targets.front() = n;
            }
            walkToTarget();
        }
    } else if (state == kStateMove && canRetarget()) {
        _retargetTimer += dt;
        // Counted from the last onMove, which alone sets the timer back: past half a second, later
        // updates in this state choose again each time.
        if (_retargetTimer > 0.5f && _board) {
            Unit* ref = nullptr;
            // A random target is kept while the list has one; a new one is drawn only for an empty
            // list.
            if (_randomTarget) ref = !_targets.empty() ? _targets.front().get() : _board->getRandomTarget(this);
            else ref = _board->getNearestTarget(this);
            if (ref) {
                if (_targets.size() != 1 || _targets.front() != ref) {
                    // The list may own the last reference to ref, which can be its own front
                    // entry, so it is held before clear().
                    IntrusivePtr<Unit> hold(ref);
                    _targets.clear();
                    _targets.push_back(hold);
                }
                if (_handRadius + _bodyRadius + ref->getPhysicsBodyRadius() > getPosition().distance(ref->getPosition()))
                    pushEvent(kEventStop);
            }
        }
    }
    Unit::update(dt);
}

void UnitDesant::onMove() {
    Unit::onMove();
    _retargetTimer = 0;
}

} // namespace cocos2d
