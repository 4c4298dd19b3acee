// Scene changes through a fade: which lifecycle calls land in which frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::test::Harness;
namespace input = platform::input;

namespace {

using Log = std::vector<std::string>;

using testutil::LoggingScene;

// Starts each test with scene A already running, scene B ready to enter, and an empty log. The
// touch listener captures this, so a fixture must stay where it was built.
struct FadeFixture {
    Log log;   // before the harness: the scenes log while it tears down
    Harness harness;
    LoggingScene* a = nullptr;
    LoggingScene* b = nullptr;
    int taps = 0;

    FadeFixture() {
        a = LoggingScene::create("A", &log);
        b = LoggingScene::create("B", &log);
        // The tests query both scenes after the director has dropped them, so the fixture holds
        // its own references.
        a->retain();
        b->retain();
        Director::getInstance()->runWithScene(a);
        // The step lets A enter; clearing afterwards keeps its entrance out of the logs the tests
        // compare.
        harness.step();
        log.clear();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++taps;
            // Declining the touch means no later phase of it arrives here, so a tap counts once.
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    }
    // This body runs before the members are destroyed, so the fixture gives up its references
    // while the harness still stands.
    ~FadeFixture() {
        a->release();
        b->release();
    }

    // One frame of dt 0.25: what was logged, and whether a tap got through.
    std::vector<Log> frames(int n) {
        std::vector<Log> out;
        for (int i = 0; i < n; ++i) {
            // Clearing first gives each entry one frame's calls only. It also discards anything
            // logged between the previous step and this call, so copy the log beforehand if that
            // matters.
            log.clear();
            harness.step(0.25f);
            out.push_back(log);
        }
        return out;
    }
};

} // namespace

TEST(TransitionFadeFrames, ReplaceLogsPerFrame) {
    FadeFixture f;
    auto* fade = TransitionFade::create(1, f.b);
    Director::getInstance()->replaceScene(fade);
    std::vector<Log> got;
    std::vector<int> tapsHeard;
    std::vector<std::string> shown;
    // A one-second fade takes six of these frames: the first two leave the elapsed time at 0, and
    // the next four bring it to 0.25, 0.5, 0.75 and 1. The seventh shows that nothing more
    // follows.
    for (int i = 0; i < 7; ++i) {
        f.log.clear();
        f.harness.step(0.25f);
        got.push_back(f.log);
        int before = f.taps;
        // The tap comes after the step, so the one in frame six already meets the finished
        // transition and is heard.
        input::tap({10, 10});
        tapsHeard.push_back(f.taps - before);
        shown.push_back(std::string(f.a->isVisible() ? "A" : "") + (f.b->isVisible() ? "B" : ""));
        // Only the first five frames end with the fade still running; the sixth hands over to B.
        if (i < 5) {
            EXPECT_EQ(Director::getInstance()->getRunningScene(), fade) << "frame " << i + 1;
        }
    }
    EXPECT_EQ(got, (std::vector<Log>{{"A:exitStart", "B:enter"},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {"A:exit", "B:enterDone", "A:cleanup"},
                                     {}}));
    EXPECT_EQ(tapsHeard, (std::vector<int>{0, 0, 0, 0, 0, 1, 1})) << "input is off during the transition";
    // The outgoing scene shows until half-time, the incoming one after.
    EXPECT_EQ(shown[0], "A");
    // Index 3 is frame four, where the elapsed time reaches 0.5.
    EXPECT_EQ(shown[3], "B");
    EXPECT_EQ(Director::getInstance()->getRunningScene(), f.b);
    EXPECT_FALSE(f.a->isRunning());
    EXPECT_TRUE(f.b->isRunning());
}

TEST(TransitionFadeFrames, TheColourLayerFadesInThenOut) {
    FadeFixture f;
    auto* fade = TransitionFade::create(1, f.b, Color3B::RED);
    Director::getInstance()->replaceScene(fade);
    std::vector<int> opacity;
    // Five frames stay inside the fade, which the test does not retain. Each half lasts 0.5
    // seconds, so at 0.25 the opacity is 255 * 0.5 = 127.5, stored as 127.
    for (int i = 0; i < 5; ++i) {
        f.harness.step(0.25f);
        Node* layer = fade->getChildByTag(TransitionFade::FADE_LAYER_TAG);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getColor(), Color3B::RED);
        opacity.push_back(layer->getOpacity());
    }
    // At half-time the fade-in completes and the fade-out has just begun (bytes truncate).
    EXPECT_EQ(opacity, (std::vector<int>{0, 0, 127, 254, 127}));
}

