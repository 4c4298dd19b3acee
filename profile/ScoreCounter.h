#pragma once
// The player's currencies and counters, one integer per score type, with a listener list per
// type. Types 0 to 6 survive across runs through "scores_" + type in the profile.
#include <map>
#include <string>

#include "framework/services/Observer.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

enum ScoreType : int {
    kScoreGears = 0,        // the battle currency
    kScoreGold = 1,         // crystals
    kScoreHealth = 2,       // the player's health in a battle
    kScoreFuel = 3,
    kScoreFuelTimer = 4,    // seconds until the next fuel unit
    kScoreStars = 5,        // the sum of the best level scores
    kScoreTickets = 6,
    kScoreLevel = 7,        // survival score of a battle
    kScoreOpponentGears = 10,
    kScoreOpponentHealth = 11,
    kScoreOpponentLevel = 12,
};

class ScoreCounter : public Singlton<ScoreCounter> {
public:
    static constexpr bool kRebuiltBetweenTests = true;
    using ObserverType = Observer<void(int)>;

    ScoreCounter() = default;

    // Reads the stored currencies and gives a new profile its start gold once.
    void onCreate() override;

    // The change is made and announced even when delta is 0. With persist the new value goes to
    // the profile document (the file is written by the next save point).
    void addScore(int type, int delta, bool persist = false);
    void setScore(int type, int value, bool persist = false);
    int getScore(int type) const;
    // Subtracts; gears, gold and tickets spent for a named reason also go to the statistics.
    void spendScore(int type, int amount, bool persist = false, const std::string& where = "");

    ObserverType& getObserver(int type);

private:
    void store(int type, long long wanted, bool persist);

    std::map<int, int> _values;
    std::map<int, ObserverType> _observers;
};

} // namespace cocos2d
