/*
 * Runs one side of an online duel: side 0 is the player's own board, side 1 shows the opponent,
 * either a human mirrored from snapshots or a bot that replays recorded actions. Against a human,
 * the own board regularly packs its units and scores into a snapshot for CommandsDispatcher, while
 * the opponent's board takes incoming snapshots and makes its towers, creeps and heroes match
 * them. A bot's board plays its own waves and carries out the recording by its clock. The boards
 * share file-level pointers, so whichever finishes first stops the other. runBot must come before
 * startSync on a bot's board, because startSync picks the timer by _isBot.
 */
#include "online/GameBoardOnline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <pugixml.hpp>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "battle/BattleView.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "online/CommandsDispatcher.h"
#include "online/OnlineBoardScreen.h"
#include "online/OnlineConnector.h"
#include "online/SnapshotOfUnits.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {
namespace {

// The boards the two updaters drive (none at first).
GameBoardOnline* s_localUpdater = nullptr;
// Neither pointer owns its board; stopSync clears both, and the destructor calls it when the dying
// board is one of them.
GameBoardOnline* s_opponentUpdater = nullptr;
// The two boards of the duel in play, by side, from their start until the match ends.
GameBoardOnline* s_match[2] = {nullptr, nullptr};

// Unknown names are told once per board and name, up to this many names.
const size_t kMaxReportedNames = 64;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }

// A NaN fails every comparison, so std::clamp would let it through; numbers from snapshots,
// recordings and the config are tested with this first.
bool finiteValue(float value) { return std::isfinite(value); }

// Writes the text beside the file and moves it over the file in one step, so a reader never
// sees half a recording.
bool replaceFile(const std::string& path, const std::string& text) {
    // The temporary file lies in the same folder, so the rename stays within one file system.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may fail to reach the disk only at the flush or the close, so both results
    // count. Each call stands left of the &&, so the file is closed even after a failed write.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // On failure the partial copy goes and the previous recording stays as it was.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The hero's number less one: "hero1" gives 0 (the name from its fifth character, as atoi).
int heroIndex(const std::string& name) {
    // The lower bound of INT_MIN + 1 keeps the subtraction from overflowing: the smallest result
    // is INT_MIN.
    return std::max(strTo<int>(name.size() > 4 ? name.c_str() + 4 : ""), INT_MIN + 1) - 1;
}

// The place's index from its name "towerplace" + index; -1 for any other name.
int placeIndex(const Node* place) {
    static const std::string prefix = "towerplace";
    if (!place) return -1;
    const std::string& name = place->getName();
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return -1;
    // Every character after the prefix must be a digit: "towerplace12" gives 12, while
    // "towerplace1a" gives -1 instead of 1.
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    return strTo<int>(name.c_str() + prefix.size());
}

// Where the hero is heading: the last point of its route, or its own position when it has no
// route. mirrorHeroes compares this with the reported position, so a hero already on its way there
// needs no new order.
Vec2 walkTarget(Hero* hero) {
    const std::vector<Vec2>& route = hero->getMover().getRoute();
    return route.empty() ? hero->getPosition() : route.back();
}

template <class List>
bool containsUnit(const List& list, const Unit* unit) {
    for (const auto& item : list)
        if (item.get() == unit) return true;
    return false;
}

} // namespace

GameBoardOnline::GameBoardOnline(int side) : _side(side) {}

// The board owns its screen from here on. It may also have none, so the uses below test for null
// first.
void GameBoardOnline::setScreen(std::unique_ptr<OnlineBoardScreen> screen) { _screen = std::move(screen); }

// The file listener and the timers hold a bare pointer to this board, so they go first. If the
// board is one of the updaters, the exchange stops for both sides.
GameBoardOnline::~GameBoardOnline() {
    OnlineConnector::shared().onFile.remove(static_cast<int>(_ID));
    scheduler()->unscheduleAllForTarget(this);
    if (s_localUpdater == this || s_opponentUpdater == this) stopSync();
    for (auto*& board : s_match)
        if (board == this) board = nullptr;
    _botRecording = RapidJsonNode();
    _botTowers.clear();
    _mirroredTowers.clear();
    _mirroredCreeps.clear();
    _mirroredHeroes.clear();
    _usedBonusItems.clear();
    _usedAbilities.clear();
}

GameBoardOnline* GameBoardOnline::getLocalUpdaterBoard() { return s_localUpdater; }
GameBoardOnline* GameBoardOnline::getOpponentUpdaterBoard() { return s_opponentUpdater; }

// --- the model's slots ---

void GameBoardOnline::onLevelLoaded() {
    // The creeps the level knows, read while its waves are still whole.
    _knownCreepsRead = false;
    // The answer is ignored: the call is made because isKnownCreep fills _knownCreeps the first
    // time it is asked after the flag is reset.
    isKnownCreep(std::string());
    if (isRecording()) startRecording();
}

