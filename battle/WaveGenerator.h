#pragma once
// Turns a level's waves into creeps on the routes, one at a time, on a timetable. Lives inside
// its board and calls it back to announce, start and finish waves and to make the creeps. In
// survival and the online duel the waves repeat without end and the creeps grow stronger.
#include <deque>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "framework/services/Observer.h"

namespace cocos2d {

class GameBoard;

class WaveGenerator {
public:
    // One wave: the i-th entry of each of the six lists describes the i-th creep.
    struct Wave {
        std::deque<std::string> names;
        std::deque<float> delays;
        std::deque<int> scores;
        std::deque<int> lanes;   // 0 main, 1 left, 2 right, -1 the board picks
        std::deque<int> routeIndexes;
        std::deque<float> healthRates;
        int routeType = 7;
        int index = -1;   // 0 marks the level's first wave only
        float delayOneWave = 0;

        size_t size() const { return names.size(); }
        void popFront();
    };

    explicit WaveGenerator(GameBoard* board);
    WaveGenerator(const WaveGenerator&) = delete;
    WaveGenerator& operator=(const WaveGenerator&) = delete;

    // `file` names the level file in the log lines of what is cut: waves, a wave's creeps and a
    // level's creeps are bounded (base/ReadLimits.h).
    void load(const pugi::xml_node& xml, bool infinity, const std::string& file = "waves");
    void start();
    void update(float dt);
    // Creeps still to come, by unit name.
    std::map<std::string, int> countCreeps() const;

    int getWaveNumber() const { return _waveNumber; }
    int getWavesCount() const { return _wavesCount; }
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }
    float getRateInc() const { return _rateInc; }
    void setRateInc(float rateInc) { _rateInc = rateInc; }
    float getInfinityModeWaveStrech() const { return _infinityModeWaveStrech; }
    void setInfinityModeWaveStrech(float value) { _infinityModeWaveStrech = value; }

    const std::deque<Wave>& getWaves() const { return _waves; }
    bool isInfinity() const { return _infinity; }
    // Drops both wave lists and the observer's handlers.
    void release();

    // Told (wave number, waves count) at start, at every announcement and at every wave start.
    Observer<void(int, int)> waveObserver;
    // While false the timetable stands still; the board holds a wave by clearing it and the
    // battle screen resumes it.
    bool running = true;

private:
    void startWave();
    void spawnFirstEntry();
    void finishWave();

    GameBoard* _board;
    int _waveNumber = 0;
    int _wavesCount = 0;
    std::deque<Wave> _waves;
    std::deque<Wave> _wavesTemplate;
    bool _waveRunning = false;   // the first wave of the live list is the running one
    bool _infinity = false;
    float _unitTimer = 0;
    float _lastUnitDelay = 0;
    float _waveDelay = 0;
    bool _announced = true;
    float _rate = 1.0f;
    float _rateInc = 0;
    float _infinityModeWaveStrech = 1.5f;
};

} // namespace cocos2d
