// The map scroller: clamping, zoom limits, the tap/drag threshold, pinch, arrow keys and the
// wheel; and the scroll record's clamp.
#include "framework/widgets/Scroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Input.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

using KeyCode = EventKeyboard::KeyCode;

// Every scroller case starts from a 1366x768 view over 2000x1000 content at scale 1, so x can run
// from 1366 - 2000 = -634 to 0 and y from 768 - 1000 = -232 to 0. The expected positions below
// follow from these ranges.
class ScrollerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scroller = Scroller::create();
        scroller->setViewSize(Size(1366, 768));
        scroller->setScrollContentSize(Size(2000, 1000));
        scene = Scene::create();
        scene->addChild(scroller);
        Director::getInstance()->runWithScene(scene);
        // The director swaps scenes between frames, so one step is needed before the scroller is
        // in a running scene.
        harness.step();
    }

    // A touch at a point in GL coordinates (bottom-left origin, design points).
    IntrusivePtr<Touch> touchAt(int id, Vec2 gl) {
        // setTouchInfo takes y measured down from the top, hence the flip: a GL height of 300 is
        // stored as 468.
        IntrusivePtr<Touch> touch = makeIntrusive<Touch>();
        touch->setTouchInfo(id, gl.x, 768 - gl.y);
        return touch;
    }
    // Reusing the same Touch keeps its id, its start point and its previous point, which a fresh
    // object would lose.
    static void moveTo(Touch* touch, Vec2 gl) { touch->setTouchInfo(touch->getID(), gl.x, 768 - gl.y); }

    platform::test::Harness harness;
    IntrusivePtr<Scroller> scroller;
    Scene* scene = nullptr;
};

TEST_F(ScrollerTest, PositionIsClampedSoTheContentCoversTheView) {
    struct Case {
        Size content;
        Vec2 asked;
        Vec2 expected;
    };
    // Content larger than the view stops at its edges: -1000 becomes -634 and 100 becomes 0.
    // Content smaller than the view is centred whatever was asked: (1366 - 1000) / 2 = 183 and
    // (768 - 600) / 2 = 84.
    const Case cases[] = {
        {Size(2000, 1000), Vec2(-1000, -500), Vec2(-634, -232)},
        {Size(2000, 1000), Vec2(100, 50), Vec2(0, 0)},
        {Size(2000, 1000), Vec2(-300, -100), Vec2(-300, -100)},
        {Size(1000, 600), Vec2(-300, 900), Vec2(183, 84)},
        {Size(1000, 600), Vec2(0, 0), Vec2(183, 84)},
    };
    for (const Case& c : cases) {
        scroller->setScrollContentSize(c.content);
        scroller->setPosition(c.asked);
        EXPECT_EQ(c.expected, scroller->getPosition()) << c.asked.x << "," << c.asked.y;
        // The target is clamped together with the position, before any frame runs.
        EXPECT_EQ(c.expected, scroller->getPositionTarget());
    }
}

TEST_F(ScrollerTest, ZoomIsHeldBetweenTheCoverScaleAndTheMaximum) {
    struct Case {
        float factor;
        float asked;
        float expected;
    };
    // The cover scale is the larger of 1366 / 2000 = 0.683 and 768 / 1000 = 0.768. The zoom-out
    // factor divides it, so 1.5 lowers the floor to 0.512. The ceiling is 2, and 1.5 lies inside
    // the range and passes unchanged.
    const Case cases[] = {{1.0f, 0.5f, 0.768f}, {1.5f, 0.5f, 0.512f}, {1.0f, 3.0f, 2.0f}, {1.0f, 1.5f, 1.5f}};
    for (const Case& c : cases) {
        scroller->setZoomOutFactor(c.factor);
        scroller->zoomAt(c.asked, Vec2(683, 384));
        EXPECT_NEAR(c.expected, scroller->getScaleTarget(), 1e-4) << c.asked << " / " << c.factor;
    }
}

TEST_F(ScrollerTest, ZoomKeepsThePivotInPlaceAndAppliesAtTheNextFrame) {
    scroller->setPosition(Vec2(-300, -100));
    scroller->zoomAt(2.0f, Vec2(683, 384));
    // zoomAt only sets targets; the node keeps its old scale until the frame runs.
    EXPECT_FLOAT_EQ(1.0f, scroller->getScaleX());
    harness.step();
    EXPECT_FLOAT_EQ(2.0f, scroller->getScaleX());
    // The content point under the pivot is (683 + 300, 384 + 100) = (983, 484). At scale 2 it
    // stays there if the origin is at 683 - 1966 = -1283 and 384 - 968 = -584, which is inside the
    // bounds for that scale.
    EXPECT_EQ(Vec2(-1283, -584), scroller->getPosition());
}

TEST_F(ScrollerTest, ADragBecomesAPanOnlyPastFiftyPoints) {
    // The limit is strict: exactly 50 points is still a tap.
    for (float distance : {50.0f, 50.1f}) {
        scroller->setPosition(Vec2(-300, -100));
        auto touch = touchAt(0, Vec2(500, 300));
        EXPECT_FALSE(scroller->touchesBegan({touch}));
        moveTo(touch, Vec2(500 - distance, 300));
        bool moved = scroller->touchesMoved({touch});
        EXPECT_EQ(distance > 50, moved) << distance;
        EXPECT_EQ(distance > 50, scroller->touchesEnded({touch}));
        // The content follows the finger even below the threshold; only the return values tell a
        // tap from a pan.
        EXPECT_NEAR(-300 - distance, scroller->getPositionTarget().x, 1e-3);
        EXPECT_EQ(0, scroller->getTouchState());
    }
}

