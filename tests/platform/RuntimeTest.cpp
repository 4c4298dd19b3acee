/*
 * Checks the engine's runtime layer against exact numbers: random numbers, clocks, reference
 * counting, containers, view scaling, number conversion and the test harness itself. Tests that
 * need an engine build a Harness as a local, drive time through its manual clock and end frames
 * with step(); tests that only make objects empty the autorelease pool themselves with
 * drainPool(). The state behind these calls belongs to the process, so a later Harness must find
 * it reset, and two tests near the end check that. The death tests make engine calls from a second
 * thread and expect a debug build to stop.
 */
#include <gtest/gtest.h>

#include "cocos2d.h"
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "base/Clock.h"
#include "base/Numbers.h"
#include "compat_crt.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Seeding restarts the whole sequence, so two runs of 1000 draws after the same seed must match
// element by element. The five literals pin the generator itself: another algorithm could be
// repeatable and in range and still fail here.
TEST(CompatRand, ClassicSequenceAndRange) {
    compat::srand(1);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(compat::rand());
    EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    compat::srand(12345);
    std::vector<int> a, b;
    for (int i = 0; i < 1000; ++i) a.push_back(compat::rand());
    compat::srand(12345);
    for (int i = 0; i < 1000; ++i) b.push_back(compat::rand());
    EXPECT_EQ(a, b);
    for (int v : a) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, compat::kRandMax);
    }
}

// Elapsed time and wall time are set separately: advance() moves what clock() reports, in
// milliseconds, while setWallSeconds() fixes what time64() and gettimeofday() report. The clock
// check compares a difference, so it does not depend on the reading at the start.
TEST(CompatClock, FollowsTheManualClock) {
    platform::test::Harness h;
    long start = compat::clock();
    h.clock().advance(1500);
    EXPECT_EQ(compat::clock() - start, 1500);
    platform::Clock::setWallSeconds(1000000);
    EXPECT_EQ(compat::time64(), 1000000);
    int64_t s = 0, us = 0;
    compat::gettimeofday(s, us);
    EXPECT_EQ(s, 1000000);
}

// The manual clock starts at 0; it may pass the real clock's reading at start-up, and clock()
// must still only go forward.
TEST(CompatClock, StaysMonotonicWhenTheManualClockPassesTheRealStart) {
    platform::test::Harness h;
    long start = compat::clock();
    int64_t realNowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // Adding 5000 ms to the real reading makes sure the manual clock ends beyond it, whatever the
    // machine's uptime. The difference must then be the full step, neither clipped nor negative.
    int64_t step = realNowMs + 5000;
    h.advanceClockMs(step);
    EXPECT_EQ(compat::clock() - start, step);
}

TEST(Autorelease, UnclaimedObjectsDieAtTheFrameEnd) {
    platform::test::Harness h;
    Director::getInstance()->runWithScene(Scene::create());
    // The first frame brings the scene in and drains what was autoreleased so far, so the next
    // step() is the one drain that the probes meet.
    h.step();
    // The destructor reports through a pointer to a flag outside the object, because the object
    // itself cannot be read once it is deleted. The pointer has no default, so it must be set
    // before the probe can die.
    struct Probe : Ref { bool* dead; ~Probe() override { *dead = true; } };
    bool loneDead = false, keptDead = false;
    auto* lone = new Probe();
    lone->dead = &loneDead;
    lone->autorelease();
    auto* kept = new Probe();
    kept->dead = &keptDead;
    kept->autorelease();
    // A new object starts with one reference, and autorelease() hands that one to the pool. With
    // this retain the count is 2, the drain takes it to 1 and the object lives on; the other probe
    // goes from 1 to 0 and is deleted.
    kept->retain();
    EXPECT_FALSE(loneDead);
    h.step();
    EXPECT_TRUE(loneDead);
    EXPECT_FALSE(keptDead);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_TRUE(keptDead);
}

// A destructor run by the drain may autorelease more objects: they go in the same drain, however
// long the chain, and the next round drains as the first did.
TEST(Autorelease, ObjectsAutoreleasedWhileDrainingGoInTheSameDrain) {
    struct Chain : Ref {
        int* alive = nullptr;
        Chain* next = nullptr;
        // Runs while the pool is being drained, so autoreleasing the next link adds to the pool
        // during its own drain. Each link thus dies only after the one before it.
        ~Chain() override {
            --*alive;
            if (next) next->autorelease();
        }
    };
    for (int length : {1, 2, 5}) {
        // The second round repeats the chain on a pool that has already drained once, to show that
        // the first drain left it usable.
        for (int round = 0; round < 2; ++round) {
            int alive = 0;
            Chain* head = nullptr;
            for (int i = 0; i < length; ++i) {
                auto* link = new Chain();
                link->alive = &alive;
                link->next = head;
                head = link;
                ++alive;
            }
            // Only the head enters the pool here. With length 5 the other four links have no owner
            // but the chain, so a drain that stopped after the objects it began with would leave
            // alive at 4.
            head->autorelease();
            platform::test::drainPool();
            EXPECT_EQ(alive, 0) << "length " << length << ", round " << round;
        }
    }
}

