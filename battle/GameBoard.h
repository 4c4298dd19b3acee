#pragma once
// The model of one side of a battle: the level's routes and named event lists, the units on the
// map, the wave generator, the timed lists of units waiting to appear or to expire, and the
// counters of the level result. Every frame the view calls update; the board never draws, it
// asks its view. Units keep a plain pointer to their board: a board takes its units off (or
// clears them) before it goes. The virtual operations are the slots the online board overrides.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/Ref.h"
#include "battle/FinishLevelParams.h"
#include "battle/TowerPlaceInfo.h"
#include "battle/WaveGenerator.h"
#include "battle/units/BulletPool.h"
#include "framework/events/EventBase.h"
#include "framework/loader/TripleRoute.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class AStarGrid;
class BattleView;
class Hero;
class Node;
class Unit;
class UnitRobot;

// A pre-placed unit waiting to join the board.
struct DelayedUnit {
    float secondsLeft = 0;
    IntrusivePtr<Unit> unit;
};

// A summoned unit that leaves when its time is up.
struct UnitLifetime {
    IntrusivePtr<Unit> unit;
    float secondsLeft = 0;
};

class GameBoard : public Ref {
public:
    GameBoard();
    ~GameBoard() override;

    // --- slots ---
    virtual void onLevelLoaded();
    virtual void addGears(int amount);
    virtual void damagePlayer(int amount);
    virtual void setGears(int amount);
    virtual void setHealths(int amount);
    // Runs the unit's skills; true when one of them is active (the unit then skips its frame).
    virtual bool updateUnitSkills(Unit* unit, float dt);
    virtual void moveHero(Hero* hero, const Vec2& point);
    virtual void announceWave(const WaveGenerator::Wave& wave, float delay);
    virtual void startWave(const WaveGenerator::Wave& wave);
    virtual void onWaveFinished();
    virtual void onAllWavesFinished();
    virtual void onFinish(bool win);
    virtual bool isWaveStarted() const { return _waveStarted; }
    virtual void onDamage(Unit* attacker, Unit* target, float dealt);
    virtual void onKill(Unit* killer, Unit* victim);
    // True when this call finished the level.
    virtual bool checkLevelFinished();
    virtual int getUnitScore(Unit* unit);
    virtual void setLevelScore(int score);
    virtual bool isUnitDead(Unit* unit);
    virtual void removeDeadUnits();
    // Hooks for the online board: called at fixed places, empty here.
    virtual void connectionHook(bool connected);
    virtual void startHook();
    virtual void finishHook(bool win);
    virtual void waveHook();
    virtual void creepHook(Unit* creep);
    virtual void towerHook(Unit* tower, Node* place);
    virtual void upgradeHook(Unit* tower);
    virtual void saleHook(Unit* tower);
    virtual void abilityHook(Unit* unit, const Vec2& point);
    virtual void bonusItemHook(const std::string& name, const Vec2& point);
    virtual const std::vector<TripleRoute>& getRoutes() const { return _routes; }
    virtual const std::vector<TripleRoute>& setRoutes(const std::vector<TripleRoute>& routes);
    virtual int getMode() const { return _mode; }
    virtual int getLevel() const { return _level; }
    virtual Size getMapSize() const { return _mapSize; }
    // The online board's side: 1 on the opponent's board, else 0. In a duel the opponent's
    // tower places are marked as such.
    virtual int getSide() const { return 0; }
    // False on a board that mirrors someone else's cards: they cost the local player nothing and
    // count for none of the local player's achievements.
    virtual bool paysForCards() const { return true; }

    BattleView* getView() const { return _view; }
    void setView(BattleView* view) { _view = view; }

    // --- the battle's life ---
    void loadLevel(int level, int mode);
    void startGame();
    void clear();
    void addUnit(Unit* unit);
    void update(float dt);
    // The frame's time reaches the battle as fixed steps of kStepSeconds, so that a battle plays
    // the same at any frame rate. What is left over waits for the next frame; a frame may catch
    // up at most kMaxCatchUpSeconds of real time (times the game's speed, timeScale): after a
    // stall (a window drag, a slow disk) the rest is dropped instead of moving every unit at once.
    static constexpr float kStepSeconds = 1.0f / 60;
    static constexpr float kMaxCatchUpSeconds = 0.25f;
    void advance(float frameSeconds, float timeScale = 1);
    // Game time received but not stepped yet.
    float getPendingStepTime() const { return _pendingStepTime; }
    void finishLevel();
    // The unit's death is over (its machine's death state ended).
    virtual void removeUnit(Unit* unit);

