// Rewards built through the Factory from their elements: currencies and cards, random parts
// drawn from the seeded generator.
#include <gtest/gtest.h>

#include <set>

#include "CardsTestUtil.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/PlatformLog.h"
#include "cards/NewCardsCollection.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

// Fixture that turns a line of XML into a reward through the same factory call the game uses. Its
// document is shared by the helpers, and loading new text frees the previous tree, so a test must
// not hold on to elements from an earlier call.
class Rewards : public CardsTest {
protected:
    IntrusivePtr<Reward> reward(const char* text) {
        doc.load_string(text);
        return createReward(doc.document_element());
    }
    // Gives null when the element makes no reward or one of another kind. The local pointer keeps
    // the reward alive until the returned one has taken its own reference.
    IntrusivePtr<RewardCard> cardReward(const char* text) {
        IntrusivePtr<Reward> made = reward(text);
        return IntrusivePtr<RewardCard>(dynamic_cast<RewardCard*>(made.get()));
    }
    int copies(const std::string& name) {
        int total = 0;
        for (const auto& level : cards().getCard(name)->levels) total += level.second;
        return total;
    }
    pugi::xml_document doc;
};

TEST_F(Rewards, ScoreRewardsCreditTheirCurrencyAndTheProfile) {
    start();
    struct Case {
        const char* xml;
        int type;
        int amount;
    };
    // The words are matched with their case: crystall is gold, while Crystall is not known, is
    // logged and is credited as gears.
    const Case cases[] = {
        {"<r type='rewardscore' score='crystall' count='50'/>", kScoreGold, 50},
        {"<r type='rewardscore' score='ticket' count='2'/>", kScoreTickets, 2},
        {"<r type='rewardscore' score='fuel' count='4'/>", kScoreFuel, 4},
        {"<r type='rewardscore' score='Crystall' count='7'/>", kScoreGears, 7},
    };
    for (const Case& c : cases) {
        IntrusivePtr<Reward> made = reward(c.xml);
        ASSERT_TRUE(made) << c.xml;
        EXPECT_EQ(made->getType(), Reward::kScore);
        // The check is on the difference, so it holds whatever amount a fresh profile starts with.
        const int before = ScoreCounter::shared().getScore(c.type);
        made->randomize();
        made->apply();
        EXPECT_EQ(ScoreCounter::shared().getScore(c.type), before + c.amount) << c.xml;
        EXPECT_EQ(UserData::shared().getInt("scores_" + std::to_string(c.type)), before + c.amount) << c.xml;
    }
    EXPECT_TRUE(platform::Log::contains("reward score word not known: [Crystall]"));
}

TEST_F(Rewards, AnUnknownTypeMakesNoReward) {
    start();
    // An unknown type and a missing one both give a null pointer, so callers must test the result
    // before using it.
    EXPECT_FALSE(reward("<r type='rewardgold' count='5'/>"));
    EXPECT_FALSE(reward("<r count='5'/>"));
}

TEST_F(Rewards, ACardRewardGivesItsCountOfCopiesAtLevelOne) {
    start({{"cards_collection", "hero_knight|no"}});
    // Without a count the reward is still made but gives 0 copies. The card's levels stay empty
    // and do not gain a level 1 with count 0.
    IntrusivePtr<RewardCard> none = cardReward("<r type='rewardcard' cardname='hero_knight'/>");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getType(), Reward::kCard);
    none->apply();
    EXPECT_TRUE(cards().getCard("hero_knight")->levels.empty());
    cardReward("<r type='rewardcard' cardname='hero_knight' count='3'/>")->apply();
    EXPECT_EQ(cards().getCard("hero_knight")->levels, (std::map<int, int>{{1, 3}}));
    EXPECT_TRUE(NewCardsCollection::shared().contains("hero_knight"));
    // The entry was written as no and now reads yes: a profile without a deck gets the default
    // one, which holds hero_knight.
    EXPECT_NE(UserData::shared().getString("cards_collection").find("hero_knight|yes|1.00x3.00"), std::string::npos);
}

