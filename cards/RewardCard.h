#pragma once
// Copies of a card ("rewardcard"). The card, its type and the number of copies may each be left
// to chance; they are drawn when the reward is read and again at every randomize.
#include <string>

#include "cards/Reward.h"

namespace cocos2d {

class RewardCard : public Reward {
public:
    static IntrusivePtr<RewardCard> create();
    bool init() { return true; }

    int getType() const override { return kCard; }
    // count copies at level 1.
    void apply() override;
    void load(const pugi::xml_node& xml) override;
    void randomize() override;

    // Draw first while the name (or the type) still reads "random".
    const std::string& getCardName();
    const std::string& getCardType();

    bool randomType = false;
    bool randomName = false;
    bool randomCount = false;
    int count = 1;
    int countMin = 0;
    int countMax = 0;
    std::string cardName;
    std::string cardType;
    // The element asked for a random card; kept for the view after the draw.
    bool nameWasRandom = false;

private:
    void pickRandomName();
    void pickRandomType();
};

} // namespace cocos2d