    // --- level loading ---
    // Empty for a mode that has no map file.
    static std::string getLevelFileName(int level, int mode);
    void loadLevelParams(const pugi::xml_node& xml);
    std::map<int, TripleRoute> loadRoutes(const pugi::xml_node& xml);
    std::vector<Vec2> loadRouteLane(const pugi::xml_node& xml);
    std::vector<TowerPlaceInfo> loadTowerPlaces(const pugi::xml_node& xml);
    void loadEvents(const pugi::xml_node& xml);
    void loadUnits(const pugi::xml_node& xml, const std::map<int, TripleRoute>& routes);
    // Runs a named event list with the view's node; a name without a list runs nothing.
    void runEvents(const std::string& name);
    // The board whose level event list is running (the innermost), else null: commands of a
    // level list act on it, since their context is the view's node.
    static GameBoard* getListBoard();

    // --- the parts of a step ---
    void separateUnits(float dt);
    void updateLifetimes(float dt);
    void updateDelayedUnits(float dt);
    void onUnitDied(Unit* unit);
    void onUnitLeft(Unit* unit);

    // --- units the board makes ---
    // A unit built from its file with its board set and its node named after it; null for a
    // name that is not plain or a file that gives no unit.
    IntrusivePtr<Unit> loadNamedUnit(const std::string& name);
    // A creep of a wave on a lane of a route (the route index wraps); null without routes.
    IntrusivePtr<Unit> createCreep(const std::string& name, int lane, int routeIndex);
    IntrusivePtr<Unit> createUnitOnRoute(const std::string& name, const std::vector<Vec2>& points);
    // The tower leaves the board; its place and its card go back to the view.
    void sellTower(bool refund, Unit* tower);
    // A tower card built on a tower place of the view; null when the gears do not cover it.
    IntrusivePtr<Unit> buildTower(const std::string& name, Node* place);
    IntrusivePtr<Unit> buildTowerOnSelectedPlace(const std::string& name);
    // The units of an ability card (or a plain unit) around the point; the last one made, or null.
    IntrusivePtr<Unit> createUnits(const std::string& name, const Vec2& point, float defaultLifetime, int unused);
    // Null when the gears do not cover the card or its file gives no hero (nothing is paid then).
    IntrusivePtr<Hero> createHero(const std::string& name, const Vec2& point);
    // A unit on the first route of its layer that passes near the point; null when none does.
    IntrusivePtr<Unit> createUnitOnRoad(const Vec2& point, const std::string& name);
    // A unit built from its file with its board set.
    IntrusivePtr<Unit> loadUnit(const std::string& name);

    // --- statistic events ---
    void sendTurretAtPlaceEvent(Unit* tower);
    void sendTurretSellEvent(Unit* tower);
    void sendWaveStartEvent(int wave);
    void sendLevelFinishedEvent();

    // --- targeting ---
    void updateTargets();
    bool canTarget(Unit* candidate, Unit* attacker) const;
    bool checkTargetType(Unit* candidate, Unit* attacker) const;
    bool checkTargetAngle(Unit* attacker, Unit* candidate) const;
    bool checkTargetSector(Unit* candidate, Unit* attacker) const;
    // A direction e in [0, 360) against allowed angles and their threshold (0: any direction).
    static bool isAngleAllowed(const std::vector<uint32_t>& angles, uint32_t threshold, float e);
    void damageBySector(Unit* attacker, bool critical);
    Unit* getNearestTarget(Unit* attacker);
    Unit* getRandomTarget(Unit* attacker);
    void getUnitsInRadius(float radius, std::vector<IntrusivePtr<Unit>>& out, const Vec2& point) const;
    // lane -1 picks one at random and is replaced by it; any unknown lane gives the main lane.
    std::vector<Vec2> getRouteLane(int routeIndex, int& lane) const;
    TripleRoute getNearestRoute(const Vec2& point, float& distance) const;

