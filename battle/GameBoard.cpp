#include "battle/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Achievements.h"
#include "app/AdsPlugin.h"
#include "app/Leaderboard.h"
#include "app/ScoreCounter.h"
#include "app/SteamAchievements.h"
#include "app/UserData.h"
#include "base/FileUtils.h"
#include "battle/AStarGrid.h"
#include "battle/BattleView.h"
#include "battle/BattleXml.h"
#include "battle/LevelParams.h"
#include "app/ScoreByTime.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitInfo.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "battle/units/UnitSkill.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"

namespace cocos2d {

namespace {

// The type of a unit whose type word names no type.
const int kUnknownUnitType = 352;

template <class List>
bool contains(const List& list, const Unit* unit) {
    for (const auto& item : list)
        if (item.get() == unit) return true;
    return false;
}

template <class List>
bool eraseFirst(List& list, const Unit* unit) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == unit) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// -atan2 in degrees, brought into [0, 360).
float directionAngle(const Vec2& from, const Vec2& to) {
    float angle = getDirectionAngle(to - from);
    if (angle < 0) angle += 360;
    return angle;
}

} // namespace

GameBoard* GameBoard::s_listBoard = nullptr;

GameBoard::GameBoard() : _waveGenerator(this) { giveDefaultBonusItems(); }

GameBoard::~GameBoard() {
    releaseUnitReferences();
    _grid.reset();
    _delayedUnits.clear();
    _events.clear();
    _lifetimes.clear();
    _waveGenerator.release();
    _routes.clear();
    _robot.reset();
    _heroes.clear();
    _dyingUnits.clear();
    _endedUnits.clear();
    _leavingUnits.clear();
    _units.clear();
    _pendingUnits.clear();
}

void GameBoard::releaseUnitReferences() {
    // Targets, attackers and bullets' shooters refer to each other: those references go first,
    // or the units would keep each other alive after the battle.
    for (const auto* list : {&_units, &_pendingUnits, &_dyingUnits}) {
        for (const auto& unit : *list) {
            unit->clearTargetList();
            unit->setLastAttacker(nullptr);
            if (auto* bullet = dynamic_cast<Bullet*>(unit.get())) bullet->clear();
        }
    }
}

void GameBoard::giveDefaultBonusItems() {
    UserData& user = UserData::shared();
    if (!user.getBool("bonusitemdefaultgetted", true)) return;
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/bonusitems.xml");
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        const int number = battlexml::getInt(item, "default");
        const int amount = battlexml::getInt(item, "initcount", number);
        user.addBonusItem(number, amount);
    }
    user.setBool("bonusitemdefaultgetted", false);
}

// --- slots ---

void GameBoard::onLevelLoaded() {}

void GameBoard::addGears(int amount) { ScoreCounter::shared().addScore(kScoreGears, amount, false); }

void GameBoard::damagePlayer(int amount) {
    ScoreCounter::shared().spendScore(kScoreHealth, amount, false, "game:playerdamage");
}

void GameBoard::setGears(int amount) { ScoreCounter::shared().setScore(kScoreGears, amount, false); }

void GameBoard::setHealths(int amount) { ScoreCounter::shared().setScore(kScoreHealth, amount, false); }

