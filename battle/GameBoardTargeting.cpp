// Targeting and area queries: the target grid, who may aim at whom, nearest and random targets,
// units in a radius, routes near a point.
#include "battle/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleView.h"
#include "battle/GameBoardLists.h"
#include "battle/units/Unit.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/services/Config.h"

namespace cocos2d {

namespace {

using boardlists::contains;

// The type of a unit whose type word names no type.
const int kUnknownUnitType = 352;

// -atan2 in degrees, brought into [0, 360).
float directionAngle(const Vec2& from, const Vec2& to) {
    // A direction of -90 becomes 270, so results can be compared with allowed angles counted from
    // 0 to 360.
    float angle = getDirectionAngle(to - from);
    if (angle < 0) angle += 360;
    return angle;
}

} // namespace

// --- targeting ---

bool GameBoard::canTarget(Unit* candidate, Unit* attacker) const {
    // The single test behind target updates and the nearest and random searches. A unit can never
    // be its own target.
    if (!candidate || !attacker || candidate == attacker) return false;
    // The tests without side effects, cheapest first; the unit's hook and the angle come last.
    if ((candidate->getUnitLayer() & attacker->getAllowTargets()) == 0) return false;
    if (!checkTargetType(candidate, attacker)) return false;
    if (candidate->getHealth() <= 0) return false;
    // Measured between the edges of the bodies: a radius of 100 with bodies of 10 and 15 reaches a
    // centre 125 away.
    const float reach =
        attacker->getRadius() + attacker->getPhysicsBodyRadius() + candidate->getPhysicsBodyRadius();
    if (!isInIsometricRadius(attacker->getPosition(), candidate->getPosition(), reach)) return false;
    // A unit still in its entering state cannot be aimed at yet.
    if (candidate->getCurrentStateId() == MachineUnit::kStateEnter) return false;
    if (!attacker->acceptsTarget(candidate)) return false;
    return checkTargetAngle(attacker, candidate);
}

bool GameBoard::checkTargetType(Unit* candidate, Unit* attacker) const {
    const int wanted = attacker->getTargetTypes();
    const int type = candidate->getUnitType();
    // An explicit set of target types replaces the defaults below, and sharing one bit with it is
    // enough.
    if (wanted != 0) return (wanted & type) != 0;
    switch (attacker->getUnitType()) {
    case Unit::kTypeCreep: return type == Unit::kTypeDesant || type == Unit::kTypeHero;
    case kUnknownUnitType: return type == kUnknownUnitType;
    default: return type == Unit::kTypeCreep;
    }
}

bool GameBoard::checkTargetAngle(Unit* attacker, Unit* candidate) const {
    const Mover& mover = attacker->getMover();
    // An attacker with no allowed angles can take no target at all, whatever its threshold.
    if (mover.getAllowAngles().empty()) return false;
    const float e = directionAngle(attacker->getPosition(), candidate->getPosition());
    return isAngleAllowed(mover.getAllowAngles(), mover.getThreshold(), e);
}

bool GameBoard::isAngleAllowed(const std::vector<uint32_t>& angles, uint32_t threshold, float e) {
    const float t = static_cast<float>(threshold);
    for (uint32_t allowed : angles) {
        // A threshold of 0 switches the angle test off: the first entry admits any direction. An
        // empty list never gets here and is refused.
        if (t == 0) return true;
        const float lo = static_cast<float>(allowed) - t;
        const float hi = static_cast<float>(allowed) + t;
        bool accepted;
        // Three cases, because the range may cross 0. Angle 90 with threshold 30 takes 60 to 120;
        // 350 with 20 takes what lies above 330 or up to 10; 10 with 20 takes up to 30 or from
        // 350.
        if (lo >= 0 && hi <= 360)
            accepted = lo <= e && e <= hi;
        else if (lo >= 0)
            accepted = e >= lo ? e > lo : e <= hi - 360;
        else
            accepted = e <= hi || e >= lo + 360;
        if (accepted) return true;
    }
    return false;
}

bool GameBoard::checkTargetSector(Unit* candidate, Unit* attacker) const {
    // Attackers that do not damage by sector pass here, leaving the choice to the other tests.
    if (!attacker->getDamageBySector()) return true;
    float facing = static_cast<float>(attacker->getFacingAngle());
    while (facing < 0) facing += 360;
    const float e = directionAngle(attacker->getPosition(), candidate->getPosition());
    return attacker->getSectorAngle() >= std::fabs(facing - e);
}

// Must be kept in step with checkTargetType. If a type were accepted there but missing here, the
// grid would leave such units out and attackers would not find them.
int GameBoard::wantedTypeBits(Unit* attacker) const {
    // Every type the attacker may take shares a bit with these.
    const int wanted = attacker->getTargetTypes();
    if (wanted != 0) return wanted;
    switch (attacker->getUnitType()) {
    case Unit::kTypeCreep: return Unit::kTypeDesant | Unit::kTypeHero;
    case kUnknownUnitType: return kUnknownUnitType;
    default: return Unit::kTypeCreep;
    }
}

// The candidate's own body is not included, since it is not known yet; collectNear adds the
// largest one on the board.
float GameBoard::searchRadius(Unit* attacker) const {
    return attacker->getRadius() + attacker->getPhysicsBodyRadius();
}

// Sorts the units that may be targets into square cells stored in flat arrays, in two passes: the
// first counts the units per cell, the second writes them into their slots.
void GameBoard::buildTargetGrid() {
    // Cleared first, so that every early return below leaves collectNear on its plain scan instead
    // of on old buckets.
    _gridValid = false;
    const size_t count = _units.size();
    _typesPresent = 0;
    _gridWanted = 0;
    for (const auto& unit : _units) {
        // Both masks are filled even when no grid is built, because updateTargets uses the types
        // present to skip searches that cannot succeed.
        _typesPresent |= unit->getUnitType();
        if (unit->takesBoardTargets()) _gridWanted |= wantedTypeBits(unit.get());
    }
    // Below this a plain scan is as quick as the buckets.
    if (count < 48) return;
    _isometricValue = std::fabs(Config::shared().get<float>("isometricValue"));
    // Written as a negated comparison so that NaN is refused along with zero. collectNear divides
    // by this value.
    if (!(_isometricValue > 0) || !std::isfinite(_isometricValue)) return;
    // Units no one may take (bullets, mostly) stay out: a search wants a type no unit in the
    // buckets has only when its attacker's wishes changed since, and then it takes everyone.
    _gridUnits.clear();
    // The limits start at opposite extremes, so the first unit taken sets all four.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    float maxBody = 0;
    for (size_t i = 0; i < count; ++i) {
        Unit* unit = _units[i].get();
        if ((unit->getUnitType() & _gridWanted) == 0) continue;
        const Vec2& p = unit->getPosition();
        const float body = unit->getPhysicsBodyRadius();
        // One position or body that is not finite gives up the whole grid: it would spoil the
        // limits, and converting it to a cell number is undefined.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body)) return;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        maxBody = std::max(maxBody, body);
        _gridUnits.push_back(static_cast<uint32_t>(i));
    }
    // With no possible targets the grid becomes a single empty cell. It is still valid, so
    // searches end quickly with nothing.
    if (_gridUnits.empty()) minX = maxX = minY = maxY = 0;
    const size_t entries = _gridUnits.size();
    const float extent = std::max(maxX - minX, maxY - minY);
    // Aims at about one unit per cell on an even spread: 100 units over an extent of 2000 give a
    // side of 10 and cells of 200. The minimum of 16 keeps the size above zero when all units
    // stand on one spot.
    const float side = std::ceil(std::sqrt(static_cast<float>(std::max<size_t>(entries, 1))));
    _gridCellSize = std::max(16.0f, extent / side);
    _gridMinX = minX;
    _gridMinY = minY;
    // The extra column holds the unit at the far edge: 2000 / 200 + 1 gives 11 columns, numbered 0
    // to 10. Beyond the cap of 256, units are pushed into the last column or row.
    _gridCols = std::min(256, static_cast<int>((maxX - minX) / _gridCellSize) + 1);
    _gridRows = std::min(256, static_cast<int>((maxY - minY) / _gridCellSize) + 1);
    const size_t cells = static_cast<size_t>(_gridCols) * static_cast<size_t>(_gridRows);
    _cellStart.assign(cells + 1, 0);
    _cellOf.resize(entries);
    _cellEntries.resize(entries);
    for (size_t k = 0; k < entries; ++k) {
        const Vec2& p = _units[_gridUnits[k]]->getPosition();
        const int col = std::min(_gridCols - 1, static_cast<int>((p.x - minX) / _gridCellSize));
        const int row = std::min(_gridRows - 1, static_cast<int>((p.y - minY) / _gridCellSize));
        _cellOf[k] = static_cast<uint32_t>(row * _gridCols + col);
        // Counted one place higher than the cell, so that the summing below turns counts into
        // starting slots.
        ++_cellStart[_cellOf[k] + 1];
    }
    // Counts of 2, 0 and 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5. Cell c then owns the
    // slots from _cellStart[c] up to, but not including, _cellStart[c + 1].
    for (size_t c = 0; c < cells; ++c) _cellStart[c + 1] += _cellStart[c];
    // Filled in ascending unit order, so each cell lists its units in board order.
    _candidates.assign(_cellStart.begin(), _cellStart.end() - 1);
    _cellPositions.resize(entries);
    _cellEntryTypes.resize(entries);
    _cellTypes.assign(cells, 0);
    for (size_t k = 0; k < entries; ++k) {
        const size_t i = _gridUnits[k];
        // _candidates is borrowed here as the next free slot of each cell, which is why it is
        // cleared after the loop.
        const uint32_t slot = static_cast<uint32_t>(_candidates[_cellOf[k]]++);
        const int type = _units[i]->getUnitType();
        // The entries are indices into _units and the positions are copies, so both go stale when
        // the unit list changes; updateTargets rebuilds the grid then.
        _cellEntries[slot] = static_cast<uint32_t>(i);
        _cellPositions[slot] = _units[i]->getPosition();
        _cellEntryTypes[slot] = type;
        _cellTypes[_cellOf[k]] |= type;
    }
    _candidates.clear();
    _maxBodyRadius = maxBody;
    _gridValid = true;
}

// Fills _candidates with indices into _units in ascending order. The result may hold too many
// units but must not miss one, so callers still run canTarget. Radius 200 with a largest body of
// 20 searches 221.22, the small surplus absorbing rounding.
void GameBoard::collectNear(const Vec2& point, float radius, int typeBits) {
    _candidates.clear();
    const size_t count = _units.size();
    // The reach of any unit: every candidate's body radius may add to it.
    const float reach = (radius + _maxBodyRadius) * 1.001f + 1.0f;
    // Every unit is listed when there is no valid grid, when a type is wanted that the grid was
    // not built for, or when the numbers are not finite.
    if (!_gridValid || (typeBits & ~_gridWanted) != 0 || !std::isfinite(reach) || !std::isfinite(point.x) ||
        !std::isfinite(point.y)) {
        for (size_t i = 0; i < count; ++i) _candidates.push_back(i);
        return;
    }
    // Heights are scaled by the isometric value, so the box is stretched to match: at 0.5 a reach
    // of 221 spans 442 up and down.
    const float reachY = reach / _isometricValue;
    // Limits the value before converting it, so a point far outside the grid maps to a border
    // cell. With 11 columns, -0.5 gives 0 and 37 gives 10, which also finds the units pushed into
    // the last cells.
    auto cellIndex = [this](float value, float origin, int limit) {
        const float cell = (value - origin) / _gridCellSize;
        if (cell < 0) return 0;
        if (cell >= static_cast<float>(limit - 1)) return limit - 1;
        return static_cast<int>(cell);
    };
    const int col0 = cellIndex(point.x - reach, _gridMinX, _gridCols);
    const int col1 = cellIndex(point.x + reach, _gridMinX, _gridCols);
    const int row0 = cellIndex(point.y - reachY, _gridMinY, _gridRows);
    const int row1 = cellIndex(point.y + reachY, _gridMinY, _gridRows);
    for (int row = row0; row <= row1; ++row) {
        for (int col = col0; col <= col1; ++col) {
            const size_t c = static_cast<size_t>(row * _gridCols + col);
            // The combined types of a cell allow skipping it without looking at its units.
            if ((_cellTypes[c] & typeBits) == 0) continue;
            for (uint32_t e = _cellStart[c]; e < _cellStart[c + 1]; ++e) {
                // The box around the reach: what lies outside it cannot be within the radius;
                // a type without the wanted bits cannot be taken.
                const Vec2& p = _cellPositions[e];
                if ((_cellEntryTypes[e] & typeBits) != 0 && std::fabs(p.x - point.x) <= reach &&
                    std::fabs(p.y - point.y) <= reachY)
                    _candidates.push_back(_cellEntries[e]);
            }
        }
    }
    // Board order decides which admissible units are chosen.
    std::sort(_candidates.begin(), _candidates.end());
}

// Gives each attacker its targets: those it has are kept while they stay valid, and free places
// are filled from nearby units. The loop uses an index and reads the size anew each time, because
// units may leave during the selection.
void GameBoard::updateTargets() {
    beginIteration();
    buildTargetGrid();
    size_t removedAtBuild = _unitsRemoved;
    for (size_t a = 0; a < _units.size(); ++a) {
        if (!_units[a]->takesBoardTargets()) continue;
        // Holds the attacker while hooks run, in case it is taken off the board.
        IntrusivePtr<Unit> attacker = _units[a];
        if (_unitsRemoved != removedAtBuild) {
            // A unit left during the selection: the buckets' positions are stale.
            buildTargetGrid();
            removedAtBuild = _unitsRemoved;
        }
        // A negative maximum is raised to 0 first, as the conversion to an unsigned type would
        // make it huge.
        const size_t max = static_cast<size_t>(std::max(0, attacker->getMaxTargets()));
        // Works on a copy, so the attacker's own list stays untouched until setTargets. Old
        // targets come first and are not dropped for a nearer unit.
        _targetList.assign(attacker->getTargetList().begin(), attacker->getTargetList().end());
        _targetList.erase(std::remove_if(_targetList.begin(), _targetList.end(),
                                         [&](const IntrusivePtr<Unit>& target) {
                                             return !canTarget(target.get(), attacker.get());
                                         }),
                          _targetList.end());
        const int wanted = wantedTypeBits(attacker.get());
        // No unit on the board has a type it could take: nothing to look for.
        if (_targetList.size() < max && (_typesPresent & wanted) != 0) {
            collectNear(attacker->getPosition(), searchRadius(attacker.get()), wanted);
            _candidateUnits.clear();
            for (size_t index : _candidates) {
                Unit* unit = _units[index].get();
                // The duplicate check comes first: a target kept from before is not added twice,
                // and its hook is not asked again.
                if (!contains(_targetList, unit) && canTarget(unit, attacker.get())) {
                    // Without random choice the first valid units in board order win and the scan
                    // stops once the list is full. With it, all valid units have to be gathered
                    // before the draw.
                    if (!attacker->getRandomTarget()) {
                        _targetList.push_back(IntrusivePtr<Unit>(unit));
                        if (_targetList.size() >= max) break;
                    } else {
                        _candidateUnits.push_back(unit);
                    }
                }
            }
            // Draws without putting back: with a maximum of 3, one target kept and 5 candidates,
            // it picks from 5 and then from 4, so no unit is chosen twice.
            while (attacker->getRandomTarget() && _targetList.size() < max && !_candidateUnits.empty()) {
                const size_t i = static_cast<size_t>(compat::rand()) % _candidateUnits.size();
                _targetList.push_back(IntrusivePtr<Unit>(_candidateUnits[i]));
                _candidateUnits.erase(_candidateUnits.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // Also called with an empty list, which is how an attacker loses targets that are no
        // longer valid.
        attacker->setTargets(_targetList);
    }
    // Lets go of the references, so the scratch list does not keep the last attacker's targets
    // alive until the next update.
    _targetList.clear();
    _candidateUnits.clear();
    endIteration();
}

// Hits units in board order by type, layer, reach and sector. It does not go through canTarget, so
// neither the attacker's hook nor its allowed angles are asked.
void GameBoard::damageBySector(Unit* attacker, bool critical) {
    // The attacker is read again after each hit, and damage may have side effects that release it.
    IntrusivePtr<Unit> hold(attacker);
    int count = 0;
    for (size_t i = 0; i < _units.size(); ++i) {
        IntrusivePtr<Unit> unit = _units[i];
        const float reach = attacker->getRadius() + attacker->getPhysicsBodyRadius() + unit->getPhysicsBodyRadius();
        if (checkTargetType(unit.get(), attacker) && (unit->getUnitLayer() & attacker->getAllowTargets()) != 0 &&
            isInIsometricRadius(attacker->getPosition(), unit->getPosition(), reach) &&
            checkTargetSector(unit.get(), attacker)) {
            ++count;
            Unit::applyDamage(unit.get(), 1.0f, attacker, critical);
            _view->addShootEffects(attacker->getEffectSource(), unit.get(), attacker->getEffectOnShoot());
        }
        // Checked after each unit, and only once something was hit, so a maximum of 0 still allows
        // one hit and a maximum of 3 stops after the third.
        if (count > 0 && count >= attacker->getMaxTargets()) break;
    }
}

Unit* GameBoard::getNearestTarget(Unit* attacker) {
    Unit* best = nullptr;
    // Compared with squared distances, so it stands for a range of about 99999. On a tie the unit
    // earlier in board order stays, as only a smaller distance replaces it.
    float bestDistance = 9.9998e9f;
    for (const auto& unit : _units) {
        if (unit.get() == attacker || !canTarget(unit.get(), attacker)) continue;
        const float d = attacker->getPosition().distanceSquared(unit->getPosition());
        if (d < bestDistance) {
            best = unit.get();
            bestDistance = d;
        }
    }
    return best;
}

Unit* GameBoard::getRandomTarget(Unit* attacker) {
    // Its own scratch list: skills may ask for a random target while targets are being chosen.
    _randomScratch.clear();
    for (const auto& unit : _units)
        if (unit.get() != attacker && canTarget(unit.get(), attacker)) _randomScratch.push_back(unit.get());
    // Returning here also keeps the remainder below from dividing by zero.
    if (_randomScratch.empty()) return nullptr;
    Unit* chosen = _randomScratch[static_cast<size_t>(compat::rand()) % _randomScratch.size()];
    _randomScratch.clear();
    return chosen;
}

// Appends to the list without clearing it and filters by distance alone, so callers sort out
// types, health and the unit at the centre themselves.
void GameBoard::getUnitsInRadius(float radius, std::vector<IntrusivePtr<Unit>>& out, const Vec2& point) const {
    for (const auto& unit : _units)
        if (isInIsometricRadius(unit->getPosition(), point, radius)) out.push_back(unit);
}

std::vector<Vec2> GameBoard::getRouteLane(int routeIndex, int& lane) const {
    // Drawn before anything is checked, so each call uses up exactly one random number, whether or
    // not the lane was already given.
    const int r = compat::rand() % 3;
    if (_routes.empty()) {
        logMessage("no routes on the board: lane of route %d asked", routeIndex);
        return std::vector<Vec2>();
    }
    const int count = static_cast<int>(_routes.size());
    // Wraps any index into the list: with 3 routes, 7 becomes position 1, and -1 leaves a
    // remainder of -1 that is raised to 2.
    int position = routeIndex % count;
    if (position < 0) position += count;
    const TripleRoute& route = _routes[static_cast<size_t>(position)];
    // Written back through the reference so the caller learns which lane was drawn. Lanes 1 and 2
    // are left and right, and any other number means main.
    if (lane == -1) lane = r;
    switch (lane) {
    case 1: return route.left;
    case 2: return route.right;
    default: return route.main;
    }
}

// The distance is both input and output: it comes in as the farthest distance accepted and leaves
// as that of the route found. With none in range it is unchanged and the route returned is empty.
TripleRoute GameBoard::getNearestRoute(const Vec2& point, float& distance) const {
    const TripleRoute* best = nullptr;
    for (const TripleRoute& route : _routes) {
        float d = 0;
        // Each hit narrows the limit for the routes after it: starting from 100, a route at 60
        // means the next one has to pass within 60 to replace it.
        if (isNearPolyline(point, route.main, distance, &d)) {
            distance = d;
            best = &route;
        }
    }
    return best ? *best : TripleRoute();
}

} // namespace cocos2d
