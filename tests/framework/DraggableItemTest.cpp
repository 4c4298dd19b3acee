// The item that tells a tap from a drag: claiming presses, the drag threshold, the glide to the
// target and the drop on it, releases outside or cancelled, the raised z order, and the touch
// switch that takes effect at the next action step.
#include "framework/widgets/DraggableItem.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Input.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodeProperties.h"
#include "LoaderTestUtil.h"
#include "WidgetTestUtil.h"

using namespace cocos2d;
using platform::input::touchBegan;
using platform::input::touchCancelled;
using platform::input::touchEnded;
using platform::input::touchMoved;

namespace {

// Sends raw touches to one 100 by 100 item and follows what it reports on two channels: event
// lists read from XML, which write to the shared records(), and observers, which write to log. A
// press raises the item; movement past a threshold turns it into a drag that glides towards the
// finger frame by frame, and a release ends as a tap, a drop or nothing. Touch handling starts off
// and is switched at an action step, so tests call enable() or step a frame before they touch.
// Input calls take effect at once, whereas gliding and switching need frames.
class DraggableItemTest : public widgettest::WidgetTest {
protected:
    // With the anchor at zero the item covers 200 to 300 on both axes, so (250, 250) is its
    // centre. That box is behind the inside and outside points used below.
    DraggableItemTest() {
        loadertest::registerTestTypes();
        loadertest::records().clear();
        item = DraggableItem::create();
        item->setName("card");
        item->setContentSize(Size(100, 100));
        item->setAnchorPoint(Vec2::ZERO);
        item->setPosition(Vec2(200, 200));
        pugi::xml_document doc;
        doc.load_string(R"(<events>
            <event name="ontap"><record id="tap"/></event>
            <event name="ondrop_began"><record id="began"/></event>
            <event name="ondrop_moved"><record id="moved"/></event>
            <event name="ondrop_ended"><record id="ended"/></event>
            <event name="enabled"><record id="on"/></event>
            <event name="disabled"><record id="off"/></event>
            <event name="ondrop_cancelled"><record id="cancelled"/></event></events>)");
        // The document dies with the constructor, so the loaded lists must not refer back to its
        // nodes.
        item->loadEvents(doc.document_element());
        // The observers also log positions, which the event lists do not carry. Having both shows
        // that the two channels fire together.
        item->observerTap.add(1, [this](DraggableItem*) { log.push_back("tap"); });
        item->observerDropBegan.add(1, [this](DraggableItem*, Vec2 at) { log.push_back("began " + str(at)); });
        item->observerDropMoved.add(1, [this](DraggableItem*, Vec2 at) { log.push_back("moved " + str(at)); });
        item->observerDropEnded.add(1, [this](DraggableItem*, Vec2 at) { log.push_back("ended " + str(at)); });
        item->observerDropCancelled.add(1, [this](DraggableItem*) { log.push_back("cancelled"); });
        scene->addChild(item);
    }

    // Passing false as the second argument keeps the "enabled" list from running, so records()
    // stays empty for the test. The step applies the switch; without it the item would still
    // ignore touches.
    void enable() {
        item->setTouchEnabled(true, false);
        harness.step();
    }

    // Cuts the fraction off, which loses nothing for the whole-number points used here.
    static std::string str(const Vec2& p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }

    static std::vector<std::string> events() { return loadertest::records(); }