bool GameBoard::updateUnitSkills(Unit* unit, float dt) {
    if (unit->getCurrentStateId() == MachineUnit::kStateDeath) return false;
    const auto& skills = unit->getSkills();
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

void GameBoard::moveHero(Hero* hero, const Vec2& point) {
    if (hero) hero->moveTo(point);
}

void GameBoard::announceWave(const WaveGenerator::Wave& wave, float delay) {
    if (wave.index == 0 && !_routes.empty() && !_routes.front().main.empty())
        _view->panCameraTo(_routes.front().main.front());
    bool hasUnits = false;
    for (size_t position = 0; position < _routes.size(); ++position) {
        const bool used = std::find(wave.routeIndexes.begin(), wave.routeIndexes.end(), static_cast<int>(position)) !=
                          wave.routeIndexes.end();
        if (!used) continue;
        hasUnits = true;
        if (_view->hasActiveInterface()) _view->addWaveIcon(_routes[position].main, _routes[position].type, delay);
    }
    _waveGenerator.running = !hasUnits;
}

void GameBoard::startWave(const WaveGenerator::Wave& wave) {
    _waveStarted = true;
    const int number = _waveGenerator.getWaveNumber();
    runEvents("startwave" + toStr(number));
    runEvents("startwave" + toStr(number) + levelTypeName(_mode));
    if (wave.index == 0) LevelParams::shared().payForLevel(_level, _mode);
    _view->onWaveStarted(wave.index);
    _view->playSound(xmlLoader::substituteMacroses("##sound_wavestart##"), false);
    sendWaveStartEvent(number);
    waveHook();
}

void GameBoard::onWaveFinished() {
    ++_result.wavesDone;
    _waveDone = true;
}

void GameBoard::onAllWavesFinished() { _allWavesDone = true; }

void GameBoard::onFinish(bool win) {
    beginIteration();
    for (size_t i = 0; i < _units.size(); ++i) {
        IntrusivePtr<Unit> unit = _units[i];
        unit->pushEvent(MachineUnit::kEventStop);
    }
    endIteration();
    _view->onLevelFinished(_result);
    sendLevelFinishedEvent();
    levelEndObserver.pushevent(_result.stars > 0);
    finishHook(win);
}

void GameBoard::onDamage(Unit*, Unit*, float) {}

void GameBoard::onKill(Unit*, Unit*) {
    // Creeps are counted where their health first falls to 0 (removeDeadUnits), once each, also
    // when damage over time or an effect killed them.
}

bool GameBoard::checkLevelFinished() {
    if (ScoreCounter::shared().getScore(kScoreHealth) > 0) {
        if (hasCreeps(_units)) return false;
        if (!_allWavesDone) return false;
    }
    finishLevel();
    return true;
}

int GameBoard::getUnitScore(Unit* unit) {
    unsigned int score = static_cast<unsigned int>(static_cast<int>(unit->getFullHealth() * unit->getHealthRate()));
    if (Unit* attacker = unit->getLastAttacker()) {
        // A level of -1 from a unit file would divide by zero: it counts as level 0.
        const unsigned int divisor = static_cast<unsigned int>(attacker->getLevel() + 1);
        score = score / (divisor == 0 ? 1u : divisor) * 3;
    }
    return static_cast<int>(score);
}

void GameBoard::setLevelScore(int score) { ScoreCounter::shared().setScore(kScoreLevel, score, false); }

bool GameBoard::isUnitDead(Unit* unit) { return unit->getHealth() <= 0; }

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

void GameBoard::connectionHook(bool) {}
void GameBoard::startHook() {}
void GameBoard::finishHook(bool) {}
void GameBoard::waveHook() {}
void GameBoard::creepHook(Unit*) {}
void GameBoard::towerHook(Unit*, Node*) {}
void GameBoard::upgradeHook(Unit*) {}
void GameBoard::saleHook(Unit*) {}
void GameBoard::abilityHook(Unit*, const Vec2&) {}
void GameBoard::bonusItemHook(const std::string&, const Vec2&) {}

const std::vector<TripleRoute>& GameBoard::setRoutes(const std::vector<TripleRoute>& routes) {
    _routes = routes;
    return _routes;
}

// --- the battle's life ---

void GameBoard::startGame() {
    _waveGenerator.start();
    _view->onLevelStarted();
    _startTime = compat::time64();
    startHook();
}

void GameBoard::clear() {
    const int score = _mode == 3 ? _result.score : _result.score * _result.healths;
    Leaderboard::shared().submitScore(_level, _mode, score);
    for (const auto& unit : _units) unit->setBoard(nullptr);
    releaseUnitReferences();
    _units.clear();
    _leavingUnits.clear();
    _pendingStepTime = 0;
    ++_unitsRemoved;
    // Heroes hold themselves so that they outlive the board's lists; the battle is over.
    std::set<Hero*> heroes;
    heroes.swap(_selfHeldHeroes);
    for (Hero* hero : heroes) hero->releaseSelf();
    _robot.reset();
    _routes.clear();
    _result.reserved = 0;
    _result.score = 0;
    _result.gearsSpent = 0;
    _result.healths = 0;
    _result.startHealths = 0;
    _level = -1;
    _allWavesDone = false;
    _finished = false;
    _waveDone = false;
    _star1 = _star2 = _star3 = 1;
    _bulletPool.clear();
    _descriptions.reset();
}

void GameBoard::setRobot(UnitRobot* robot) {
    _robot = robot;
    if (!robot) return;
    robot->setUseAsHealth(_useRobotAsHealth);
    // A hero holds itself; the battle's end lets go of it whatever its unit type says.
    _selfHeldHeroes.insert(robot);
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

void GameBoard::finishLevel() {
    if (_finished) return;
    beginIteration();
    for (size_t i = 0; i < _units.size(); ++i) _units[i]->pushEvent(MachineUnit::kEventStop);
    endIteration();
    const int healths = ScoreCounter::shared().getScore(kScoreHealth);
    _result.healths = healths;
    // A lost level earns no stars, whatever its thresholds say (missing ones read 0).
    _result.stars = 0;
    if (healths > 0) {
        if (healths >= _star1) _result.stars = 1;
        if (healths >= _star2) _result.stars = 2;
        if (healths >= _star3) _result.stars = 3;
    }
    Achievements& achievements = Achievements::shared();
    if (healths <= 0) {
        achievements.onEvent("level_failed", 1);
    } else {
        if (_mode != 4) {
            UserData::shared().setLevelComplete(_level);
            UserData::shared().setLevelScore(_level, _result.stars);
            // The map's flag shows the best result: its stars, or the hard mode's own flag.
            if (_mode == 1 || _mode == 2) {
                const std::string key = "levelstars_" + toStr(_level);
                const int image = _mode == 2 ? 4 : _result.stars;
                if (image > UserData::shared().getInt(key, 0)) UserData::shared().setInt(key, image);
            }
        }
        const bool normal = _mode == 1;
        countOncePerLevel(normal ? "level_successfull" : "level_successfull_hard");
        if (_result.stars == 3) {
            countOncePerLevel(normal ? "level_star3normal" : "level_star3hard");
            countOncePerLevel("level_3star");
        }
    }
    const int score = _mode == 3 ? _result.score : _result.score * _result.healths;
    Leaderboard::shared().submitScore(_level, _mode, score);
    _view->stopAllEffects();
    // Before the view shows the result: its screen lists the rewards.
    _view->prepareRewards(_result);
    onFinish(healths > 0);
    _finished = true;
}

void GameBoard::countOncePerLevel(const std::string& event) {
    const std::string key = event + toStr(_level);
    UserData& user = UserData::shared();
    if (user.getBool(key, false)) return;
    Achievements::shared().onEvent(event, 1);
    user.setBool(key, true);
}

// --- the parts of a step ---

void GameBoard::separateUnits(float dt) {
    // Walking units neither push nor are pushed; the others are compared pair by pair.
    _standing.clear();
    _standingReach.clear();
    _standingGive.clear();
    for (size_t i = 0; i < _units.size(); ++i) {
        Unit* unit = _units[i].get();
        if (unit->getCurrentStateId() == MachineUnit::kStateMove) continue;
        _standing.push_back(unit);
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
        const Vec2 pA = first->getPosition();
        for (size_t b = a + 1; b < _standing.size(); ++b) {
            Vec2 d;
            if (!separationOffset(pA, a, b, &d)) continue;
            // From the same pA each time: the last overlapping pair's push is the one that stays.
            first->setPosition(pA + d * (2 * dt * _standingGive[a]));
            pushSecond(b, d, dt);
        }
    }
}

bool GameBoard::separationOffset(const Vec2& pA, size_t a, size_t b, Vec2* offset) const {
    const Vec2 pB = _standing[b]->getPosition();
    if (!isInIsometricRadius(pA, pB, _standingReach[a] + _standingReach[b], _sepIsometric)) return false;
    *offset = pA - pB;
    return true;
}

void GameBoard::pushSecond(size_t b, const Vec2& d, float dt) {
    Unit* second = _standing[b];
    second->setPosition(second->getPosition() - d * (2 * dt * _standingGive[b]));
}

namespace {
// The bucket along one axis; the last one takes everything beyond it.
int separationIndex(float value, float origin, float size, int limit) {
    if (!(size < std::numeric_limits<float>::infinity())) return 0;
    const float cell = (value - origin) / size;
    if (cell < 0) return 0;
    if (cell >= static_cast<float>(limit - 1)) return limit - 1;
    return static_cast<int>(cell);
}
} // namespace

int GameBoard::separationColumn(float x) const { return separationIndex(x, _sepMinX, _sepCellW, _sepCols); }

int GameBoard::separationRow(float y) const { return separationIndex(y, _sepMinY, _sepCellH, _sepRows); }

int GameBoard::separationCell(const Vec2& p) const { return separationRow(p.y) * _sepCols + separationColumn(p.x); }

bool GameBoard::buildSeparationGrid() {
    const float k = std::fabs(Config::shared().get<float>("isometricValue"));
    if (!std::isfinite(k)) return false;
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX, maxR = 0;
    for (size_t a = 0; a < _standing.size(); ++a) {
        const Vec2& p = _standing[a]->getPosition();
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
    _sepCols = std::min(128, static_cast<int>((maxX - minX) / _sepCellW) + 1);
    _sepRows = std::isfinite(_sepCellH) ? std::min(128, static_cast<int>((maxY - minY) / _sepCellH) + 1) : 1;
    const size_t cells = static_cast<size_t>(_sepCols) * static_cast<size_t>(_sepRows);
    _sepHead.assign(cells, -1);
    _sepNext.resize(_standing.size());
    _sepPrev.resize(_standing.size());
    _sepCellOf.resize(_standing.size());
    for (size_t a = 0; a < _standing.size(); ++a) linkSeparationCell(a, separationCell(_standing[a]->getPosition()));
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
        const int cell = separationCell(_standing[b]->getPosition());
        if (cell == _sepCellOf[b]) return;
        unlinkSeparationCell(b);
        linkSeparationCell(b, cell);
    };
    bool factorRead = false;
    for (size_t a = 0; a < _standing.size(); ++a) {
        // Only later units are compared from here on: the buckets hold just those.
        unlinkSeparationCell(a);
        Unit* first = _standing[a];
        const Vec2 pA = first->getPosition();
        const float reach = (_standingReach[a] + _sepMaxR) * 1.001f + 1.0f;
        const int col0 = separationColumn(pA.x - reach);
        const int col1 = separationColumn(pA.x + reach);
        int row0 = 0, row1 = 0;
        if (std::isfinite(_sepCellH)) {
            const float reachY = reach * (_sepCellH / _sepCellW) * 1.001f + 1.0f;
            row0 = separationRow(pA.y - reachY);
            row1 = separationRow(pA.y + reachY);
        }
        _sepCandidates.clear();
        for (int row = row0; row <= row1; ++row)
            for (int col = col0; col <= col1; ++col)
                for (int b = _sepHead[static_cast<size_t>(row * _sepCols + col)]; b >= 0; b = _sepNext[static_cast<size_t>(b)])
                    _sepCandidates.push_back(static_cast<uint32_t>(b));
        if (_sepCandidates.empty()) continue;
        if (!factorRead) {
            _sepIsometric = isometricFactor();
            factorRead = true;
        }
        _sepPushes.clear();
        for (uint32_t b : _sepCandidates) {
            Vec2 d;
            if (!separationOffset(pA, a, b, &d)) continue;
            pushSecond(b, d, dt);
            rebucket(b);
            _sepPushes.push_back({b, d});
        }
        if (_sepPushes.empty()) continue;
        if (_sepPushes.size() > 1)
            std::sort(_sepPushes.begin(), _sepPushes.end(),
                      [](const SeparationPush& x, const SeparationPush& y) { return x.other < y.other; });
        const float give = 2 * dt * _standingGive[a];
        for (const SeparationPush& push : _sepPushes) first->setPosition(pA + push.offset * give);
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

// --- level loading ---

std::string GameBoard::getLevelFileName(int level, int mode) {
    std::string name;
    if (mode == 1 || mode == 2)
        name = "map" + toStr(level) + ".xml";
    else if (mode == 3)
        name = "survival_" + toStr(level) + ".xml";
    else if (mode == 4)
        name = "online_" + toStr(level) + ".xml";
    return FileUtils::getInstance()->fullPathForFilename("ini/maps/" + name);
}

void GameBoard::loadLevel(int level, int mode) {
    if (!_descriptions) _descriptions = std::make_unique<xmlLoader::DescriptionCache>();
    _level = level;
    _mode = mode;
    pugi::xml_document doc;
    pugi::xml_node root;
    const std::string path = getLevelFileName(level, mode);
    // The folder alone (a mode without maps) is no file.
    if (!path.empty() && path.back() != '/') root = xmlLoader::readDocument(doc, path);
    if (!root) logMessage("cannot parce file [%s]", path.c_str());

    const char* levelName = nullptr;
    const char* wavesName = nullptr;
    const char* unitsName = nullptr;
    switch (mode) {
    case 1:
    case 4: levelName = "normal", wavesName = "waves", unitsName = "units"; break;
    case 2: levelName = "hard", wavesName = "waves_hard", unitsName = "units_hard"; break;
    case 3: levelName = "survival", wavesName = "waves_survival", unitsName = "units"; break;
    default: break;
    }
    pugi::xml_node eventsXml = root.child("events");
    pugi::xml_node routesXml = root.child("routes");
    pugi::xml_node placesXml = root.child("towerplaces");
    pugi::xml_node wavesXml = wavesName ? root.child(wavesName) : pugi::xml_node();
    pugi::xml_node levelXml = levelName ? root.child(levelName) : pugi::xml_node();
    pugi::xml_node unitsXml = unitsName ? root.child(unitsName) : pugi::xml_node();
    if (!unitsXml) unitsXml = root.child("units");
    if (!levelXml) levelXml = root;
    pugi::xml_node gridXml = root.child("grid");
    if (!routesXml) logMessage("routesXml Node not found");
    if (!placesXml) logMessage("placesXml Node not found");
    if (!wavesXml) logMessage("wavesXml Node not found");

    loadLevelParams(levelXml);
    std::map<int, TripleRoute> routes = loadRoutes(routesXml);
    std::vector<TowerPlaceInfo> places = loadTowerPlaces(placesXml);
    loadEvents(eventsXml);
    loadUnits(unitsXml, routes);
    _grid = AStarGrid::create(gridXml, path);
    _waveGenerator.load(wavesXml, mode == 3 || mode == 4, path);
    _view->loadLevelMap(level, root);
    _mapSize = _view->getMapSize();

    std::vector<TripleRoute> list;
    list.reserve(routes.size());
    for (auto& entry : routes) list.push_back(std::move(entry.second));
    setRoutes(list);

    const bool opponent = mode == 4 && getSide() == 1;
    for (TowerPlaceInfo& place : places) {
        if (mode == 4) place.opponent = opponent;
        _view->addTowerPlace(place);
    }
    updateDelayedUnits(0);
}

void GameBoard::loadLevelParams(const pugi::xml_node& xml) {
    using namespace battlexml;
    int start = getInt(xml, "startscore");
    const int health = getInt(xml, "healths");
    _star1 = getInt(xml, "star1");
    _star2 = getInt(xml, "star2");
    _star3 = getInt(xml, "star3");
    _useRobotAsHealth = getFlag(xml, "userobotashealth", true);
    // "exclude" is accepted and not used.
    if (Config::shared().getBool("useBoughtLevelScoresOnEveryLevel"))
        start += UserData::shared().getInt("bought_scores0", 0);
    setGears(start);
    setHealths(health);
    _result.startHealths = _result.healths = health;
    _result.stars = 3;
}

std::map<int, TripleRoute> GameBoard::loadRoutes(const pugi::xml_node& xml) {
    std::map<int, TripleRoute> routes;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const int index = battlexml::getInt(node, "name");
        if (routes.count(index)) {
            logMessage("duplicate routes by index. index[%d]", index);
            continue;
        }
        TripleRoute& route = routes[index];
        route.main = loadRouteLane(node.child("main"));
        route.left = loadRouteLane(node.child("left"));
        route.right = loadRouteLane(node.child("right"));
        route.type = strToUnitLayer(node.attribute("type").as_string());
    }
    return routes;
}

std::vector<Vec2> GameBoard::loadRouteLane(const pugi::xml_node& xml) {
    std::vector<Vec2> points;
    for (pugi::xml_node point = xml.first_child(); point; point = point.next_sibling()) {
        if (point.type() != pugi::node_element) continue;
        const Vec2 p(battlexml::getFloat(point, "x"), battlexml::getFloat(point, "y"));
        // Nothing can walk to a point at infinity; the rest of the lane still leads somewhere.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            logMessage("route point [%s, %s] is not a finite position, skipped", point.attribute("x").as_string(),
                       point.attribute("y").as_string());
            continue;
        }
        points.push_back(p);
    }
    return points;
}

std::vector<TowerPlaceInfo> GameBoard::loadTowerPlaces(const pugi::xml_node& xml) {
    std::vector<TowerPlaceInfo> places;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        TowerPlaceInfo place;
        place.position = Vec2(battlexml::getFloat(node, "x"), battlexml::getFloat(node, "y"));
        place.active = battlexml::getFlag(node, "active");
        place.towerAngles = node.attribute("towerangles").as_string();
        places.push_back(place);
    }
    return places;
}

