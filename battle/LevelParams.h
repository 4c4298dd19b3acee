#pragma once
// What a level costs to play, what it gives when won, how many levels each mode has and the
// bets of the online duel: read once from "ini/maps/levels.xml" and each level's map file.
// The board charges the price when a level's first wave starts; the battle scene hands out the
// rewards at the level's end.
#include <map>
#include <string>
#include <vector>

#include "battle/FinishLevelParams.h"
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
    struct LevelInfo {
        int wavesCount = 0;
        int healths = 0;
        int startScore = 0;
    };
    struct Bet {
        int scoreType = 0;   // 1 gold, 3 fuel, 6 tickets
        int cost = 0;
        int reward = 0;
    };
    using RewardList = std::vector<IntrusivePtr<Reward>>;

    void onCreate() override;
    void load();
    // (0, 0) when "useFuel" is off or the level has no price.
    LevelPay getLevelPay(int level, int mode) const;
    // Takes the price from gold when the player holds too little of its own currency; charges
    // nothing when gold does not cover it either.
    void payForLevel(int level, int mode);
    // One place per reward of the level; with onlyNotObtained the places already given are empty.
    RewardList getLevelRewards(int level, int mode, bool onlyNotObtained) const;
    // Gives the first `count` rewards (in survival one per rewardEveryWaves waves done) and saves.
    RewardList obtainLevelRewards(int level, int count, int mode);
    // What a finished level earns rewards by: its stars, in survival the waves done.
    static int rewardCount(const FinishLevelParams& result, int mode);

    const std::map<int, std::vector<LevelInfo>>& getLevelInfos() const { return _levelInfos; }
    // The number of levels of the mode.
    int getLevelCount(int mode) const;
    const std::vector<Bet>& getBets() const { return _bets; }
    int getRewardEveryWaves() const { return _rewardEveryWaves; }

private:
    static std::string obtainedKey(int level, int mode, size_t index);

    std::map<int, std::vector<LevelPay>> _pays;
    std::map<int, std::vector<RewardList>> _rewards;
    std::map<int, std::vector<LevelInfo>> _levelInfos;
    std::vector<Bet> _bets;
    int _rewardEveryWaves = 5;
};

} // namespace cocos2d