// No harness runs a frame here, so the nodes stay in the pool until the explicit drain at the end.
TEST(Autorelease, IdsAscendInCreationOrder) {
    auto* a = Node::create();
    auto* b = Node::create();
    EXPECT_LT(a->_ID, b->_ID);
    platform::test::drainPool();
}

TEST(Containers, VectorAndMapHoldReferences) {
    // The pool's pending release accounts for the first reference. The vector makes it 2, its copy
    // 3 and the map 4; leaving the block gives back three, and the drain takes the last.
    auto* n = Node::create();
    {
        Vector<Node*> v;
        v.pushBack(n);
        EXPECT_EQ(n->getReferenceCount(), 2u);
        Vector<Node*> copy = v;
        EXPECT_EQ(n->getReferenceCount(), 3u);
        Map<std::string, Node*> m;
        m.insert("k", n);
        EXPECT_EQ(m.at("k"), n);
        // Looking up an absent key yields null instead of failing.
        EXPECT_EQ(m.at("missing"), nullptr);
        EXPECT_EQ(n->getReferenceCount(), 4u);
    }
    EXPECT_EQ(n->getReferenceCount(), 1u);
    platform::test::drainPool();
}

TEST(Containers, VectorAppendedToItselfDoublesItsReferences) {
    auto* a = Node::create();
    auto* b = Node::create();
    // Two elements doubled four times give 2 * 16 = 32 entries, 16 of them for each node. With the
    // pool's reference that makes the count of 17 checked below. Every append reads from the
    // vector it is growing, so the source elements must survive a reallocation.
    Vector<Node*> v{a, b};
    for (int i = 0; i < 4; ++i) v.pushBack(v);   // enough to grow the storage under the loop
    EXPECT_EQ(v.size(), 32);
    EXPECT_EQ(a->getReferenceCount(), 17u);
    v.clear();
    platform::test::drainPool();
}

TEST(View, ShowAllLetterboxesAndConvertsPoints) {
    // The frame is 1600 / 1024 = 1.5625 times the design width but only 800 / 768 = 1.0417 times
    // its height. Showing everything takes the smaller factor for both axes, which leaves bars at
    // the left and right.
    platform::test::HarnessOptions o;
    o.frameSize = Size(1600, 800);
    o.designSize = Size(1024, 768);
    platform::test::Harness h(o);
    auto* view = Director::getInstance()->getOpenGLView();
    EXPECT_FLOAT_EQ(view->getScaleX(), 800.0f / 768.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), view->getScaleX());
    Rect vp = view->getViewPortRect();
    EXPECT_NEAR(vp.size.width, 1024 * 800.0f / 768.0f, 1e-3);
    // The scaled picture is about 1066.7 wide, so each side bar is about 266.7.
    EXPECT_NEAR(vp.origin.x, (1600 - vp.size.width) / 2, 1e-3);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(1024, 768));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
    // The y axis flips within the design height: 768 - 8 = 760. The x value passes through.
    EXPECT_EQ(Director::getInstance()->convertToGL(Vec2(10, 8)), Vec2(10, 760));
    // The left edge of the viewport, not of the frame, is x = 0 in design coordinates, so the bar
    // has to be subtracted before scaling.
    Vec2 ui = view->frameToUI(vp.origin.x, 0);
    EXPECT_NEAR(ui.x, 0, 1e-3);
    // The scissor is set and read back in design points. The tolerance allows for rounding on the
    // way through frame pixels and back.
    view->setScissorInPoints(10, 20, 30, 40);
    Rect back = view->getScissorRect();
    EXPECT_NEAR(back.origin.x, 10, 1e-3);
    EXPECT_NEAR(back.size.height, 40, 1e-3);
}

// The float and the integer are drawn in the same order after both seedings, so each draw must
// meet the same generator state as before.
TEST(Random, HelperIsRepeatableForASeed) {
    platform::test::seedRandomHelper(7);
    float a = rand_0_1();
    int b = random(1, 100);
    platform::test::seedRandomHelper(7);
    EXPECT_EQ(rand_0_1(), a);
    EXPECT_EQ(random(1, 100), b);
}

} // namespace

