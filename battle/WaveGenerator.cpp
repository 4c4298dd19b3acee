/*
 * Plays a level's waves against the clock. load() fills the live list and a template copy of it;
 * start() then resets the counters and fixes the number of waves, so it has to follow load().
 * After that each update() does at most one step: announce the front wave, start it, spawn a creep
 * or finish the wave. Entries and waves are removed from the live list as they are used, and in
 * infinity mode the template fills it again.
 */
#include "battle/WaveGenerator.h"

#include <algorithm>

#include "profile/UserData.h"
#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "base/Numbers.h"
#include "base/ReadLimits.h"
#include "framework/services/DebugIDs.h"

namespace cocos2d {

namespace {

int laneOf(const std::string& text) {
    if (text == "main") return 0;
    if (text == "left") return 1;
    if (text == "right") return 2;
    return -1;   // "random", "-1" and anything else
}

} // namespace

// The six lists shrink together, or the creeps behind would get each other's values. The wave must
// not be empty.
void WaveGenerator::Wave::popFront() {
    names.pop_front();
    delays.pop_front();
    scores.pop_front();
    lanes.pop_front();
    routeIndexes.pop_front();
    healthRates.pop_front();
}

WaveGenerator::WaveGenerator(GameBoard* board) : _board(board) {}

void WaveGenerator::load(const pugi::xml_node& xml, bool infinity, const std::string& file) {
    using namespace battlexml;
    _infinity = infinity;
    const float defaultDelayOneWave = getFloat(xml, "defaultdelayonewave");
    // The player's rate and the level's multiply: 1.5 and 2 give creeps a base rate of 3.
    _rate = UserData::shared().getFloat("difficult_rate", 1.0f) * getFloat(xml, "rate", 1.0f);
    // The file gives the growth, the field holds the factor: 0.1 becomes 1.1, and a missing value
    // becomes 1, which is no growth.
    _rateInc = getFloat(xml, "rateinc") + 1;
    if (xml.attribute("infinitymodewavestrech")) _infinityModeWaveStrech = getFloat(xml, "infinitymodewavestrech");

    const bool developer = DebugIDs::shared().isDebug();
    // More waves or creeps than any level has is a broken file, not a level: it is cut.
    long long creepsLeft = limits::kLevelCreeps;
    for (pugi::xml_node node = xml.child("wave"); node; node = node.next_sibling("wave")) {
        // Skipped before an index is given, so the indexes of the waves kept have no gaps.
        if (getFlag(node, "dev") && !developer) continue;
        if (_waves.size() >= static_cast<size_t>(limits::kWaves) || creepsLeft == 0) {
            long long waves = 0;
            for (pugi::xml_node n = xml.child("wave"); n; n = n.next_sibling("wave")) ++waves;
            limits::report(file, "waves", waves, static_cast<long long>(_waves.size()),
                           creepsLeft == 0 ? "the rest dropped: the level's creeps reached their bound" : "the rest dropped");
            break;
        }
        Wave wave;
        wave.index = static_cast<int>(_waves.size());
        wave.routeType = strToUnitLayer(node.attribute("routetype").as_string());
        wave.delayOneWave = getFloat(node, "delayonewave");
        if (wave.delayOneWave == 0) wave.delayOneWave = defaultDelayOneWave;

        const std::string defaultName = node.attribute("defaultname").as_string();
        const float defaultHealthRate = getFloat(node, "defaulthealthrate");
        const int defaultScore = platform::numbers::toInt(getFloat(node, "defaultscore"));
        const float defaultDelay = getFloat(node, "defaultdelay");
        const int defaultLane = laneOf(node.attribute("defaultroutesubtype").as_string());
        const int defaultRouteIndex = getInt(node, "defaultrouteindex");

        auto append = [&wave](const std::string& name, float healthRate, int score, float delay, int lane, int route) {
            wave.names.push_back(name);
            wave.healthRates.push_back(healthRate);
            wave.scores.push_back(score);
            wave.delays.push_back(delay);
            wave.lanes.push_back(lane);
            wave.routeIndexes.push_back(route);
        };
        // The tighter of two bounds: if a wave might hold 100 creeps but the level had only 30
        // left, room would be 30.
        const long long room = std::min<long long>(limits::kWaveCreeps, creepsLeft);
        const std::string what = "wave " + std::to_string(wave.index) + " count";
        int count = getInt(node, "count");
        if (count > room) {
            limits::report(file, what.c_str(), count, room, "cut");
            count = static_cast<int>(room);
        }
        // The "count" creeps come first and the listed entries follow them; a negative count adds
        // none.
        for (int i = 0; i < count; ++i)
            append(defaultName, defaultHealthRate, defaultScore, defaultDelay, defaultLane, defaultRouteIndex);

        for (pugi::xml_node entry = node.first_child(); entry; entry = entry.next_sibling()) {
            if (entry.type() != pugi::node_element) continue;
            if (static_cast<long long>(wave.size()) >= room) {
                long long listed = std::max(count, 0);
                for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) listed += n.type() == pugi::node_element;
                limits::report(file, what.c_str(), listed, room, "cut");
                break;
            }
            // A 0 (or missing) value takes the wave's default, so a child cannot set 0 over it.
            std::string name = entry.attribute("name").as_string();
            if (name.empty()) name = defaultName;
            float healthRate = getFloat(entry, "healthrate");
            if (healthRate == 0) healthRate = defaultHealthRate;
            int score = getInt(entry, "score");
            if (score == 0) score = defaultScore;
            float delay = getFloat(entry, "delay");
            if (delay == 0) delay = defaultDelay;
            int lane = laneOf(entry.attribute("routesubtype").as_string());
            // -1 also stands for "not given", so an entry saying "random" in a wave that defaults
            // to "left" still gets lane 1.
            if (lane == -1) lane = defaultLane;
            int route = getInt(entry, "routeindex");
            if (route == 0) route = defaultRouteIndex;
            append(name, healthRate, score, delay, lane, route);
        }
        // The wave holds at most room creeps, so this stops at 0 and cannot go below it; the check
        // for 0 above relies on that.
        creepsLeft -= static_cast<long long>(wave.size());
        _waves.push_back(std::move(wave));
    }
    _wavesTemplate = _waves;
}

