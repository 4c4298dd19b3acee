// The deck selector before a battle: usable slots by stars, trimming, locked-slot markers, start,
// cancel and the back key, the reward video's extra slot with its statistics, card details and
// the rebuild after the robot hangar.
#include <gtest/gtest.h>

#include "2d/MenuItem.h"
#include "DeckTestUtil.h"
#include "profile/AdsPlugin.h"
#include "base/Input.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelSummaryLayer.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/HangarLayer.h"
#include "framework/loader/NodePath.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"

using namespace cocos2d;
using decktest::DeckTest;

namespace {

// Opens the selector over a bare battle scene. Both are held here by counted pointers, so a test
// can go on reading the selector's state after it has left the battle.
class DeckSelectorTest : public DeckTest {
protected:
    // The selector goes before the battle it was opened on, and both go before the base class
    // takes its own setup down.
    void TearDown() override {
        selector.reset();
        battle.reset();
        DeckTest::TearDown();
    }
    // The battle scene pushes the selector exclusively onto itself.
    void open(const std::map<std::string, std::string>& profile, bool ads = false) {
        start(profile);
        // The ads switch has to be set before the selector is built, since it decides whether one
        // of the locked slots becomes the video's.
        Config::shared().set("useAds", ads ? "yes" : "no");
        battle = cardscreens::bareBattleScene(2, 2);
        // The director changes scenes at the next frame, so one has to pass before the selector is
        // pushed onto the battle.
        Director::getInstance()->replaceScene(battle.get());
        frame();
        selector = makeIntrusive<DeckSelector>();
        ASSERT_TRUE(selector->init(battle.get()));
        battle->pushLayer(selector.get(), true);
        frame();
    }
    std::vector<Node*> markers() const {
        std::vector<Node*> found;
        // Only direct children are searched; a marker nested deeper would not be counted.
        for (Node* child : selector->getChildren())
            if (child->getName() == "lock" || child->getName() == "ads_lock") found.push_back(child);
        return found;
    }
    // Leaving the battle shows as a missing parent, not as a null pointer, because the fixture
    // still holds the selector.
    bool selectorShown() const { return selector->getParent() != nullptr; }
    template <class T>
    T* topLayer() const {
        // Takes the last layer of the last level. The cast gives null if that layer is of another
        // class, so a test for null also checks what kind of layer is on top. There must be at
        // least one layer.
        return dynamic_cast<T*>(battle->getLevels().back().back().get());
    }

