// The reward view: its description file by kind of reward, the reward's values as macros.
#include <gtest/gtest.h>

#include "tests/cards/CardsTestUtil.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "cardscreens/UIReward.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

// Checks which description a reward view is built from and which values it shows. Each test writes
// a reward as a one-element XML text, makes a UIReward of it and reads back the view's name and
// the name of its first child, where the values stand joined by '|'. The macros set for a view
// stay readable after it is made.
class RewardView : public CardsTest {
protected:
    // The parsed document lives only until this call returns, so the reward given back must not
    // depend on the XML node afterwards.
    IntrusivePtr<Reward> reward(const std::string& text) {
        pugi::xml_document doc;
        doc.load_string(text.c_str());
        return createReward(doc.document_element());
    }
    // Gives an empty string for a node without children, so a view that brought none fails the
    // comparison instead of reading the front of an empty list.
    static std::string childName(Node* node) {
        return node->getChildren().empty() ? std::string() : node->getChildren().front()->getName();
    }
};

TEST_F(RewardView, AScoreRewardPicksItsFileAndSizesItsAmount) {
    start();
    struct Case {
        const char* score;
        int count;
        const char* file;
        const char* shown;
    };
    // The counts sit around each step: 1 and 2 set the first flag, 3 and 5 the second, 6 the
    // third, and 0 none of them.
    const Case cases[] = {
        {"crystall", 0, "crystall", "0|no|no|no|small"},   {"crystall", 1, "crystall", "1|yes|no|no|small"},
        {"crystall", 2, "crystall", "2|yes|no|no|small"},  {"ticket", 3, "ticket", "3|no|yes|no|small"},
        {"ticket", 5, "ticket", "5|no|yes|no|small"},      {"crystall", 6, "crystall", "6|no|no|yes|small"},
    };
    for (const Case& c : cases) {
        IntrusivePtr<Reward> made =
            reward("<r type='rewardscore' score='" + std::string(c.score) + "' count='" + std::to_string(c.count) + "'/>");
        IntrusivePtr<UIReward> view = UIReward::create(made.get(), false);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->getName(), c.file);
        EXPECT_EQ(childName(view.get()), c.shown);
    }
    // Neither crystals nor tickets: the file with an empty word.
    IntrusivePtr<UIReward> plain = UIReward::create(reward("<r type='rewardscore' score='gems' count='1'/>").get(), true);
    EXPECT_EQ(plain->getName(), "no_word");
    EXPECT_EQ(macro("size_big"), "yes");
    EXPECT_FALSE(UIReward::create(nullptr, true));
}

TEST_F(RewardView, ACardRewardShowsTheDrawnCardAndASecondViewOverwritesTheMacros) {
    start();
    IntrusivePtr<Reward> drawn = reward("<r type='rewardcard' cardname='random' cardtype='hero' count='2'/>");
    IntrusivePtr<UIReward> first = UIReward::create(drawn.get(), true);
    EXPECT_EQ(first->getName(), "card");
    EXPECT_EQ(childName(first.get()), "hero_knight|2|hero|2|yes|no|big|yes|no");
    IntrusivePtr<UIReward> second =
        UIReward::create(reward("<r type='rewardcard' cardname='ability_bomb' cardtype='ability' count='1'/>").get(), false);
    // The macros are shared between views: after this one "size" reads small, although the first
    // view, made as big, still exists.
    EXPECT_EQ(childName(second.get()), "ability_bomb|1|ability|1|no|yes|small|no|yes");
    EXPECT_EQ(macro("card_name"), "ability_bomb");
    EXPECT_EQ(macro("random_card_name"), "no");
    EXPECT_EQ(macro("size"), "small");
    // A card the catalogue does not know shows with rarity 0.
    IntrusivePtr<UIReward> unknown =
        UIReward::create(reward("<r type='rewardcard' cardname='gone' count='1'/>").get(), false);
    // The type is empty too, because the element gives no cardtype, while the count still comes
    // through as 1.
    EXPECT_EQ(childName(unknown.get()), "gone|0||1|no|yes|small|no|yes");
}

} // namespace