// Side 0 changes the player's own score and a bot's board changes the opponent's. A human
// opponent's board changes nothing, since applySnapshot writes that score from what the opponent
// reports. setGears and setHealths split the cases the same way.
void GameBoardOnline::addGears(int amount) {
    if (_side == 0)
        GameBoard::addGears(amount);
    else if (_isBot)
        ScoreCounter::shared().addScore(kScoreOpponentGears, amount, false);
}

// On a human opponent's board a creep that gets through costs nothing here; the opponent's health
// arrives with the next snapshot.
void GameBoardOnline::damagePlayer(int amount) {
    if (_side == 0)
        ScoreCounter::shared().spendScore(kScoreHealth, amount, false, "");
    else if (_isBot)
        ScoreCounter::shared().spendScore(kScoreOpponentHealth, amount, false, "");
}

void GameBoardOnline::setGears(int amount) {
    if (_side == 0)
        GameBoard::setGears(amount);
    else if (_isBot)
        ScoreCounter::shared().setScore(kScoreOpponentGears, amount, false);
}

void GameBoardOnline::setHealths(int amount) {
    if (_side == 0)
        GameBoard::setHealths(amount);
    else if (_isBot)
        ScoreCounter::shared().setScore(kScoreOpponentHealth, amount, false);
}

// The recorded fields are the ones carryOutBotAction reads back, so a renamed key must change in
// both places. The time is this board's _clock, which updateBot later compares with the bot
// board's own clock.
void GameBoardOnline::moveHero(Hero* hero, const Vec2& point) {
    if (!hero) return;
    hero->moveTo(point);
    recordAction([&](RapidJsonNode& action) {
        action.objectNode("action").set("move_hero");
        action.objectNode("hero").set(hero->getName());
        action.objectNode("pos").set(toStr<Point>(point));
        action.objectNode("time").set(_clock);
    });
}

void GameBoardOnline::announceWave(const WaveGenerator::Wave& wave, float delay) {
    // For the first wave the delay passed in is replaced by 5 seconds, and the camera moves to
    // where the first route begins.
    if (wave.index == 0) {
        if (!_routes.empty() && !_routes.front().main.empty() && _view) _view->panCameraTo(_routes.front().main.front());
        delay = 5.0f;
    }
    // The generator is held until the screen's countdown is over. On a human opponent's board it
    // stays held, because the creeps there come from snapshots and its own waves would add a
    // second set.
    _waveGenerator.running = false;
    if (isHumanOpponent()) return;
    if (_screen)
        _screen->startWaveAfterDelay(delay, wave);
    else
        _waveGenerator.running = true;   // nobody to hold the wave for
}

// Three endings: the own board follows GameBoard; a human opponent's board waits for a result code
// of 1 or 2; a bot's board ends when its health is gone, or when all waves are done and no creep
// is left. With health 3 and one creep alive it goes on; with health 0 it ends whatever is still
// walking.
bool GameBoardOnline::checkLevelFinished() {
    if (_side == 0) return GameBoard::checkLevelFinished();
    if (isHumanOpponent()) {
        if (_matchResult != 1 && _matchResult != 2) return false;
        // applySnapshot only stores the result and stops the timers, so this is where such a match
        // really finishes. A repeated call does no harm, as finishByResult returns once the board
        // is finished.
        finishByResult();
        return true;
    }
    if (_finished) return false;
    const bool healthGone = ScoreCounter::shared().getScore(kScoreOpponentHealth) <= 0;
    if (!healthGone && (hasCreeps(_units) || !_allWavesDone)) return false;
    finishLevel();
    return true;
}

// Kills on a human opponent's board earn nothing here, because the opponent's score comes
// ready-made in the snapshots.
int GameBoardOnline::getUnitScore(Unit* unit) { return isHumanOpponent() ? 0 : GameBoard::getUnitScore(unit); }

void GameBoardOnline::setLevelScore(int score) {
    if (_side == 0) GameBoard::setLevelScore(score);
}

// A mirrored creep without health is not yet dead: the opponent decides that. Once a snapshot no
// longer lists it, mirrorCreeps sets its health to 0 and drops it from _mirroredCreeps, and then
// this returns true.
bool GameBoardOnline::isUnitDead(Unit* unit) {
    if (unit->getHealth() > 0) return false;
    return !containsUnit(_mirroredCreeps, unit);
}

// updateBot carries out no action while this is false.
void GameBoardOnline::connectionHook(bool connected) { _connected = connected; }

void GameBoardOnline::startHook() {
    if (_screen) _screen->setOpponentNickname(OnlineConnector::shared().getOpponentName());
}

void GameBoardOnline::finishHook(bool win) {
    // The code speaks from the player's view: 1 is won, 2 is lost.
    if (_side == 0) _matchResult = win ? 1 : 2;
    // Whichever board ends the match ends it for both: otherwise the other one would finish it
    // again later (the silence watch, the bot's waves, the local base), with a second report.
    endMatch(this);
}

void GameBoardOnline::creepHook(Unit* creep) {
    if (_side == 1 && creep) creep->removeHealthIndicator();
}

