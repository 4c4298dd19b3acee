// The card upgrader screen: its states on opening, the deck area's pairing rule, the start of an
// upgrade with its time and price labels, the fast finish for gold, the end of the wait, the
// merge animation, the collection of the new card and the scroll buttons and wheel.
#include <gtest/gtest.h>

#include "2d/MenuItem.h"
#include "DeckTestUtil.h"
#include "profile/ScoreCounter.h"
#include "base/EventMouse.h"
#include "cardscreens/CardUpgrader.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/DialogLayer.h"

using namespace cocos2d;
using decktest::DeckTest;

namespace {

// Drives the upgrader with simulated drags, direct calls and a clock the test sets, over small
// fixture files. The usual path is open(), pairUp(), upgrade(), then the end of the wait by time
// or gold, and last the collection. The running upgrade and the card levels live in the shared
// controller, the gold in ScoreCounter, and the fired event commands in the records, so the tests
// compare the screen with all three. The collection below gives two guns that can pair, one ice
// tower that cannot, and five knights that fill the row.
const char* const kCollection = "tower_gun|no|1x2,tower_ice|no|1x1,hero_knight|no|1x5";

class CardUpgraderTest : public DeckTest {
protected:
    // The screen is released before the base class takes down the scene and the run beneath it.
    void TearDown() override {
        upgrader.reset();
        DeckTest::TearDown();
    }
    // A profile passed in replaces the default whole, so callers repeat the collection. The
    // records are cleared after the start and before the screen is created, which leaves the
    // events of its opening to be counted. The frame of zero length lets the screen update without
    // using up any waiting time.
    void open(std::map<std::string, std::string> profile = {{"cards_collection", kCollection}}) {
        start(profile);
        records().clear();
        upgrader = CardUpgrader::create();
        ASSERT_TRUE(upgrader);
        scene->pushLayer(upgrader.get(), true);
        frame(0);
    }
    DeckController* area() { return upgrader->deckController.get(); }
    // Into the deck area (rect 300,0 500 wide... 300 x 150).
    void intoDeck(UICard* widget) { drag(widget, Vec2(450, 75)); }
    // Gives the first copy with that name, or null when the row has none left.
    UICard* rowCard(const std::string& name) {
        for (const auto& widget : area()->collectionWidgets())
            if (widget->card->name == name) return widget.get();
        return nullptr;
    }
    void pairUp() {
        intoDeck(rowCard("tower_gun"));
        // The same call finds the second copy, because the first has left the row for the deck
        // area.
        intoDeck(rowCard("tower_gun"));
        ASSERT_EQ(area()->deck.size(), 2u);
    }
    std::string label(const char* path) {
        Label* found = getNodeByPath<Label>(upgrader.get(), path);
        // A missing label gives a text that no expectation matches, so the test fails with a
        // readable message and does not crash.
        return found ? found->getString() : "<none>";
    }

    IntrusivePtr<CardUpgrader> upgrader;
};

TEST_F(CardUpgraderTest, OpensNotStartedOrInProgressWithTheCopiesInTheDeckArea) {
    open();
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kNotStarted);
    EXPECT_FALSE(upgrader->busy);
    EXPECT_EQ(starting("upgrade_notstarted@"), 1);
    EXPECT_TRUE(area()->deck.empty());

    const int64_t end = apptest::GameRun::kNoon + 65;
    // The saved entry holds the card, its level and the end of the wait. With 65 s still to go the
    // screen opens in progress and puts both copies back into the deck area.
    open({{"cards_collection", kCollection}, {"cards_to_upgrade", "tower_gun,1," + std::to_string(end)}});
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kInProgress);
    EXPECT_TRUE(upgrader->busy);
    EXPECT_EQ(starting("upgrade_inprogress@"), 1);
    EXPECT_EQ(starting("on_card_upgrade@"), 1);
    ASSERT_EQ(area()->deck.size(), 2u);
    frame(0);
    for (const auto& widget : area()->deck) EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(count("disabled@tower_gun"), 0);   // disabled without their lists
}

