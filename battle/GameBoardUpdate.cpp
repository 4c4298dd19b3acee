// The board's per-frame update: units step, skills, separation of standing units, lifetimes and
// delayed units, and the ends of units (death, leaving the map, removal).
#include "battle/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/GameBoardLists.h"
#include "profile/Achievements.h"
#include "battle/BattleView.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitSkill.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "profile/SteamAchievements.h"

namespace cocos2d {

namespace {
using boardlists::contains;
using boardlists::eraseFirst;
} // namespace

bool GameBoard::updateUnitSkills(Unit* unit, float dt) {
    const auto& skills = unit->getSkills();
    // Most units have none: nothing to run and none active.
    if (skills.empty() || unit->getCurrentStateId() == MachineUnit::kStateDeath) return false;
    bool anyActive = false;
    for (const auto& skill : skills) {
        if (skill->isActive()) {
            anyActive = true;
            break;
        }
    }
    FiniteState::State* state = unit->getCurrentState();
    for (size_t i = 0; i < skills.size(); ++i) {
        UnitSkill* skill = skills[i].get();
        if (anyActive && !skill->isActive()) continue;
        const std::string& only = skill->getOnlyState();
        if (only.empty() || (state && only == state->getName())) skill->update(dt, unit);
    }
    return anyActive;
}

void GameBoard::removeDeadUnits() {
    takeOffEndedUnits();
    _deadList.clear();
    _finishedList.clear();
    auto collect = [this](const std::vector<IntrusivePtr<Unit>>& list) {
        for (const auto& unit : list) {
            // A unit that entered its death on its own (a bullet's arrival) ends it without
            // being killed: it is neither paid nor told to the view.
            if (unit->getCurrentStateId() == MachineUnit::kStateDeath && !contains(_dyingUnits, unit.get())) continue;
            if (!contains(_dyingUnits, unit.get()) && isUnitDead(unit.get()))
                _deadList.push_back(unit);
            else if (unit->getRouteFinished() && unit->getUnitType() == Unit::kTypeCreep)
                _finishedList.push_back(unit);
        }
    };
    collect(_units);
    collect(_dyingUnits);

    for (const auto& unit : _deadList) {
        if (!eraseFirst(_units, unit.get())) continue;
        ++_unitsRemoved;
        onUnitDied(unit.get());
    }
    for (size_t i = 0; i < _dyingUnits.size();) {
        IntrusivePtr<Unit> unit = _dyingUnits[i];
        if (unit->getHealth() > 0) {
            _view->onUnitRevived(unit.get());
            (_iterationDepth > 0 ? _pendingUnits : _units).push_back(unit);
            _dyingUnits.erase(_dyingUnits.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const auto& unit : _finishedList) {
        if (!eraseFirst(_units, unit.get())) continue;
        ++_unitsRemoved;
        onUnitLeft(unit.get());
    }
    _deadList.clear();
    _finishedList.clear();
}

void GameBoard::addUnit(Unit* unit) {
    if (!unit) return;
    (_iterationDepth > 0 ? _pendingUnits : _units).push_back(IntrusivePtr<Unit>(unit));
    if (unit->getUnitType() == Unit::kTypeHero) {
        if (auto* hero = dynamic_cast<Hero*>(unit)) _selfHeldHeroes.insert(hero);
    }
    const int z = Unit::clampedZOrder(-unit->getPosition().y);
    _view->addUnitNode(unit, z);
    unit->setLocalZOrder(Unit::clampedZOrder(static_cast<float>(z) + static_cast<float>(unit->getAdditionalZOrder())));
}

void GameBoard::endIteration() {
    if (--_iterationDepth > 0) return;
    if (!_leavingUnits.empty()) {
        std::vector<IntrusivePtr<Unit>> leaving;
        leaving.swap(_leavingUnits);
        for (const auto& unit : leaving)
            if (eraseFirst(_units, unit.get())) ++_unitsRemoved;
    }
    if (_pendingUnits.empty()) return;
    _units.insert(_units.end(), _pendingUnits.begin(), _pendingUnits.end());
    _pendingUnits.clear();
}

void GameBoard::update(float dt) {
    separateUnits(dt);
    updateLifetimes(dt);
    if (!_finished) {
        _waveGenerator.update(dt);
        if (!_finished) updateTargets();
    }
    updateDelayedUnits(dt);

    _scratchUnits.assign(_dyingUnits.begin(), _dyingUnits.end());
    for (size_t i = 0; i < _scratchUnits.size(); ++i) _scratchUnits[i]->update(dt);
    _scratchUnits.clear();

    if (!_finished) {
        beginIteration();
        for (size_t i = 0; i < _units.size(); ++i) {
            IntrusivePtr<Unit> unit = _units[i];
            if (isLeaving(unit.get())) continue;
            unit->update(dt);
        }
        endIteration();
    }
    removeDeadUnits();
    if (_waveDone && !hasCreeps(_units)) _view->onWaveFinished();
    checkLevelFinished();
}

void GameBoard::advance(float frameSeconds, float timeScale) {
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) return;
    const float scale = timeScale > 0 && std::isfinite(timeScale) ? timeScale : 1.0f;
    const float limit = kMaxCatchUpSeconds * scale;
    _pendingStepTime = std::min(_pendingStepTime + frameSeconds, limit);
    // A hair under a whole step counts as one: float sums of frame times fall just short.
    const float whole = kStepSeconds * 0.999f;
    while (_pendingStepTime >= whole) {
        _pendingStepTime = std::max(_pendingStepTime - kStepSeconds, 0.0f);
        update(kStepSeconds);
    }
}

// --- the parts of a step ---

void GameBoard::separateUnits(float dt) {
    // Walking units neither push nor are pushed; the others are compared pair by pair.
    _standing.clear();
    _standingReach.clear();
    _standingGive.clear();
    _standingPos.clear();
    for (size_t i = 0; i < _units.size(); ++i) {
        Unit* unit = _units[i].get();
        if (unit->getCurrentStateId() == MachineUnit::kStateMove) continue;
        _standing.push_back(unit);
        _standingPos.push_back(unit->getPosition());
        _standingReach.push_back(unit->getPhysicsBodyRadius() * 0.9f);
        _standingGive.push_back(1 - unit->getPhysicsDamping());
    }
    if (_standing.size() >= 48 && buildSeparationGrid()) {
        separateWithGrid(dt);
        return;
    }
    // Read where the first pair is measured, as the plain distance test reads it.
    if (_standing.size() > 1) _sepIsometric = isometricFactor();
    for (size_t a = 0; a < _standing.size(); ++a) {
        Unit* first = _standing[a];
        const Vec2 pA = _standingPos[a];
        for (size_t b = a + 1; b < _standing.size(); ++b) {
            Vec2 d;
            if (!separationOffset(pA, a, b, &d)) continue;
            // From the same pA each time: the last overlapping pair's push is the one that stays.
            first->setPosition(pA + d * (2 * dt * _standingGive[a]));
            _standingPos[a] = first->getPosition();
            pushSecond(b, d, dt);
        }
    }
}

bool GameBoard::separationOffset(const Vec2& pA, size_t a, size_t b, Vec2* offset) const {
    const Vec2 pB = _standingPos[b];
    if (!isInIsometricRadius(pA, pB, _standingReach[a] + _standingReach[b], _sepIsometric)) return false;
    *offset = pA - pB;
    return true;
}

void GameBoard::pushSecond(size_t b, const Vec2& d, float dt) {
    Unit* second = _standing[b];
    second->setPosition(_standingPos[b] - d * (2 * dt * _standingGive[b]));
    _standingPos[b] = second->getPosition();
}

namespace {
constexpr int kMaxSeparationSide = 128;
constexpr size_t kMaxSeparationCells = static_cast<size_t>(kMaxSeparationSide) * kMaxSeparationSide;

// The bucket along one axis; the last one takes everything beyond it. Any order-keeping map of
// positions to cells serves: a unit is compared with all units of the cells around it.
int separationIndex(float value, float origin, float perUnit, int limit) {
    const float cell = (value - origin) * perUnit;
    if (!(cell > 0)) return 0;
    if (cell >= static_cast<float>(limit - 1)) return limit - 1;
    return static_cast<int>(cell);
}
} // namespace

int GameBoard::separationColumn(float x) const { return separationIndex(x, _sepMinX, _sepPerW, _sepCols); }

int GameBoard::separationRow(float y) const { return separationIndex(y, _sepMinY, _sepPerH, _sepRows); }

int GameBoard::separationCell(const Vec2& p) const { return separationRow(p.y) * _sepCols + separationColumn(p.x); }

bool GameBoard::buildSeparationGrid() {
    const float k = std::fabs(Config::shared().get<float>("isometricValue"));
    if (!std::isfinite(k)) return false;
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX, maxR = 0;
    for (size_t a = 0; a < _standing.size(); ++a) {
        const Vec2& p = _standingPos[a];
        const float r = _standingReach[a];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(r) || r < 0) return false;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        maxR = std::max(maxR, r);
    }
    _sepMaxR = maxR;
    // Cells as wide as the longest reach; without a vertical scale every height is in reach.
    const float reach = std::max(2 * maxR, 1.0f);
    _sepCellW = reach;
    _sepCellH = k > 1e-6f ? reach / k : std::numeric_limits<float>::infinity();
    _sepMinX = minX;
    _sepMinY = minY;
    _sepCols = std::min(kMaxSeparationSide, static_cast<int>((maxX - minX) / _sepCellW) + 1);
    _sepRows = std::isfinite(_sepCellH) ? std::min(kMaxSeparationSide, static_cast<int>((maxY - minY) / _sepCellH) + 1) : 1;
    _sepPerW = _sepCols > 1 ? 1 / _sepCellW : 0;
    _sepPerH = _sepRows > 1 ? 1 / _sepCellH : 0;
    const size_t cells = static_cast<size_t>(_sepCols) * static_cast<size_t>(_sepRows);
    // Room for the largest grid at once: the units' spread changes the count every frame.
    if (_sepHead.capacity() < kMaxSeparationCells) _sepHead.reserve(kMaxSeparationCells);
    _sepHead.assign(cells, -1);
    _sepNext.resize(_standing.size());
    _sepPrev.resize(_standing.size());
    _sepCellOf.resize(_standing.size());
    for (size_t a = 0; a < _standing.size(); ++a) linkSeparationCell(a, separationCell(_standingPos[a]));
    return true;
}

void GameBoard::linkSeparationCell(size_t a, int cell) {
    const int head = _sepHead[static_cast<size_t>(cell)];
    _sepPrev[a] = -1;
    _sepNext[a] = head;
    if (head >= 0) _sepPrev[static_cast<size_t>(head)] = static_cast<int>(a);
    _sepHead[static_cast<size_t>(cell)] = static_cast<int>(a);
    _sepCellOf[a] = cell;
}

void GameBoard::unlinkSeparationCell(size_t a) {
    const int prev = _sepPrev[a], next = _sepNext[a];
    if (prev >= 0)
        _sepNext[static_cast<size_t>(prev)] = next;
    else
        _sepHead[static_cast<size_t>(_sepCellOf[a])] = next;
    if (next >= 0) _sepPrev[static_cast<size_t>(next)] = prev;
}

void GameBoard::separateWithGrid(float dt) {
    // The same pairs as the full comparison: for each unit the later units near it, with the
    // buckets following every push. A unit's pushes on later ones touch only those, so they may
    // come in any order; its own pushes are applied in board order of the others, as the full
    // comparison applies them (the last one is the position that stays).
    auto rebucket = [this](size_t b) {
        const int cell = separationCell(_standingPos[b]);
        if (cell == _sepCellOf[b]) return;
        unlinkSeparationCell(b);
        linkSeparationCell(b, cell);
    };
    const bool rowsUsed = std::isfinite(_sepCellH);
    const float rowReachScale = _sepCellH / _sepCellW;
    bool factorRead = false;
    for (size_t a = 0; a < _standing.size(); ++a) {
        // Only later units are compared from here on: the buckets hold just those.
        unlinkSeparationCell(a);
        const Vec2 pA = _standingPos[a];
        const float reachA = _standingReach[a];
        const float reach = (reachA + _sepMaxR) * 1.001f + 1.0f;
        const int col0 = separationColumn(pA.x - reach);
        const int col1 = separationColumn(pA.x + reach);
        int row0 = 0, row1 = 0;
        if (rowsUsed) {
            const float reachY = reach * rowReachScale * 1.001f + 1.0f;
            row0 = separationRow(pA.y - reachY);
            row1 = separationRow(pA.y + reachY);
        }
        // Each near unit is measured where it stands now; the pushes wait until the buckets
        // have been walked, which they would change.
        _sepPushes.clear();
        for (int row = row0; row <= row1; ++row) {
            const int* heads = _sepHead.data() + static_cast<size_t>(row * _sepCols);
            for (int col = col0; col <= col1; ++col) {
                for (int b = heads[col]; b >= 0; b = _sepNext[static_cast<size_t>(b)]) {
                    if (!factorRead) {
                        // Read where the first pair is measured, as the plain comparison reads it.
                        _sepIsometric = isometricFactor();
                        factorRead = true;
                    }
                    const Vec2 pB = _standingPos[static_cast<size_t>(b)];
                    if (!isInIsometricRadius(pA, pB, reachA + _standingReach[static_cast<size_t>(b)], _sepIsometric))
                        continue;
                    _sepPushes.push_back({static_cast<uint32_t>(b), pA - pB});
                }
            }
        }
        if (_sepPushes.empty()) continue;
        for (const SeparationPush& push : _sepPushes) {
            pushSecond(push.other, push.offset, dt);
            rebucket(push.other);
        }
        Unit* first = _standing[a];
        const float give = 2 * dt * _standingGive[a];
        if (first->getMover().getAllowAngles().empty()) {
            // Its mover takes a position as it is given, so only the last one given counts.
            const SeparationPush* last = &_sepPushes.front();
            for (const SeparationPush& push : _sepPushes)
                if (push.other > last->other) last = &push;
            first->setPosition(pA + last->offset * give);
        } else {
            // Its mover turns by the way from one position to the next: every step counts.
            if (_sepPushes.size() > 1)
                std::sort(_sepPushes.begin(), _sepPushes.end(),
                          [](const SeparationPush& x, const SeparationPush& y) { return x.other < y.other; });
            for (const SeparationPush& push : _sepPushes) first->setPosition(pA + push.offset * give);
        }
        _standingPos[a] = first->getPosition();
    }
}

void GameBoard::updateLifetimes(float dt) {
    for (auto it = _lifetimes.begin(); it != _lifetimes.end();) {
        it->secondsLeft -= dt;
        if (it->secondsLeft > 0) {
            ++it;
            continue;
        }
        IntrusivePtr<Unit> unit = it->unit;
        it = _lifetimes.erase(it);
        if (eraseFirst(_units, unit.get())) ++_unitsRemoved;
        onUnitLeft(unit.get());
    }
}

void GameBoard::updateDelayedUnits(float dt) {
    for (auto it = _delayedUnits.begin(); it != _delayedUnits.end();) {
        it->secondsLeft -= dt;
        if (it->secondsLeft > 0) {
            ++it;
            continue;
        }
        IntrusivePtr<Unit> unit = it->unit;
        it = _delayedUnits.erase(it);
        const int z = unit->getLocalZOrder();
        unit->setBoard(this);
        addUnit(unit.get());
        unit->setLocalZOrder(Unit::clampedZOrder(static_cast<float>(unit->getAdditionalZOrder()) + static_cast<float>(z)));
    }
}

void GameBoard::onUnitDied(Unit* unit) {
    IntrusivePtr<Unit> hold(unit);
    // Only creeps are enemies: they pay their reward and count as killed, once each (a revived
    // creep that falls again is not paid twice).
    if (unit->getUnitType() == Unit::kTypeCreep && _killedCreeps.insert(unit->getId()).second) {
        const int reward = unit->getCost();
        addGears(reward);
        Achievements::shared().onEvent("collect_gold", reward);
        Achievements::shared().onEvent("kill_enemies", 1);
        ++_result.creepsKilled;
    }
    _view->onUnitDied(unit);
    for (auto it = _lifetimes.begin(); it != _lifetimes.end(); ++it) {
        if (it->unit.get() == unit) {
            _lifetimes.erase(it);
            break;
        }
    }
    unit->clearTargetList();
    unit->pushEvent(MachineUnit::kEventStop);
    unit->pushEvent(MachineUnit::kEventDie);
    unit->process();
    _dyingUnits.push_back(hold);
}

void GameBoard::onUnitLeft(Unit* unit) {
    IntrusivePtr<Unit> hold(unit);
    unit->onLeftBoard();
    // One sent back along its route leaves where the creeps come from: no breach.
    if (unit->getLifeCost() > 0 && !unit->getWalksBack()) {
        _view->playSound(xmlLoader::substituteMacroses("##sound_gameplayerdamage##"), false);
        Achievements::shared().onEvent("skip_enemies", 1);
        damagePlayer(unit->getLifeCost());
    }
    _view->removeUnitNode(unit);
    for (const auto& other : _units) {
        const auto& targets = other->getTargetList();
        if (std::find(targets.begin(), targets.end(), hold) != targets.end()) other->clearTargetList();
    }
}

void GameBoard::removeUnit(Unit* unit) {
    IntrusivePtr<Unit> hold(unit);
    const bool tower = unit->getUnitType() == Unit::kTypeTower;
    bool wasOnBoard = false;
    if (contains(_dyingUnits, unit)) {
        _result.score += getUnitScore(unit);
        _view->removeUnitNode(unit);
        unit->removeFromParentAndCleanup(true);
        eraseFirst(_dyingUnits, unit);
        wasOnBoard = true;
    } else if (!tower && (contains(_units, unit) || contains(_pendingUnits, unit))) {
        // Its own death is over (a bullet): it leaves without a score, once no loop runs.
        if (!contains(_endedUnits, unit)) _endedUnits.push_back(hold);
        if (_iterationDepth == 0) takeOffEndedUnits();
    }
    if (unit->getUnitType() == Unit::kTypeHero) {
        for (auto it = _heroes.begin(); it != _heroes.end(); ++it) {
            if (static_cast<Unit*>(it->get()) == unit) {
                _heroes.erase(it);
                break;
            }
        }
    }
    if (tower) {
        // Its own death ended while still on the board: it leaves the list (after the running
        // loop, so that no other unit misses its step).
        if (takeOffBoard(unit)) {
            _view->removeUnitNode(unit);
            wasOnBoard = true;
        }
        // The place and the card come back once, without a refund.
        if (wasOnBoard) giveTowerPlaceBack(unit);
    }
    setLevelScore(_result.score);
}

void GameBoard::takeOffEndedUnits() {
    if (_endedUnits.empty()) return;
    for (const auto& unit : _endedUnits) {
        if (eraseFirst(_units, unit.get()) || eraseFirst(_pendingUnits, unit.get())) ++_unitsRemoved;
        unit->onLeftBoard();
        _view->removeUnitNode(unit.get());
        unit->removeFromParentAndCleanup(true);
        _bulletPool.giveBack(unit.get());
    }
    _endedUnits.clear();
}

bool GameBoard::isLeaving(const Unit* unit) const { return !_leavingUnits.empty() && contains(_leavingUnits, unit); }

bool GameBoard::takeOffBoard(Unit* unit) {
    if (eraseFirst(_pendingUnits, unit)) {
        ++_unitsRemoved;
    } else if (!contains(_units, unit) || isLeaving(unit)) {
        return false;
    } else if (_iterationDepth > 0) {
        // A loop runs over the list: the unit leaves it when the outermost loop ends.
        _leavingUnits.push_back(IntrusivePtr<Unit>(unit));
    } else {
        eraseFirst(_units, unit);
        ++_unitsRemoved;
    }
    unit->onLeftBoard();
    return true;
}

} // namespace cocos2d
