// The in-battle card pile: uses from the card level's "use_count", endless ability piles that
// cycle their widgets, use and push, labels, the price against the gears, the cooldown and the
// drag handling with the fly-back.
#include <gtest/gtest.h>

#include "2d/ProgressTimer.h"
#include "CardScreensTestUtil.h"
#include "profile/ScoreCounter.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"

using namespace cocos2d;
using cardscreens::ScreensTest;

namespace {

// Fixture that puts card piles on the screen and keeps a reference to each. The tests read the
// pile's own members directly and mostly let a frame pass before checking which widgets are
// attached or enabled.
class CardPileTest : public ScreensTest {
protected:
    // The piles go first, while everything the base class set up still exists.
    void TearDown() override {
        piles.clear();
        ScreensTest::TearDown();
    }
    // The raw pointer stays valid because both the screen node and the vector hold the pile. A
    // failed init is only recorded and the pile is returned anyway, since a fatal assertion cannot
    // be used in a function that returns a value.
    CardsStack* pile(const std::string& name) {
        IntrusivePtr<CardsStack> made = makeIntrusive<CardsStack>();
        EXPECT_TRUE(made->initWithCard(cards().getCard(name)));
        made->setName(name);
        main->addChild(made.get());
        piles.push_back(made);
        return made.get();
    }
    // Counts the widgets attached as children, not the entries of the pile's card list. The cast
    // leaves out children of other types.
    static int shownWidgets(CardsStack* stack) {
        int count = 0;
        for (Node* child : stack->getChildren())
            if (dynamic_cast<UICard*>(child)) ++count;
        return count;
    }
    // An empty pile gives false for either value, so a check cannot pass just because there was no
    // widget to look at.
    static bool allEnabled(CardsStack* stack, bool enabled) {
        for (const auto& widget : stack->cards)
            if (widget->isEnabled() != enabled) return false;
        return !stack->cards.empty();
    }
    // Here an empty pile passes. The excepted card is skipped whatever its state, which lets a
    // test check the dragged card separately.
    static bool allDraggable(CardsStack* stack, bool draggable, UICard* except = nullptr) {
        for (const auto& widget : stack->cards)
            if (widget.get() != except && widget->isDraggable() != draggable) return false;
        return true;
    }
    std::vector<IntrusivePtr<CardsStack>> piles;
};

TEST_F(CardPileTest, UsesComeFromTheCardLevelsUseCount) {
    struct Case {
        const char* collection;
        const char* card;
        int uses;
        bool countShown;
    };
    // The first two rows differ only in the last field: 1x1 gives the gun 2 uses and 2x1 gives it
    // 3. The count is visible only from 2 uses up.
    const Case cases[] = {
        {"tower_gun|no|1x1", "tower_gun", 2, true},
        {"tower_gun|no|2x1", "tower_gun", 3, true},
        {"tower_ice|no|1x1", "tower_ice", 1, false},   // no card levels
        {"hero_knight|no|1x1", "hero_knight", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collection);
        start({{"cards_collection", c.collection}});
        CardsStack* stack = pile(c.card);
        EXPECT_FALSE(stack->endless);
        EXPECT_EQ(stack->uses, c.uses);
        EXPECT_EQ(shownWidgets(stack), c.uses);
        // Fatal, because the next lines dereference both pointers.
        ASSERT_TRUE(stack->nodeCount && stack->labelCount);
        EXPECT_EQ(stack->nodeCount->isVisible(), c.countShown);
        // The label is filled in even where its node is hidden, so a single use still reads "1".
        EXPECT_EQ(stack->labelCount->getString(), std::to_string(c.uses));
        // The next case calls start() again, so no pile of this case is held past this point.
        piles.clear();
    }
}

TEST_F(CardPileTest, AnAbilityPileIsEndlessAndCyclesItsWidgets) {
    start();
    CardsStack* stack = pile("ability_bomb");
    EXPECT_TRUE(stack->endless);
    EXPECT_EQ(stack->uses, 3);
    ASSERT_EQ(stack->cards.size(), 3u);
    EXPECT_FALSE(stack->nodeCount->isVisible());
    UICard* top = stack->cards.front().get();
    UICard* second = stack->cards[1].get();
    // Moved off its place first, so that the zero position checked below can only come from the
    // pile putting it back.
    top->setPosition(Vec2(40, 40));
    stack->useCard(true);
    frame();
    EXPECT_EQ(stack->uses, 3);
    EXPECT_EQ(shownWidgets(stack), 3);
    // The order went from top, second, third to second, third, top, with no widget lost and the
    // uses still at 3.
    EXPECT_EQ(stack->cards.front().get(), second);
    EXPECT_EQ(stack->cards.back().get(), top);
    EXPECT_EQ(top->getLocalZOrder(), -3);   // one below the lowest (0, -1, -2)
    EXPECT_EQ(top->getPosition(), Vec2::ZERO);
    EXPECT_FALSE(stack->nodeCount->isVisible());
}

TEST_F(CardPileTest, UseAndPushKeepTheWidgetsAtTheSmallerOfUsesAndShown) {
    start({{"cards_collection", "tower_gun|no|2x1"}});
    CardsStack* stack = pile("tower_gun");
    ASSERT_EQ(stack->uses, 3);
    EXPECT_EQ(shownWidgets(stack), 3);
    stack->useCard(false);
    frame();
    EXPECT_EQ(stack->uses, 2);
    EXPECT_EQ(shownWidgets(stack), 2);
    EXPECT_EQ(stack->labelCount->getString(), "2");
    stack->pushCard();
    EXPECT_EQ(stack->uses, 3);
    EXPECT_EQ(shownWidgets(stack), 3);
    stack->pushCard();
    // Uses can grow past the 3 widgets shown: 4 uses give 3 widgets, while 2 uses gave 2.
    EXPECT_EQ(stack->uses, 4);
    EXPECT_EQ(shownWidgets(stack), 3);
    EXPECT_EQ(stack->labelCount->getString(), "4");
    // Used up: the pile stays, empty.
    for (int i = 0; i < 4; ++i) stack->useCard(false);
    frame();
    EXPECT_EQ(stack->uses, 0);
    EXPECT_EQ(shownWidgets(stack), 0);
    EXPECT_FALSE(stack->nodeCost->isVisible());
    // With uses left, this argument would start the cooldown, so the flag below also shows that
    // the call stopped early.
    stack->useCard(true);   // nothing to play: ignored
    EXPECT_EQ(stack->uses, 0);
    EXPECT_FALSE(stack->coolingDown);
}

TEST_F(CardPileTest, ThePriceIsShownAndWeighedAgainstTheGears) {
    start({{"cards_collection", "tower_gun|no|1x1,tower_ice|no|1x1"}});
    ScoreCounter::shared().setScore(kScoreGears, 40);
    CardsStack* gun = pile("tower_gun");
    CardsStack* ice = pile("tower_ice");
    EXPECT_TRUE(gun->nodeCost->isVisible());
    EXPECT_EQ(gun->labelCost->getString(), "50");
    EXPECT_FALSE(ice->nodeCost->isVisible());   // free
    // The test asks for the price check itself after each change of the score.
    gun->updateCardsEnabled();
    ice->updateCardsEnabled();
    frame();
    EXPECT_TRUE(allEnabled(gun, false));
    EXPECT_TRUE(allEnabled(ice, true));
    // Exactly the price is enough: 50 gears pay for a card of 50, where 40 did not.
    ScoreCounter::shared().setScore(kScoreGears, 50);
    gun->updateCardsEnabled();
    frame();
    EXPECT_TRUE(allEnabled(gun, true));
    // The battle screen's switch.
    gun->setProperty("enabled", "no");
    frame();
    // The gears still cover the price here, so the switch alone disables the pile.
    EXPECT_TRUE(allEnabled(gun, false));
}

TEST_F(CardPileTest, AUseStartsTheCooldownWhichDisablesThePileUntilTheProgressEnds) {
    start({{"cards_collection", "tower_gun|no|2x1"}});
    // More than the price of 50, so only the cooldown can disable the widgets below.
    ScoreCounter::shared().setScore(kScoreGears, 100);
    CardsStack* stack = pile("tower_gun");
    ASSERT_TRUE(stack->progress);
    EXPECT_FLOAT_EQ(stack->cooldown, 3.0f);
    // Takes a use without starting the cooldown; only the call with true starts it.
    stack->useCard(false);
    EXPECT_FALSE(stack->coolingDown);
    stack->useCard(true);
    EXPECT_TRUE(stack->coolingDown);
    frame();
    EXPECT_TRUE(allEnabled(stack, false));
    run->h().run(1.5f);
    EXPECT_TRUE(stack->coolingDown);
    // Half of the 3 seconds gives about 50 percent. The tolerance leaves room for the frame run
    // before.
    EXPECT_NEAR(stack->progress->getPercentage(), 50.0f, 3.0f);
    // 1.5 and 1.6 seconds together pass the 3 second cooldown.
    run->h().run(1.6f);
    EXPECT_FALSE(stack->coolingDown);
    EXPECT_FLOAT_EQ(stack->progress->getPercentage(), 0.0f);
    frame();
    EXPECT_TRUE(allEnabled(stack, true));
    // The last use starts nothing.
    stack->useCard(true);
    // The uses went 3, 2, 1, 0. With nothing left to play there is nothing to wait for.
    EXPECT_EQ(stack->uses, 0);
    EXPECT_FALSE(stack->coolingDown);
}

TEST_F(CardPileTest, AZeroCooldownStillRunsTheProgressButNeverCoolsDown) {
    start({{"cards_collection", "tower_gun|no|2x1"}});
    ScoreCounter::shared().setScore(kScoreGears, 100);
    CardsStack* stack = pile("tower_gun");
    stack->setCooldown(0);
    // A value other than zero, so the zero below proves that the progress was really run.
    stack->progress->setPercentage(50);
    stack->useCard(true);
    EXPECT_FALSE(stack->coolingDown);
    frame();
    EXPECT_FALSE(stack->coolingDown);
    EXPECT_FLOAT_EQ(stack->progress->getPercentage(), 0.0f);
    EXPECT_TRUE(allEnabled(stack, true));
}

TEST_F(CardPileTest, ADropMakesThePileDraggableAgainAndFliesItsOwnCardBack) {
    start({{"cards_collection", "tower_gun|no|2x1,tower_ice|no|1x1"}});
    CardsStack* gun = pile("tower_gun");
    CardsStack* ice = pile("tower_ice");
    CardsController& controller = cards();
    UICard* dragged = gun->cards.front().get();

    // Sent through the shared controller, so both piles hear of it. Each locks its widgets, but
    // the card in hand stays draggable.
    controller.observerCardDragBegan.pushevent(dragged, Vec2(10, 10));
    EXPECT_TRUE(dragged->isDraggable());
    EXPECT_TRUE(allDraggable(gun, false, dragged));
    EXPECT_TRUE(allDraggable(ice, false));

    // A pile that forbids dragging ignores the drop.
    ice->dragEnabled = false;
    dragged->setPosition(Vec2(400, 300));
    controller.observerCardDragEnded.pushevent(dragged, Vec2(400, 300));
    EXPECT_TRUE(allDraggable(gun, true));
    // Still locked from the start of the drag, because this pile skipped the drop that would have
    // unlocked it.
    EXPECT_TRUE(allDraggable(ice, false));
    EXPECT_EQ(ice->cards.front()->getPosition(), Vec2::ZERO);

    // Its own card flies back onto the pile with an overshoot.
    run->h().run(0.25f);
    // The card started at x = 400 and is already past its target of 0, which is the overshoot. It
    // settles within the next 0.3 seconds.
    EXPECT_LT(dragged->getPosition().x, 0.0f);
    run->h().run(0.3f);
    EXPECT_NEAR(dragged->getPosition().x, 0.0f, 0.01f);
    EXPECT_NEAR(dragged->getPosition().y, 0.0f, 0.01f);

    // Another pile's card dropped: this pile's widgets stay where they are.
    ice->dragEnabled = true;
    UICard* iceCard = ice->cards.front().get();
    iceCard->setPosition(Vec2(200, 200));
    controller.observerCardDragEnded.pushevent(iceCard, Vec2(200, 200));
    // Longer than the 0.55 seconds in which the first card had settled.
    run->h().run(0.6f);
    EXPECT_TRUE(allDraggable(gun, true));
    EXPECT_EQ(gun->cards.front()->getPosition(), Vec2::ZERO);
    EXPECT_NEAR(iceCard->getPosition().x, 0.0f, 0.01f);
}

TEST_F(CardPileTest, ADescriptionSetsThePilesPropertiesAndPlacesItsCardWidgets) {
    start();
    IntrusivePtr<CardsStack> stack = CardsStack::create();
    pugi::xml_document doc;
    doc.load_string("<s cardcount='5' cardsshow='2' endlessstack='yes' dragEnabled='no'>"
                    "<cards><c type='uicard' name='a'/><c type='node' name='plain'/><c type='uicard' name='b'/></cards></s>");
    stack->load(doc.document_element());
    // The uses come from the description's count, independent of the two card widgets placed
    // below.
    EXPECT_EQ(stack->uses, 5);
    EXPECT_EQ(stack->cardsShow, 2);
    EXPECT_TRUE(stack->endless);
    EXPECT_FALSE(stack->dragEnabled);
    // A child that is no card is skipped; the first card placed is the top.
    ASSERT_EQ(stack->cards.size(), 2u);
    EXPECT_EQ(stack->cards.front()->getName(), "a");
    EXPECT_EQ(stack->cards.front()->getLocalZOrder(), 0);
    EXPECT_EQ(stack->cards.back()->getLocalZOrder(), -1);
    EXPECT_EQ(stack->getChildByName("plain"), nullptr);
}

} // namespace

namespace {

TEST_F(CardPileTest, APileDroppedDuringItsCooldownIsNotCalledBack) {
    start({{"cards_collection", "tower_gun|no|2x1"}});
    // Made here and not with the fixture's helper, whose vector would keep the pile alive.
    IntrusivePtr<CardsStack> stack = makeIntrusive<CardsStack>();
    ASSERT_TRUE(stack->initWithCard(cards().getCard("tower_gun")));
    main->addChild(stack.get());
    // A second reference, so the progress node survives the pile.
    IntrusivePtr<ProgressTimer> progress = stack->progress;
    stack->useCard(true);
    frame();
    // Without cleanup the removal itself leaves running actions alone, so stopping the cooldown is
    // up to the pile.
    stack->removeFromParentAndCleanup(false);
    stack.reset();
    // The progress outlives the pile here; its cooldown must not reach the pile.
    run->h().run(3.5f);
    // 3.5 seconds is past the 3 second cooldown, so a callback left on the progress would have
    // fired by now.
    EXPECT_EQ(progress->getNumberOfRunningActions(), 0);
}

} // namespace
