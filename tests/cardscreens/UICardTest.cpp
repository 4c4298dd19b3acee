// The card widget: enabling (deferred, coalesced), press, drag past the threshold, the follow
// step, release with and without a drag, a refused second finger, hidden parents, z order and
// cancelled touches, each told to the card's lists and to the catalogue's observers.
#include <gtest/gtest.h>

#include "CardScreensTestUtil.h"
#include "cardscreens/UICard.h"
#include "framework/loader/XmlLoader.h"

using namespace cocos2d;
using cardscreens::ScreensTest;
namespace input = platform::input;

namespace {

class CardWidgetTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        start();
        CardsController& controller = cards();
        controller.observerCardTap.add(kKey, [this](UICard* card) { told.push_back("tap:" + card->getName()); });
        controller.observerCardDragBegan.add(kKey, [this](UICard*, Vec2 at) { told.push_back("began:" + text(at)); });
        controller.observerCardDragMoved.add(kKey, [this](UICard*, Vec2 at) { told.push_back("moved:" + text(at)); });
        controller.observerCardDragEnded.add(kKey, [this](UICard*, Vec2 at) { told.push_back("ended:" + text(at)); });
    }
    void TearDown() override {
        card.reset();
        ScreensTest::TearDown();
    }
    static std::string text(Vec2 at) { return std::to_string(static_cast<int>(at.x)) + "x" + std::to_string(static_cast<int>(at.y)); }

    // A card of the catalogue at (300, 300) on the main layer, its touches on from the next frame.
    void placeCard(Node* parent = nullptr) {
        card = UICard::createFor(*cards().getCard("tower_gun"), 1);
        ASSERT_TRUE(card);
        // Centred on (300, 300).
        card->setAnchorPoint(Vec2(0.5f, 0.5f));
        card->setPosition(Vec2(300, 300));
        (parent ? parent : main.get())->addChild(card.get());
        frame();
    }

    static constexpr int kKey = 4242;
    IntrusivePtr<UICard> card;
    std::vector<std::string> told;
};

TEST_F(CardWidgetTest, ACardReactsToTouchesOnlyFromTheActionStepAfterItIsEnabled) {
    // Made but never enabled: touches go past it.
    IntrusivePtr<UICard> bare = xmlLoader::loadNode<UICard>("ini/cards/card_tower.xml");
    ASSERT_TRUE(bare);
    bare->setAnchorPoint(Vec2(0.5f, 0.5f));
    bare->setPosition(Vec2(300, 300));
    main->addChild(bare.get());
    frame();
    input::tap(Vec2(300, 300));
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(bare->isEnabled());

    // Enabling answers at once but the listener comes at the next step.
    bare->setEnabled(true, true);
    EXPECT_TRUE(bare->isEnabled());
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@"), 0);
    frame();
    EXPECT_EQ(count("enabled@"), 1);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@"), 1);

    // The same state again runs nothing; a change undone before the step runs only the last.
    bare->setEnabled(true, true);
    bare->setEnabled(false, true);
    bare->setEnabled(true, true);
    frame();
    EXPECT_EQ(count("enabled@"), 2);
    EXPECT_EQ(count("disabled@"), 0);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@"), 2);

    bare->setEnabled(false, true);
    frame();
    EXPECT_EQ(count("disabled@"), 1);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@"), 2);
}

TEST_F(CardWidgetTest, TheFactoryEnablesWithoutEventsAndATapIsToldToTheCatalogue) {
    placeCard();
    EXPECT_EQ(count("enabled@tower_gun"), 0);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(records(), (std::vector<std::string>{"ontap@tower_gun"}));
    EXPECT_EQ(told, (std::vector<std::string>{"tap:tower_gun"}));
    // A menu's activation is a tap too.
    card->activate();
    EXPECT_EQ(count("ontap@tower_gun"), 2);
}