TEST_F(CardUpgraderTest, TheDeckAreaPairsEqualCardsAndReplacesASingleOtherOne) {
    open();
    intoDeck(rowCard("tower_ice"));
    EXPECT_EQ(starting("upgrade_unavailable@"), 1);
    // A different card replaces the single one.
    intoDeck(rowCard("tower_gun"));
    ASSERT_EQ(area()->deck.size(), 1u);
    EXPECT_EQ((*area()->deck.begin())->card->name, "tower_gun");
    // The count runs from the opening: one for the ice tower, one more for the gun that replaced
    // it.
    EXPECT_EQ(starting("upgrade_unavailable@"), 2);
    // Its twin makes a pair.
    intoDeck(rowCard("tower_gun"));
    EXPECT_EQ(area()->deck.size(), 2u);
    EXPECT_EQ(starting("upgrade_available@"), 1);
    EXPECT_EQ(upgrader->cardInfo->getCard(), "tower_gun");
    EXPECT_EQ(upgrader->cardInfo->getLevel(), 1);
    // Upgrade mode writes no deck flags, so a copy dragged out stays in the area.
    drag(area()->deck.begin()->get(), Vec2(450, 700));
    EXPECT_EQ(area()->deck.size(), 2u);
}

TEST_F(CardUpgraderTest, LabelsShowMinutesSecondsAndThePriceOfTheTimeLeft) {
    open();
    pairUp();
    upgrader->upgrade();
    EXPECT_TRUE(cards().upgradeInProgress);
    EXPECT_EQ(cards().getUpgradeCard(), std::make_pair(1, std::string("tower_gun")));
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 65);
    struct Case {
        int left;
        const char* time;
        const char* price;
    };
    // Minutes are not carried into hours and seconds are not padded: 3605 s is 60 minutes and 5
    // seconds, "60:5". The price is the whole tens of seconds plus one: 65 gives 6 + 1 = 7, 95
    // gives 9 + 1 = 10 and 9 gives 0 + 1 = 1.
    const Case cases[] = {{65, "1:5", "7"}, {3605, "60:5", "361"}, {95, "1:35", "10"}, {9, "0:9", "1"}};
    // Times past the level's own wait need a longer table.
    cards().upgradeTimes.assign(1, 4000.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.left);
        // The end time is kept in ticks, so the seconds are scaled before they are added to the
        // present time.
        cards().upgradeEndTime = CardsController::now() + k.left * CardsController::kTicksPerSecond;
        frame(0);
        EXPECT_EQ(label("time"), k.time);
        EXPECT_EQ(label("price"), k.price);
    }
    // By the same rule no time left still costs 0 + 1 = 1.
    EXPECT_EQ(upgrader->fastFinishPrice(0), 1);
}

TEST_F(CardUpgraderTest, PayingFinishesAtOnceAndTooLittleGoldOffersTheShop) {
    // Six gold is one short of the price of the 65 s wait.
    open({{"cards_collection", kCollection}, {"scores_1", "6"}});
    pairUp();
    upgrader->upgrade();   // 65 s: 7 gold
    upgrader->upgradeInstant();
    frame(0);
    // The newest layer of the topmost level is the dialog just opened.
    auto* dialog = dynamic_cast<DialogLayer*>(scene->getLevels().back().back().get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getName(), "nogold");
    // A refused payment takes nothing, and the wait below is unchanged too.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 6);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 65);
    dialog->removeFromParent();

    // Exactly the price: 6 + 1 = 7, so paying leaves 0.
    ScoreCounter::shared().addScore(kScoreGold, 1, true);
    upgrader->upgradeInstant();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 0);
    // Paying sets the time left to zero at once; the finished state is checked after the next
    // update.
    frame(0);
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kFinished);
    EXPECT_EQ(starting("upgrade_finished@"), 1);
}