void GameBoard::loadEvents(const pugi::xml_node& xml) {
    for (pugi::xml_node list = xml.first_child(); list; list = list.next_sibling()) {
        if (list.type() != pugi::node_element) continue;
        EventList& events = _events[list.attribute("name").as_string()];
        for (pugi::xml_node command = list.first_child(); command; command = command.next_sibling()) {
            if (command.type() != pugi::node_element) continue;
            if (IntrusivePtr<EventBase> event = xmlLoader::loadEvent(command)) events.push_back(event);
        }
    }
}

void GameBoard::loadUnits(const pugi::xml_node& xml, const std::map<int, TripleRoute>& routes) {
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        pugi::xml_attribute routeAttribute = node.attribute("routeindex");
        const bool hasRoute = routeAttribute &&
                              static_cast<uint32_t>(std::strtoul(routeAttribute.value(), nullptr, 10)) != UINT32_MAX;
        const int routeIndex = hasRoute ? static_cast<int>(std::strtoul(routeAttribute.value(), nullptr, 10)) : 0;
        const std::string name = node.attribute("name").as_string();
        const float delay = battlexml::getFloat(node, "delay");
        const std::string path = unitFilePath(name);
        if (path.empty()) continue;
        node.remove_attribute("routeindex");
        node.remove_attribute("name");
        node.remove_attribute("template");
        node.append_attribute("template") = path.c_str();
        IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(node);
        if (!unit) continue;
        auto route = hasRoute ? routes.find(routeIndex) : routes.end();
        if (route != routes.end()) {
            unit->getMover().setRoute(route->second.main);
            unit->pushEvent(MachineUnit::kEventMove);
            unit->process();
        }
        _delayedUnits.push_back(DelayedUnit{delay, unit});
    }
}