TEST_F(Rewards, ARandomCountStaysInItsRange) {
    start();
    IntrusivePtr<RewardCard> ranged = cardReward("<r type='rewardcard' cardname='part_leg' count='random' count_min='2' count_max='4'/>");
    std::set<int> seen;
    // Both ends of the range can be drawn. 200 draws make missing one of three values practically
    // impossible, and comparing whole sets also catches a value outside the range.
    for (int i = 0; i < 200; ++i) {
        ranged->randomize();
        seen.insert(ranged->count);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    // Equal bounds leave one possible value, so every draw gives 3.
    IntrusivePtr<RewardCard> fixed = cardReward("<r type='rewardcard' cardname='part_leg' count='random' count_min='3' count_max='3'/>");
    for (int i = 0; i < 20; ++i) {
        fixed->randomize();
        EXPECT_EQ(fixed->count, 3);
    }
    // Upside down: the lower bound, no division by zero.
    IntrusivePtr<RewardCard> reversed = cardReward("<r type='rewardcard' cardname='part_leg' count='random' count_min='5' count_max='3'/>");
    // randomize() is not called here: the count has already been settled while the reward was
    // being created.
    EXPECT_EQ(reversed->count, 5);
}

TEST_F(Rewards, ARandomNameIsDrawnAmongTheAvailableCardsOfTheType) {
    start();
    struct Case {
        const char* xml;
        std::set<std::string> allowed;
    };
    // hero_mage is not available, which leaves hero_knight as the one hero to draw. weird is among
    // the towers because its unknown element made it one.
    const Case cases[] = {
        {"<r type='rewardcard' cardname='random' cardtype='hero' count='1'/>", {"hero_knight"}},
        // No type: towers; tower_gun is not available.
        {"<r type='rewardcard' cardname='random' count='1'/>", {"tower_ice", "weird"}},
        {"<r type='rewardcard' cardname='random' cardtype='ability' count='1'/>", {"ability_bomb", "ability_rain"}},
    };
    for (const Case& c : cases) {
        IntrusivePtr<RewardCard> drawn = cardReward(c.xml);
        std::set<std::string> seen;
        for (int i = 0; i < 100; ++i) {
            drawn->randomize();
            seen.insert(drawn->getCardName());
            // The flag stays set although the name field now holds a drawn card, so a reward drawn
            // before can still be told from one with a fixed name.
            EXPECT_TRUE(drawn->nameWasRandom);
        }
        EXPECT_EQ(seen, c.allowed) << c.xml;
    }
}

TEST_F(Rewards, ARandomTypeIsOneOfTheFourDeckTypes) {
    start();
    IntrusivePtr<RewardCard> drawn = cardReward("<r type='rewardcard' cardname='random' cardtype='random' count='1'/>");
    std::set<std::string> types;
    for (int i = 0; i < 200; ++i) {
        drawn->randomize();
        types.insert(drawn->cardType);
        // The card is drawn from the type held before the new type is drawn.
        const std::string type = drawn->cardType;
        // The type is copied before this call because the call changes it. If the first draw
        // leaves hero, this one picks a hero card and may then set the type to tower, so the card
        // has to be compared with the copy.
        drawn->randomize();
        // An empty name stands for a draw that found no card; getCard() would give null for it.
        if (!drawn->cardName.empty()) {
            EXPECT_EQ(cards().getCard(drawn->cardName)->getTypeName(), type);
        }
    }
    // kCardOther is not among the types drawn, though the catalogue has such a card.
    EXPECT_EQ(types, (std::set<std::string>{"tower", "ability", "hangar", "hero"}));
}

TEST_F(Rewards, ATypeWithoutAvailableCardsGivesNothingAndSaysSo) {
    start();
    // Makes the hangar type empty for drawing by switching off its cards in the catalogue in
    // memory, without touching the fixture file.
    for (auto& entry : cards().cards)
        if (entry.second.type == kCardHangar) entry.second.availabled = false;
    IntrusivePtr<RewardCard> drawn = cardReward("<r type='rewardcard' cardname='random' cardtype='hangar' count='2'/>");
    EXPECT_EQ(drawn->cardName, "");
    // Applying a reward with an empty name must be harmless: count is 2, yet no copy reaches any
    // hangar card.
    drawn->apply();
    EXPECT_TRUE(cards().getCard("part_leg")->levels.empty());
    EXPECT_TRUE(platform::Log::contains("reward card: no available card of type [hangar]"));
}

} // namespace