TEST_F(CardUpgraderTest, WithoutARunningUpgradeNoGoldIsSpent) {
    open({{"cards_collection", kCollection}, {"scores_1", "50"}});
    upgrader->upgradeInstant();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 50);
}

TEST_F(CardUpgraderTest, TheWaitEndsOnceWithoutASecondMerge) {
    open();
    pairUp();
    upgrader->upgrade();
    frame(0);
    EXPECT_EQ(label("time"), "1:5");
    // Five seconds past the end of the 65 s wait.
    setNow(apptest::GameRun::kNoon + 70);
    frame(0);
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kFinished);
    // The per-frame update has stopped: a new time left shows nowhere.
    cards().startUpgrade("tower_gun", 1, 30);
    frame(0);
    // An update still running would show the new 30 s wait as "0:30".
    EXPECT_EQ(label("time"), "1:5");
    EXPECT_EQ(starting("upgrade_finished@"), 1);
    // The merge began with upgrade(); the end of the wait must not begin it again.
    EXPECT_EQ(starting("on_card_upgrade@"), 1);
}

TEST_F(CardUpgraderTest, TheMergeDrawsTheCopiesTogetherAndShowsTheNextLevel) {
    open();
    pairUp();
    // The dropped cards need time to reach their places, or the centre would be taken from cards
    // still moving.
    settle(1);
    Vec2 centre;
    for (const auto& widget : area()->deck) centre += widget->getPosition();
    // Half the sum is the midpoint, as pairUp() has made sure of exactly two cards.
    centre = centre / 2;
    upgrader->upgrade();
    EXPECT_EQ(starting("on_card_upgrade@"), 1);
    // The new card is not there when the merge starts; it appears once the copies have met.
    EXPECT_FALSE(upgrader->getChildByName("new_card"));
    settle(1.2f);
    for (const auto& widget : area()->deck) {
        EXPECT_FALSE(widget->isVisible());
        EXPECT_NEAR(widget->getPositionX(), centre.x, 0.01f);
    }
    auto* made = dynamic_cast<UICard*>(upgrader->getChildByName("new_card"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getLevel(), 2);
    EXPECT_EQ(made->card->name, "tower_gun");
    EXPECT_NEAR(made->getPositionX(), centre.x, 0.01f);
    EXPECT_EQ(made->getRotation(), 0);
    EXPECT_EQ(starting("card_upgraded@"), 1);
    // Cards dropped while the merge shows are ignored.
    intoDeck(rowCard("tower_ice"));
    // The hidden copies still count as the deck's two cards, and the ice tower neither joins nor
    // replaces them.
    EXPECT_EQ(area()->deck.size(), 2u);
}

TEST_F(CardUpgraderTest, CollectingGivesTheNextLevelAndSavesTheProfile) {
    open();
    pairUp();
    upgrader->upgrade();
    setNow(apptest::GameRun::kNoon + 70);
    settle(1.2f);
    // The opening fired "upgrade_notstarted" too; clearing here leaves the events of the
    // collection alone to be counted.
    records().clear();
    upgrader->getCallbackByDescription("collect")(nullptr);
    const CardData* gun = cards().getCard("tower_gun");
    // The level's entry stays in the map with a count of zero; at() would throw if it had been
    // erased.
    EXPECT_EQ(gun->levels.at(1), 0);
    EXPECT_EQ(gun->levels.at(2), 1);
    EXPECT_EQ(upgrader->getState(), CardUpgrader::kNotStarted);
    EXPECT_FALSE(upgrader->busy);
    EXPECT_EQ(starting("upgrade_notstarted@"), 1);
    EXPECT_EQ(starting("upgrade_unavailable@"), 1);
    // The area is read again: one widget of the new level, nothing in the deck area.
    EXPECT_TRUE(area()->deck.empty());
    ASSERT_TRUE(rowCard("tower_gun"));
    EXPECT_EQ(rowCard("tower_gun")->getLevel(), 2);
    // Read from the file while the run goes on, so the collection itself must have saved it.
    // Counts are written with two decimals, the emptied level included.
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find("tower_gun|no|1.00x0.00|2.00x1.00"), std::string::npos);
}