void GameBoard::runEvents(const std::string& name) {
    auto it = _events.find(name);
    if (it == _events.end()) return;
    // A copy: a command may reload or drop the board's lists.
    const EventList events = it->second;
    IntrusivePtr<GameBoard> hold(this);
    GameBoard* outer = s_listBoard;
    s_listBoard = this;
    executeEvents(events, _view->getEventContext());
    s_listBoard = outer;
}

GameBoard* GameBoard::getListBoard() { return s_listBoard; }

// --- units the board makes ---

IntrusivePtr<Unit> GameBoard::loadUnit(const std::string& name) {
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> unit = ::cocos2d::loadUnit(name);
    if (unit) unit->setBoard(this);
    return unit;
}

IntrusivePtr<Unit> GameBoard::loadNamedUnit(const std::string& name) {
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> unit = ::cocos2d::loadUnit(name);
    if (!unit) return unit;
    unit->setBoard(this);
    unit->setName(name);
    return unit;
}

IntrusivePtr<Unit> GameBoard::createCreep(const std::string& name, int lane, int routeIndex) {
    if (_routes.empty()) {
        logMessage("no routes on the board: creep [%s] refused", name.c_str());
        return IntrusivePtr<Unit>();
    }
    IntrusivePtr<Unit> creep = loadNamedUnit(name);
    if (!creep) return creep;
    const std::vector<Vec2> points = getRouteLane(routeIndex, lane);
    creep->getMover().setRoute(points);
    creep->pushEvent(MachineUnit::kEventMove);
    creep->process();
    creep->setRouteIndex(routeIndex);
    creep->setRouteSubType(lane);
    _view->onUnitCreated(creep.get());
    addUnit(creep.get());
    creepHook(creep.get());
    return creep;
}

