// The board's lists and scores, waves and the online board's hooks, the level's end and its results.
// The update, level loading, board operations and targeting have their own GameBoard*.cpp.
#include "battle/GameBoard.h"

#include <algorithm>

#include "battle/AStarGrid.h"
#include "profile/Achievements.h"
#include "profile/AdsPlugin.h"
#include "profile/Leaderboard.h"
#include "profile/ScoreCounter.h"
#include "profile/SteamAchievements.h"
#include "profile/UserData.h"
#include "battle/BattleView.h"
#include "battle/BattleXml.h"
#include "battle/LevelParams.h"
#include "profile/ScoreByTime.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitRobot.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

// Holds the score, wave and result side of a battle board: the wave generator calls in to announce
// and start waves, and the level's end turns the remaining health into stars, profile flags,
// leaderboard scores and statistics. Gears, health and level score live in the shared
// ScoreCounter, while stars, waves done and the other counters gather in _result until clear
// zeroes them. A level runs from startGame through the waves to checkLevelFinished, which hands
// over to finishLevel and then onFinish. Empty hooks are called at fixed points along that path
// for a derived board to fill.
GameBoard* GameBoard::s_listBoard = nullptr;

GameBoard::GameBoard() : _waveGenerator(this) { giveDefaultBonusItems(); }

GameBoard::~GameBoard() {
    // Must come before the lists are emptied: it walks them to cut the links between units, and an
    // emptied list would leave those links in place.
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
    // The flag reads true when the profile has no entry yet, so a new profile gets the items once,
    // when its first board is constructed.
    if (!user.getBool("bonusitemdefaultgetted", true)) return;
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/bonusitems.xml");
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element) continue;
        const int number = battlexml::getInt(item, "default");
        // "initcount" wins over "default": an item with default 2 and no initcount gives 2, with
        // initcount 5 it gives 5.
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

void GameBoard::announceWave(const WaveGenerator::Wave& wave, float delay) {
    if (wave.index == 0 && !_routes.empty() && !_routes.front().main.empty())
        _view->panCameraTo(_routes.front().main.front());
    bool hasUnits = false;
    for (size_t position = 0; position < _routes.size(); ++position) {
        // Route indexes are matched against positions in _routes, so an index with no such route
        // is ignored. With two routes, a wave naming 0 and 2 shows an icon at route 0 only.
        const bool used = std::find(wave.routeIndexes.begin(), wave.routeIndexes.end(), static_cast<int>(position)) !=
                          wave.routeIndexes.end();
        if (!used) continue;
        hasUnits = true;
        if (_view->hasActiveInterface()) _view->addWaveIcon(_routes[position].main, _routes[position].type, delay);
    }
    // A wave that uses at least one known route leaves the generator not running after the
    // announcement; a wave that uses none sets it running at once. This does not depend on the
    // HUD, so a passive HUD shows no icon but gets the same pacing.
    _waveGenerator.running = !hasUnits;
}

void GameBoard::startWave(const WaveGenerator::Wave& wave) {
    _waveStarted = true;
    const int number = _waveGenerator.getWaveNumber();
    // The general list runs before the one for the mode: for wave number 3, "startwave3" and then
    // "startwave3" followed by the mode's name.
    runEvents("startwave" + toStr(number));
    runEvents("startwave" + toStr(number) + levelTypeName(_mode));
    // The level is paid for when its first wave starts, not when it is loaded.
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
        // The local reference keeps the unit alive through its event. The loop goes by index, and
        // beginIteration holds back units added or taken off meanwhile, so _units keeps its shape
        // until endIteration.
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
    // With health left, the level ends only when no creep stands in _units and all waves are done.
    // With no health left it ends at once, whatever is still on the map.
    if (ScoreCounter::shared().getScore(kScoreHealth) > 0) {
        if (hasCreeps(_units)) return false;
        if (!_allWavesDone) return false;
    }
    finishLevel();
    return true;
}

int GameBoard::getUnitScore(Unit* unit) {
    // The division below is whole-number and comes before the tripling, so remainders are lost: a
    // score of 25 against an attacker of level 1 gives 25 / 2 = 12, then 36. Without a last
    // attacker the score stays 25.
    unsigned int score = static_cast<unsigned int>(static_cast<int>(unit->getFullHealth() * unit->getHealthRate()));
    if (unit->hasLastAttacker()) {
        // A level of -1 from a unit file would divide by zero: it counts as level 0.
        const unsigned int divisor = static_cast<unsigned int>(unit->getLastAttackerLevel() + 1);
        score = score / (divisor == 0 ? 1u : divisor) * 3;
    }
    return static_cast<int>(score);
}

void GameBoard::setLevelScore(int score) { ScoreCounter::shared().setScore(kScoreLevel, score, false); }

bool GameBoard::isUnitDead(Unit* unit) { return unit->getHealth() <= 0; }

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

// Keeps a copy and returns a reference to it, which follows later changes: clear empties the same
// vector.
const std::vector<TripleRoute>& GameBoard::setRoutes(const std::vector<TripleRoute>& routes) {
    _routes = routes;
    return _routes;
}

// --- the battle's life ---

void GameBoard::startGame() {
    _waveGenerator.start();
    _view->onLevelStarted();
    // Taken here rather than at loading, so the reported level time leaves out building the map.
    _startTime = compat::time64();
    startHook();
}