void WaveGenerator::start() {
    _waveRunning = false;
    _unitTimer = 0;
    _lastUnitDelay = 0;
    _waveNumber = 0;
    // Taken now because the live list shrinks during play.
    _wavesCount = static_cast<int>(_waves.size());
    _announced = false;
    waveObserver.pushevent(0, _wavesCount);
    running = true;
}

// An entry's delay is the wait before its own creep. With delays 1 and 2 and steps of 0.5, the
// first update announces, the second starts the wave, the fourth spawns the first creep and the
// eighth the second. The ninth finishes the wave without waiting for the timer.
void WaveGenerator::update(float dt) {
    if (!running) return;
    if (_waveRunning) {
        Wave& wave = _waves.front();
        if (wave.size() == 0) {
            // Removed before finishWave(), which takes an empty list as the end of the round. The
            // reference `wave` is dead from here on.
            _waves.pop_front();
            _waveRunning = false;
            finishWave();
            return;
        }
        _unitTimer -= dt;
        if (_unitTimer > 0) return;
        spawnFirstEntry();
        // The overshoot is dropped: at most one creep per step.
        if (wave.size() != 0)
            _unitTimer = _lastUnitDelay = wave.delays.front();
        else
            _unitTimer = _lastUnitDelay;
        return;
    }
    // Announcing and starting take separate updates, so the board can clear `running` in between
    // to hold the wave. The wave's delay is only passed on to the board, not counted down here.
    if (!_announced) {
        _announced = true;
        if (_waves.empty()) return;
        _waveDelay = _waves.front().delayOneWave;
        waveObserver.pushevent(_waveNumber, _wavesCount);
        // The wave number is still 0 before the first start, so the first wave is announced with
        // no delay.
        _board->announceWave(_waves.front(), _waveNumber == 0 ? 0.0f : _waveDelay);
        return;
    }
    _announced = false;
    if (_waves.empty()) return;
    _waveRunning = true;
    startWave();
    const Wave& wave = _waves.front();
    // An empty wave gets 0 and is finished by the next update.
    _unitTimer = _lastUnitDelay = wave.size() != 0 ? wave.delays.front() : 0.0f;
}

void WaveGenerator::startWave() {
    ++_waveNumber;
    // In infinity mode the number runs past the count: with three waves, the first one of the
    // second round is number 4 of 3.
    if (!_infinity && _waveNumber > _wavesCount) _waveNumber = _wavesCount;
    _board->startWave(_waves.front());
    waveObserver.pushevent(_waveNumber, _wavesCount);
}

void WaveGenerator::spawnFirstEntry() {
    Wave& wave = _waves.front();
    if (_board->getRoutes().empty()) {
        // Nothing to walk on: the level is broken, and a route index cannot be taken modulo 0.
        logMessage("level has no routes: creep [%s] of wave %d not spawned", wave.names.front().c_str(), wave.index);
    } else if (IntrusivePtr<Unit> creep =
                   _board->createCreep(wave.names.front(), wave.lanes.front(), wave.routeIndexes.front())) {
        creep->setCost(wave.scores.front());
        // The rate at the moment of spawning counts: 1.21 and an entry's 2 give 2.42.
        creep->setHealthRate(_rate * wave.healthRates.front());
    }
    // Removed even when no creep was made, or the same entry would be tried again on every update.
    wave.popFront();
}

void WaveGenerator::finishWave() {
    // Raises the rate for the waves to come: from 1 with a factor of 1.1, the third wave plays at
    // 1.21.
    _rate *= _rateInc;
    if (_infinity && _waves.empty() && !_wavesTemplate.empty()) {
        int next = _wavesTemplate.back().index + 1;
        // The template itself is renumbered, so rounds count on: 0, 1, 2, then 3, 4, 5, then 6, 7,
        // 8. Index 0 thus stays with the level's first wave.
        for (Wave& wave : _wavesTemplate) wave.index = next++;
        _waves = _wavesTemplate;
    }
    // Called after the refill, so the board already sees the next round, and a repeating level
    // does not reach onAllWavesFinished().
    _board->onWaveFinished();
    if (_waves.empty()) _board->onAllWavesFinished();
}

std::map<std::string, int> WaveGenerator::countCreeps() const {
    std::map<std::string, int> counts;
    // Spawned creeps have left the lists, so the running wave counts only its rest; in infinity
    // mode later rounds are not included.
    for (const Wave& wave : _waves)
        for (const std::string& name : wave.names) ++counts[name];
    return counts;
}

void WaveGenerator::release() {
    _waves.clear();
    _wavesTemplate.clear();
    waveObserver = Observer<void(int, int)>();
}

} // namespace cocos2d