    IntrusivePtr<DraggableItem> item;
    std::vector<std::string> log;
};

TEST_F(DraggableItemTest, AShortPressEndingOnTheItemIsATap) {
    enable();
    touchBegan(1, Vec2(250, 250));
    touchMoved(1, Vec2(259, 259));   // 9 x 9: squared 162, under the threshold
    touchEnded(1, Vec2(259, 259));
    EXPECT_EQ(events(), (std::vector<std::string>{"tap@card"}));
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    // Movement under the threshold must not shift the item either.
    EXPECT_EQ(item->getPosition(), Vec2(200, 200));
}

// The threshold compares squared distance: 10 x 10 gives 200 and is not enough, 11 x 10 gives 221
// and starts the drag. "began" reports the press point (250, 250), not the point where the
// threshold was passed.
TEST_F(DraggableItemTest, ADragBeginsPastTheThresholdAndEndsExactlyOnItsTarget) {
    enable();
    touchBegan(1, Vec2(250, 250));
    touchMoved(1, Vec2(260, 260));   // squared 200: not yet
    EXPECT_TRUE(log.empty());
    // The move that starts the drag reports "began" alone; "moved" comes with the two moves after
    // it.
    touchMoved(1, Vec2(261, 260));
    EXPECT_EQ(item->getDragState(), DraggableItem::Dragging);
    EXPECT_EQ(log, (std::vector<std::string>{"began 250,250"}));
    touchMoved(1, Vec2(300, 280));
    touchMoved(1, Vec2(330, 290));

    // The item glides a third of the way each frame at 60 frames a second.
    harness.step();
    const Vec2 target(330, 290);
    // The target is the finger's own position. The grab offset is not kept, or it would be (280,
    // 240), the start plus the finger's travel.
    EXPECT_EQ(item->getTarget(), target);
    EXPECT_NEAR(item->getPositionX(), 200 + (330 - 200) / 3.0f, 0.01f);
    EXPECT_NE(item->getPosition(), target);

    // Only one frame of glide has run, so x is near 243.3. The drop must place the item on the
    // target itself instead of waiting for the glide.
    touchEnded(1, Vec2(330, 290));
    EXPECT_EQ(item->getPosition(), target);
    EXPECT_EQ(events(), (std::vector<std::string>{"began@card", "moved@card", "moved@card", "ended@card"}));
    EXPECT_EQ(log, (std::vector<std::string>{"began 250,250", "moved 300,280", "moved 330,290", "ended 330,290"}));
    // No glide after the drop.
    harness.steps(3);
    EXPECT_EQ(item->getPosition(), target);
}

// The press raises the z order by one, from 4 to 5, and every ending has to put the old value
// back. No move is sent, so the 70 units of travel never start a drag, and x = 320 lies beyond the
// right edge at 300.
TEST_F(DraggableItemTest, AReleaseOutsideWithoutADragDoesNothingButRestoreTheZOrder) {
    enable();
    item->setLocalZOrder(4);
    touchBegan(1, Vec2(250, 250));
    EXPECT_EQ(item->getLocalZOrder(), 5);
    touchEnded(1, Vec2(320, 250));
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(item->getLocalZOrder(), 4);
    EXPECT_EQ(item->getDragState(), DraggableItem::Idle);
}

// Hit testing is strict: x = 200 is exactly the left edge and x = 300 exactly the right one, and
// neither gives a tap.
TEST_F(DraggableItemTest, TheBorderCountsAsOutside) {
    enable();
    touchBegan(1, Vec2(200, 250));
    touchEnded(1, Vec2(200, 250));
    touchBegan(2, Vec2(250, 250));
    touchEnded(2, Vec2(300, 250));
    EXPECT_TRUE(log.empty());
}

// A move of 80 x 80 is far past the threshold, yet the state stays Pressed. With dragging off,
// only the release point decides, and (290, 290) is still inside.
TEST_F(DraggableItemTest, WithDraggableOffMovesNeverDragAndAReleaseInsideStillTaps) {
    enable();
    item->setDraggable(false);
    touchBegan(1, Vec2(210, 210));
    touchMoved(1, Vec2(290, 290));
    EXPECT_EQ(item->getDragState(), DraggableItem::Pressed);
    touchEnded(1, Vec2(290, 290));
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    EXPECT_EQ(item->getPosition(), Vec2(200, 200));
}

// The touch is cancelled in the middle of the item, where a release would have tapped. The z order
// is restored all the same.
TEST_F(DraggableItemTest, ACancelledTouchNeverTaps) {
    enable();
    touchBegan(1, Vec2(250, 250));
    touchCancelled(1, Vec2(250, 250));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(item->getLocalZOrder(), 0);
}

TEST_F(DraggableItemTest, AHiddenAncestorLeavesTheTouchToOthers) {
    Node* holder = Node::create();
    scene->addChild(holder);
    // A node can have one parent, so the item leaves the scene first; the fixture's pointer keeps
    // it alive in between.
    item->removeFromParent();
    holder->addChild(item);
    enable();
    int below = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) { return ++below, true; };
    // Positive fixed priorities are served after the scene graph listeners, so this one hears a
    // touch only when the item has let it pass.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    holder->setVisible(false);
    touchBegan(1, Vec2(250, 250));
    touchEnded(1, Vec2(250, 250));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(item->getLocalZOrder(), 0);