void GameBoardOnline::towerHook(Unit* tower, Node* place) {
    if (!tower) return;
    recordAction([&](RapidJsonNode& action) {
        action.objectNode("action").set("build_tower");
        // The index is cut from the place's name, and the bot rebuilds the name from it to find
        // the same place on its own board.
        action.objectNode("place_index").set(placeIndex(place));
        action.objectNode("tower").set(tower->getName());
        // upgradeHook adds the same offset, so the id in an upgrade entry equals the id in the
        // entry that built the tower. getBotTower relies on that match.
        action.objectNode("id").set(tower->getId() + kRecordedIdOffset);
        action.objectNode("time").set(_clock);
    });
}

void GameBoardOnline::upgradeHook(Unit* tower) {
    if (!tower) return;
    recordAction([&](RapidJsonNode& action) {
        action.objectNode("action").set("upgrade_tower");
        action.objectNode("id").set(tower->getId() + kRecordedIdOffset);
        action.objectNode("time").set(_clock);
    });
}

void GameBoardOnline::abilityHook(Unit* unit, const Vec2& point) {
    if (_side != 0 || !unit) return;
    // Only the local snapshot reads the list: the other boards keep none.
    _usedAbilities.push_back(ItemSnapshot{unit->getName(), point});
    recordAction([&](RapidJsonNode& action) {
        action.objectNode("action").set("skill");
        action.objectNode("name").set(unit->getName());
        action.objectNode("pos").set(toStr<Point>(point));
        action.objectNode("time").set(_clock);
    });
}

void GameBoardOnline::bonusItemHook(const std::string& name, const Vec2& point) {
    if (_side != 0) return;
    // updateLocal moves this list into the next snapshot and leaves it empty, so each use is sent
    // in one snapshot.
    _usedBonusItems.push_back(ItemSnapshot{name, point});
    recordAction([&](RapidJsonNode& action) {
        action.objectNode("action").set("bonusitem");
        action.objectNode("name").set(name);
        action.objectNode("pos").set(toStr<Point>(point));
        action.objectNode("time").set(_clock);
    });
}

// --- online play ---

void GameBoardOnline::startSync(bool vsBot) {
    // Bot duels are entered too, since endMatch finds the board to stop through these slots.
    if (_side == 0 || _side == 1) s_match[_side] = this;
    if (_isBot) {
        scheduler()->scheduleRetaining([this](float dt) { updateBot(dt); }, this, kBotTick, CC_REPEAT_FOREVER, 0,
                                       false, kBotKey, this);
        return;
    }
    // The own board needs no exchange when the opponent is a bot: nobody reads its snapshots.
    if (vsBot) return;
    _silenceLimit = Config::shared().get<float>("online_disconnectGameDuration");
    if (!finiteValue(_silenceLimit)) _silenceLimit = 0;
    handToUpdater(_side == 0);
}

// Enters the board as one of the two updaters and starts its timer. The opponent's board runs
// every frame (interval 0), the own one at the configured interval. stopSync unschedules with the
// same keys through the pointers set here, so pointer and timer must be set together.
void GameBoardOnline::handToUpdater(bool local) {
    (local ? s_localUpdater : s_opponentUpdater) = this;
    CommandsDispatcher::shared().registerBoard(this, _side);
    float interval = local ? Config::shared().get<float>("online_frequencyGameUpdate") : 0.0f;
    // A negative or non-finite interval becomes 0, which means every frame.
    if (!finiteValue(interval) || interval < 0) interval = 0;
    if (local)
        scheduler()->scheduleRetaining([this](float dt) { updateLocal(dt); }, this, interval, CC_REPEAT_FOREVER, 0,
                                       false, kLocalKey, this);
    else
        scheduler()->scheduleRetaining([this](float dt) { updateOpponent(dt); }, this, interval, CC_REPEAT_FOREVER,
                                       0, false, kOpponentKey, this);
}

// Stops the exchange and halts the other board. The finisher is left out because it is already
// going through its own finish.
void GameBoardOnline::endMatch(GameBoardOnline* finisher) {
    stopSync();
    for (auto*& board : s_match) {
        GameBoardOnline* other = board;
        // The slot is emptied before halt runs, so another call of endMatch would find nothing
        // left to stop.
        board = nullptr;
        if (other && other != finisher) other->halt();
    }
}

// Brings the board to rest without finishLevel, so the match yields no second result. The bot
// timer goes before the _finished test, so a board that has already finished loses it as well.
void GameBoardOnline::halt() {
    scheduler()->unschedule(kBotKey, this);
    if (_finished) return;
    beginIteration();
    // The size is read anew at each step, so a unit that joins the list while the events go out is
    // reached too.
    for (size_t i = 0; i < _units.size(); ++i) _units[i]->pushEvent(MachineUnit::kEventStop);
    endIteration();
    _finished = true;
}