namespace {

TEST(MainThreadDeathTest, SchedulingFromAWorkerStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#else
    // Creates the director on the main thread first, so that the worker's call is the scheduling
    // and not the creation of the singleton.
    Director::getInstance();
    int owner = 0;
    // The statement runs in a child process, so the abort does not end the test run. The pattern
    // must match what the child writes to its error output.
    EXPECT_DEATH(
        {
            std::thread worker([&] {
                Director::getInstance()->getScheduler()->schedule([](float) {}, &owner, 0, false, "k");
            });
            worker.join();
        },
        "called from a worker thread");
#endif
}

// Unscheduling, removing and scene changes are engine entry points too.
TEST(MainThreadDeathTest, OtherEntryPointsFromAWorkerStopADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#else
    Director::getInstance();
    // The lambdas in the table capture nothing, so what they use has to be static.
    static int owner = 0;
    // Node creation and reference counts too.
    static Ref* shared = nullptr;
    // The pool's reference plus this retain make a count of 2. Changes made in a death test's
    // child do not reach this process, so the final release gives back exactly this retain.
    shared = Node::create();
    shared->retain();
    // The null arguments are enough for this table, because the thread check is expected to stop
    // the call before the argument matters.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Node::create", [] { Node::create(); }},
        {"retain", [] { shared->retain(); }},
        {"release", [] { shared->release(); }},
        {"autorelease", [] { shared->autorelease(); }},
        {"unschedule", [] { Director::getInstance()->getScheduler()->unschedule("k", &owner); }},
        {"unscheduleAllForTarget", [] { Director::getInstance()->getScheduler()->unscheduleAllForTarget(&owner); }},
        {"removeEventListener", [] { Director::getInstance()->getEventDispatcher()->removeEventListener(nullptr); }},
        {"replaceScene", [] { Director::getInstance()->replaceScene(nullptr); }},
        {"end", [] { Director::getInstance()->end(); }},
    };
    for (auto& [what, call] : calls) {
        EXPECT_DEATH(
            {
                std::thread worker(call);
                worker.join();
            },
            "called from a worker thread")
            << what;
    }
    shared->release();
#endif
}

} // namespace