    holder->setVisible(true);
    // With the holder visible the item claims and swallows the touch, so the count below stays at
    // 1.
    touchBegan(2, Vec2(250, 250));
    touchEnded(2, Vec2(250, 250));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    // A fixed priority listener belongs to no node and would outlive the test, with its lambda
    // still pointing at the local counter.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

// A second call in the same frame replaces the pending one, so one list runs, that of the last
// value. It runs even if the item ends in the state it had before: off and then on again within a
// frame gives a second "on@card".
TEST_F(DraggableItemTest, TheLastOfTwoSwitchesInOneFrameWins) {
    item->setTouchEnabled(true, true);
    item->setTouchEnabled(false, true);
    harness.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"off@card"}));
    touchBegan(1, Vec2(250, 250));
    touchEnded(1, Vec2(250, 250));
    EXPECT_TRUE(log.empty());

    loadertest::records().clear();
    item->setTouchEnabled(true, true);
    harness.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"on@card"}));
    item->setTouchEnabled(false, true);
    item->setTouchEnabled(true, true);
    harness.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"on@card", "on@card"}));
    touchBegan(1, Vec2(250, 250));
    touchEnded(1, Vec2(250, 250));
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
}

// Asking for the value already in force queues no action at all, which is why the lookup by tag
// finds nothing.
TEST_F(DraggableItemTest, TheSameValueNeitherSwitchesNorRunsAList) {
    enable();
    loadertest::records().clear();
    item->setTouchEnabled(true, true);
    harness.step();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(item->getActionByTag(DraggableItem::kSwitchActionTag), nullptr);
}

// An item built by the factory ignores touches until it gets the "enabled" property. The point
// (620, 120) lies inside the 50 unit square whether its anchor is a corner or its centre.
TEST_F(DraggableItemTest, AFactoryItemWaitsForTheEnabledProperty) {
    IntrusivePtr<DraggableItem> made = Factory::shared().build<DraggableItem>("draggable");
    ASSERT_TRUE(made);
    made->setContentSize(Size(50, 50));
    made->setPosition(Vec2(600, 100));
    scene->addChild(made);
    int taps = 0;
    made->observerTap.add(1, [&taps](DraggableItem*) { ++taps; });
    harness.step();
    platform::input::tap(Vec2(620, 120));
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(made->isEnabled());

    EXPECT_TRUE(xmlLoader::setProperty(made, "enabled", "true"));
    // isEnabled() gives the requested value straight away, while touches are answered only after
    // the step below.
    EXPECT_TRUE(made->isEnabled());
    harness.step();
    platform::input::tap(Vec2(620, 120));
    EXPECT_EQ(taps, 1);
}

// activate() goes to the tap directly, with touch handling still off, and plays no sound.
TEST_F(DraggableItemTest, TheEnginesActivationIsATap) {
    item->activate();
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    EXPECT_TRUE(soundsPlayed().empty());
}