// Works on the shared updaters and not on the board it is called on, so either board ends the
// exchange for both. Calling it again is harmless for the timers, as the pointers are null by
// then.
void GameBoardOnline::stopSync() {
    CommandsDispatcher::shared().stop();
    if (s_localUpdater) scheduler()->unschedule(kLocalKey, s_localUpdater);
    s_localUpdater = nullptr;
    CommandsDispatcher::shared().stop();
    if (s_opponentUpdater) scheduler()->unschedule(kOpponentKey, s_opponentUpdater);
    s_opponentUpdater = nullptr;
}

// Each snapshot carries the whole state and not the changes since the last one. That lets the
// receiver remove whatever creep or tower is missing from the list.
void GameBoardOnline::updateLocal(float dt) {
    _clock += dt;
    GameStateSnapshot snapshot;
    ScoreCounter& scores = ScoreCounter::shared();
    snapshot.health = std::max(scores.getScore(kScoreHealth), 0);
    snapshot.gears = scores.getScore(kScoreGears);
    snapshot.score = _result.score;
    // The receiver drops snapshots whose attempt differs from its own, so remains of an earlier
    // attempt cannot disturb the present one.
    snapshot.sessionid = _attempt;
    snapshot.state = _matchResult;
    for (const auto& unit : _units) {
        switch (unit->getUnitType()) {
        case Unit::kTypeCreep: snapshot.creeps.push_back(makeCreepSnapshot(*unit)); break;
        case Unit::kTypeTower: snapshot.towers.push_back(makeTowerSnapshot(*unit)); break;
        case Unit::kTypeHero: {
            HeroSnapshot hero;
            hero.id = unit->getId();
            hero.name = unit->getName();
            hero.health = unit->getHealth();
            hero.level = unit->getLevel();
            hero.pos = unit->getPosition();
            const int state = unit->getCurrentStateId();
            // 1 is walking, 0 is dead, 2 is anything else; mirrorHeroes gives a move order at once
            // on 1.
            hero.state = state == MachineUnit::kStateMove ? 1 : state == MachineUnit::kStateDeath ? 0 : 2;
            snapshot.heroes.push_back(hero);
            break;
        }
        default: break;
        }
    }
    // Swapping with the snapshot's empty lists hands the uses over without copying them and starts
    // the next collection.
    snapshot.bonusitems.swap(_usedBonusItems);
    snapshot.activeskills.swap(_usedAbilities);
    _usedBonusItems.clear();
    _usedAbilities.clear();
    snapshot.id = CommandsDispatcher::shared().takeNextSnapshotId();
    CommandsDispatcher::shared().setLocalState(snapshot);
}

// Applies at most one snapshot per frame and watches the silence in between. The timer is set to 0
// before dt is added, so right after a snapshot it holds just that frame's dt.
void GameBoardOnline::updateOpponent(float dt) {
    GameStateSnapshot snapshot;
    if (CommandsDispatcher::shared().takeOldest(snapshot)) {
        _silenceTimer = 0;
        applySnapshot(snapshot);
    }
    _silenceTimer += dt;
    // The warning comes a second before the end: with a limit of 10, the screen shows the opponent
    // as disconnected from 9 seconds of silence, and the match ends once 10 are exceeded.
    if (_screen) _screen->setConnected(_silenceTimer < _silenceLimit - 1.0f);
    if (_silenceTimer > _silenceLimit) {
        // Our own side is fine while the connector hears the server: the opponent is gone.
        if (_matchResult == 0) _matchResult = OnlineConnector::shared().connectionState == 2 ? 2 : 1;
        // This also unschedules the timer that is running now, through stopSync. A result set
        // earlier is kept and decides the finish.
        finishByResult();
    }
}

void GameBoardOnline::applySnapshot(const GameStateSnapshot& s) {
    // While _attempt is -1 nothing is applied, not even a verdict.
    if (_attempt == -1) return;
    // A verdict with session -1 counts for whichever attempt is running. During attempt 3, a
    // snapshot of session 2 is dropped, while a verdict with -1 passes.
    const bool verdictOfAnyAttempt = s.verdict && s.sessionid == -1;
    if (!verdictOfAnyAttempt && s.sessionid != _attempt) return;
    if (_matchResult == 0 && s.state != 0) {
        // The sender's end code speaks of the sender; the server's verdict already of us.
        int local = s.state;
        // The opponent's 1 (won) becomes our 2 (lost) and the other way round; a verdict of 1
        // stays 1.
        if (!s.verdict) local = s.state == 1 ? 2 : s.state == 2 ? 1 : 0;
        if (local == 1 || local == 2) {
            _matchResult = local;
            // The rest of the snapshot is skipped, as the match is decided. checkLevelFinished
            // sees the stored result and finishes the board.
            stopSync();
            return;
        }
    }
    mirrorTowers(s);
    mirrorCreeps(s);
    mirrorHeroes(s);
    // Bonus items and abilities are single uses: they create units at once and, unlike towers,
    // creeps and heroes, are not matched by id later. The cap bounds what one snapshot can create.
    const size_t bonusCount = std::min(s.bonusitems.size(), kMaxItemsPerSnapshot);
    for (size_t i = 0; i < bonusCount; ++i) {
        const ItemSnapshot& item = s.bonusitems[i];
        if (acceptName(isKnownBonusItem(item.name), "bonus item", item.name))
            createUnitOnRoad(clampToMap(item.pos), item.name);
    }
    const size_t abilityCount = std::min(s.activeskills.size(), kMaxItemsPerSnapshot);
    for (size_t i = 0; i < abilityCount; ++i) {
        const ItemSnapshot& item = s.activeskills[i];
        if (acceptName(isKnownCard(item.name, kCardAbility), "ability", item.name))
            createUnits(item.name, clampToMap(item.pos), 999.0f, 0);
    }
    ScoreCounter& scores = ScoreCounter::shared();
    scores.setScore(kScoreOpponentHealth, s.health, false);
    scores.setScore(kScoreOpponentGears, s.gears, false);
    scores.setScore(kScoreOpponentLevel, s.score, false);
}