IntrusivePtr<Unit> GameBoard::createUnitOnRoute(const std::string& name, const std::vector<Vec2>& points) {
    IntrusivePtr<Unit> unit = loadNamedUnit(name);
    if (!unit) return unit;
    unit->getMover().setRoute(points);
    unit->pushEvent(MachineUnit::kEventMove);
    unit->process();
    _view->onUnitCreated(unit.get());
    addUnit(unit.get());
    creepHook(unit.get());
    return unit;
}

void GameBoard::sellTower(bool refund, Unit* tower) {
    if (!tower) return;
    IntrusivePtr<Unit> hold(tower);
    // A tower no longer on the board (a second tap on the sale's confirmation) is no sale: it
    // would hand out its place and its card once more.
    if (!takeOffBoard(tower)) return;
    _view->removeUnitNode(tower);
    if (refund) {
        const CardData* card = CardsController::shared().getCard(tower->getName());
        const float rate = card ? card->getParamFloat("sellrate") : 0.0f;
        const int amount = static_cast<int>(static_cast<float>(static_cast<unsigned int>(tower->getCost())) * rate);
        ScoreCounter::shared().addScore(kScoreGears, amount, false);
        _result.gearsSpent -= amount;
        Achievements::shared().onEvent("collect_gold", amount);
        Achievements::shared().onEvent("sell_tower", 1);
        sendTurretSellEvent(tower);
    }
    saleHook(tower);
    giveTowerPlaceBack(tower);
}

void GameBoard::giveTowerPlaceBack(Unit* tower) {
    // The angles the place had are not restored.
    TowerPlaceInfo place;
    place.position = tower->getPosition();
    place.active = true;
    _view->addTowerPlace(place);
    _view->addCard(tower->getName(), -1);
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

void GameBoard::playFailSound() { _view->playSound(xmlLoader::substituteMacroses("##sound_failcreateunit##"), false); }

void GameBoard::playBuildSound() { _view->playSound("audio/sound/Building.mp3", false); }

IntrusivePtr<Unit> GameBoard::buildTower(const std::string& name, Node* place) {
    if (!place) return IntrusivePtr<Unit>();
    const CardData* card = CardsController::shared().getCard(name);
    const int cost = card && paysForCards() ? card->getParamInt("cost") : 0;
    if (cost > ScoreCounter::shared().getScore(kScoreGears)) {
        playFailSound();
        return IntrusivePtr<Unit>();
    }
    IntrusivePtr<Unit> tower = loadUnit(name);
    if (!tower) return tower;
    // The node is named after the card: the sale finds its rate and the HUD its card by it.
    tower->setName(name);
    tower->setPosition(place->getPosition());
    // The unit's own default health is 1: a file without "health" gets 100.
    if (!tower->hasHealthProperty() || tower->getHealth() == 0) tower->setHealth(100);
    tower->setCost(cost);
    const std::string angles = _view->getTowerPlaceAngles(place);
    if (!angles.empty()) {
        std::vector<std::string> parts;
        split(parts, angles, ',');
        std::vector<uint32_t> list;
        for (const std::string& part : parts)
            list.push_back(static_cast<uint32_t>(std::strtol(part.c_str(), nullptr, 10)));
        tower->getMover().setAllowAngles(list);
        tower->getMover().setThreshold(0);
    }
    addUnit(tower.get());
    playBuildSound();
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:buildtower:" + name);
        _result.gearsSpent += cost;
        Achievements::shared().onEvent("spend_gold", cost);
        Achievements::shared().onEvent("build_tower", 1);
    }
    towerHook(tower.get(), place);
    IntrusivePtr<Node> holdPlace(place);
    _view->removeTowerPlace(place);
    _view->onUnitCreated(tower.get());
    sendTurretAtPlaceEvent(tower.get());
    return tower;
}