TEST(TransitionFadeFrames, PushKeepsTheOutgoingSceneForThePop) {
    FadeFixture f;
    Director::getInstance()->pushScene(TransitionFade::create(1, f.b));
    // Six frames cover the whole fade, so the front entry is its start and the back entry its end.
    std::vector<Log> got = f.frames(6);
    EXPECT_EQ(got.front(), (Log{"A:exitStart", "B:enter"}));
    EXPECT_EQ(got.back(), (Log{"A:exit", "B:enterDone"})) << "no cleanup after a push";
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2);

    Director::getInstance()->popScene();
    got = f.frames(1);
    // The pop has no transition, so B's departure and A's return share a single frame.
    EXPECT_EQ(got[0], (Log{"B:exitStart", "B:exit", "B:cleanup", "A:enter", "A:enterDone"}));
    // The fade hid A at half-time, so coming back has to undo that.
    EXPECT_TRUE(f.a->isVisible()) << "revealed scene is drawn again";
    EXPECT_EQ(Director::getInstance()->getRunningScene(), f.a);
}

TEST(TransitionFadeFrames, ScenesRunDuringTheTransition) {
    FadeFixture f;
    int aTicks = 0, bTicks = 0;
    f.a->schedule([&](float) { ++aTicks; }, "tick");
    // B is not on stage yet; its ticks can count only once the fade has entered it.
    f.b->schedule([&](float) { ++bTicks; }, "tick");
    Director::getInstance()->replaceScene(TransitionFade::create(1, f.b));
    f.frames(4);
    EXPECT_GT(aTicks, 0);
    EXPECT_GT(bTicks, 0);
}

TEST(TransitionFadeFrames, ReplacingTheTransitionMidwayEntersTheNewScene) {
    FadeFixture f;
    Director::getInstance()->replaceScene(TransitionFade::create(1, f.b));
    // Two frames leave the fade entered but still at its beginning, with both scenes alive under
    // it.
    f.frames(2);
    auto* c = LoggingScene::create("C", &f.log);
    Director::getInstance()->replaceScene(c);
    std::vector<Log> got = f.frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), c);
    EXPECT_TRUE(c->isRunning());
    // A heard exitStart when the fade began, so only its exit remains. B never finished entering
    // and leaves without an exitStart.
    EXPECT_EQ(got[0], (Log{"A:exit", "B:exit", "B:cleanup", "A:cleanup", "C:enter", "C:enterDone"}));
    EXPECT_FALSE(f.b->isRunning()) << "the scene the fade was heading for is dropped";
    // The fade switches input off while it runs; if cutting it short left that in place, C would
    // never get a touch.
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST(TransitionFadeFrames, PopDuringAPushedTransitionRevealsTheSceneBelow) {
    FadeFixture f;
    Director::getInstance()->pushScene(TransitionFade::create(1, f.b));
    f.frames(2);
    Director::getInstance()->popScene();
    std::vector<Log> got = f.frames(1);
    // A goes through exit and enter again because the fade was already taking it off, but gets no
    // cleanup since it stayed on the stack.
    EXPECT_EQ(got[0], (Log{"A:exit", "B:exit", "B:cleanup", "A:enter", "A:enterDone"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), f.a);
    EXPECT_TRUE(f.a->isRunning());
    EXPECT_TRUE(f.a->isVisible());
}

// The fade has just handed over (the incoming scene is pending) when another replace comes in
// the same pass: the incoming scene is dropped, and never hears that its entrance finished.
TEST(TransitionFadeFrames, ReplaceRightAfterTheFadeHandsOverDropsTheIncomingScene) {
    FadeFixture f;
    auto* fade = TransitionFade::create(1, f.b);
    Director::getInstance()->replaceScene(fade);
    f.frames(2);
    auto* c = LoggingScene::create("C", &f.log);
    // The log still holds the last frame's calls, so it is emptied to isolate what the next two
    // calls cause.
    f.log.clear();
    // Ends the fade by hand, outside a step, so that the second replace arrives while B is still
    // pending.
    fade->finish();
    Director::getInstance()->replaceScene(c);
    // A copy, because frames() clears the log before it steps.
    Log dropped = f.log;   // at the call
    std::vector<Log> got = f.frames(1);
    EXPECT_EQ(dropped, (Log{"B:exitStart", "B:exit", "B:cleanup"}));
    // B is absent here: its whole departure was logged at the replace call, before this frame.
    EXPECT_EQ(got[0], (Log{"A:exit", "A:cleanup", "C:enter", "C:enterDone"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), c);
    EXPECT_FALSE(f.b->isRunning());
    EXPECT_TRUE(c->isRunning());
}
