#pragma once
// The player's amounts by score type (0 gears, 1 gold, 2 player health in a battle, 3 fuel,
// 5 stars, 7 level score), with observers per type.
#include <map>
#include <string>

#include "framework/services/Observer.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class ScoreCounter : public Singlton<ScoreCounter> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    // 0 for a type that has none.
    int getScore(int type) const;
    void addScore(int type, int delta, bool persist);
    void setScore(int type, int value, bool persist);

    // Told (type, new amount) after every change.
    Observer<void(int, int)> observer;

private:
    std::map<int, int> _scores;
};

} // namespace cocos2d
