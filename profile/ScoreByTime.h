#pragma once
// Fuel refill: one unit every `delay` seconds up to `max`, also while the game is not running,
// measured with the local clock. The countdown to the next unit is score type 4, fuel type 3.
#include "base/Ref.h"
#include "framework/services/Singlton.h"
#include "base/ReadLimits.h"

namespace cocos2d {

class ScoreByTime : public Singlton<ScoreByTime>, public Ref {
public:
    static constexpr bool kRebuiltBetweenTests = true;
    // Above this the countdown is taken for stale and restarted.
    static constexpr int kMaxDelay = limits::kFuelDelay;

    ScoreByTime() = default;
    ~ScoreByTime() override;

    // Reads "ini/fuel.xml", starts the one-second refill and credits the time away.
    void onCreate() override;

    virtual int getGameTime() const { return _gameTime; }
    int getMaxFuel() const { return _max; }
    int getDelay() const { return _delay; }

    // Stores the moment and the play time into the profile document (not the file).
    void saveTimer();
    // Credits the countdown with the time since the stored moment.
    void restoreTimer();

    void update(float dt);
    void onCountdownChanged(int value);

private:
    void readFuelFile();

    float _accumulator = 0.0f;
    int _delay = 60;
    int _max = 10;
    int _gameTime = 0;
    bool _created = false;
};

} // namespace cocos2d
