#pragma once
// An amount of a currency ("rewardscore"): crystals, tickets or fuel.
#include <string>

#include "cards/Reward.h"

namespace cocos2d {

class RewardScore : public Reward {
public:
    static IntrusivePtr<RewardScore> create();
    bool init() { return true; }

    int getType() const override { return kScore; }
    void apply() override;
    void load(const pugi::xml_node& xml) override;
    void randomize() override {}

    // The word of the score type in file names: "crystall", "fuel", "ticket", else empty.
    std::string getScoreName() const;

    int scoreType = 0;
    int count = 0;
};

} // namespace cocos2d
