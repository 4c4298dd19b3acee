#pragma once
// The daily reward itself: the cards that the reward of a level promises
// ("ini/dailyReward/rewards.xml"), drawn at random, added to the collection at once and shown
// as a blue card pack. After the pack the delegate hears of it and the layer goes.
#include <string>
#include <vector>

#include "cardscreens/CardpackOpeningNode.h"
#include "cardscreens/DailyRewardDelegate.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class CardData;

struct DailyRewardDraw {
    // Not owned: catalogue records live as long as the process.
    CardData* card = nullptr;
    int level = 0;
};

// One rule of a reward: draw `count` cards of the rarity at a level in [minLevel, maxLevel].
struct DailyRewardRule {
    int rarity = 0;
    int count = 0;
    int minLevel = 0;
    int maxLevel = 0;
    // The "count" attribute as written, for the panel.
    std::string countText;
};

class DailyRewardLayer : public LayerExt {
public:
    static const char* const kRewardsFile;   // "ini/dailyReward/rewards.xml"
    static const char* const kPackScene;     // "reward/DailyReward.csb"

    // The delegate, when given, hears of the grant as well as of the pack's end.
    static IntrusivePtr<DailyRewardLayer> create(int level, DailyRewardDelegate* delegate = nullptr);

    using LayerExt::init;
    // Draws and gives the cards, then shows the pack. The cards and whatever the delegate saves
    // when told of them are written in one write, before the pack loads.
    virtual bool init(int level);

    // The rules of the reward of a level (the n-th "reward" element); none for a level the file
    // does not have.
    static std::vector<DailyRewardRule> readRules(int level);
    static std::vector<DailyRewardRule> readRules(const pugi::xml_node& root, int level);

    const std::vector<DailyRewardDraw>& getDraws() const { return _draws; }
    CardpackOpeningNode* getPackNode() const { return _pack.get(); }

    // Not owned.
    DailyRewardDelegate* delegate = nullptr;

private:
    void onPackFinished();

    std::vector<DailyRewardDraw> _draws;
    IntrusivePtr<CardpackOpeningNode> _pack;
};

} // namespace cocos2d