    static bool hasCreeps(const std::vector<IntrusivePtr<Unit>>& units);

    // --- state ---
    const std::vector<IntrusivePtr<Unit>>& getUnits() const { return _units; }
    const std::vector<IntrusivePtr<Unit>>& getPendingUnits() const { return _pendingUnits; }
    const std::vector<IntrusivePtr<Unit>>& getDyingUnits() const { return _dyingUnits; }
    const std::vector<IntrusivePtr<Hero>>& getHeroes() const { return _heroes; }
    const std::list<UnitLifetime>& getLifetimes() const { return _lifetimes; }
    void addLifetime(Unit* unit, float seconds);
    const std::list<DelayedUnit>& getDelayedUnits() const { return _delayedUnits; }
    const std::map<std::string, EventList>& getEvents() const { return _events; }
    AStarGrid* getGrid() const { return _grid.get(); }
    // The level's bullets: those whose flight ended wait there for the next shots.
    BulletPool& getBulletPool() { return _bulletPool; }
    WaveGenerator& getWaveGenerator() { return _waveGenerator; }
    const FinishLevelParams& getResult() const { return _result; }
    int getStar(int index) const;
    bool isFinished() const { return _finished; }
    bool isAllWavesDone() const { return _allWavesDone; }
    bool isWaveDone() const { return _waveDone; }
    bool getUseRobotAsHealth() const { return _useRobotAsHealth; }
    // The robot given this board; it takes the level's useRobotAsHealth.
    void setRobot(UnitRobot* robot);
    UnitRobot* getRobot() const { return _robot.get(); }
    long long getStartTime() const { return _startTime; }
    int getIterationDepth() const { return _iterationDepth; }
    // Loops over the units that may add units hold this raised; the last one out appends the
    // units added meanwhile.
    void beginIteration() { ++_iterationDepth; }
    void endIteration();

    // Told when the level ends; true when at least one star was earned.
    Observer<void(bool)> levelEndObserver;

protected:
    void giveDefaultBonusItems();
    void playFailSound();
    void playBuildSound();
    // The achievement event counted once per level (a flag in the profile remembers it).
    void countOncePerLevel(const std::string& event);
    void takeOffEndedUnits();
    // Takes the unit off the unit lists (deferred while a loop runs over them) and ends what
    // its skills did to others; false when it was not on the board.
    bool takeOffBoard(Unit* unit);
    bool isLeaving(const Unit* unit) const;
    void giveTowerPlaceBack(Unit* tower);
    void releaseUnitReferences();
    void sendTurretEvent(const char* name, Unit* tower);
    // Separation of standing units a and b (positions in _standingPos): whether they overlap, and
    // the offset from b to A's position read once by the caller.
    bool separationOffset(const Vec2& pA, size_t a, size_t b, Vec2* offset) const;
    void pushSecond(size_t b, const Vec2& offset, float dt);
    void linkSeparationCell(size_t a, int cell);
    void unlinkSeparationCell(size_t a);
    // Buckets over the standing units so that separation compares only pairs that can touch.
    bool buildSeparationGrid();
    void separateWithGrid(float dt);
    int separationCell(const Vec2& p) const;
    int separationColumn(float x) const;
    int separationRow(float y) const;
    // Fills _candidates with the positions in _units of the units that might lie within the
    // radius of the point and whose type shares the bits, in ascending order.
    void collectNear(const Vec2& point, float radius, int typeBits);
    void buildTargetGrid();
    float searchRadius(Unit* attacker) const;
    // Bits that every type the attacker may take as a target shares.
    int wantedTypeBits(Unit* attacker) const;