// Makes the towers match the list in two passes: those no longer listed are sold, then unknown ids
// are built. A built tower takes the opponent's id, and this is how the next snapshot recognises
// it.
void GameBoardOnline::mirrorTowers(const GameStateSnapshot& s) {
    auto listed = [&s](int id) {
        return std::any_of(s.towers.begin(), s.towers.end(), [id](const TowerSnapshot& t) { return t.id == id; });
    };
    for (size_t i = 0; i < _mirroredTowers.size();) {
        // The local pointer keeps the tower alive after it leaves the list, since sellTower still
        // needs it.
        IntrusivePtr<Unit> tower = _mirroredTowers[i];
        if (listed(tower->getId())) {
            ++i;
            continue;
        }
        _mirroredTowers.erase(_mirroredTowers.begin() + static_cast<std::ptrdiff_t>(i));
        sellTower(false, tower.get());
    }
    const size_t count = std::min(s.towers.size(), kMaxMirroredTowers);
    for (size_t i = 0; i < count && _mirroredTowers.size() < kMaxMirroredTowers; ++i) {
        const TowerSnapshot& listedTower = s.towers[i];
        const bool mirrored = std::any_of(_mirroredTowers.begin(), _mirroredTowers.end(),
                                          [&listedTower](const IntrusivePtr<Unit>& t) { return t->getId() == listedTower.id; });
        if (mirrored || !acceptName(isKnownCard(listedTower.name, kCardTower), "tower", listedTower.name)) continue;
        IntrusivePtr<Unit> tower = loadUnit(listedTower.name);
        if (!tower) continue;
        tower->setName(listedTower.name);
        tower->setPosition(clampToMap(listedTower.pos));
        tower->setId(listedTower.id);
        // Levels outside 0 to 99 are pulled to the nearer end: 150 becomes 99.
        tower->setLevel(std::clamp(listedTower.level, 0, 99));
        // It stands where the opponent's does: nothing on this board may push it about (off
        // the map, at its edge).
        tower->setPhysicsDamping(1.0f);
        addUnit(tower.get());
        _view->onUnitCreated(tower.get());
        _mirroredTowers.push_back(tower);
    }
}

// Binary search by id, null when there is none. It depends on _mirrorIndex being sorted. The index
// holds bare pointers that _mirroredCreeps keeps alive, and mirrorCreeps rebuilds it before using
// it.
Unit* GameBoardOnline::mirroredCreep(int id) const {
    auto at = std::lower_bound(_mirrorIndex.begin(), _mirrorIndex.end(), id,
                               [](const std::pair<int, Unit*>& entry, int wanted) { return entry.first < wanted; });
    return at != _mirrorIndex.end() && at->first == id ? at->second : nullptr;
}