// A reset hook may make a module that registers hooks of its own, while the hooks are running.
TEST(HarnessHooks, AHookRegisteringAnotherRunsBoth) {
    static int outer = 0, inner = 0;
    outer = inner = 0;
    static bool registered = false;   // hooks stay for the process: once, however often this runs
    {
        // The harness exists before the hook is added, so on the first run the single call counted
        // in outer comes from the teardown at the end of this block.
        platform::test::Harness h;
        if (!registered) platform::test::addResetHook([] {
            ++outer;
            // A function-local static is initialized once, so the inner hook is added on the first
            // run of the outer one and not again at later resets. For inner to reach 1, the pass
            // in progress must also reach hooks appended behind it.
            static const bool once = (platform::test::addResetHook([] { ++inner; }), true);
            (void)once;
            // enough registrations to move the list in memory
            static const bool many = [] {
                for (int i = 0; i < 64; ++i) platform::test::addResetHook([] {});
                return true;
            }();
            (void)many;
        });
        registered = true;
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

// The first harness leaves records and altered context bits behind, and its scope ends before the
// second is built. What the second one sees is therefore the result of a reset: empty lists and
// depth 24 with stencil 8, not 16 and 0.
TEST(HarnessReset, RecordsAndContextBitsDoNotCarryOver) {
    {
        platform::test::Harness h;
        MessageBox("disk full", "Error");
        struct App : Application {
            bool applicationDidFinishLaunching() override { return true; }
            void applicationDidEnterBackground() override {}
            void applicationWillEnterForeground() override {}
        } app;
        app.openURL("https://example.invalid/");
        GLContextAttrs attrs;
        attrs.depthBits = 16;
        attrs.stencilBits = 0;
        GLView::setGLContextAttrs(attrs);
    }
    platform::test::Harness h;
    EXPECT_TRUE(platform::app::messageBoxes().empty());
    EXPECT_TRUE(platform::app::openedUrls().empty());
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 24);
    EXPECT_EQ(GLView::getGLContextAttrs().stencilBits, 8);
}

// A source inside the buffer being replaced is read before that buffer goes.
TEST(DataCopy, ASourceInsideTheOwnBufferIsCopiedWhole) {
    const unsigned char bytes[] = "0123456789";
    Data data;
    // The length of 10 leaves out the terminating zero of the array.
    data.copy(bytes, 10);
    data.copy(data.getBytes() + 2, 5);
    // Stops the test on a wrong size, since the comparison below reads five bytes. Bytes 2 to 6 of
    // the ten digits are "23456".
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(0, std::memcmp(data.getBytes(), "23456", 5));
    data.copy(data.getBytes(), data.getSize());
    EXPECT_EQ(0, std::memcmp(data.getBytes(), "23456", 5));
}

// Doubles outside the int range clamp instead of wrapping (an undefined conversion).
TEST(ValueConversion, OutOfRangeNumbersClampToInt) {
    struct Row {
        Value value;
        int expected;
    };
    // In-range values drop the fraction toward zero, so -3.9 gives -3. 2147483647.0 is the largest
    // int exactly and must pass unchanged, the unsigned and float rows show that clamping is not
    // limited to doubles, and NaN has no nearest int and gives 0.
    const Row rows[] = {
        {Value(1e12), INT_MAX},        {Value(-1e12), INT_MIN},        {Value(3.9), 3},
        {Value(-3.9), -3},             {Value(2147483647.0), INT_MAX}, {Value(std::nan("")), 0},
        {Value(4294967295u), INT_MAX}, {Value(1e30f), INT_MAX},
    };
    for (const Row& row : rows) EXPECT_EQ(row.value.asInt(), row.expected) << row.value.asDouble();
    // The unsigned conversion has its own limits: a negative number becomes 0 and does not wrap to
    // a large one.
    EXPECT_EQ(Value(-5.0).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(1e12).asUnsignedInt(), UINT_MAX);
}

// The one number reader: whole-text parses refuse anything but one decimal number; data-file
// fields take the leading number, as the C functions they replace did, without the locale.
TEST(Numbers, WholeTextAndLeadingNumbers) {
    struct Row {
        const char* text;
        bool whole;
        float value;     // when whole
        float leading;
    };
    // The two parsers part on text with extras: " 4" and "5px" are refused whole but lead with 4
    // and 5. "0x10" leads with the 0 before the x. "1e99" is a well-formed number beyond the float
    // range; it is refused, and its leading value is 0, not infinity.
    const Row rows[] = {
        {"1.5", true, 1.5f, 1.5f},   {"-2", true, -2, -2},      {"+3", true, 3, 3},
        {".5", true, 0.5f, 0.5f},    {"1e2", true, 100, 100},  {" 4", false, 0, 4},
        {"5px", false, 0, 5},        {"0x10", false, 0, 0},    {"inf", false, 0, 0},
        {"nan", false, 0, 0},        {"", false, 0, 0},        {"+-1", false, 0, 0},
        {"1e99", false, 0, 0},
    };
    for (const Row& row : rows) {
        // A marker that none of the rows contains: after a refused parse it must still be there,
        // which shows that the output is written on success only.
        float parsed = -7;
        EXPECT_EQ(row.whole, platform::numbers::parseFloat(row.text, parsed)) << row.text;
        EXPECT_FLOAT_EQ(row.whole ? row.value : -7, parsed) << row.text;
        EXPECT_FLOAT_EQ(row.leading, platform::numbers::leadingFloat(row.text)) << row.text;
    }
    int i = 0;
    EXPECT_TRUE(platform::numbers::parseInt("-42", i));
    EXPECT_EQ(-42, i);
    EXPECT_FALSE(platform::numbers::parseInt("4.2", i));
    EXPECT_FALSE(platform::numbers::parseInt("99999999999", i));
    // The same digits that parseInt refuses saturate here, and reading stops at the first
    // character that cannot continue the number, such as the comma below.
    EXPECT_EQ(INT_MAX, platform::numbers::leadingInt("99999999999"));
    EXPECT_EQ(12, platform::numbers::leadingInt(" 12,13"));
    EXPECT_EQ(7, Value("7 apples").asInt());
}

// Floats from data become integers through one conversion that is defined for every float.
TEST(Numbers, FloatToIntegerSaturatesWhereACastIsUndefined) {
    using platform::numbers::toInt;
    using platform::numbers::toInt64;
    using platform::numbers::toUInt;
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // The rows sit on both sides of the limits. 2147483647.5 truncates to the largest int, which
    // also fits the wider types; 4294967296.0 is one past the largest unsigned int, so that type
    // saturates while the 64-bit result stays exact. Infinities go to the limits and NaN gives 0.
    const struct {
        double value;
        int asInt;
        long long asInt64;
        unsigned int asUInt;
    } rows[] = {
        {1.9, 1, 1, 1},
        {-1.9, -1, -1, 0},
        {1e10, INT_MAX, 10000000000LL, UINT_MAX},
        {-1e10, INT_MIN, -10000000000LL, 0},
        {2147483647.5, INT_MAX, 2147483647LL, 2147483647u},
        {-2147483648.9, INT_MIN, -2147483648LL, 0},
        {4294967296.0, INT_MAX, 4294967296LL, UINT_MAX},
        {1e30, INT_MAX, LLONG_MAX, UINT_MAX},
        {-1e30, INT_MIN, LLONG_MIN, 0},
        {inf, INT_MAX, LLONG_MAX, UINT_MAX},
        {-inf, INT_MIN, LLONG_MIN, 0},
        {nan, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.asInt, toInt(row.value));
        EXPECT_EQ(row.asInt64, toInt64(row.value));
        EXPECT_EQ(row.asUInt, toUInt(row.value));
    }
}
