#pragma once
// What a level costs to play, read once from "ini/maps/levels.xml". The board charges the price
// when a level's first wave starts.
#include <map>
#include <vector>

#include "cards/Reward.h"
#include "framework/services/IntrusivePtr.h"

#include "framework/services/Singlton.h"

namespace cocos2d {

class LevelParams : public Singlton<LevelParams> {
public:
    static constexpr bool kRebuiltBetweenTests = true;   // read under the resource roots

    struct LevelPay {
        int scoreType = 0;   // 1 gold, 3 fuel
        int amount = 0;
    };

    void onCreate() override;
    void load();
    // (0, 0) when "useFuel" is off or the level has no price.
    LevelPay getLevelPay(int level, int mode) const;
    // Takes the price from gold when the player holds too little of its own currency.
    void payForLevel(int level, int mode);
    // Levels listed for a mode (1 campaign, 3 survival); 0 for any other.
    int getLevelCount(int mode) const;
    // The level's rewards; with `withoutObtained`, the same length with an empty entry for each
    // reward the profile marks as obtained.
    std::vector<IntrusivePtr<Reward>> getLevelRewards(int level, int mode, bool withoutObtained) const;

private:
    std::map<int, std::vector<LevelPay>> _pays;
    std::map<int, std::vector<std::vector<IntrusivePtr<Reward>>>> _rewards;
};

} // namespace cocos2d