void GameBoardOnline::mirrorCreeps(const GameStateSnapshot& s) {
    // Sorted ids instead of searching the lists: a snapshot may carry hundreds of creeps every
    // frame. The vectors keep their room from one snapshot to the next.
    _listedIds.clear();
    for (const CreepSnapshot& c : s.creeps) _listedIds.push_back(c.id);
    std::sort(_listedIds.begin(), _listedIds.end());
    // Creeps the opponent no longer has die here too.
    size_t kept = 0;
    // Closes the gaps in place, keeping the order: with ids 5, 7, 9 and 7 gone, 9 moves from slot
    // 2 to slot 1, kept ends at 2 and the resize drops the rest.
    for (size_t i = 0; i < _mirroredCreeps.size(); ++i) {
        if (std::binary_search(_listedIds.begin(), _listedIds.end(), _mirroredCreeps[i]->getId())) {
            if (kept != i) _mirroredCreeps[kept] = _mirroredCreeps[i];
            ++kept;
        } else {
            // Zero health alone would not kill it; isUnitDead agrees only because the creep also
            // leaves _mirroredCreeps below.
            _mirroredCreeps[i]->setHealth(0);
        }
    }
    _mirroredCreeps.resize(kept);
    _mirrorIndex.clear();
    for (const auto& creep : _mirroredCreeps) _mirrorIndex.emplace_back(creep->getId(), creep.get());
    std::sort(_mirrorIndex.begin(), _mirrorIndex.end());
    for (const CreepSnapshot& c : s.creeps) {
        if (_mirroredCreeps.size() >= kMaxMirroredCreeps) break;
        // New creeps enter the index at once, so an id listed twice in the same snapshot still
        // creates one creep.
        if (mirroredCreep(c.id) || !acceptName(isKnownCreep(c.name), "creep", c.name)) continue;
        // Lanes run from 0 to 2; anything else falls back to 0.
        const int lane = c.rst >= 0 && c.rst <= 2 ? c.rst : 0;
        const int route = c.routeindex >= 0 ? c.routeindex : 0;
        IntrusivePtr<Unit> creep = createCreep(c.name, lane, route);
        if (!creep) continue;
        creep->setId(c.id);
        // The opponent's health comes from the snapshot, so a mirrored creep must not take any
        // when it gets through.
        creep->setLifeCost(0);
        creep->setHealthRate(finiteValue(c.rate) && c.rate > 0 ? c.rate : 1.0f);
        creep->setEffectsEnabled(false);
        _mirroredCreeps.push_back(creep);
        const std::pair<int, Unit*> entry(c.id, creep.get());
        // Inserted at its sorted place, because the next lookup in this loop already searches the
        // index.
        _mirrorIndex.insert(std::upper_bound(_mirrorIndex.begin(), _mirrorIndex.end(), entry), entry);
    }
    for (const CreepSnapshot& c : s.creeps) {
        Unit* creep = mirroredCreep(c.id);
        // A listed creep can be missing here because its name is unknown, the cap was reached or
        // its creation failed.
        if (!creep) {
            logMessage("not founded creep");
            continue;
        }
        creep->setHealth(std::max(0.0f, c.health));
    }
    for (const CreepSnapshot& c : s.creeps) {
        Unit* creep = mirroredCreep(c.id);
        if (!creep) continue;
        Mover& mover = creep->getMover();
        mover.setSecondIndex(c.routesegment);
        const int at = mover.getIndex();
        // No correction before the first segment, past the end of the route, or when both copies
        // are on the same segment.
        if (at == 0 || at >= static_cast<int>(mover.getRoute().size()) || c.routesegment == at) continue;
        // A creep that lags is sped up by a tenth per snapshot and one that is ahead is slowed by
        // the same factor, so it catches up without jumping. From a speed of 100, two snapshots
        // behind give 110 and then 121. The clamp holds the result within kMaxSpeedCorrection
        // times its default speed either way.
        float velocity = c.routesegment > at ? mover.getVelocity() * 1.1f : mover.getVelocity() / 1.1f;
        const float own = mover.getDefaultVelocity();
        if (own > 0) velocity = std::clamp(velocity, own / kMaxSpeedCorrection, own * kMaxSpeedCorrection);
        mover.setVelocity(velocity);
    }
}

void GameBoardOnline::mirrorHeroes(const GameStateSnapshot& s) {
    const size_t count = std::min(s.heroes.size(), kMaxMirroredHeroes);
    for (size_t i = 0; i < count; ++i) {
        const HeroSnapshot& h = s.heroes[i];
        const Vec2 pos = clampToMap(h.pos);
        Hero* hero = nullptr;
        for (const auto& mirrored : _mirroredHeroes)
            if (mirrored->getId() == h.id) hero = mirrored.get();
        if (!hero) {
            // A hero is created on the first snapshot that lists its id; later ones find it by
            // that id and skip the name checks.
            if (h.name.compare(0, 4, "hero") != 0 || _mirroredHeroes.size() >= kMaxMirroredHeroes) continue;
            if (!acceptName(isKnownCard(h.name, kCardHero), "hero", h.name)) continue;
            IntrusivePtr<Hero> made = createHero(h.name, pos);
            if (!made) continue;
            made->setId(h.id);
            _mirroredHeroes.push_back(made);
            hero = made.get();
        }
        hero->setHealth(std::max(0.0f, h.health));
        if (h.state == 1) hero->moveTo(pos);
        // Covers heroes not reported as walking. The distance is squared, so the tolerance is
        // about 3.2 units: 3 away (9) is left alone, 4 away (16) gives a new order.
        if (walkTarget(hero).distanceSquared(pos) > 10.0f) hero->moveTo(pos);
    }
}

// Turns the result code into the player's own health before finishLevel runs, even when called on
// the opponent's board. A win leaves at least 1, so 0 becomes 1 and 7 stays 7; a loss sets 0.
void GameBoardOnline::finishByResult() {
    if (_matchResult != 1 && _matchResult != 2) return;
    if (_finished) return;
    ScoreCounter& scores = ScoreCounter::shared();
    if (_matchResult == 1)
        scores.setScore(kScoreHealth, std::max(scores.getScore(kScoreHealth), 1), false);
    else
        scores.setScore(kScoreHealth, 0, false);
    stopSync();
    finishLevel();
}

