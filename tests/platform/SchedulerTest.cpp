/*
 * Drives the scheduler pass by pass and checks what fires, when and in what order. Many tests call
 * update() directly with a fixed step; the others run whole frames through the harness, so the
 * director, scenes and actions take part. One rule runs through the expected counts: a timer's
 * first pass only starts it, so it can fire from its second pass on, while per-frame updates and
 * actions have no such start pass. Targets are identified by address, which is why plain local
 * integers serve as owners.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// The time is compared with a tolerance because it is a sum of float steps; the pass number must
// match exactly.
struct Firing {
    int frame;
    float dt;
    bool operator==(const Firing& o) const { return frame == o.frame && std::abs(dt - o.dt) < 1e-4f; }
};
// Lets a failed comparison print readable pairs.
std::ostream& operator<<(std::ostream& os, const Firing& f) { return os << "{" << f.frame << ", " << f.dt << "}"; }

// One timer setup and the firings it must give. repeat counts the runs after the first, so 0 means
// one run and 2 means three. A delay takes the place of the interval for the first firing only.
struct TimerCase {
    const char* title;
    float interval;
    unsigned int repeat;
    float delay;
    float timeScale;
    std::vector<Firing> expected;   // over 8 passes of dt 0.25
};

// The test library finds this by argument lookup, so it has to stay in the namespace of TimerCase.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.title; }

class KeyedTimers : public ::testing::TestWithParam<TimerCase> {};

// The callback captures frame by reference, and the loop below uses that same variable as its
// counter, so each firing records the number of the pass it ran in.
TEST_P(KeyedTimers, FireOnTheRightPassesWithTheTimeSinceTheLastRun) {
    platform::test::Harness h;
    const auto& c = GetParam();
    Scheduler* s = Director::getInstance()->getScheduler();
    s->setTimeScale(c.timeScale);
    int frame = 0;
    std::vector<Firing> got;
    int owner = 0;
    s->schedule([&](float dt) { got.push_back({frame, dt}); }, &owner, c.interval, c.repeat, c.delay, false, "k");
    for (frame = 1; frame <= 8; ++frame) s->update(0.25f);
    EXPECT_EQ(got, c.expected);
}

// With interval 1, pass 1 starts the timer and passes 2 to 5 add 4 * 0.25, so it fires in pass 5;
// the next would be pass 9, beyond the eight. With interval 0.6 it fires at 0.75 in pass 4 and
// drops the extra 0.15, so pass 7 is next; carrying it over would give pass 6. The titles become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyedTimers,
    ::testing::Values(
        // the first pass only starts a timer
        TimerCase{"interval_0", 0, CC_REPEAT_FOREVER, 0, 1,
                  {{2, .25f}, {3, .25f}, {4, .25f}, {5, .25f}, {6, .25f}, {7, .25f}, {8, .25f}}},
        TimerCase{"interval_1", 1, CC_REPEAT_FOREVER, 0, 1, {{5, 1.0f}}},
        TimerCase{"interval_1_delay_0_5", 1, CC_REPEAT_FOREVER, 0.5f, 1, {{3, 0.5f}, {7, 1.0f}}},
        TimerCase{"repeat_0", 0, 0, 0, 1, {{2, .25f}}},
        TimerCase{"repeat_2", 0.5f, 2, 0, 1, {{3, 0.5f}, {5, 0.5f}, {7, 0.5f}}},
        TimerCase{"time_scale_2", 1, CC_REPEAT_FOREVER, 0, 2, {{3, 1.0f}, {5, 1.0f}, {7, 1.0f}}},
        TimerCase{"overshoot_dropped", 0.6f, CC_REPEAT_FOREVER, 0, 1, {{4, 0.75f}, {7, 0.75f}}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.title); });

TEST(Scheduler, PausedTargetIsSkippedAndKeepsItsState) {
    platform::test::Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    int owner = 0, runs = 0;
    s->schedule([&](float) { ++runs; }, &owner, 0, true, "k");
    for (int i = 0; i < 3; ++i) s->update(0.25f);
    EXPECT_EQ(runs, 0);
    // The three paused passes did not even start the timer. Of the next three, one starts it and
    // two fire, hence 2 runs.
    s->resumeTarget(&owner);
    for (int i = 0; i < 3; ++i) s->update(0.25f);
    EXPECT_EQ(runs, 2);
    // a second schedule with another paused flag does not change the target's state
    s->schedule([&](float) {}, &owner, 0, true, "other");
    EXPECT_FALSE(s->isTargetPaused(&owner));
}

// The callback removes its own timer and then goes on using its captures, so the scheduler must
// keep the function alive until it returns. Pass 1 starts the first timer and pass 2 fires it and
// adds the second; pass 3 starts that one, and passes 4 and 5 fire it.
TEST(Scheduler, UnschedulingInsideTheCallbackAndReschedulingTheSameKey) {
    platform::test::Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    int owner = 0, first = 0, second = 0;
    s->schedule(
        [&](float) {
            ++first;
            s->unscheduleAllForTarget(&owner);
            EXPECT_FALSE(s->isScheduled("step", &owner));
            s->schedule([&](float) { ++second; }, &owner, 0, false, "step");
        },
        &owner, 0, false, "step");
    for (int i = 0; i < 5; ++i) s->update(0.25f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);   // fresh timer: started on the pass after, then fires
}

// The second call finds the key in use, logs it and moves the interval from 0 to 10. Five passes
// make up only about one second, so nothing fires; at the old interval the timer would have run in
// passes 2 to 5.
TEST(Scheduler, SchedulingAnExistingKeyAgainOnlyChangesTheInterval) {
    platform::test::Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    int owner = 0, a = 0, b = 0;
    s->schedule([&](float) { ++a; }, &owner, 0, false, "k");
    s->schedule([&](float) { ++b; }, &owner, 10, false, "k");
    for (int i = 0; i < 5; ++i) s->update(0.25f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(platform::Log::contains("already scheduled"));
}

TEST(Scheduler, UpdatesRunByPriorityBeforeTimersAndFunctionsLast) {
    platform::test::Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    std::vector<std::string> order;
    int t1 = 0, t2 = 0, t3 = 0;
    // scheduleUpdate accepts a type that merely has an update(float) member, so no engine base
    // class is needed.
    struct U { std::vector<std::string>* o; std::string n; void update(float) { o->push_back(n); } };
    U positive{&order, "u+5"}, zero{&order, "u0"}, negative{&order, "u-5"};
    // Equal priorities keep the order they were scheduled in, whatever their addresses.
    U zeroB{&order, "u0b"}, zeroA{&order, "u0a"}, positiveB{&order, "u+5b"};
    s->scheduleUpdate(&positive, 5, false);
    s->scheduleUpdate(&zero, 0, false);
    s->scheduleUpdate(&negative, -5, false);
    s->scheduleUpdate(&zeroB, 0, false);
    s->scheduleUpdate(&positiveB, 5, false);
    s->scheduleUpdate(&zeroA, 0, false);
    s->schedule([&](float) { order.push_back("timer2"); }, &t2, 0, false, "k");
    s->schedule([&](float) { order.push_back("timer1"); }, &t1, 0, false, "k");
    s->update(0.1f);   // starts the timers
    order.clear();
    // The inner function is queued while the queue is being run. It must wait for the next update,
    // or a function that keeps queueing itself would hold up the frame forever.
    s->performFunctionInCocosThread([&] {
        order.push_back("func");
        s->performFunctionInCocosThread([&] { order.push_back("func-next"); });
    });
    // Added before the pass below, which therefore only starts it; that is why "late" is missing
    // from the expected order.
    s->schedule([&](float) { order.push_back("late"); }, &t3, 0, false, "k");
    s->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"u-5", "u0", "u0b", "u0a", "u+5", "u+5b", "timer2", "timer1", "func"}));
    order.clear();
    s->update(0.1f);
    EXPECT_EQ(order.back(), "func-next");
    // The scheduler still refers to these objects by address, and as locals declared after the
    // harness they are destroyed before it, so they are taken out first.
    s->unscheduleUpdate(&positive);
    s->unscheduleUpdate(&zero);
    s->unscheduleUpdate(&negative);
    s->unscheduleUpdate(&zeroA);
    s->unscheduleUpdate(&zeroB);
    s->unscheduleUpdate(&positiveB);
}

// A timer scheduled from inside a pass gets its start pass in the next one, also when its
// target already has timers further down the list, and also from an update callback.
TEST(Scheduler, TimersAddedDuringAPassStartOnTheNextPass) {
    platform::test::Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    int a = 0, b = 0, pass = 0;
    std::vector<int> fromTimer, fromUpdate;
    // The timers with interval 100 do not fire within five passes of 0.25. They give each target a
    // place in the list.
    s->schedule([](float) {}, &b, 100, false, "keep");   // b is registered after a's timer below
    s->schedule([](float) {}, &a, 100, false, "first");
    // re-register a ahead of b: a's timers come first in the pass
    s->unscheduleAllForTarget(&b);
    s->schedule([](float) {}, &b, 100, false, "keep");
    // In pass 2 this fires and adds a timer to b, which the same pass has yet to visit. Starting
    // it there would make it fire in pass 3 instead of 4.
    s->schedule(
        [&](float) { s->schedule([&](float) { fromTimer.push_back(pass); }, &b, 0, 0, 0, false, "late"); }, &a, 0, 0,
        0, false, "once");
    // Clears its function after one call, so the timer is scheduled from the first pass only.
    struct U {
        std::function<void()> fn;
        void update(float) {
            if (fn) fn();
            fn = nullptr;
        }
    } u;
    u.fn = [&] { s->schedule([&](float) { fromUpdate.push_back(pass); }, &b, 0, 0, 0, false, "fromUpdate"); };
    s->scheduleUpdate(&u, 0, false);
    for (pass = 1; pass <= 5; ++pass) s->update(0.25f);
    s->unscheduleUpdate(&u);
    EXPECT_EQ(fromUpdate, std::vector<int>{3});   // added in pass 1, started in 2
    EXPECT_EQ(fromTimer, std::vector<int>{4});    // added in pass 2, started in 3
}

// Handing a function over is the one scheduler call here made from another thread. The worker is
// joined before the counter is read, so a zero means that the function waits for a frame and was
// not run by the caller.
TEST(Scheduler, HandOverFromAnotherThreadRunsAtTheNextFrame) {
    platform::test::Harness h;
    Director::getInstance()->runWithScene(Scene::create());
    int runs = 0;
    std::thread worker([&] {
        Director::getInstance()->getScheduler()->performFunctionInCocosThread([&] { ++runs; });
    });
    worker.join();
    EXPECT_EQ(runs, 0);
    h.step();
    EXPECT_EQ(runs, 1);
}

// The node joins a scene that is already running, so its timer is active from the start: one step
// to start and one to fire. The stop keeps the timer in its started state, so the first step after
// the restart fires without a new start pass.
TEST(Scheduler, NothingRunsWhileTheAnimationIsStopped) {
    platform::test::Harness h;
    auto* director = Director::getInstance();
    director->runWithScene(Scene::create());
    h.step();
    auto* node = Node::create();
    director->getRunningScene()->addChild(node);
    int runs = 0;
    node->schedule([&](float) { ++runs; }, "k");
    h.steps(2);
    EXPECT_EQ(runs, 1);
    director->stopAnimation();
    h.steps(5);
    EXPECT_EQ(runs, 1);
    director->startAnimation();
    h.step();
    EXPECT_EQ(runs, 2);
}

TEST(Scheduler, DirectorTimeScaleScalesNodeUpdates) {
    platform::test::Harness h;
    auto* director = Director::getInstance();
    director->runWithScene(Scene::create());
    h.step();
    // Sums the time it is given, so the scaled steps can be checked as one total.
    struct Acc : Node { float total = 0; void update(float dt) override { total += dt; } };
    auto* acc = new Acc();
    acc->autorelease();
    director->getRunningScene()->addChild(acc);
    acc->scheduleUpdate();
    director->getScheduler()->setTimeScale(3);
    h.steps(2, 0.5f);
    // Two steps of 0.5 at scale 3 give 3.0. Both steps count, since a per-frame update has no
    // start pass.
    EXPECT_FLOAT_EQ(acc->total, 3.0f);
}

} // namespace

namespace {
// Logs its number at every step and never ends.
class StepLogger : public Action {
public:
    static StepLogger* create(int number, std::vector<int>* log) {
        auto* a = new StepLogger();
        a->_number = number;
        a->_log = log;
        // The first reference goes to the pool, so whoever keeps the action beyond the next drain
        // has to hold one of its own.
        a->autorelease();
        return a;
    }
    StepLogger* clone() const override { return create(_number, _log); }
    StepLogger* reverse() const override { return clone(); }
    bool isDone() const override { return false; }
    void step(float) override { _log->push_back(_number); }

private:
    int _number = 0;
    std::vector<int>* _log = nullptr;
};
} // namespace

// Most targets dropped between two frames (a battle clearing its bullets): what stays keeps
// running in registration order, newcomers come after it, and nothing removed runs again.
TEST(Scheduler, TargetsRemovedBetweenFramesLeaveTheRestInOrder) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    constexpr int kCount = 120;
    std::vector<int> timers, steps;
    std::vector<Node*> nodes;
    for (int i = 0; i < kCount; ++i) {
        auto* node = Node::create();
        scene->addChild(node);
        // The index is captured by value because the loop variable is gone when the timer fires;
        // the vector is shared by reference.
        node->schedule([i, &timers](float) { timers.push_back(i); }, "tick");
        node->runAction(StepLogger::create(i, &steps));
        nodes.push_back(node);
    }
    h.step();   // timers start, actions step once
    std::vector<int> kept;
    for (int i = 0; i < kCount; ++i) {
        // Keeps 1, 5, 9 up to 117, which is 30 of the 120, so removals fall before, between and
        // after the survivors. The scene held the lasting reference to a removed node, so its
        // entry in nodes must not be used after this loop.
        if (i % 4 == 1) kept.push_back(i);
        else nodes[i]->removeFromParent();   // unscheduled, actions stopped, node gone
    }
    auto* late = Node::create();
    scene->addChild(late);
    late->runAction(StepLogger::create(1000, &steps));
    late->schedule([&timers](float) { timers.push_back(1000); }, "tick");
    // Cleared after the removals and the late additions, so the vectors hold what the next frame
    // alone produces.
    timers.clear();
    steps.clear();
    h.step();
    std::vector<int> keptThenLate = kept;
    keptThenLate.push_back(1000);
    EXPECT_EQ(steps, keptThenLate);   // the late action steps from this pass on
    EXPECT_EQ(timers, kept);          // the late timer's first pass only starts it
    timers.clear();
    h.step();
    EXPECT_EQ(timers, keptThenLate);
}

// A node that goes takes its timers with it, whichever way they were registered.
TEST(Scheduler, NodeThatGoesTakesItsTimersWithIt) {
    struct Row {
        const char* title;
        std::function<void(Scheduler*, Node*, const ccSchedulerFunc&)> add;
    };
    // Both rows register the same node under key "k". The second passes it as a plain pointer,
    // which hides from the scheduler call that the target is a node; destroying the node must
    // still remove that timer.
    const Row rows[] = {
        // Off the scene a node's timers start paused.
        {"as_node",
         [](Scheduler*, Node* n, const ccSchedulerFunc& f) {
             n->schedule(f, "k");
             n->resume();
         }},
        {"as_pointer",
         [](Scheduler* s, Node* n, const ccSchedulerFunc& f) { s->schedule(f, static_cast<void*>(n), 0, false, "k"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // A new harness for each row, so the second does not inherit the first one's timers.
        platform::test::Harness h;
        Scheduler* s = Director::getInstance()->getScheduler();
        int runs = 0;
        Node* node = Node::create();
        node->retain();
        // Takes the pool's reference away now and leaves the one from retain(). Otherwise the
        // release below would not be the last, and the node would still exist during the final
        // passes.
        platform::test::drainPool();
        row.add(s, node, [&runs](float) { ++runs; });
        s->update(0.25f);   // starts the timer
        s->update(0.25f);
        EXPECT_EQ(runs, 1);
        node->release();   // the last reference
        s->update(0.25f);
        s->update(0.25f);
        EXPECT_EQ(runs, 1);
    }
}

// A node keeps its own scheduler entry, and the same entry must answer whether the node is named
// as a node, as a Ref or as a plain pointer, whichever way it was registered.
struct NamingCase {
    const char* title;
    // Registers the callback for the node under key "k" with interval 0.
    std::function<void(Scheduler*, Node*, const ccSchedulerFunc&)> add;
    // Asks for key "k", possibly naming the node differently from the way it was registered.
    std::function<bool(Scheduler*, Node*)> isScheduled;
    std::function<void(Scheduler*, Node*)> pause;
    // May remove all timers or only key "k"; as that is the single timer, both must leave nothing
    // scheduled.
    std::function<void(Scheduler*, Node*)> removeAll;
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.title; }

class NodeNamedAnyWay : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NodeNamedAnyWay, FindsTheOneEntry) {
    platform::test::Harness h;
    const auto& c = GetParam();
    Scheduler* s = Director::getInstance()->getScheduler();
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Makes the scene current, so the child added next is running and a timer registered through
    // the node is not paused at first.
    h.step();
    Node* node = Node::create();
    scene->addChild(node);
    int runs = 0;
    c.add(s, node, [&runs](float) { ++runs; });
    EXPECT_TRUE(c.isScheduled(s, node));
    s->update(0.25f);   // starts the timer
    s->update(0.25f);
    EXPECT_EQ(runs, 1);
    c.pause(s, node);
    s->update(0.25f);
    EXPECT_EQ(runs, 1);
    // The pause was requested under one name and must show under both; two separate entries would
    // give different answers here.
    EXPECT_TRUE(s->isTargetPaused(static_cast<void*>(node)));
    EXPECT_TRUE(s->isTargetPaused(node));
    c.removeAll(s, node);
    EXPECT_FALSE(c.isScheduled(s, node));
    EXPECT_FALSE(s->isScheduled("k", static_cast<void*>(node)));
    EXPECT_FALSE(s->isScheduled("k", node));
    // Registered again, as a node this time, it starts afresh.
    node->schedule([&runs](float) { runs += 10; }, "k");
    // Lifts the pause made above. The first pass then starts the new timer and the second adds 10
    // to the 1 already counted; a leftover of the old timer would add to that and miss 11.
    node->resume();
    s->update(0.25f);
    s->update(0.25f);
    EXPECT_EQ(runs, 11);
}

// The rows cross the two ways of registering with the two ways of asking, and cover removal of
// everything as well as removal by key. The casts pick the pointer overloads; without them a node
// would be passed as an engine object.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeNamedAnyWay,
    ::testing::Values(
        NamingCase{"added_as_node_asked_as_pointer",
                   [](Scheduler*, Node* n, const ccSchedulerFunc& f) { n->schedule(f, "k"); },
                   [](Scheduler* s, Node* n) { return s->isScheduled("k", static_cast<const void*>(n)); },
                   [](Scheduler* s, Node* n) { s->pauseTarget(static_cast<void*>(n)); },
                   [](Scheduler* s, Node* n) { s->unscheduleAllForTarget(static_cast<void*>(n)); }},
        NamingCase{"added_as_pointer_asked_as_node",
                   [](Scheduler* s, Node* n, const ccSchedulerFunc& f) {
                       s->schedule(f, static_cast<void*>(n), 0, false, "k");
                   },
                   [](Scheduler*, Node* n) { return n->isScheduled("k"); },
                   [](Scheduler*, Node* n) { n->pause(); },
                   [](Scheduler*, Node* n) { n->unscheduleAllCallbacks(); }},
        NamingCase{"added_as_pointer_removed_by_key_as_node",
                   [](Scheduler* s, Node* n, const ccSchedulerFunc& f) {
                       s->schedule(f, static_cast<void*>(n), 0, false, "k");
                   },
                   [](Scheduler* s, Node* n) { return s->isScheduled("k", n); },
                   [](Scheduler* s, Node* n) { s->pauseTarget(n); },
                   [](Scheduler*, Node* n) { n->unschedule("k"); }},
        NamingCase{"added_as_node_removed_by_key_as_pointer",
                   [](Scheduler* s, Node* n, const ccSchedulerFunc& f) { s->schedule(f, n, 0, false, "k"); },
                   [](Scheduler* s, Node* n) { return s->isScheduled("k", static_cast<const void*>(n)); },
                   [](Scheduler*, Node* n) { n->pause(); },
                   [](Scheduler* s, Node* n) { s->unschedule("k", static_cast<void*>(n)); }}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.title); });
