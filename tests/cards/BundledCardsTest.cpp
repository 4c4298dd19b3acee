// The catalogue, decks, card widgets and reward views the game bundles load as they should.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "base/PlatformLog.h"
#include "cards/CardsController.h"
#include "cards/RewardCard.h"
#include "cardscreens/UICard.h"
#include "cardscreens/UIReward.h"
#include "profile/UserData.h"
#include "tests/profile/AppTestUtil.h"

using namespace cocos2d;

namespace {

// Starts the game on its bundled resources with a temporary profile, builds a widget for each card
// in the catalogue and checks the starting deck. Loaders report a missing file in the log, so the
// log is searched at the end.
TEST(BundledCards, EveryCardHasItsWidgetAndTheStartingDeck) {
    apptest::ProfileFolder folder;
    // Declared after the folder, so the run is destroyed first and the profile folder outlives it.
    apptest::GameRun run(folder, "Resources");
    CardsController& controller = CardsController::shared();
    ASSERT_EQ(controller.cards.size(), 15u);
    int seen = 0;
    for (auto& entry : controller.cards) {
        IntrusivePtr<UICard> widget = UICard::createFor(entry.second, 1);
        ASSERT_TRUE(widget) << entry.first;
        EXPECT_NE(widget->getChildByName("rarity"), nullptr) << entry.first;
        // Card types are bit flags; joining them collects the kinds met in the catalogue. The
        // comparison below then fails both for a kind without cards and for an unexpected one.
        seen |= entry.second.type;
    }
    // The robot's skill card is the one "other" card.
    EXPECT_EQ(seen, kCardTower | kCardHero | kCardAbility | kCardHangar | kCardOther);
    EXPECT_EQ(controller.getDeckCards(15).size(), 6u);
    EXPECT_EQ(controller.getUnlockedDeckSlots(), 3);
    EXPECT_FALSE(controller.upgradeTimes.empty());
    EXPECT_FALSE(platform::Log::contains("file not found"));
}

// Covers score rewards, a random card and a named one, each built in both sizes.
TEST(BundledCards, EveryRewardViewLoadsInBothSizes) {
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    const char* const rewards[] = {
        "<r type='rewardscore' score='crystall' count='4'/>",
        "<r type='rewardscore' score='ticket' count='1'/>",
        "<r type='rewardscore' score='fuel' count='9'/>",
        "<r type='rewardcard' cardname='random' cardtype='random' count='2'/>",
        "<r type='rewardcard' cardname='tower_ice' count='1'/>",
    };
    for (const char* text : rewards) {
        pugi::xml_document doc;
        doc.load_string(text);
        IntrusivePtr<Reward> reward = createReward(doc.document_element());
        ASSERT_TRUE(reward) << text;
        // Both looks exist in either view, and the flag only decides which one is visible.
        for (bool big : {true, false}) {
            IntrusivePtr<UIReward> view = UIReward::create(reward.get(), big);
            ASSERT_TRUE(view) << text;
            Node* shown = view->getChildByName(big ? "big" : "small");
            Node* hidden = view->getChildByName(big ? "small" : "big");
            ASSERT_NE(shown, nullptr) << text;
            ASSERT_NE(hidden, nullptr) << text;
            EXPECT_TRUE(shown->isVisible()) << text;
            // An empty node would pass the visibility check, so the shown look must have children
            // or be a sprite itself.
            EXPECT_TRUE(shown->getChildrenCount() > 0 || dynamic_cast<Sprite*>(shown)) << text;
            EXPECT_FALSE(hidden->isVisible()) << text;
        }
    }
    // Checked once after the loops, so it covers all rewards in both sizes; a missing picture
    // would not make create fail by itself.
    EXPECT_FALSE(platform::Log::contains("file not found"));
}

} // namespace