// --- names, positions ---

bool GameBoardOnline::acceptName(bool known, const char* what, const std::string& name) {
    // Returns known unchanged, so callers can wrap their check in this call and have refused names
    // logged on the way.
    if (known) return true;
    // The kind is part of the key, so the same name refused as a tower and as a creep is logged
    // for each.
    const std::string key = std::string(what) + ":" + name;
    // The size is tested before the insert, so names from outside cannot make the set grow without
    // end.
    if (_reportedNames.size() < kMaxReportedNames && _reportedNames.insert(key).second)
        logMessage("online: unknown %s [%s] dropped", what, name.c_str());
    return false;
}

bool GameBoardOnline::isKnownCreep(const std::string& name) {
    if (!_knownCreepsRead) {
        _knownCreepsRead = true;
        _knownCreeps.clear();
        for (const auto& entry : _waveGenerator.countCreeps()) _knownCreeps.insert(entry.first);
    }
    return !name.empty() && _knownCreeps.count(name) != 0;
}

// types is a bit mask, and one shared bit is enough for a match. An empty name is refused without
// asking the controller.
bool GameBoardOnline::isKnownCard(const std::string& name, int types) const {
    const CardData* card = name.empty() ? nullptr : CardsController::shared().getCard(name);
    return card && (card->type & types) != 0;
}

// Looks up by the id in the recording, not the unit's own id, which differs on this board. Null
// when no such tower was built.
Unit* GameBoardOnline::getBotTower(int recordedId) const {
    for (const auto& entry : _botTowers)
        if (entry.first == recordedId) return entry.second.get();
    return nullptr;
}

bool GameBoardOnline::isKnownBonusItem(const std::string& name) {
    if (!_knownBonusItemsRead) {
        _knownBonusItemsRead = true;
        pugi::xml_document doc;
        pugi::xml_node root = xmlLoader::readDocument(doc, "ini/bonusitems.xml");
        // The element names directly under the root are the item names; comments and text between
        // them are skipped. The file is read once per board.
        for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling())
            if (item.type() == pugi::node_element) _knownBonusItems.insert(item.name());
    }
    return !name.empty() && _knownBonusItems.count(name) != 0;
}

Vec2 GameBoardOnline::clampToMap(const Vec2& point) const {
    const Size size = _view ? _view->getMapSize() : _mapSize;
    // std::clamp needs its lower bound not to exceed the upper one, so a negative size counts as
    // 0. On a map of 1000 by 600, the point (1200, -5) becomes (1000, 0).
    const float w = size.width > 0 ? size.width : 0.0f;
    const float h = size.height > 0 ? size.height : 0.0f;
    const float x = finiteValue(point.x) ? point.x : 0.0f;
    const float y = finiteValue(point.y) ? point.y : 0.0f;
    return Vec2(std::clamp(x, 0.0f, w), std::clamp(y, 0.0f, h));
}

// --- bots ---

void GameBoardOnline::runBot() {
    _isBot = true;
    OnlineConnector& connector = OnlineConnector::shared();
    connector.onFile.add(static_cast<int>(_ID), [this](const std::string& text) { onBotFile(text); });
    // The listener and the counter are ready before the request goes out, so even an immediate
    // answer finds them.
    _botFileAttempts = 1;
    connector.requestFile("bots", "");
}

// Runs once after the delay: it unschedules itself, counts the attempt and asks again. onBotFile
// compares that count with kBotFileAttempts.
void GameBoardOnline::scheduleBotFileRequest(float delay) {
    scheduler()->scheduleRetaining(
        [this](float) {
            scheduler()->unschedule(kBotFileKey, this);
            ++_botFileAttempts;
            OnlineConnector::shared().requestFile("bots", "");
        },
        this, 0, 0, delay, false, kBotFileKey, this);
}

void GameBoardOnline::onBotFile(const std::string& text) {
    // Once the bot has started, a late answer must not replace the recording being played.
    if (_botStarted) return;
    // An empty answer counts as a failed request and is retried; "null" is a valid answer without
    // a recording, so the bot starts at once; anything else is parsed.
    if (text.empty()) {
        // Nothing came: ask again a little later, a few times, then play without a recording.
        if (_botFileAttempts < kBotFileAttempts) {
            scheduleBotFileRequest(kBotFileRetryDelay);
            return;
        }
        logMessage("online: no bot recording after %d requests, the bot plays its waves alone", _botFileAttempts);
    } else if (text != "null") {
        _botRecording.parse(text);
    }
    _botStarted = true;
    OnlineConnector::shared().onFile.remove(static_cast<int>(_ID));
    if (_screen) _screen->onBotReady();
}

