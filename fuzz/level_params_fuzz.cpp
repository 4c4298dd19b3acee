// Level parameters: "ini/maps/levels.xml" and the first normal map it reads its level record
// from, loaded into the table; then prices charged and rewards given for every level and mode.
// Input: levels.xml, then "ini/maps/map0.xml", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include "battle/LevelParams.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "framework/factory/Factory.h"
#include "framework/services/Config.h"
#include "fuzz/support/FuzzEngine.h"
#include "profile/ScoreCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    static const bool registered = [] {
        Factory::shared().registerType<RewardScore>("rewardscore");
        Factory::shared().registerType<RewardCard>("rewardcard");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("ini/maps/levels.xml", parts[0]);
    engine.addResource("ini/maps/map0.xml", parts[1]);
    const unsigned int tail = fuzz::tailByte(data, size);
    Config::shared().set("useFuel", (tail & 1) ? "yes" : "no");

    LevelParams& params = LevelParams::shared();
    params.load();
    ScoreCounter::shared().setScore(kScoreFuel, static_cast<int>(tail % 7));
    ScoreCounter::shared().setScore(kScoreGold, static_cast<int>(tail % 5));
    for (int mode = 1; mode <= 4; ++mode) {
        const int count = params.getLevelCount(mode);
        for (int level = -1; level <= count && level < 64; ++level) {
            params.payForLevel(level, mode);
            (void)params.getLevelRewards(level, mode, true);
            (void)params.obtainLevelRewards(level, static_cast<int>(tail % 16), mode);
        }
    }
    (void)params.getBets().size();
    return 0;
}