IntrusivePtr<Unit> GameBoard::buildTowerOnSelectedPlace(const std::string& name) {
    Node* place = _view->getSelectedTowerPlace();
    if (!place) return IntrusivePtr<Unit>();
    return buildTower(name, place);
}

IntrusivePtr<Unit> GameBoard::createUnits(const std::string& name, const Vec2& point, float defaultLifetime, int) {
    if (name.empty()) return IntrusivePtr<Unit>();
    const std::string path = unitFilePath(name);
    if (path.empty()) return IntrusivePtr<Unit>();
    const CardData* card = CardsController::shared().getCard(name);
    int cost = 0;
    int count = 1;
    float lifetime = defaultLifetime;
    std::string eventName;
    if (card) {
        cost = paysForCards() ? card->getParamInt("cost") : 0;
        if (cost > ScoreCounter::shared().getScore(kScoreGears)) {
            playFailSound();
            return IntrusivePtr<Unit>();
        }
        const int level = card->getMaxLevel();
        const UnitUpgrader& upgrader = UnitUpgrader::shared();
        const UnitUpgradeInfo* info = level > 0 && upgrader.hasUpgrades(name) ? upgrader.getInfo(name) : nullptr;
        if (info && static_cast<size_t>(level - 1) < info->cardLevels.size()) {
            const auto& params = info->cardLevels[static_cast<size_t>(level - 1)];
            auto it = params.find("unitcount");
            if (it != params.end()) count = std::atoi(it->second.c_str());
            it = params.find("lifetime");
            if (it != params.end()) lifetime = static_cast<float>(std::atoi(it->second.c_str()));
            it = params.find("eventoncreate");
            if (it != params.end()) eventName = it->second;
        }
    }
    const UnitInfo::Info& info = UnitInfo::shared().getInfo(name);
    const bool onRoad = !card || card->target == kCardTargetRoad;
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> last;
    for (int i = 0; i < count; ++i) {
        const Vec2 position = count > 1 ? getRandomPointOnCircle(point, 25) : point;
        if (onRoad) {
            bool near = false;
            for (const TripleRoute& route : _routes) {
                if (isNearPolyline(position, route.main, 100)) {
                    near = true;
                    break;
                }
            }
            if (!near) continue;
        }
        xmlLoader::setMacro("unit_position", toStr<Point>(position));
        IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(path);
        if (!unit) continue;
        unit->setBoard(this);
        // Named after its card, as the other units the board makes, so that it can be told apart.
        if (unit->getName().empty()) unit->setName(name);
        unit->setPosition(position);
        addUnit(unit.get());
        if (info.unitType == Unit::kTypeDesant) addLifetime(unit.get(), lifetime);
        if (!eventName.empty()) unit->runEvent(eventName);
        last = unit;
    }
    if (!last) {
        playFailSound();
        return last;
    }
    playBuildSound();
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:ability:" + name);
        Achievements::shared().onEvent("spend_gold", cost);
        _result.gearsSpent += cost;
    }
    abilityHook(last.get(), point);
    _view->onUnitCreated(last.get());
    return last;
}

IntrusivePtr<Hero> GameBoard::createHero(const std::string& name, const Vec2& point) {
    const CardData* card = CardsController::shared().getCard(name);
    const int cost = card && paysForCards() ? card->getParamInt("cost") : 0;
    if (ScoreCounter::shared().getScore(kScoreGears) < cost) return IntrusivePtr<Hero>();
    const std::string path = unitFilePath(name);
    if (!path.empty() && _view) _view->loadUnitTextures(name);
    IntrusivePtr<Hero> hero = path.empty() ? IntrusivePtr<Hero>() : xmlLoader::loadNode<Hero>(path);
    // Paid only once the hero exists: a file that gives none costs nothing.
    if (!hero) return hero;
    playBuildSound();
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:ability:" + name);
        Achievements::shared().onEvent("spend_gold", cost);
        _result.gearsSpent += cost;
    }
    hero->setName(name);
    hero->setBoard(this);
    hero->setPosition(point);
    moveHero(hero.get(), point);
    hero->onSpawn();
    addUnit(hero.get());
    _heroes.push_back(hero);
    _view->onUnitCreated(hero.get());
    return hero;
}

IntrusivePtr<Unit> GameBoard::createUnitOnRoad(const Vec2& point, const std::string& name) {
    const std::string path = unitFilePath(name);
    if (path.empty()) return IntrusivePtr<Unit>();
    const int layer = UnitInfo::shared().getInfo(name).unitLayer;
    bool found = false;
    for (const TripleRoute& route : _routes) {
        if ((layer == Unit::kLayerAny || route.type == layer) && isNearPolyline(point, route.main, 100)) {
            found = true;
            break;
        }
    }
    if (!found) return IntrusivePtr<Unit>();
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(path);
    if (!unit) return unit;
    unit->setBoard(this);
    unit->setPosition(point);
    addUnit(unit.get());
    bonusItemHook(name, point);
    return unit;
}

// --- statistic events ---