TEST_F(ScrollerTest, PinchZoomsAboutItsMidpointAndCountsAsADragWithoutZoom) {
    for (bool zoom : {true, false}) {
        SCOPED_TRACE(zoom);
        // The zooming pass leaves the scale target at 1.6, so each pass starts again from 1.
        scroller->setScaleTarget(1.0f);
        scroller->setPosition(Vec2(-300, -100));
        scroller->setZoomEnabled(zoom);
        auto a = touchAt(0, Vec2(600, 400));
        auto b = touchAt(1, Vec2(700, 400));
        scroller->touchesBegan({a});
        scroller->touchesBegan({b});
        EXPECT_EQ(2, scroller->getTouchState());
        moveTo(b, Vec2(760, 400));
        // Only the finger that moved is passed in, so the scroller has to remember where the other
        // one is.
        EXPECT_TRUE(scroller->touchesMoved({b}));
        // The fingers go from 100 to 160 points apart, a ratio of 1.6. With zoom off the scale
        // stays put, yet the move still counts as a drag.
        EXPECT_FLOAT_EQ(zoom ? 1.6f : 1.0f, scroller->getScaleTarget());

        // One finger lifted: the other pans.
        scroller->touchesEnded({a});
        EXPECT_EQ(1, scroller->getTouchState());
        scroller->touchesEnded({b});
        EXPECT_EQ(0, scroller->getTouchState());
    }
}

TEST_F(ScrollerTest, ArrowKeysPanAtTheScrollSpeedUntilTheBound) {
    scroller->setPosition(Vec2(0, -100));
    platform::input::keyPress(KeyCode::KEY_RIGHT_ARROW);
    harness.step(0.5f);
    // Half a second moves 150 points, so the speed is 300 points a second. The content moves
    // against the arrow: right lowers x.
    EXPECT_FLOAT_EQ(-150, scroller->getPositionX());
    platform::input::keyPress(KeyCode::KEY_UP_ARROW);
    harness.step(0.1f);
    EXPECT_FLOAT_EQ(-180, scroller->getPositionX());
    // With two keys held, each axis moves the full 30 points in 0.1 seconds; the diagonal is not
    // slowed down.
    EXPECT_FLOAT_EQ(-130, scroller->getPositionY());
    platform::input::keyRelease(KeyCode::KEY_UP_ARROW);
    harness.step(0.5f);
    EXPECT_FLOAT_EQ(-330, scroller->getPositionX());
    EXPECT_FLOAT_EQ(-130, scroller->getPositionY());
    harness.step(2.0f);
    // Two seconds would reach -330 - 600 = -930, so the bound stops it at -634.
    EXPECT_FLOAT_EQ(-634, scroller->getPositionX());
    platform::input::keyRelease(KeyCode::KEY_RIGHT_ARROW);
    harness.step(0.5f);
    EXPECT_FLOAT_EQ(-634, scroller->getPositionX());
}

TEST_F(ScrollerTest, TheWheelZoomsAboutThePointerOnlyWithZoomOn) {
    platform::input::wheel(Vec2(683, 384), 1);
    // Zoom is off until it is enabled, so the first turn of the wheel changes nothing.
    EXPECT_FLOAT_EQ(1.0f, scroller->getScaleTarget());

    scroller->setZoomEnabled(true);
    platform::input::wheel(Vec2(683, 384), 1);
    EXPECT_FLOAT_EQ(1.2f, scroller->getScaleTarget());
    harness.step();
    EXPECT_FLOAT_EQ(1.2f, scroller->getScaleX());
    // The pointer stays over the same content point: 683 - 683 * 1.2 = -136.6, and 384 - 384 * 1.2
    // = -76.8 for y.
    EXPECT_NEAR(-136.6f, scroller->getPositionX(), 1e-3);
    EXPECT_NEAR(-76.8f, scroller->getPositionY(), 1e-3);
}

TEST(ScrollTouchInfoTest, ClampKeepsTheNodeCoveringTheVisibleArea) {
    platform::test::Harness harness;
    struct Case {
        Size content;
        float parentScale;
        Vec2 asked;
        Vec2 expected;
    };
    // The view is measured in the parent's units. Under a parent scale of 2 it is 683x384, so the
    // lowest position is 683 - 1000 = -317 and 384 - 500 = -116. Content of 400x300 is centred at
    // (483, 234) instead.
    const Case cases[] = {
        {Size(400, 300), 1, Vec2(-50, -50), Vec2(483, 234)},
        {Size(2000, 1000), 1, Vec2(-1000, 10), Vec2(-634, 0)},
        {Size(1000, 500), 2, Vec2(-1000, -1000), Vec2(-317, -116)},
    };
    for (const Case& c : cases) {
        IntrusivePtr<Node> parent(Node::create());
        parent->setScale(c.parentScale);
        IntrusivePtr<Node> node(Node::create());
        node->setContentSize(c.content);
        parent->addChild(node);
        IntrusivePtr<ScrollTouchInfo> info = newScrollTouchInfo();
        // Without a node there is no size to clamp against, and the position comes back as asked.
        EXPECT_EQ(c.asked, info->clampPosition(c.asked, 1366, 768));
        info->node = node;
        EXPECT_EQ(c.expected, info->clampPosition(c.asked, 1366, 768)) << c.content.width;
    }
}

} // namespace