    static GameBoard* s_listBoard;
    float _pendingStepTime = 0;
    int _iterationDepth = 0;
    std::vector<IntrusivePtr<Unit>> _pendingUnits;
    std::vector<IntrusivePtr<Unit>> _units;
    std::vector<IntrusivePtr<Unit>> _dyingUnits;
    std::vector<IntrusivePtr<Hero>> _heroes;
    // Every hero the board has held; each gets its self-reference released by clear.
    std::set<Hero*> _selfHeldHeroes;
    // From loading a level to clearing it, unit, bullet and effect files are read and parsed once.
    std::unique_ptr<xmlLoader::DescriptionCache> _descriptions;
    BulletPool _bulletPool;
    std::vector<TripleRoute> _routes;
    FinishLevelParams _result;
    int _mode = 1;
    int _level = 0;
    BattleView* _view = nullptr;
    WaveGenerator _waveGenerator;
    bool _waveStarted = false;
    bool _allWavesDone = false;
    bool _finished = false;
    bool _waveDone = false;
    int _star1 = 0;
    int _star2 = 0;
    int _star3 = 0;
    long long _startTime = 0;
    bool _useRobotAsHealth = false;
    IntrusivePtr<UnitRobot> _robot;
    std::list<UnitLifetime> _lifetimes;
    std::map<std::string, EventList> _events;
    std::list<DelayedUnit> _delayedUnits;
    Size _mapSize;
    IntrusivePtr<AStarGrid> _grid;

    // Reused by the step so that a frame allocates nothing once the lists have grown.
    std::vector<IntrusivePtr<Unit>> _scratchUnits;
    std::vector<IntrusivePtr<Unit>> _deadList;
    std::vector<IntrusivePtr<Unit>> _finishedList;
    std::vector<IntrusivePtr<Unit>> _targetList;
    // Separation's standing units, in board order, with what it reads of each once per step.
    std::vector<Unit*> _standing;
    // Their positions, kept as separation moves them: the comparisons read these.
    std::vector<Vec2> _standingPos;
    std::vector<float> _standingReach;
    std::vector<float> _standingGive;
    // Target selection's bucket grid over the unit positions, rebuilt once per selection.
    std::vector<size_t> _candidates;
    std::vector<Unit*> _candidateUnits;
    std::vector<Unit*> _randomScratch;
    std::vector<uint32_t> _cellStart;
    std::vector<uint32_t> _cellEntries;
    std::vector<uint32_t> _cellOf;
    std::vector<Vec2> _cellPositions;
    std::vector<int> _cellEntryTypes;
    std::vector<int> _cellTypes;
    // The positions in _units of the units in the buckets.
    std::vector<uint32_t> _gridUnits;
    float _gridCellSize = 0;
    float _gridMinX = 0;
    float _gridMinY = 0;
    int _gridCols = 0;
    int _gridRows = 0;
    bool _gridValid = false;
    float _isometricValue = 0;
    int _typesPresent = 0;
    // The type bits some unit choosing targets wants: only units of those stand in the buckets.
    int _gridWanted = 0;
    // Separation's buckets: a list per cell threaded through flat arrays, so that moving a
    // unit to another cell costs two links.
    std::vector<int> _sepHead;
    std::vector<int> _sepNext;
    std::vector<int> _sepPrev;
    std::vector<int> _sepCellOf;
    // The pushes one unit takes in a step, applied in board order of the units pushing.
    struct SeparationPush {
        uint32_t other;
        Vec2 offset;
    };
    std::vector<SeparationPush> _sepPushes;
    // The distance test's isometric factor, read once per step.
    float _sepIsometric = 0;
    float _sepCellW = 1;
    float _sepCellH = 1;
    // Cells per unit of length (0 for an axis with a single cell).
    float _sepPerW = 1;
    float _sepPerH = 1;
    float _sepMinX = 0;
    float _sepMinY = 0;
    float _sepMaxR = 0;
    int _sepCols = 1;
    int _sepRows = 1;
    float _maxBodyRadius = 0;
    // Units whose own death ended (a bullet after its arrival) while the units were iterated:
    // they leave the unit list at the next removal of the dead.
    std::vector<IntrusivePtr<Unit>> _endedUnits;
    // Taken off while a loop ran over _units: they leave the list when it ends.
    std::vector<IntrusivePtr<Unit>> _leavingUnits;
    // Ids of the creeps already paid and counted.
    std::set<int> _killedCreeps;
    size_t _unitsRemoved = 0;
};

} // namespace cocos2d