void GameBoard::sendTurretEvent(const char* name, Unit* tower) {
    ParamCollection event;
    event.set("event", name);
    event.set("tower", tower->getName());
    event.set("level", toStr(tower->getLevel()));
    event.set("mode", levelTypeName(_mode));
    AdsPlugin::shared().sendStatistic(event);
}

void GameBoard::sendTurretAtPlaceEvent(Unit* tower) { sendTurretEvent("TurretAtPlace", tower); }

void GameBoard::sendTurretSellEvent(Unit* tower) { sendTurretEvent("TurretSell", tower); }

void GameBoard::sendWaveStartEvent(int wave) {
    ParamCollection event;
    event.set("event", "WaveStart");
    event.set("level", toStr(_level));
    event.set("mode", levelTypeName(_mode));
    event.set("waveindex", toStr(wave));
    AdsPlugin::shared().sendStatistic(event);
}

void GameBoard::sendLevelFinishedEvent() {
    const std::string key =
        "GameBoard_event_levelFinished_flurry" + toStr(_level) + "_mode_" + (_mode == 1 ? "1" : "2");
    UserData& user = UserData::shared();
    const bool first = !user.getBool(key, false);
    const int healths = ScoreCounter::shared().getScore(kScoreHealth);
    const bool won = healths >= 1;
    ParamCollection event;
    event.set("event", won ? "LevelComplete" : "LevelFailed");
    event.set("level", toStr(_level));
    event.set("mode", levelTypeName(_mode));
    event.set("stars", toStr(_result.stars));
    event.set("health", toStr(healths));
    event.set("gear", toStr(ScoreCounter::shared().getScore(kScoreGears)));
    event.set("gametime", toStr(ScoreByTime::shared().getGameTime()));
    event.set("leveltime", toStr(static_cast<long long>(compat::time64() - _startTime)));
    AdsPlugin::shared().sendStatistic(event);
    if (first) {
        user.setBool(key, true);
        ParamCollection firstFinish;
        firstFinish.set("event", "LevelFirstFinish");
        firstFinish.set("win", toStr(won));
        AdsPlugin::shared().sendStatistic(firstFinish);
    }
}

void GameBoard::addLifetime(Unit* unit, float seconds) { _lifetimes.push_back(UnitLifetime{IntrusivePtr<Unit>(unit), seconds}); }

int GameBoard::getStar(int index) const {
    switch (index) {
    case 1: return _star1;
    case 2: return _star2;
    case 3: return _star3;
    default: return 0;
    }
}

bool GameBoard::hasCreeps(const std::vector<IntrusivePtr<Unit>>& units) {
    for (const auto& unit : units)
        if (unit->getUnitType() == Unit::kTypeCreep) return true;
    return false;
}

// --- targeting ---

bool GameBoard::canTarget(Unit* candidate, Unit* attacker) const {
    if (!candidate || !attacker || candidate == attacker) return false;
    // The tests without side effects, cheapest first; the unit's hook and the angle come last.
    if ((candidate->getUnitLayer() & attacker->getAllowTargets()) == 0) return false;
    if (!checkTargetType(candidate, attacker)) return false;
    if (candidate->getHealth() <= 0) return false;
    const float reach =
        attacker->getRadius() + attacker->getPhysicsBodyRadius() + candidate->getPhysicsBodyRadius();
    if (!isInIsometricRadius(attacker->getPosition(), candidate->getPosition(), reach)) return false;
    if (candidate->getCurrentStateId() == MachineUnit::kStateEnter) return false;
    if (!attacker->acceptsTarget(candidate)) return false;
    return checkTargetAngle(attacker, candidate);
}

bool GameBoard::checkTargetType(Unit* candidate, Unit* attacker) const {
    const int wanted = attacker->getTargetTypes();
    const int type = candidate->getUnitType();
    if (wanted != 0) return (wanted & type) != 0;
    switch (attacker->getUnitType()) {
    case Unit::kTypeCreep: return type == Unit::kTypeDesant || type == Unit::kTypeHero;
    case kUnknownUnitType: return type == kUnknownUnitType;
    default: return type == Unit::kTypeCreep;
    }
}

bool GameBoard::checkTargetAngle(Unit* attacker, Unit* candidate) const {
    const Mover& mover = attacker->getMover();
    if (mover.getAllowAngles().empty()) return false;
    const float e = directionAngle(attacker->getPosition(), candidate->getPosition());
    return isAngleAllowed(mover.getAllowAngles(), mover.getThreshold(), e);
}

