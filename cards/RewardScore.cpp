/*
 * Reads an amount and a currency word from XML and pays the amount into ScoreCounter on apply().
 * The words in load() and getScoreName() mirror each other, so a new currency needs an entry in
 * both.
 */
#include "cards/RewardScore.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

IntrusivePtr<RewardScore> RewardScore::create() { return make<RewardScore>(); }

void RewardScore::load(const pugi::xml_node& xml) {
    // The clamp works on the long before it is narrowed, so -5 becomes 0 and 2000000 becomes
    // 1000000. A missing or non-numeric count reads as 0.
    const long amount = std::strtol(xml.attribute("count").as_string(), nullptr, 10);
    // A reward gives, never takes, and never more than a bound far above any price.
    count = static_cast<int>(std::clamp(amount, 0L, static_cast<long>(kMaxRewardAmount)));
    if (count != amount)
        logMessage("reward score: count %ld taken within 0..%d", amount, kMaxRewardAmount);
    const std::string word = xml.attribute("score").as_string();
    // A word outside these three leaves scoreType as it was, 0 in a new reward.
    if (word == "crystall")
        scoreType = kScoreGold;
    else if (word == "ticket")
        scoreType = kScoreTickets;
    else if (word == "fuel")
        scoreType = kScoreFuel;
    else
        logMessageOnce("reward score word not known: [%s]", word.c_str());
}

void RewardScore::apply() { ScoreCounter::shared().addScore(scoreType, count, true); }

std::string RewardScore::getScoreName() const {
    switch (scoreType) {
    case kScoreGold: return "crystall";
    case kScoreFuel: return "fuel";
    case kScoreTickets: return "ticket";
    default: return "";
    }
}

} // namespace cocos2d