TEST_F(CardWidgetTest, ADragStartsPastTheThresholdFollowsTheFingerAndSettlesOnTheDrop) {
    placeCard();
    const int z = card->getLocalZOrder();
    input::touchBegan(0, Vec2(300, 300));
    EXPECT_EQ(card->getLocalZOrder(), z + 1);
    input::touchMoved(0, Vec2(305, 305));   // 50 < 200: still a press
    EXPECT_EQ(count("began@tower_gun"), 0);
    input::touchMoved(0, Vec2(315, 300));   // 225 > 200
    EXPECT_EQ(count("began@tower_gun"), 1);
    EXPECT_EQ(count("moved@tower_gun"), 0);
    input::touchMoved(0, Vec2(330, 300));
    EXPECT_EQ(count("moved@tower_gun"), 1);
    EXPECT_EQ(told, (std::vector<std::string>{"began:300x300", "moved:330x300"}));

    // One frame covers a third of the way at 60 frames a second.
    frame();
    EXPECT_NEAR(card->getPosition().x, 310.0f, 0.01f);
    EXPECT_NEAR(card->getPosition().y, 300.0f, 0.01f);

    input::touchEnded(0, Vec2(330, 300));
    EXPECT_EQ(card->getPosition(), Vec2(330, 300));
    EXPECT_EQ(count("ended@tower_gun"), 1);
    EXPECT_EQ(count("ontap@tower_gun"), 0);
    EXPECT_EQ(told.back(), "ended:330x300");
    EXPECT_EQ(card->getLocalZOrder(), z);
    // The follow step has stopped.
    frame();
    EXPECT_EQ(card->getPosition(), Vec2(330, 300));
}

TEST_F(CardWidgetTest, AReleaseWithoutADragTapsOnlyInsideTheCard) {
    struct Case {
        bool draggable;
        Vec2 moveTo;
        Vec2 release;
        int taps;
    };
    const Case cases[] = {
        {true, Vec2(305, 305), Vec2(305, 305), 1},    // short move, inside
        {true, Vec2(305, 305), Vec2(500, 500), 0},    // released outside
        {false, Vec2(340, 340), Vec2(340, 340), 1},   // not draggable: a long move is still a press
        {false, Vec2(340, 340), Vec2(600, 300), 0},
    };
    placeCard();
    int taps = 0;
    for (const Case& c : cases) {
        card->setDraggable(c.draggable);
        input::touchBegan(0, Vec2(300, 300));
        input::touchMoved(0, c.moveTo);
        input::touchEnded(0, c.release);
        taps += c.taps;
        EXPECT_EQ(count("ontap@tower_gun"), taps);
        EXPECT_EQ(count("began@tower_gun"), 0);
        EXPECT_EQ(card->getPosition(), Vec2(300, 300));
    }
}

TEST_F(CardWidgetTest, ASecondFingerIsRefusedWhileTheCardIsHeld) {
    placeCard();
    const int z = card->getLocalZOrder();
    input::touchBegan(0, Vec2(300, 300));
    input::touchBegan(1, Vec2(310, 310));
    EXPECT_EQ(card->getLocalZOrder(), z + 1);
    // The second finger's end is not the card's.
    input::touchEnded(1, Vec2(310, 310));
    EXPECT_EQ(count("ontap@tower_gun"), 0);
    input::touchEnded(0, Vec2(300, 300));
    EXPECT_EQ(count("ontap@tower_gun"), 1);
    EXPECT_EQ(card->getLocalZOrder(), z);
}

TEST_F(CardWidgetTest, AHiddenParentBlocksThePress) {
    IntrusivePtr<Node> holder = Node::create();
    main->addChild(holder.get());
    placeCard(holder.get());
    holder->setVisible(false);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@tower_gun"), 0);
    holder->setVisible(true);
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@tower_gun"), 1);
}

TEST_F(CardWidgetTest, ACancelledTouchNeverTaps) {
    placeCard();
    const int z = card->getLocalZOrder();
    input::touchBegan(0, Vec2(300, 300));
    input::touchCancelled(0, Vec2(300, 300));
    EXPECT_EQ(count("ontap@tower_gun"), 0);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(card->getLocalZOrder(), z);
    // The card is free again.
    input::tap(Vec2(300, 300));
    EXPECT_EQ(count("ontap@tower_gun"), 1);
}

TEST_F(CardWidgetTest, ShowHideAndMarksRunTheirLists) {
    placeCard();
    card->showOrHide(true);
    card->showOrHide(false);
    card->showNewMark();   // no such list: nothing
    EXPECT_EQ(records(), (std::vector<std::string>{"show@tower_gun", "hide@tower_gun"}));
}

} // namespace
