/*
 * Checks a queue that carries functions from other threads, or from the main thread itself, into
 * the main thread's frames. In the fixture tests, recorders are pushed, the harness is stepped by
 * one frame, and the list ran then shows what was run, in which order and on which thread. The
 * queue is emptied by a timer of the director, so a scene must be running and one frame must have
 * passed before a push can be expected to run in the next step. The tests outside the fixture
 * build two harnesses in a row to see the queue survive a director restart.
 */
#include "framework/services/MainThreadFunc.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "testing/Harness.h"

using cocos2d::MainThreadFunc;

namespace {

// The director only runs frames once a scene is running.
void runScene() { cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create()); }

struct Ran {
    std::string what;
    std::thread::id thread;
};

class MainThreadFuncTest : public ::testing::Test {
protected:
    void SetUp() override {
        runScene();
        harness.step();   // a new timer only starts on its first frame
    }
    // Declared before queue, so the harness is already up when shared() is called for the test.
    platform::test::Harness harness;
    MainThreadFunc& queue = MainThreadFunc::shared();
    std::vector<Ran> ran;   // written on the main thread only

    // The thread id is taken when the returned function runs, not when it is built, so it shows
    // where the queue ran it.
    std::function<void()> record(const std::string& what) {
        return [this, what] { ran.push_back({what, std::this_thread::get_id()}); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : ran) out.push_back(r.what);
        return out;
    }
};

TEST_F(MainThreadFuncTest, WorkersPushesRunOnTheMainThreadInTheirOrder) {
    auto worker = [this](const std::string& prefix) {
        for (int i = 0; i < 3; ++i) queue.push(record(prefix + std::to_string(i)));
    };
    std::thread a(worker, "a");
    std::thread b(worker, "b");
    a.join();
    b.join();
    // Both workers have finished, so all six functions are pushed; none may run before a frame
    // does.
    EXPECT_TRUE(ran.empty());

    harness.step();
    ASSERT_EQ(ran.size(), 6u);
    // How the two workers interleave is not fixed, so only the order within each worker is
    // compared.
    std::vector<std::string> fromA, fromB;
    for (const auto& r : ran) {
        EXPECT_EQ(r.thread, std::this_thread::get_id()) << r.what;
        (r.what[0] == 'a' ? fromA : fromB).push_back(r.what);
    }
    EXPECT_EQ(fromA, (std::vector<std::string>{"a0", "a1", "a2"}));
    EXPECT_EQ(fromB, (std::vector<std::string>{"b0", "b1", "b2"}));

    harness.step();
    EXPECT_EQ(ran.size(), 6u);   // each function runs once
}

TEST_F(MainThreadFuncTest, PushFromAQueuedFunctionRunsInTheSamePass) {
    queue.push([this] {
        record("first")();
        queue.push(record("follow-up"));
    });
    queue.push(record("second"));
    harness.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "follow-up"}));
    harness.step();
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(MainThreadFuncTest, WorkerPushDuringAPassWaitsForTheNextFrame) {
    std::thread worker;
    // The thread starts inside the pass and is joined after the step. Its push must wait for the
    // next frame whether it lands before or after the pass ends, so timing does not change the
    // result.
    queue.push([&] { worker = std::thread([&] { queue.push(record("late")); }); });
    harness.step();
    worker.join();
    EXPECT_TRUE(ran.empty());
    harness.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"late"}));
}

TEST_F(MainThreadFuncTest, MainThreadPushOutsideAPassRunsNextFrame) {
    queue.push(record("main"));
    EXPECT_TRUE(ran.empty());
    harness.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"main"}));
}

TEST_F(MainThreadFuncTest, EmptyFunctionIsRefused) {
    queue.push(std::function<void()>());
    queue.push(record("after"));
    harness.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"after"}));
}

TEST(MainThreadFuncRestart, KeepsRunningAfterDirectorRestart) {
    bool ran = false;
    {
        platform::test::Harness first;
        runScene();
        MainThreadFunc::shared();
        first.step();
    }
    platform::test::Harness second;
    runScene();
    MainThreadFunc::shared().push([&] { ran = true; });
    // The first step only starts the new timer; the second one runs the function.
    second.steps(2);
    EXPECT_TRUE(ran);
}

} // namespace

namespace {

// Workers reach the queue through shared() too; that must not touch the scheduler from their
// thread, even when the queue's timer is gone after a director restart.
TEST(MainThreadFuncWorkers, SharedFromAWorkerLeavesTheSchedulerAlone) {
    bool ran = false;
    {
        platform::test::Harness first;
        runScene();
        MainThreadFunc::shared();
        first.step();
    }
    platform::test::Harness second;
    runScene();
    std::thread worker([&] { MainThreadFunc::shared().push([&] { ran = true; }); });
    worker.join();
    MainThreadFunc::shared();   // the main thread puts the timer back
    second.steps(2);
    EXPECT_TRUE(ran);
}

} // namespace