// The touch of a drag can be cut off: the touch handling switched off, the item taken out of the
// running scene (as under a pushed layer) or paused. Its end never comes, so the drag is
// cancelled there: no drop, the item back where it was pressed, its z order restored, and the
// next touch answered.
TEST_F(DraggableItemTest, ADragThatLosesItsTouchIsCancelledAndTheItemAnswersAgain) {
    // Each case pairs one way to lose the touch with the way back, so the same item can go through
    // all of them in turn.
    struct Case {
        const char* name;
        std::function<void(DraggableItem*, Scene*)> cut;
        std::function<void(DraggableItem*, Scene*)> restore;
    };
    const Case cases[] = {
        {"switched off", [](DraggableItem* i, Scene*) { i->setTouchEnabled(false, true); },
         [](DraggableItem* i, Scene*) { i->setTouchEnabled(true, false); }},
        {"out of the scene", [](DraggableItem* i, Scene*) { i->removeFromParent(); },
         [](DraggableItem* i, Scene* s) { s->addChild(i); }},
        {"paused", [](DraggableItem* i, Scene*) { i->pause(); }, [](DraggableItem* i, Scene*) { i->resume(); }},
    };
    enable();
    int finger = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        loadertest::records().clear();
        touchBegan(finger, Vec2(250, 250));
        // 30 units squared is 900, so this move starts the drag and the next one is its only
        // "moved". The frame after them glides the item off its start, which gives the
        // cancellation something to undo.
        touchMoved(finger, Vec2(280, 250));
        touchMoved(finger, Vec2(320, 260));
        harness.step();
        ASSERT_EQ(item->getDragState(), DraggableItem::Dragging);
        ASSERT_NE(item->getPosition(), Vec2(200, 200));

        c.cut(item, scene);
        // Switching off waits for an action step, so the cancellation is checked after a frame in
        // all three cases.
        harness.step();
        EXPECT_EQ(item->getDragState(), DraggableItem::Idle);
        EXPECT_EQ(item->getPosition(), Vec2(200, 200));
        EXPECT_EQ(item->getLocalZOrder(), 0);
        EXPECT_EQ(log, (std::vector<std::string>{"began 250,250", "moved 320,260", "cancelled"}));
        // Switching off with true also runs the "disabled" list, so the full records differ
        // between the cases. Counting the two drag endings works for all of them.
        const std::vector<std::string> lists = loadertest::records();
        EXPECT_EQ(std::count(lists.begin(), lists.end(), "cancelled@card"), 1);
        EXPECT_EQ(std::count(lists.begin(), lists.end(), "ended@card"), 0);
        // The finger goes on and lifts: none of it is the item's any more.
        touchMoved(finger, Vec2(400, 300));
        touchEnded(finger, Vec2(400, 300));
        EXPECT_EQ(log.size(), 3u);

        // The item must come back without a leftover press: a new finger has to tap at once and
        // leave the z order at 0.
        c.restore(item, scene);
        harness.step();
        ++finger;
        touchBegan(finger, Vec2(250, 250));
        touchEnded(finger, Vec2(250, 250));
        EXPECT_EQ(log.back(), "tap");
        EXPECT_EQ(item->getLocalZOrder(), 0);
        ++finger;
    }
}

// While one finger holds the item a second press is turned down. Accepting it would raise the z
// order to 2 and, on release, restore the wrong value.
TEST_F(DraggableItemTest, ASecondFingerIsRefusedAndLeavesTheZOrderAlone) {
    enable();
    touchBegan(1, Vec2(250, 250));
    touchBegan(2, Vec2(260, 260));
    EXPECT_EQ(item->getLocalZOrder(), 1);
    touchEnded(2, Vec2(260, 260));
    EXPECT_TRUE(log.empty());
    touchEnded(1, Vec2(250, 250));
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    EXPECT_EQ(item->getLocalZOrder(), 0);
}

// The switch waits for the item's next action step; stopping the item's actions, or the clean-up
// of a removal, must not leave it answering "enabled" while deaf.
TEST_F(DraggableItemTest, ASwitchWhoseActionIsStoppedStillTakesEffect) {
    item->setTouchEnabled(true, true);
    item->stopAllActions();
    // Asked for again when the item is next drawn, applied at the step after.
    harness.step();
    harness.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"on@card"}));
    touchBegan(1, Vec2(250, 250));
    touchEnded(1, Vec2(250, 250));
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));

    // Removing the item cleans up its actions, the pending switch among them, yet "off" must still
    // be applied once it is back in the scene.
    item->setTouchEnabled(false, true);
    item->removeFromParent();
    scene->addChild(item);
    harness.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"on@card", "tap@card", "off@card"}));
    touchBegan(2, Vec2(250, 250));
    touchEnded(2, Vec2(250, 250));
    // The only entry is the tap from the first half, so the item is really deaf now.
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
