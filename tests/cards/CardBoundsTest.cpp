// Counts read from files are bounded where they are read, with one log line: the profile's copy
// counts and levels (bad entries dropped and never saved again), the copies and amounts of
// rewards, and the daily reward's rules.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "CardsTestUtil.h"
#include "profile/UserData.h"
#include "base/PlatformLog.h"
#include "cardscreens/DailyRewardLayer.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

using CardBounds = CardsTest;

// Counts log lines and not occurrences: the comparison adds 0 or 1 per line, so a line holding the
// text twice still counts once. The tests use it to check that several bad values from one source
// share a single log line.
int linesWith(const std::string& text) {
    int n = 0;
    for (const std::string& line : platform::Log::captured()) n += line.find(text) != std::string::npos;
    return n;
}

TEST_F(CardBounds, CollectionCountsAreBoundedAndBadEntriesAreDroppedNotSavedAgain) {
    // Of the six level entries of tower_gun two survive: 1x1000000000 is cut to kMaxCardCopies and
    // 3x2 is kept as it is. 0x3, -2x1 and 101x1 fall outside the levels, and 2x-4 has a negative
    // count.
    start({{"cards_collection", "tower_gun|no|1x1000000000|0x3|-2x1|2x-4|3x2|101x1,hero_knight|yes|1x1"}});
    const CardData* gun = cards().getCard("tower_gun");
    EXPECT_EQ(gun->levels, (std::map<int, int>{{1, kMaxCardCopies}, {3, 2}}));
    // Five bad values in one text still give a single line.
    EXPECT_EQ(linesWith("cards_collection:"), 1);
    cards().saveCollection();
    const std::string saved = UserData::shared().getString("cards_collection");
    // The comma right after 3.00x2.00 matters: it shows that the card's entry ends there, so no
    // dropped level was written back.
    EXPECT_NE(saved.find("tower_gun|no|1.00x9999.00|3.00x2.00,"), std::string::npos) << saved;
    // Copies given later stop at the bound too; a level outside the bounds is not given.
    cards().addCard("tower_gun", 1);
    cards().addCard("tower_gun", 0);
    cards().addCard("tower_gun", kMaxCardLevel + 1);
    EXPECT_EQ(gun->levels, (std::map<int, int>{{1, kMaxCardCopies}, {3, 2}}));
}

TEST_F(CardBounds, RewardAndDailyRuleCountsAreBounded) {
    start();
    struct Case {
        const char* xml;
        int count;
        int min;
        int max;
    };
    // A count of -1 in this table means that the exact number is not checked, because it is drawn
    // at random. For that case count_min -3 is raised to 0 and count_max 99999 is lowered to
    // kMaxRewardCopies; a fixed count leaves both range fields at 0.
    const Case cards[] = {
        {"<r type='rewardcard' cardname='tower_gun' count='1000000000'/>", kMaxRewardCopies, 0, 0},
        {"<r type='rewardcard' cardname='tower_gun' count='-5'/>", 0, 0, 0},
        {"<r type='rewardcard' cardname='tower_gun' count='random' count_min='-3' count_max='99999'/>", -1, 0,
         kMaxRewardCopies},
        {"<r type='rewardcard' cardname='tower_gun' count='3'/>", 3, 0, 0},
    };
    for (const Case& c : cards) {
        pugi::xml_document doc;
        doc.load_string(c.xml);
        IntrusivePtr<Reward> reward = createReward(doc.document_element());
        auto* card = dynamic_cast<RewardCard*>(reward.get());
        ASSERT_TRUE(card) << c.xml;
        if (c.count >= 0) EXPECT_EQ(card->count, c.count) << c.xml;
        EXPECT_LE(card->count, kMaxRewardCopies) << c.xml;
        EXPECT_EQ(card->countMin, c.min) << c.xml;
        EXPECT_EQ(card->countMax, c.max) << c.xml;
    }
    // The random case has two bad bounds but logs one line, and count 3 logs none, hence 3 lines
    // for four rewards.
    EXPECT_EQ(linesWith("reward card [tower_gun]: copies"), 3);

    // 99999999999 does not fit in a 32-bit int, so this case also checks that reading the number
    // ends at the maximum and not at a wrapped value.
    const std::pair<const char*, int> scores[] = {
        {"<r type='rewardscore' score='crystall' count='99999999999'/>", kMaxRewardAmount},
        {"<r type='rewardscore' score='crystall' count='-50'/>", 0},
        {"<r type='rewardscore' score='crystall' count='50'/>", 50},
    };
    for (const auto& s : scores) {
        pugi::xml_document doc;
        doc.load_string(s.first);
        IntrusivePtr<Reward> reward = createReward(doc.document_element());
        auto* score = dynamic_cast<RewardScore*>(reward.get());
        ASSERT_TRUE(score) << s.first;
        EXPECT_EQ(score->count, s.second) << s.first;
    }

    pugi::xml_document rewards;
    rewards.load_string("<rewards><reward><c rarity='1' count='2000000000' min_level='-4' max_level='5000'/>"
                        "<c rarity='1' count='2' min_level='1' max_level='2'/></reward></rewards>");
    const std::vector<DailyRewardRule> rules = DailyRewardLayer::readRules(rewards.document_element(), 1);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].count, kMaxRewardCopies);
    EXPECT_EQ(rules[0].minLevel, 1);
    EXPECT_EQ(rules[0].maxLevel, kMaxCardLevel);
    // The text has to be made from the bounded count; otherwise it would show 2000000000 beside a
    // different number.
    EXPECT_EQ(rules[0].countText, std::to_string(kMaxRewardCopies));
    EXPECT_EQ(rules[1].count, 2);
    EXPECT_EQ(rules[1].countText, "2");
    // The first rule has three values out of bounds and gives one line; the second rule is in
    // range and adds none.
    EXPECT_EQ(linesWith("daily reward 1:"), 1);
}

} // namespace
