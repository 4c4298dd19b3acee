/*
 * Pins down the order in which the director tells scenes that they enter, exit and are cleaned up.
 * Scenes made by the fixture write their events to one shared log, and frame() runs a single frame
 * and returns what was logged in it. Scene changes are requests that take effect in the next
 * frame, so a test issues them first and then compares that frame's events. Events that a request
 * logs at once have to be read from the log before frame() is called, because it clears the log.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using testutil::LoggingScene;
using Strings = std::vector<std::string>;

namespace {

// Members are destroyed in reverse order, so the harness goes before the log. They are built in
// the order written, so the director is fetched once the harness is up.
class SceneStack : public ::testing::Test {
protected:
    Strings log;   // declared first: the harness tears scenes down and they still write here
    platform::test::Harness h;
    Director* director = Director::getInstance();
    LoggingScene* scene(const std::string& name) { return LoggingScene::create(name, &log); }
    // Clearing first limits the result to this frame, and swapping the events out leaves the log
    // empty, so a test can check right afterwards that a request logged nothing.
    Strings frame() {
        log.clear();
        h.step();
        Strings got;
        got.swap(log);
        return got;
    }
};

TEST_F(SceneStack, RunWithSceneEntersAtTheFirstFrame) {
    auto* a = scene("a");
    director->runWithScene(a);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(frame(), (Strings{"a:enter", "a:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), a);
}

// A pushed-over scene exits without cleanup, because it is still on the stack and will enter
// again. A popped scene does not come back, so it gets cleanup as well.
TEST_F(SceneStack, PushKeepsTheLowerSceneAndPopReentersIt) {
    auto* a = scene("a");
    director->runWithScene(a);
    frame();
    director->pushScene(scene("b"));
    EXPECT_TRUE(log.empty());   // deferred to the frame
    EXPECT_EQ(frame(), (Strings{"a:exitStart", "a:exit", "b:enter", "b:enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 2);
    director->popScene();
    EXPECT_EQ(frame(), (Strings{"b:exitStart", "b:exit", "b:cleanup", "a:enter", "a:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), a);
}

// The old scene leaves the stack, hence its cleanup and a count of 1, where a push would make it
// 2.
TEST_F(SceneStack, ReplaceCleansTheOldScene) {
    director->runWithScene(scene("a"));
    frame();
    director->replaceScene(scene("b"));
    EXPECT_EQ(frame(), (Strings{"a:exitStart", "a:exit", "a:cleanup", "b:enter", "b:enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 1);
}

// The replace acts on the top of the stack, which is already b although b has not entered. The
// stack goes from a, b to a, c, so a is still below and the count is 2.
TEST_F(SceneStack, ReplaceOverAPendingChangeDiscardsThePendingScene) {
    director->runWithScene(scene("a"));
    frame();
    director->pushScene(scene("b"));
    director->replaceScene(scene("c"));
    EXPECT_EQ(log, (Strings{"b:cleanup"}));   // never entered: cleanup only
    // a stays on the stack under c, so it is left as a push leaves it: exited, not cleaned up
    EXPECT_EQ(frame(), (Strings{"a:exitStart", "a:exit", "c:enter", "c:enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 2);
}

// Cleanup would remove the "tick" timer, so a tick after the return to a shows that a was exited
// only. The frames after the pop give the timer time to fire again; the check does not depend on
// an exact count.
TEST_F(SceneStack, SceneLeftOnTheStackByAPushTurnedReplaceKeepsItsSchedules) {
    auto* a = scene("a");
    director->runWithScene(a);
    frame();
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    director->pushScene(scene("b"));
    director->replaceScene(scene("c"));
    frame();
    director->popScene();
    frame();
    frame();
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_GT(ticks, 0);
}

// The second call names the scene that is already waiting, so the frame shows one ordinary
// replacement, with b entering once.
TEST_F(SceneStack, ReplacingWithThePendingSceneDoesNothing) {
    director->runWithScene(scene("a"));
    frame();
    auto* b = scene("b");
    director->replaceScene(b);
    director->replaceScene(b);
    EXPECT_EQ(frame(), (Strings{"a:exitStart", "a:exit", "a:cleanup", "b:enter", "b:enterDone"}));
}

TEST_F(SceneStack, ReplaceOnAnEmptyStackRuns) {
    director->replaceScene(scene("a"));
    EXPECT_EQ(frame(), (Strings{"a:enter", "a:enterDone"}));
}

// The timer needs one pass to start and fires in the next. In that second frame the scheduler runs
// before the scene switch, so the request made by the callback is carried out in the same frame.
TEST_F(SceneStack, ChangeRequestedDuringTheSchedulerPassLandsInThatFrame) {
    auto* a = scene("a");
    director->runWithScene(a);
    frame();
    a->scheduleOnce([this](float) { director->replaceScene(scene("b")); }, 0, "swap");
    frame();   // starts the timer
    Strings got = frame();
    EXPECT_EQ(got, (Strings{"a:exitStart", "a:exit", "a:cleanup", "b:enter", "b:enterDone"}));
}

// The middle scene b has already exited, so it is cleaned up at the call. The running scene c must
// still exit, which waits for the frame, and a enters only after c is gone.
TEST_F(SceneStack, PopToRootCleansTheLevelsAboveAndReentersTheRoot) {
    director->runWithScene(scene("a"));
    frame();
    director->pushScene(scene("b"));
    frame();
    director->pushScene(scene("c"));
    frame();
    director->popToRootScene();
    EXPECT_EQ(log, (Strings{"b:cleanup"}));   // neither running nor coming back
    EXPECT_EQ(frame(), (Strings{"c:exitStart", "c:exit", "c:cleanup", "a:enter", "a:enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 1);
}

// The timer starts in the first frame and fires in the second, so one run shows that it was
// neither removed nor restarted by the call.
TEST_F(SceneStack, PopToRootOnTheRootChangesNothing) {
    auto* a = scene("a");
    director->runWithScene(a);
    frame();
    int runs = 0;
    a->schedule([&](float) { ++runs; }, "k");
    director->popToRootScene();
    EXPECT_TRUE(frame().empty());
    frame();
    EXPECT_TRUE(a->isScheduled("k"));
    EXPECT_EQ(runs, 1);
}

// Popping a scene pushed in the same frame reveals the running scene: nothing to switch, and
// the running scene keeps its schedules.
TEST_F(SceneStack, PopOfAPendingPushLeavesTheRunningSceneAlone) {
    auto* a = scene("a");
    director->runWithScene(a);
    frame();
    a->schedule([](float) {}, "k");
    director->pushScene(scene("b"));
    director->popScene();
    // The frame holds no events because a neither exits nor enters. Anything logged by the push
    // and the pop themselves was cleared when the frame began.
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(a->isScheduled("k"));
}

// With nothing below to reveal, the pop ends the director, but only from the next frame. Until
// then the running scene is intact; afterwards it has been exited and cleaned up and there is
// none.
TEST_F(SceneStack, PopOfTheLastSceneEndsTheDirector) {
    director->runWithScene(scene("a"));
    frame();
    director->popScene();
    EXPECT_TRUE(platform::Log::contains("popScene on the last scene"));
    EXPECT_FALSE(director->isPurged());   // carried out at the start of the next frame
    EXPECT_EQ(frame(), (Strings{"a:exitStart", "a:exit", "a:cleanup"}));
    EXPECT_TRUE(director->isPurged());
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

// The timer never reaches a firing pass, since the purge comes at the start of the next frame. The
// scheduler and dispatcher pointers must stay usable after it, so that late unregistering by game
// objects does no harm.
TEST_F(SceneStack, EndPurgesSchedulesActionsAndListeners) {
    director->runWithScene(scene("a"));
    frame();
    int owner = 0, runs = 0;
    director->getScheduler()->schedule([&](float) { ++runs; }, &owner, 0, false, "k");
    director->end();
    frame();
    EXPECT_FALSE(director->getScheduler()->isScheduled("k", &owner));
    // calls after the purge are accepted and harmless
    director->getScheduler()->unschedule("k", &owner);
    director->getEventDispatcher()->removeEventListenersForTarget(nullptr);
    EXPECT_EQ(runs, 0);
}

} // namespace
