// The edge scroller, the custom cursor and the developer switch.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Input.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/MouseCursor.h"
#include "framework/services/MouseHoverScroll.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Feeds synthetic pointer input to the shared edge scroller and cursor on a 1366 by 768 window,
// then reads back velocity, node position, sprite placement and the system's clip rectangle. The
// fixture starts a scene and steps one frame, so a running scene exists before the pointer moves.
// The scroller and the cursor are reached through shared() and hear the same pointer events, which
// is why one border test can check both. The developer switch tests do without the fixture,
// because the id depends on resource roots that are fixed when a harness is built.
class DesktopServicesTest : public ::testing::Test {
protected:
    // runWithScene() only queues the scene; the director makes it the running one in the next
    // frame, hence the step.
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }
    // fullscreenMode is a global that the full screen test turns on. Left on, it would confine the
    // pointer in later tests, and the windowed cursor test expects no clip rectangle.
    void TearDown() override { fullscreenMode = false; }

    platform::test::Harness harness;
    Scene* scene = nullptr;
};

// Within 100 units of an edge the speed is (100 - distance) / 100, and its sign is the direction
// in which the node moves, away from that edge. At x = 1316 the right edge is 50 away, giving
// -0.5; at (25, 743) both axes are 25 from an edge, giving 0.75 and -0.75.
TEST_F(DesktopServicesTest, EdgeVelocityGrowsTowardsTheEdge) {
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    struct Case {
        float x;
        float y;
        Vec2 velocity;
    };
    const Case cases[] = {
        {0, 384, Vec2(1, 0)},        {50, 384, Vec2(0.5f, 0)},   {100, 384, Vec2(0, 0)},
        {1266, 384, Vec2(0, 0)},     {1316, 384, Vec2(-0.5f, 0)}, {1366, 384, Vec2(-1, 0)},
        {683, 0, Vec2(0, 1)},        {683, 718, Vec2(0, -0.5f)},  {25, 743, Vec2(0.75f, -0.75f)},
    };
    for (const Case& c : cases) {
        platform::input::pointerMove(Vec2(c.x, c.y));
        EXPECT_NEAR(c.velocity.x, hover.getVelocity().x, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(c.velocity.y, hover.getVelocity().y, 1e-3) << c.x << "," << c.y;
    }
}

// At full velocity the node moves 300 units a second: half a second takes x from -500 to -350. Two
// more seconds would add 600 and reach 250, but the node's left edge may not pass the view's, so x
// stops at 0.
TEST_F(DesktopServicesTest, EdgeScrollMovesTheNodeInsideTheViewWhileNoButtonIsHeld) {
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    IntrusivePtr<Node> map(Node::create());
    map->setContentSize(Size(2000, 1000));
    map->setPosition(-500, -100);
    scene->addChild(map);
    hover.scrollBy(1.0f);
    EXPECT_EQ(Vec2(-500, -100), map->getPosition());   // nothing registered yet

    hover.setNode(map);
    hover.setTouchInfo(newScrollTouchInfo());
    platform::input::pointerMove(Vec2(0, 384));
    hover.scrollBy(0.5f);
    EXPECT_EQ(Vec2(-350, -100), map->getPosition());
    hover.scrollBy(2.0f);
    EXPECT_EQ(Vec2(0, -100), map->getPosition());

    platform::input::pointerMove(Vec2(1366, 384));
    // The pointer is still at the right edge with velocity -1; the held button alone stops the
    // scroll, and releasing it is enough to resume.
    platform::input::pointerButton(Vec2(1366, 384), 0, true);
    EXPECT_FALSE(hover.isActive());
    hover.scrollBy(0.5f);
    EXPECT_EQ(Vec2(0, -100), map->getPosition());
    platform::input::pointerButton(Vec2(1366, 384), 0, false);
    EXPECT_TRUE(hover.isActive());
    hover.scrollBy(0.5f);
    EXPECT_EQ(Vec2(-150, -100), map->getPosition());

    // Disabling must win even though the pointer stays at the edge with no button held.
    hover.setEnabled(false);
    hover.scrollBy(0.5f);
    EXPECT_EQ(Vec2(-150, -100), map->getPosition());
}

// Anchor (0, 1) is the sprite's top left corner, so the position equals the pointer's hot spot and
// the picture hangs down and to the right of it.
TEST_F(DesktopServicesTest, CursorFollowsThePointerFromItsTopLeftCorner) {
    setupMouseCursor();
    Sprite* cursor = MouseCursor::shared().getSprite();
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ("cursor", cursor->getName());
    EXPECT_EQ(99999, cursor->getLocalZOrder());
    EXPECT_EQ(Vec2(0, 1), cursor->getAnchorPoint());
    EXPECT_FALSE(Director::getInstance()->getOpenGLView()->isCursorVisible());
    EXPECT_EQ(nullptr, platform::windows::clipRect());   // windowed

    platform::input::pointerMove(Vec2(300, 200));
    EXPECT_EQ(scene, cursor->getParent());
    EXPECT_EQ(Vec2(300, 200), cursor->getPosition());
}

TEST_F(DesktopServicesTest, CursorMovesIntoANewSceneAtTheFirstMouseMove) {
    setupMouseCursor();
    platform::input::pointerMove(Vec2(300, 200));
    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    // The new scene becomes the running one in this frame. The frame does not carry the cursor
    // over; the next mouse move does.
    harness.step();
    Sprite* cursor = MouseCursor::shared().getSprite();
    EXPECT_NE(next, cursor->getScene());
    platform::input::pointerMove(Vec2(310, 210));
    EXPECT_EQ(next, cursor->getParent());
    EXPECT_EQ(99999, cursor->getLocalZOrder());
    EXPECT_EQ(Vec2(310, 210), cursor->getPosition());
}

TEST_F(DesktopServicesTest, APointerOutsideTheWindowIsHeardAtTheBorder) {
    setupMouseCursor();
    harness.step();   // the check's first frame only starts its timer
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    // mouseMove() takes window coordinates with y growing downwards, so y = 300 becomes 768 - 300
    // = 468 in the scene. Unclamped, x = 1500 would give a speed of -2.34; held at 1366 it gives
    // -1.
    platform::input::mouseMove(1500, 300);
    EXPECT_NEAR(-1, hover.getVelocity().x, 1e-3);   // no faster beyond the window
    // The velocity is already held at the border before this frame; the sprite's place is checked
    // after it, when the border check has run.
    harness.step();
    Sprite* cursor = MouseCursor::shared().getSprite();
    EXPECT_EQ(Vec2(1366, 468), cursor->getPosition());
    EXPECT_NEAR(-1, hover.getVelocity().x, 1e-3);
}

TEST_F(DesktopServicesTest, FullScreenConfinesThePointerToTheWindow) {
    // Must be set before setupMouseCursor(), since the clip rectangle is expected as soon as that
    // call returns.
    fullscreenMode = true;
    setupMouseCursor();
    const RECT* clip = platform::windows::clipRect();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(1366, clip->right - clip->left);
    EXPECT_EQ(768, clip->bottom - clip->top);
}

TEST(DebugIDsTest, TheCurrentIdComesFromTheConfiguration) {
    struct Case {
        const char* root;
        std::string id;
    };
    const Case cases[] = {
        {"tests/fixtures/framework/devid", "tester-7"},
        {"tests/fixtures/framework/config_empty", "__kvep9081726354qwrtyzmuxkvep__"},
    };
    for (const Case& c : cases) {
        // A new harness for each row, because the roots are given at construction and the id is
        // read through them.
        platform::test::HarnessOptions options;
        options.resourceRoots = {c.root};
        platform::test::Harness harness(options);
        DebugIDs& ids = DebugIDs::shared();
        EXPECT_EQ(c.id, ids.getCurrentId());
        EXPECT_FALSE(ids.isDebug());
        // Another id in the set changes nothing; isDebug() turns true only when the set holds the
        // current id. developerMode is a separate flag and stays false even then.
        ids.ids.insert("someone-else");
        EXPECT_FALSE(ids.isDebug());
        ids.ids.insert(ids.getCurrentId());
        EXPECT_TRUE(ids.isDebug());
        EXPECT_FALSE(ids.developerMode);
    }
}

TEST(DebugIDsTest, AnEmptyIdIsNeverADeveloper) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework/devid_empty"};
    platform::test::Harness harness(options);
    DebugIDs& ids = DebugIDs::shared();
    EXPECT_EQ("", ids.getCurrentId());
    // Membership alone would make this true, so isDebug() has to turn down an empty id before it
    // looks in the set.
    ids.ids.insert("");
    EXPECT_FALSE(ids.isDebug());
}

} // namespace
