// Drags of the bundled card widgets whose touch is cut off: a layer pushed over the card (as the
// pause menu is), the card disabled while held, a second finger. A cut-off drag is cancelled, not
// dropped; the card goes back and every pile of the battle can be dragged again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CardScreensTestUtil.h"
#include "profile/ScoreCounter.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"

using namespace cocos2d;
using cardscreens::ScreensTest;
namespace input = platform::input;

namespace {

// Feeds raw touches to two card piles on a live scene and records the drag events they raise.
// SetUp starts the run before it registers the observers and builds the piles, since both need the
// running controller. The observers append to told, so a test can compare the exact sequence of
// events with the card's drag state, stacking order and position. After an interruption the tests
// drag again with a new finger, which shows that no part of the broken drag is left behind.
class BundledCardDrag : public ScreensTest {
protected:
    const char* root() const override { return "Resources"; }
    void SetUp() override {
        ScreensTest::SetUp();
        start();
        CardsController& controller = cards();
        controller.observerCardDragBegan.add(kKey, [this](UICard* c, Vec2) { told.push_back("began:" + c->getName()); });
        controller.observerCardDragEnded.add(kKey, [this](UICard* c, Vec2) { told.push_back("ended:" + c->getName()); });
        // A cancel passes no position, unlike the began and ended events, so the record keeps just
        // the card's name.
        controller.observerCardDragCancelled.add(kKey, [this](UICard* c) { told.push_back("cancelled:" + c->getName()); });
        ScoreCounter::shared().setScore(kScoreGears, 1000, false);
        gun = pile("tower_gun", Vec2(300, 300));
        knight = pile("hero_knight", Vec2(600, 300));
        frame();
    }
    void TearDown() override {
        // The test's own references go first, before the base class releases the layer, the scene
        // and the run they belong to.
        gun.reset();
        knight.reset();
        overlay.reset();
        ScreensTest::TearDown();
    }
    // The scene holds the pile through addChild and the caller through the returned pointer. The
    // check is an EXPECT because a fatal gtest assertion cannot be used in a function that returns
    // a value.
    IntrusivePtr<CardsStack> pile(const std::string& name, const Vec2& at) {
        IntrusivePtr<CardsStack> made = makeIntrusive<CardsStack>();
        EXPECT_TRUE(made->initWithCard(cards().getCard(name)));
        made->setPosition(at);
        main->addChild(made.get());
        made->updateCardsEnabled();
        return made;
    }
    // A drag of the pile's top card from its centre, well past the threshold.
    static void dragFrom(int finger, const Vec2& at) {
        input::touchBegan(finger, at);
        input::touchMoved(finger, at + Vec2(30, 0));
        input::touchMoved(finger, at + Vec2(60, 20));
    }
    void settle() {
        // 40 frames of 1/60 s give about 0.67 s for a card to fly back before its place is checked
        // or it is touched again.
        for (int i = 0; i < 40; ++i) frame();
    }
    // Worked out from the card's present transform, so during a drag it gives the point where the
    // card is now, not where it began.
    static Vec2 centre(const UICard* card) {
        const Size size = card->getContentSize();
        return card->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    // An empty pile also gives true, so the answer means something just for a pile that has cards.
    static bool allDraggable(const CardsStack* stack) {
        for (const auto& widget : stack->cards)
            if (!widget->isDraggable()) return false;
        return true;
    }

    static constexpr int kKey = 4343;
    std::vector<std::string> told;
    IntrusivePtr<CardsStack> gun;
    IntrusivePtr<CardsStack> knight;
    IntrusivePtr<LayerExt> overlay;
};

TEST_F(BundledCardDrag, ADragCutOffIsCancelledAndEveryPileDragsAgain) {
    struct Case {
        const char* name;
        std::function<void()> cut;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"a layer pushed over it",
         [this] {
             overlay = LayerExt::create();
             scene->pushLayer(overlay.get(), true);
         },
         [this] { overlay->removeFromParent(); }},
        {"the card disabled", [this] { gun->cards.front()->setEnabled(false, true); },
         [this] { gun->cards.front()->setEnabled(true, true); }},
    };
    // Finger numbers are not reused: the first case drags with 0, 1 and 2, the second with 3, 4
    // and 5.
    int finger = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        UICard* top = gun->cards.front().get();
        // Read before the drag, because a held card is raised by one and must come back to exactly
        // this order.
        const int z = top->getLocalZOrder();
        const Vec2 at = centre(top);
        dragFrom(finger, at);
        frame();
        ASSERT_EQ(top->getDragState(), DraggableItem::Dragging);
        EXPECT_FALSE(allDraggable(knight.get()));   // one drag at a time

        c.cut();
        frame();
        EXPECT_EQ(top->getDragState(), DraggableItem::Idle);
        EXPECT_EQ(top->getLocalZOrder(), z);
        EXPECT_EQ(centre(top), at);
        EXPECT_EQ(told, (std::vector<std::string>{"began:tower_gun", "cancelled:tower_gun"}));
        // The finger is still down after the cut. Lifting it must not add an "ended" event to a
        // drag already cancelled, so told stays at two entries.
        input::touchEnded(finger, at + Vec2(60, 20));
        EXPECT_EQ(told.size(), 2u);

        c.restore();
        settle();
        EXPECT_TRUE(allDraggable(knight.get()));
        EXPECT_TRUE(allDraggable(gun.get()));
        // The other pile and the cut-off card both drag again.
        dragFrom(++finger, centre(knight->cards.front().get()));
        EXPECT_EQ(knight->cards.front()->getDragState(), DraggableItem::Dragging);
        input::touchEnded(finger, Vec2(700, 500));
        settle();
        // This is the centre measured before the first drag; the touch finds the card there
        // because it has returned.
        dragFrom(++finger, at);
        EXPECT_EQ(top->getDragState(), DraggableItem::Dragging);
        input::touchEnded(finger, Vec2(700, 500));
        settle();
        EXPECT_EQ(top->getLocalZOrder(), z);
        ++finger;
    }
}

TEST_F(BundledCardDrag, ASecondFingerOnAHeldCardChangesNothing) {
    UICard* top = gun->cards.front().get();
    const int z = top->getLocalZOrder();
    const Vec2 at = centre(top);
    dragFrom(0, at);
    frame();
    input::touchBegan(1, centre(top));
    // One above the resting order, not two: the second touch must not raise the held card again.
    EXPECT_EQ(top->getLocalZOrder(), z + 1);
    input::touchEnded(1, centre(top));
    EXPECT_EQ(top->getDragState(), DraggableItem::Dragging);
    // Finger 0 began the drag, so its lift, and not the earlier one of finger 1, brings the
    // "ended" event.
    input::touchEnded(0, at + Vec2(60, 20));
    EXPECT_EQ(told, (std::vector<std::string>{"began:tower_gun", "ended:tower_gun"}));
    EXPECT_EQ(top->getLocalZOrder(), z);
    settle();
    dragFrom(2, at);
    EXPECT_EQ(top->getDragState(), DraggableItem::Dragging);
    input::touchEnded(2, at);
}

} // namespace