    IntrusivePtr<GameScene> battle;
    IntrusivePtr<DeckSelector> selector;
};

const char* const kCollection =
    "tower_gun|no|1x1,tower_ice|no|1x1,tower_fire|no|1x1,hero_knight|no|1x1,ability_bomb|no|1x1,ability_rain|no|1x1";

TEST_F(DeckSelectorTest, StarsGiveTheUsableSlotsAndTheLockedOnesShowWhatTheyNeed) {
    // 5 stars open 3 slots; one more is usable; deck_count 8 leaves 4 locked.
    open({{"cards_collection", kCollection}, {"scores_5", "5"}}, true);
    DeckController* c = selector->deckController.get();
    // Three opened by stars and the one extra.
    EXPECT_EQ(c->getMaxDeckSlots(), 4);
    const std::vector<Node*> locks = markers();
    ASSERT_EQ(locks.size(), 4u);
    // From the last slot (x 800, a step of 100) leftwards: slots 7, 6, 5 need the stars at which
    // 8, 7 and 6 slots open (not the step before: 15 stars would leave slot 5 shut); slot 4 is the
    // video's.
    std::map<float, std::string> byX;
    for (Node* marker : locks) {
        EXPECT_FLOAT_EQ(marker->getPositionY(), 75);
        // The video's marker has no star label, so its own name stands in the map in place of a
        // number.
        Label* label = getNodeByPath<Label>(marker, "count_stars/label_count");
        byX[marker->getPositionX()] = label ? label->getString() : marker->getName();
    }
    EXPECT_EQ(byX, (std::map<float, std::string>{{500, "ads_lock"}, {600, "20"}, {700, "30"}, {800, "40"}}));
    EXPECT_EQ(selector->adsSlot->getName(), "ads_lock");
    // The selector counts as cancelled from the beginning; a successful start is what clears this.
    EXPECT_TRUE(selector->cancelled);
}

TEST_F(DeckSelectorTest, WithoutAdsEveryLockedSlotShowsStarsAndEnoughStarsLockNone) {
    open({{"cards_collection", kCollection}, {"scores_5", "5"}});
    // Still four locked slots, as with ads: the switch changes what a marker shows, not how many
    // slots can be used.
    EXPECT_EQ(markers().size(), 4u);
    EXPECT_FALSE(selector->adsSlot);

    open({{"cards_collection", kCollection}, {"scores_5", "40"}}, true);
    EXPECT_TRUE(markers().empty());
    // With 40 stars the eight slots of deck_count are open, and the one extra slot does not lift
    // the limit beyond them.
    EXPECT_EQ(selector->deckController->getMaxDeckSlots(), 8);
}

TEST_F(DeckSelectorTest, ALongerStoredDeckIsTrimmedToTheUnlockedCount) {
    open({{"cards_collection",
           "tower_gun|yes|1x1,tower_ice|yes|1x1,tower_fire|yes|1x1,hero_knight|yes|1x1,ability_bomb|yes|1x1,ability_rain|yes|1x1"},
          {"scores_5", "5"}});
    DeckController* c = selector->deckController.get();
    // Three, though the limit is four: the stored deck is cut to what the stars open, without the
    // extra slot.
    EXPECT_EQ(c->deck.size(), 3u);
    EXPECT_EQ(flaggedInDeck().size(), 3u);
    EXPECT_EQ(deckNames(c), flaggedInDeck());
    // The same three stay on every run: the first ones by name go.
    EXPECT_EQ(deckNames(c), (std::vector<std::string>{"tower_fire", "tower_gun", "tower_ice"}));
    // The one usable slot above the stars takes a fourth card.
    UICard* row = c->collectionWidgets().front().get();
    // The drop point lies in the deck row, and the card is accepted without a swap because 3 is
    // below the limit of 4.
    drag(row, Vec2(450, 75));
    EXPECT_EQ(c->deck.size(), 4u);
    EXPECT_EQ(flaggedInDeck().size(), 4u);
}

// A deck that is not empty may still be refused: a hangar part does not count as a battle card.
// The second half starts with one tower and goes through.
TEST_F(DeckSelectorTest, StartNeedsABattleCardInTheDeck) {
    // Only a hangar card in the deck.
    open({{"cards_collection", std::string(kCollection) + ",part_gun|yes|1x1"}, {"scores_5", "5"}});
    selector->start();
    frame();
    ASSERT_TRUE(topLayer<DialogLayer>());
    EXPECT_EQ(topLayer<DialogLayer>()->getName(), "emptydeck");
    // A refused start leaves the state untouched, so closing the selector from here still counts
    // as a cancel.
    EXPECT_TRUE(selector->cancelled);
    EXPECT_TRUE(selectorShown());

    open({{"cards_collection", "tower_gun|yes|1x1"}, {"scores_5", "5"}});
    selector->start();
    frame();
    EXPECT_FALSE(selector->cancelled);
    EXPECT_FALSE(selectorShown());
}

TEST_F(DeckSelectorTest, CancelAndTheBackKeyLeaveTheBattle) {
    open({{"cards_collection", "tower_gun|yes|1x1"}});
    auto cancel = selector->getCallbackByDescription("cancel");
    ASSERT_TRUE(cancel);
    // The callback is called without a sender, so it must not rely on one.
    cancel(nullptr);
    frame();
    EXPECT_TRUE(selector->cancelled);
    EXPECT_FALSE(selectorShown());

    open({{"cards_collection", "tower_gun|yes|1x1"}});
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    frame();
    frame();
    EXPECT_TRUE(selector->cancelled);
    EXPECT_FALSE(selectorShown());
}

// Starts from the limit of four that 5 stars give and follows the reward from the tap on the
// marker to a fifth card in the deck.
TEST_F(DeckSelectorTest, ARewardedVideoOpensOneMoreSlotAtOnce) {
    open({{"cards_collection", kCollection}, {"scores_5", "5"}, {"level_passed", "3"}}, true);
    AdsPlugin::shared().addNetwork(kAdsRewardVideo, kAdsVungle);
    DeckController* c = selector->deckController.get();
    auto* watch = dynamic_cast<MenuItem*>(selector->adsSlot->getChildByName("watch"));
    ASSERT_TRUE(watch);
    watch->activate();
    run->seconds(2);   // the service tells its results once a second
    // The marker is hidden, not removed, which is why the test can activate its button again
    // further down.
    EXPECT_FALSE(selector->adsSlot->isVisible());
    EXPECT_EQ(c->getMaxDeckSlots(), 5);
    // Four cards now fit, then a fifth: the slot takes a card without a rebuild.
    records().clear();
    // A copy is needed: each drop takes a widget out of the controller's own list while the loop
    // is running.
    std::vector<IntrusivePtr<UICard>> rows = c->collectionWidgets();
    for (size_t i = 0; i < 5; ++i) drag(rows[i].get(), Vec2(450, 75));
    EXPECT_EQ(c->deck.size(), 5u);
    // One event per card, so the fifth was added like the others and did not replace a card.
    EXPECT_EQ(count("added@deckcontroller"), 5);

    // A second tap on the hidden marker asks for nothing.
    watch->activate();
    run->seconds(2);
    EXPECT_EQ(c->getMaxDeckSlots(), 5);
}

// Calls the builder of the statistics directly, without playing a video. The two cases give the
// yes and the no form of the flag, each under the key passed in.
TEST_F(DeckSelectorTest, TheVideoStatisticsDescribeTheBattleAndTheOutcome) {
    open({{"cards_collection", kCollection}, {"level_passed", "3"}}, true);
    Config::shared().set("adsTypeRewardVideo", "vungle");
    struct Case {
        const char* event;
        const char* key;
        bool value;
        const char* text;
    };
    const Case cases[] = {{"AdsVideoRequest", "ad_availabled", true, "yes"}, {"AdsVideoResult", "result_reward", false, "no"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.event);
        const ParamCollection statistic = selector->videoStatistic(k.event, k.key, k.value);
        EXPECT_EQ(statistic.get("event"), k.event);
        EXPECT_EQ(statistic.get("level"), "2");
        EXPECT_EQ(statistic.get("level_mode"), "hard");
        EXPECT_EQ(statistic.get("network"), "vungle");
        EXPECT_EQ(statistic.get("internet"), "yes");
        // The player's progress is the level_passed value of the profile.
        EXPECT_EQ(statistic.get("player_progress"), "3");
        EXPECT_EQ(statistic.get(k.key), k.text);
        EXPECT_EQ(statistic.get("place"), "DeckSelector");
    }
    // A refused video only takes the loading overlay away.
    selector->onVideoResult(false);
    EXPECT_TRUE(selector->adsSlot->isVisible());
    // This profile has no stars, which gives a limit of two; a reward would have made it three.
    EXPECT_EQ(selector->deckController->getMaxDeckSlots(), 2);
}

TEST_F(DeckSelectorTest, ATappedCardIsShownAtItsHighestLevel) {
    open({{"cards_collection", "tower_gun|yes|1x1|3x1,tower_ice|no"}});
    records().clear();
    UICard* widget = inDeck(selector->deckController.get(), "tower_gun");
    // The tap is sent through the observer that announces card taps, so no touch position is
    // needed.
    cards().observerCardTap.pushevent(widget);
    EXPECT_EQ(selector->cardInfo->getCard(), "tower_gun");
    // The tapped widget belongs to a card owned at levels 1 and 3; the details take the higher
    // one.
    EXPECT_EQ(selector->cardInfo->getLevel(), 3);
    EXPECT_EQ(starting("card_info_show@"), 1);
}

// The hangar changes the deck flags behind the selector's back, so a controller that kept its old
// row would show a wrong deck and write it back later.
TEST_F(DeckSelectorTest, BackFromTheHangarTheDeckIsReadAgainFromTheCatalogue) {
    open({{"cards_collection", "tower_gun|yes|1x1,tower_ice|no|1x1,part_gun|no|1x1"}, {"scores_5", "5"}});
    selector->getCallbackByDescription("hangar")(nullptr);
    frame();
    auto* hangarScene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    ASSERT_TRUE(hangarScene && dynamic_cast<HangarLayer*>(hangarScene->getMainLayer()));
    // The hangar fits a part.
    cards().setDeckCards(std::vector<std::string>{"part_gun"}, kCardHangar);
    static_cast<HangarLayer*>(hangarScene->getMainLayer())->disappearance();
    frame();
    // The very same battle scene is running again, with the selector still on it.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), battle.get());
    DeckController* c = selector->deckController.get();
    // The write for the hangar type replaced the parts alone: the gun, a tower, has kept its flag.
    EXPECT_EQ(deckNames(c), (std::vector<std::string>{"part_gun", "tower_gun"}));
    // The next deck write keeps the part.
    drag(inRows(c, "tower_ice"), Vec2(450, 75));
    // A deck write sets the flags from the row shown. Without the rebuild the part would be
    // missing from the row, and this drop would clear its flag.
    EXPECT_EQ(flaggedInDeck(), (std::vector<std::string>{"part_gun", "tower_gun", "tower_ice"}));
}

TEST_F(DeckSelectorTest, TheLevelSummaryOpensOverTheSelector) {
    open({{"cards_collection", "tower_gun|yes|1x1"}});
    selector->getCallbackByDescription("level_summary")(nullptr);
    frame();
    auto* summary = topLayer<LevelSummaryLayer>();
    ASSERT_TRUE(summary);
    // The summary is given the battle itself, not the selector it was opened from.
    EXPECT_EQ(summary->getGameScene(), battle.get());
    EXPECT_EQ(summary->getName(), "level_summary");
}

} // namespace