TEST_F(CardUpgraderTest, ScrollTextsMoveTheRowAndSetTheButtons) {
    open();   // 8 widgets, 100 apart, in a row 500 wide
    MenuItem* left = getNodeByPath<MenuItem>(upgrader.get(), "menu/left");
    MenuItem* right = getNodeByPath<MenuItem>(upgrader.get(), "menu/right");
    ASSERT_TRUE(left && right);
    struct Case {
        const char* text;
        bool leftShown;
        bool rightShown;
        float pos;
    };
    // The factor is a share of the row's width, added to the present position. The row is 800 long
    // in a width of 500, so it moves between -300 and 0: -1 asks for -500 and stops at -300, 1
    // then stops at 0, and -0.17 moves it by -85. The last two texts have too few or too many
    // parts and leave it there.
    const Case cases[] = {
        {"scroll:all:-1", true, false, -300}, {"scroll:all:1", false, true, 0}, {"scroll:all:-0.17", true, true, -85},
        {"scroll:all", true, true, -85},      {"scroll:all:1:2", true, true, -85},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        upgrader->scroll(k.text);
        // A button is hidden when the row cannot move further its way: the right one at -300, the
        // left one at 0.
        EXPECT_EQ(left->isVisible(), k.leftShown);
        EXPECT_EQ(right->isVisible(), k.rightShown);
        EXPECT_FLOAT_EQ(area()->places[DeckController::kAllPlace].pos.x, k.pos);
    }
}

TEST_F(CardUpgraderTest, TheWheelScrollsByItsSignAndAZeroStepDoesNothing) {
    open();
    struct Case {
        float amount;
        float pos;
    };
    // The row starts at 0; each step is 0.17 of its width of 500.
    const Case cases[] = {{-0.5f, -85}, {-3, -170}, {0, -170}, {0.5f, -85}};
    // The steps add up from row to row. The amount -3 moves the row by the same 85 as -0.5, from
    // -85 to -170, and 0.5 brings it back to -85.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.amount);
        EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
        event.setScrollData(0, k.amount);
        upgrader->onMouseScroll(&event);
        EXPECT_FLOAT_EQ(area()->places[DeckController::kAllPlace].pos.x, k.pos);
    }
}

TEST_F(CardUpgraderTest, ContentFormatsAndPricesThatCannotWorkAreReplaced) {
    struct Format {
        const char* text;
        bool safe;
    };
    // A format may read at most the two integers the label supplies. A third %d or the width taken
    // by %*d would read an argument that was not passed, %s would treat a number as a pointer, and
    // %n writes to memory.
    const Format formats[] = {{"%d:%d", true},   {"%d:%02d", true}, {"%d min", true}, {"100%%", true},
                              {"%s:%d", false},  {"%d:%d:%d", false}, {"%*d", false}, {"%", false}, {"%n", false}};
    for (const Format& f : formats) EXPECT_EQ(CardUpgrader::isTimeFormatSafe(f.text), f.safe) << f.text;

    open({{"cards_collection", kCollection}, {"scores_1", "50"}});
    upgrader->getParamCollection().set("time_format", "%s");
    upgrader->getParamCollection().set("upgrade_fast_price", "");
    // Called by hand, because the parameters were changed after the screen had already read them
    // while loading.
    upgrader->onLoaded();
    EXPECT_EQ(upgrader->timeFormat, "%d:%d");
    // An empty price text becomes zero, which turns the fast finish off.
    EXPECT_EQ(upgrader->fastPrice, 0);
    pairUp();
    upgrader->upgrade();
    frame(0);
    EXPECT_EQ(label("time"), "1:5");
    // No fast finish: nothing is paid and the wait goes on.
    upgrader->upgradeInstant();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 50);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 65);
}

} // namespace