// Plays the recording in its order, at most one action per tick. The clock runs on while the
// connection is down, so actions that fell due meanwhile follow one per tick afterwards.
void GameBoardOnline::updateBot(float dt) {
    _clock += dt;
    if (!_connected) return;
    const RapidJsonNode actions = _botRecording.node("actions");
    const int count = std::min(actions.isArray() || actions.isObject() ? actions.size() : 0, kMaxBotActions);
    if (_nextBotAction >= count) return;
    const RapidJsonNode action = actions.at(_nextBotAction);
    const float time = action.getFloat("time");
    // An action for 12.5 waits while the clock shows 12.4. A non-finite time counts as due, since
    // it could otherwise hold up everything behind it.
    if (finiteValue(time) && time > _clock) return;
    carryOutBotAction(action);
    // Moves on even when the action had no effect, so an entry that cannot be carried out does not
    // block the rest.
    ++_nextBotAction;
}

void GameBoardOnline::carryOutBotAction(const RapidJsonNode& action) {
    const std::string kind = action.getString("action");
    const Vec2 pos = clampToMap(strTo<Point>(action.getString("pos")));
    if (kind == "move_hero") {
        const std::string name = action.getString("hero");
        for (const auto& hero : _heroes)
            if (hero->getName() == name) hero->moveTo(pos);
    } else if (kind == "skill") {
        const std::string name = action.getString("name");
        if (acceptName(isKnownCard(name, kCardAbility), "ability", name)) createUnits(name, pos, 999.0f, 0);
    } else if (kind == "bonusitem") {
        const std::string name = action.getString("name");
        if (acceptName(isKnownBonusItem(name), "bonus item", name)) createUnitOnRoad(pos, name);
    } else if (kind == "build_tower") {
        const std::string name = action.getString("tower");
        const int index = action.getInt("place_index");
        Node* place = _screen && index >= 0 ? _screen->getTowerPlaceByName("towerplace" + toStr(index)) : nullptr;
        // Without a screen, with a negative index or an unknown place, nothing is built, and later
        // upgrades of that id find no tower.
        if (!place || !acceptName(isKnownCard(name, kCardTower), "tower", name)) return;
        if (IntrusivePtr<Unit> tower = buildTower(name, place)) {
            // Stored under the recorded id for later upgrades. Beyond the cap the tower is still
            // built but cannot be upgraded by the recording.
            if (_botTowers.size() < kMaxMirroredTowers) _botTowers.emplace_back(action.getInt("id"), tower);
        }
    } else if (kind == "upgrade_tower") {
        // The recording names no branch: the first one that can go up does.
        Unit* tower = getBotTower(action.getInt("id"));
        const int branches = tower ? static_cast<int>(tower->getUpgradeBranches().size()) : 0;
        for (int branch = 0; branch < branches; ++branch) {
            if (!tower->canUpgrade(branch)) continue;
            // One action raises one branch by one level, for example from 1 to 2; the break keeps
            // the other branches as they are.
            tower->setUpgradeLevel(branch, tower->getUpgradeBranches()[static_cast<size_t>(branch)].current + 1);
            tower->applyUpgrades();
            break;
        }
    }
    // "create_hero" and unknown kinds: nothing.
}

bool GameBoardOnline::isRecording() const {
    const DebugIDs& debug = DebugIDs::shared();
    return _side == 0 && debug.isDebug() && debug.developerMode;
}

std::string GameBoardOnline::getRecordingPath() { return FileUtils::getInstance()->getWritablePath() + "bot.json"; }

// Writes a new recording over the previous one, opening with an entry at time 0 for each hero
// already on the board.
void GameBoardOnline::startRecording() {
    RapidJsonNode root;
    RapidJsonNode actions = root.arrayNode("actions");
    for (const auto& hero : _heroes) {
        RapidJsonNode action = actions.pushBack();
        action.objectNode("action").set("create_hero");
        action.objectNode("index").set(heroIndex(hero->getName()));
        action.objectNode("pos").set(toStr<Point>(hero->getPosition()));
        action.objectNode("time").set(0);
    }
    if (!replaceFile(getRecordingPath(), root.toString())) logMessage("online: cannot write the bot recording");
}

// Loads the whole file, appends one entry and writes everything back, so the recording on disk is
// complete after each action. fill runs only while recording, so in normal play the hooks cost no
// more than the test.
void GameBoardOnline::recordAction(const std::function<void(RapidJsonNode& action)>& fill) {
    if (!isRecording()) return;
    RapidJsonNode root;
    const std::string path = getRecordingPath();
    if (FileUtils::getInstance()->isFileExist(path)) root.load(path);
    RapidJsonNode actions = root.node("actions");
    if (!root.isObject() || !actions.isArray()) {
        // A broken file starts over rather than losing every later action.
        root = RapidJsonNode();
        // The array must be fetched again, because the earlier node belonged to the root just
        // replaced.
        actions = root.arrayNode("actions");
    } else if (!root.hasMember("actions")) {
        actions = root.arrayNode("actions");
    }
    RapidJsonNode entry = actions.pushBack();
    fill(entry);
    if (!replaceFile(path, root.toString())) logMessage("online: cannot write the bot recording");
}

} // namespace cocos2d
