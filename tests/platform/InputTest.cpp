// The input module: the desktop pointer as touch 0 inside the letterbox, keys, focus, reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;
namespace input = platform::input;

namespace {

using Log = std::vector<std::string>;

// %g drops trailing zeros, so a whole coordinate prints without a decimal part and the expected
// logs can be typed by hand: Vec2(100, 50) becomes "(100,50)". Two such numbers with their
// punctuation stay well below 64 characters.
std::string at(Vec2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
    return buf;
}

// Frame 2732x1600 for a 1366x768 design: scale 2, bars of 32 pixels above and below.
HarnessOptions letterboxed() {
    // The width would allow 2732 / 1366 = 2 and the height 1600 / 768 = 2.08. The smaller scale
    // wins, so the picture takes 2732x1536 and the 64 pixels left over are split between the two
    // bars.
    HarnessOptions o;
    o.frameSize = Size(2732, 1600);
    o.designSize = Size(1366, 768);
    return o;
}

// Runs a scene under a harness and writes touch, mouse and key events into one log, so a test can
// compare their order across devices. The handlers capture this, so a fixture must stay at the
// address where it was built. The harness is declared first: it is up before the listeners
// register and goes down after the log.
struct InputFixture {
    Harness harness;
    Log log;
    explicit InputFixture(const HarnessOptions& options = HarnessOptions()) : harness(options) {
        Director::getInstance()->runWithScene(Scene::create());
        harness.step();
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        auto* touches = EventListenerTouchOneByOne::create();
        // Returning true claims the touch. A one-by-one listener that returns false gets no moved
        // or ended calls for that touch.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            log.push_back("touch began id=" + std::to_string(t->getID()) + " " + at(t->getLocation()));
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { log.push_back("touch moved " + at(t->getLocation())); };
        touches->onTouchEnded = [this](Touch* t, Event*) { log.push_back("touch ended " + at(t->getLocation())); };
        dispatcher->addEventListenerWithFixedPriority(touches, -1);
        auto* mouse = EventListenerMouse::create();
        // Builds the handler for one kind of mouse event. The inner lambda copies this and the
        // literal's pointer, so it does not depend on entry once the constructor has returned. The
        // button reads -1 on a move with nothing held.
        auto entry = [this](const char* what) {
            return [this, what](EventMouse* e) {
                log.push_back(std::string("mouse ") + what + " b=" + std::to_string(e->getMouseButton()) + " " +
                              at(Vec2(e->getCursorX(), e->getCursorY())));
            };
        };
        mouse->onMouseDown = entry("down");
        mouse->onMouseUp = entry("up");
        mouse->onMouseMove = entry("move");
        mouse->onMouseScroll = [this](EventMouse* e) { log.push_back("mouse scroll y=" + at(Vec2(0, e->getScrollY()))); };
        dispatcher->addEventListenerWithFixedPriority(mouse, -1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event*) {
            log.push_back("pressed " + std::to_string(static_cast<int>(k)));
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode k, Event*) {
            log.push_back("released " + std::to_string(static_cast<int>(k)));
        };
        dispatcher->addEventListenerWithFixedPriority(keys, -1);
    }
};

// Keeps the order of the two life-cycle calls, so a repeated or missing one shows up as a
// different list.
class RecordingApp : public Application {
public:
    Log calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

} // namespace

TEST(PointerInput, MouseToTouchInsideAndOutsideTheLetterbox) {
    struct Script {
        const char* name;
        std::function<void()> run;
        Log expected;
    };
    // Each expected list is the complete log, so an extra event fails a script just as a missing
    // one does.
    const std::vector<Script> scripts = {
        {"left button inside: touch first, then the mouse event", [] {
             // Raw mouse positions are window pixels counted from the top left. Here x is 200 / 2
             // = 100 and y is (1600 - 1468 - 32) / 2 = 50, counted up from the bottom of the
             // picture.
             input::mouseMove(200, 1468);
             input::mouseButton(0, true);
             input::mouseMove(400, 1268);
             input::mouseButton(0, false);
         },
         {"mouse move b=-1 (100,50)", "touch began id=0 (100,50)", "mouse down b=0 (100,50)",
          "touch moved (200,150)", "mouse move b=0 (200,150)", "touch ended (200,150)", "mouse up b=0 (200,150)"}},
        {"left button in the bar: mouse events only", [] {
             // Row 10 lies in the top bar: (1600 - 10 - 32) / 2 = 779, above the design height of
             // 768. The press therefore starts no touch, while the mouse events still report the
             // outside position.
             input::mouseMove(500, 10);
             input::mouseButton(0, true);
             input::mouseMove(600, 12);
             input::mouseButton(0, false);
         },
         {"mouse move b=-1 (250,779)", "mouse down b=0 (250,779)", "mouse move b=0 (300,778)",
          "mouse up b=0 (300,778)"}},
        {"a drag that leaves the viewport stays a touch", [] {
             // Where the press lands decides whether there is a touch. Row 1590 is in the bottom
             // bar and gives (1600 - 1590 - 32) / 2 = -11, yet the move and the end still reach
             // the touch.
             input::mouseMove(200, 1468);
             input::mouseButton(0, true);
             input::mouseMove(200, 1590);
             input::mouseButton(0, false);
         },
         {"mouse move b=-1 (100,50)", "touch began id=0 (100,50)", "mouse down b=0 (100,50)",
          "touch moved (100,-11)", "mouse move b=0 (100,-11)", "touch ended (100,-11)", "mouse up b=0 (100,-11)"}},
        {"right button and wheel: mouse events only", [] {
             input::mouseMove(200, 1468);
             input::mouseButton(1, true);
             input::mouseButton(1, false);
             // The raw wheel value arrives with its sign turned, 2 as -2, whereas the design-point
             // wheel call in the next script delivers 3 as 3.
             input::mouseWheel(2);
         },
         {"mouse move b=-1 (100,50)", "mouse down b=1 (100,50)", "mouse up b=1 (100,50)", "mouse scroll y=(0,-2)"}},
        {"design-point conveniences take the same path", [] {
             // These points are design coordinates already. The button call brings its own
             // position, so no separate mouse move is logged before it.
             input::pointerButton({100, 50}, 0, true);
             input::pointerButton({100, 50}, 0, false);
             input::wheel({100, 50}, 3);
         },
         {"touch began id=0 (100,50)", "mouse down b=0 (100,50)", "touch ended (100,50)", "mouse up b=0 (100,50)",
          "mouse scroll y=(0,3)"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // A fresh fixture for each script keeps a held button or an old cursor position from
        // reaching the next one.
        InputFixture f(letterboxed());
        s.run();
        EXPECT_EQ(f.log, s.expected);
    }
}

TEST(PointerInput, MouseLocationReadsTopLeftAndDeltaFollowsTheCursor) {
    InputFixture f(letterboxed());
    std::vector<Vec2> seen;
    auto* mouse = EventListenerMouse::create();
    // Each move overwrites the list, so the check sees the last move alone.
    mouse->onMouseMove = [&seen](EventMouse* e) { seen = {e->getLocationInView(), e->getLocation(), e->getDelta()}; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(mouse, 1);
    input::pointerMove({100, 50});
    // With a design height of 768, y 70 reads as 698 and the earlier 50 as 718, which makes the
    // delta (110 - 100, 698 - 718) = (10, -20).
    input::pointerMove({110, 70});
    // getLocation goes through convertToGL: top-left, so the delta's y is flipped too.
    EXPECT_EQ(seen, (std::vector<Vec2>{{110, 70}, {110, 698}, {10, -20}}));
}

TEST(KeyInput, RepeatsAreDroppedAndStateIsKept) {
    InputFixture f;
    using K = EventKeyboard::KeyCode;
    input::keyPress(K::KEY_A);
    input::keyPress(K::KEY_A);   // the OS repeating a held key
    EXPECT_TRUE(input::isKeyDown(K::KEY_A));
    input::keyRelease(K::KEY_A);
    EXPECT_FALSE(input::isKeyDown(K::KEY_A));
    input::keyRelease(K::KEY_ESCAPE);   // a release alone still reaches the game
    input::keyTap(K::KEY_ENTER);
    EXPECT_EQ(f.log, (Log{"pressed 124", "released 124", "released 6", "pressed 164", "released 164"}));
}

TEST(FocusInput, BackgroundAndForegroundStrictlyAlternate) {
    InputFixture f;
    // Nothing hands this object to the input module: constructing it is enough for it to receive
    // the calls.
    RecordingApp app;
    // Losing focus sends the background call. The second loss and the minimising after it find the
    // game already in the background and add nothing.
    input::focus(false);
    input::focus(false);
    input::minimized(true);
    input::focus(true);    // still minimised
    // Focus came back while the window was minimised, so the foreground call waits until both
    // conditions hold, which is here.
    input::minimized(false);
    input::minimized(true);
    input::minimized(false);
    EXPECT_EQ(app.calls, (Log{"background", "foreground", "background", "foreground"}));
    EXPECT_FALSE(input::inBackground());
}

TEST(WindowInput, CloseRequestAsksTheViewToClose) {
    InputFixture f;
    // The request just raises the view's close flag, which the test can read without the program
    // ending.
    input::closeRequested();
    EXPECT_TRUE(Director::getInstance()->getOpenGLView()->windowShouldClose());
}

TEST(InputReset, NothingCarriesOverToTheNextHarness) {
    {
        // The first fixture ends with a key, a touch and a button still down and the focus lost.
        // Leaving the block destroys its harness, which has to clear all four.
        InputFixture f;
        input::keyPress(EventKeyboard::KeyCode::KEY_A);
        input::touchBegan(5, {10, 10});
        input::mouseButton(0, true);
        input::focus(false);
    }
    InputFixture f;
    EXPECT_FALSE(input::isKeyDown(EventKeyboard::KeyCode::KEY_A));
    EXPECT_FALSE(input::inBackground());
    // The platform's touch number 6 becomes engine id 0, which shows that the slot taken by touch
    // 5 was given back.
    input::touchBegan(6, {10, 10});
    input::mouseButton(0, false);   // the old press is forgotten: nothing to release
    EXPECT_EQ(f.log, (Log{"touch began id=0 (10,10)"}));
}