bool GameBoard::isAngleAllowed(const std::vector<uint32_t>& angles, uint32_t threshold, float e) {
    const float t = static_cast<float>(threshold);
    for (uint32_t allowed : angles) {
        if (t == 0) return true;
        const float lo = static_cast<float>(allowed) - t;
        const float hi = static_cast<float>(allowed) + t;
        bool accepted;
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
    if (!attacker->getDamageBySector()) return true;
    float facing = static_cast<float>(attacker->getFacingAngle());
    while (facing < 0) facing += 360;
    const float e = directionAngle(attacker->getPosition(), candidate->getPosition());
    return attacker->getSectorAngle() >= std::fabs(facing - e);
}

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

float GameBoard::searchRadius(Unit* attacker) const {
    return attacker->getRadius() + attacker->getPhysicsBodyRadius();
}

void GameBoard::buildTargetGrid() {
    _gridValid = false;
    const size_t count = _units.size();
    _typesPresent = 0;
    for (const auto& unit : _units) _typesPresent |= unit->getUnitType();
    // Below this a plain scan is as quick as the buckets.
    if (count < 48) return;
    _isometricValue = std::fabs(Config::shared().get<float>("isometricValue"));
    if (!(_isometricValue > 0) || !std::isfinite(_isometricValue)) return;
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    float maxBody = 0;
    for (const auto& unit : _units) {
        const Vec2& p = unit->getPosition();
        const float body = unit->getPhysicsBodyRadius();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body)) return;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        maxBody = std::max(maxBody, body);
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    const float side = std::ceil(std::sqrt(static_cast<float>(count)));
    _gridCellSize = std::max(16.0f, extent / side);
    _gridMinX = minX;
    _gridMinY = minY;
    _gridCols = std::min(256, static_cast<int>((maxX - minX) / _gridCellSize) + 1);
    _gridRows = std::min(256, static_cast<int>((maxY - minY) / _gridCellSize) + 1);
    const size_t cells = static_cast<size_t>(_gridCols) * static_cast<size_t>(_gridRows);
    _cellStart.assign(cells + 1, 0);
    _cellOf.resize(count);
    _cellEntries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec2& p = _units[i]->getPosition();
        const int col = std::min(_gridCols - 1, static_cast<int>((p.x - minX) / _gridCellSize));
        const int row = std::min(_gridRows - 1, static_cast<int>((p.y - minY) / _gridCellSize));
        _cellOf[i] = static_cast<uint32_t>(row * _gridCols + col);
        ++_cellStart[_cellOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) _cellStart[c + 1] += _cellStart[c];
    // Filled in ascending unit order, so each cell lists its units in board order.
    _candidates.assign(_cellStart.begin(), _cellStart.end() - 1);
    _cellPositions.resize(count);
    _cellEntryTypes.resize(count);
    _cellTypes.assign(cells, 0);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = static_cast<uint32_t>(_candidates[_cellOf[i]]++);
        const int type = _units[i]->getUnitType();
        _cellEntries[slot] = static_cast<uint32_t>(i);
        _cellPositions[slot] = _units[i]->getPosition();
        _cellEntryTypes[slot] = type;
        _cellTypes[_cellOf[i]] |= type;
    }
    _candidates.clear();
    _maxBodyRadius = maxBody;
    _gridValid = true;
}

void GameBoard::collectNear(const Vec2& point, float radius, int typeBits) {
    _candidates.clear();
    const size_t count = _units.size();
    // The reach of any unit: every candidate's body radius may add to it.
    const float reach = (radius + _maxBodyRadius) * 1.001f + 1.0f;
    if (!_gridValid || !std::isfinite(reach) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        for (size_t i = 0; i < count; ++i) _candidates.push_back(i);
        return;
    }
    const float reachY = reach / _isometricValue;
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

void GameBoard::updateTargets() {
    beginIteration();
    buildTargetGrid();
    size_t removedAtBuild = _unitsRemoved;
    for (size_t a = 0; a < _units.size(); ++a) {
        if (!_units[a]->takesBoardTargets()) continue;
        IntrusivePtr<Unit> attacker = _units[a];
        if (_unitsRemoved != removedAtBuild) {
            // A unit left during the selection: the buckets' positions are stale.
            buildTargetGrid();
            removedAtBuild = _unitsRemoved;
        }
        const size_t max = static_cast<size_t>(std::max(0, attacker->getMaxTargets()));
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
                if (!contains(_targetList, unit) && canTarget(unit, attacker.get())) {
                    if (!attacker->getRandomTarget()) {
                        _targetList.push_back(IntrusivePtr<Unit>(unit));
                        if (_targetList.size() >= max) break;
                    } else {
                        _candidateUnits.push_back(unit);
                    }
                }
            }
            while (attacker->getRandomTarget() && _targetList.size() < max && !_candidateUnits.empty()) {
                const size_t i = static_cast<size_t>(compat::rand()) % _candidateUnits.size();
                _targetList.push_back(IntrusivePtr<Unit>(_candidateUnits[i]));
                _candidateUnits.erase(_candidateUnits.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        attacker->setTargets(_targetList);
    }
    _targetList.clear();
    _candidateUnits.clear();
    endIteration();
}

void GameBoard::damageBySector(Unit* attacker, bool critical) {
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
        if (count > 0 && count >= attacker->getMaxTargets()) break;
    }
}

Unit* GameBoard::getNearestTarget(Unit* attacker) {
    Unit* best = nullptr;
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
    if (_randomScratch.empty()) return nullptr;
    Unit* chosen = _randomScratch[static_cast<size_t>(compat::rand()) % _randomScratch.size()];
    _randomScratch.clear();
    return chosen;
}

void GameBoard::getUnitsInRadius(float radius, std::vector<IntrusivePtr<Unit>>& out, const Vec2& point) const {
    for (const auto& unit : _units)
        if (isInIsometricRadius(unit->getPosition(), point, radius)) out.push_back(unit);
}

std::vector<Vec2> GameBoard::getRouteLane(int routeIndex, int& lane) const {
    const int r = compat::rand() % 3;
    if (_routes.empty()) {
        logMessage("no routes on the board: lane of route %d asked", routeIndex);
        return std::vector<Vec2>();
    }
    const int count = static_cast<int>(_routes.size());
    int position = routeIndex % count;
    if (position < 0) position += count;
    const TripleRoute& route = _routes[static_cast<size_t>(position)];
    if (lane == -1) lane = r;
    switch (lane) {
    case 1: return route.left;
    case 2: return route.right;
    default: return route.main;
    }
}

TripleRoute GameBoard::getNearestRoute(const Vec2& point, float& distance) const {
    const TripleRoute* best = nullptr;
    for (const TripleRoute& route : _routes) {
        float d = 0;
        if (isNearPolyline(point, route.main, distance, &d)) {
            distance = d;
            best = &route;
        }
    }
    return best ? *best : TripleRoute();
}

} // namespace cocos2d