void GameBoard::clear() {
    // Read before _result is zeroed below. Mode 3 submits the plain score, the other modes
    // multiply it by the health left.
    const int score = _mode == 3 ? _result.score : _result.score * _result.healths;
    Leaderboard::shared().submitScore(_level, _mode, score);
    // Units keep a plain pointer to the board, and something else may still hold one of them after
    // the list is emptied.
    for (const auto& unit : _units) unit->setBoard(nullptr);
    releaseUnitReferences();
    _units.clear();
    _leavingUnits.clear();
    _pendingStepTime = 0;
    ++_unitsRemoved;
    // Heroes hold themselves so that they outlive the board's lists; the battle is over.
    std::set<Hero*> heroes;
    // The set is moved to a local first, so the loop does not depend on the member while heroes
    // let go of themselves. A release may destroy the hero, so its pointer must not be used
    // afterwards.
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
    // The flag passed on is the board's current one, so the level's value must be in place before
    // the robot is set. Passing null drops the board's reference but leaves the earlier robot in
    // _selfHeldHeroes, so clear still releases it.
    _robot = robot;
    if (!robot) return;
    robot->setUseAsHealth(_useRobotAsHealth);
    // A hero holds itself; the battle's end lets go of it whatever its unit type says.
    _selfHeldHeroes.insert(robot);
}

void GameBoard::finishLevel() {
    // Later calls do nothing until clear resets the flag, so rewards and statistics are given once
    // per level.
    if (_finished) return;
    beginIteration();
    for (size_t i = 0; i < _units.size(); ++i) _units[i]->pushEvent(MachineUnit::kEventStop);
    endIteration();
    const int healths = ScoreCounter::shared().getScore(kScoreHealth);
    _result.healths = healths;
    // A lost level earns no stars, whatever its thresholds say (missing ones read 0).
    _result.stars = 0;
    if (healths > 0) {
        // Each test overwrites the one before, so with rising thresholds the highest one reached
        // counts: for 1, 10 and 15, a health of 12 gives 2 stars.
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
                // The hard mode's 4 is above any star count, so a later normal win cannot replace
                // it. The stored value only grows, and a win with 0 stars writes nothing.
                const int image = _mode == 2 ? 4 : _result.stars;
                if (image > UserData::shared().getInt(key, 0)) UserData::shared().setInt(key, image);
            }
        }
        // Every mode other than 1 counts towards the hard events, including mode 4, which skips
        // the profile's level results above.
        const bool normal = _mode == 1;
        countOncePerLevel(normal ? "level_successfull" : "level_successfull_hard");
        if (_result.stars == 3) {
            countOncePerLevel(normal ? "level_star3normal" : "level_star3hard");
            countOncePerLevel("level_3star");
        }
    }
    // A score of 200 with 15 health left submits 3000; a lost level submits 0 except in mode 3,
    // where health plays no part.
    const int score = _mode == 3 ? _result.score : _result.score * _result.healths;
    Leaderboard::shared().submitScore(_level, _mode, score);
    _view->stopAllEffects();
    // Before the view shows the result: its screen lists the rewards.
    _view->prepareRewards(_result);
    onFinish(healths > 0);
    // Set last, so isFinished still reads false while the view prepares the rewards and shows the
    // result.
    _finished = true;
}

void GameBoard::countOncePerLevel(const std::string& event) {
    // The level number is part of the profile key, so "level_3star" on level 7 is remembered as
    // "level_3star7" and can still count on other levels.
    const std::string key = event + toStr(_level);
    UserData& user = UserData::shared();
    if (user.getBool(key, false)) return;
    Achievements::shared().onEvent(event, 1);
    user.setBool(key, true);
}

GameBoard* GameBoard::getListBoard() { return s_listBoard; }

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
    // Mode 1 has its own key and all other modes share the second, so a first finish in mode 2
    // also uses up the one for mode 3 on that level.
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
    // The stars come from _result but health and gears from ScoreCounter, so finishLevel must have
    // set the stars before this runs.
    event.set("stars", toStr(_result.stars));
    event.set("health", toStr(healths));
    event.set("gear", toStr(ScoreCounter::shared().getScore(kScoreGears)));
    event.set("gametime", toStr(ScoreByTime::shared().getGameTime()));
    event.set("leveltime", toStr(static_cast<long long>(compat::time64() - _startTime)));
    AdsPlugin::shared().sendStatistic(event);
    if (first) {
        // Set after a loss as well, so "win" tells how the first finished attempt went, not when
        // the level was first won.
        user.setBool(key, true);
        ParamCollection firstFinish;
        firstFinish.set("event", "LevelFirstFinish");
        firstFinish.set("win", toStr(won));
        AdsPlugin::shared().sendStatistic(firstFinish);
    }
}

// The entry holds its own reference, so the unit stays alive at least as long as it is listed
// here.
void GameBoard::addLifetime(Unit* unit, float seconds) { _lifetimes.push_back(UnitLifetime{IntrusivePtr<Unit>(unit), seconds}); }

int GameBoard::getStar(int index) const {
    switch (index) {
    case 1: return _star1;
    case 2: return _star2;
    case 3: return _star3;
    // Any index outside 1 to 3 gives 0.
    default: return 0;
    }
}

bool GameBoard::hasCreeps(const std::vector<IntrusivePtr<Unit>>& units) {
    for (const auto& unit : units)
        if (unit->getUnitType() == Unit::kTypeCreep) return true;
    return false;
}

} // namespace cocos2d
