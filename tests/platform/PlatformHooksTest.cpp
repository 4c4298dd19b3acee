// Where the engine layer meets the Win32 stand-in and the test waits: the pointer and keys as
// GetCursorPos, ClipCursor and GetAsyncKeyState see them, and the texture decoder among the
// workers a test waits for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"
#include "testing/Workers.h"
#include "windows.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;
namespace input = platform::input;
using KeyCode = EventKeyboard::KeyCode;

namespace {

HarnessOptions window(float width, float height, float scale = 1) {
    HarnessOptions o;
    o.designSize = Size(width, height);
    o.frameSize = Size(width * scale, height * scale);
    return o;
}

POINT cursor() {
    POINT p{-1, -1};
    EXPECT_TRUE(GetCursorPos(&p));
    return p;
}

bool down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

} // namespace

TEST(Win32Pointer, CursorPosIsTheLastInjectedPositionPlusTheWindowOrigin) {
    struct Row { const char* what; float scale; Vec2 design; LONG x, y; };
    const Row rows[] = {
        {"same size", 1, {10, 580}, 110, 70},       // top-left (10, 20) in the window
        {"frame twice the design", 2, {10, 580}, 120, 90},
        {"window corner", 1, {0, 600}, 100, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h(window(800, 600, row.scale));
        Director::getInstance()->runWithScene(Scene::create());
        h.step();
        platform::windows::setWindowOrigin(100, 50);
        input::pointerMove(row.design);
        POINT p = cursor();
        EXPECT_EQ(row.x, p.x);
        EXPECT_EQ(row.y, p.y);
    }

    Harness h(window(800, 600));
    platform::windows::setWindowOrigin(100, 50);
    input::mouseMove(30, 40);   // window level, as the desktop backend calls it
    EXPECT_EQ(130, cursor().x);
    EXPECT_EQ(90, cursor().y);
    input::pointerButton({300, 500}, 1, true);   // a press places the pointer too
    EXPECT_EQ(400, cursor().x);
    EXPECT_EQ(150, cursor().y);
}

TEST(Win32Pointer, InjectedPositionsStayInsideTheClipRectangle) {
    Harness h(window(800, 600));
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    std::vector<Vec2> seen;
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseMove = [&seen](EventMouse* e) { seen.emplace_back(e->getCursorX(), e->getCursorY()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(mouse, 1);

    platform::windows::setWindowOrigin(100, 50);
    RECT clip{150, 100, 350, 300};   // screen pixels: window pixels 50..249 x 50..249
    ClipCursor(&clip);
    struct Row { float px, py; LONG x, y; };
    const Row rows[] = {
        {400, 10, 349, 100},    // beyond the right and above: into the corner
        {100, 120, 200, 170},   // inside: unchanged
        {0, 700, 150, 299},     // left and below
    };
    for (const Row& row : rows) {
        input::mouseMove(row.px, row.py);
        POINT p = cursor();
        EXPECT_EQ(row.x, p.x) << row.px << "," << row.py;
        EXPECT_EQ(row.y, p.y) << row.px << "," << row.py;
    }
    // The events carry the clamped point too (design points, bottom-left).
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(Vec2(249, 550), seen[0]);
    EXPECT_EQ(Vec2(50, 351), seen[2]);

    ClipCursor(nullptr);
    input::mouseMove(400, 10);
    EXPECT_EQ(500, cursor().x);
    EXPECT_EQ(60, cursor().y);
}

TEST(Win32Keys, AsyncKeyStateFollowsPressesAndReleases) {
    struct Row { KeyCode code; int vk; std::vector<int> notDown; };
    const std::vector<Row> rows = {
        {KeyCode::KEY_SPACE, VK_SPACE, {VK_ESCAPE, VK_RETURN}},
        {KeyCode::KEY_A, 'A', {'B'}},
        {KeyCode::KEY_CAPITAL_Z, 'Z', {'A'}},
        {KeyCode::KEY_7, '7', {'8'}},
        {KeyCode::KEY_ENTER, VK_RETURN, {VK_SPACE}},
        {KeyCode::KEY_ESCAPE, VK_ESCAPE, {VK_BACK}},
        {KeyCode::KEY_RIGHT_SHIFT, VK_SHIFT, {VK_LSHIFT, VK_CONTROL}},
        {KeyCode::KEY_RIGHT_SHIFT, VK_RSHIFT, {VK_LSHIFT}},
        {KeyCode::KEY_LEFT_CTRL, VK_CONTROL, {VK_RCONTROL, VK_SHIFT}},
        {KeyCode::KEY_F5, VK_F5, {VK_F6}},
        {KeyCode::KEY_LEFT_ARROW, VK_LEFT, {VK_RIGHT, VK_UP}},
        {KeyCode::KEY_PG_DOWN, VK_NEXT, {VK_PRIOR}},
    };
    Harness h;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.code));
        EXPECT_FALSE(down(row.vk));
        input::keyPress(row.code);
        EXPECT_TRUE(down(row.vk));
        for (int other : row.notDown) EXPECT_FALSE(down(other)) << other;
        input::keyRelease(row.code);
        EXPECT_FALSE(down(row.vk));
    }

    input::pointerButton({10, 10}, 0, true);
    EXPECT_TRUE(down(VK_LBUTTON));
    EXPECT_FALSE(down(VK_RBUTTON));
    input::pointerButton({10, 10}, 0, false);
    EXPECT_FALSE(down(VK_LBUTTON));
}

TEST(Win32Keys, EachHarnessReadsTheInputModuleAgain) {
    platform::windows::setKeyStateQuery(nullptr);   // as a test of the stand-in alone may leave it
    Harness h;
    input::keyPress(KeyCode::KEY_SPACE);
    EXPECT_TRUE(down(VK_SPACE));
}

// Outside the harness textures decode on the worker thread; waitForWorkers covers it, so one
// scheduler pass afterwards delivers.
TEST(WorkerWait, AnAsyncTextureIsReadyForTheNextPassAfterTheWait) {
    const std::string root = std::string(FIXTURES_ROOT) + "/engine/graphics/";
    TextureCache* cache = Director::getInstance()->getTextureCache();
    std::vector<std::string> calls;
    for (const char* file : {"atlas.png", "bar.png", "ball.png"}) {
        std::string name = file;
        cache->addImageAsync(root + name, [&calls, name](Texture2D* t) {
            calls.push_back(name + (t ? " " + std::to_string(t->getPixelsWide()) : " none"));
        });
    }
    ASSERT_TRUE(platform::test::waitForWorkers());
    EXPECT_TRUE(calls.empty()) << "only a scheduler pass delivers";
    Director::getInstance()->getScheduler()->update(0);
    EXPECT_EQ((std::vector<std::string>{"atlas.png 64", "bar.png 200", "ball.png 10"}), calls);
    cache->reset();
}
