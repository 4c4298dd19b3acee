// Actions driven through the director: node state per frame, composition, removal and timing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"
#include "TestUtil.h"

using namespace cocos2d;
using platform::test::Harness;

namespace {

// A new one is built for every test or table row. The harness is a member, so it exists before the
// constructor body asks for the director.
struct Fixture {
    Harness harness;
    Scene* scene = nullptr;

    Fixture() {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();   // the scene switch: the scene runs from here on
    }
};

// Records what the manager does to an action.
class ProbeAction : public ActionInterval {
public:
    // The log is borrowed, so it must outlive the action. The action is autoreleased: a test that
    // needs it after it has been removed has to retain it.
    static ProbeAction* create(float d, std::vector<std::string>* log) {
        auto* a = new ProbeAction();
        a->initWithDuration(d);
        a->_log = log;
        a->autorelease();
        return a;
    }
    // A copy writes into the same log as the action it was made from.
    ProbeAction* clone() const override { return create(_duration, _log); }
    ProbeAction* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _log->push_back("start");
    }
    // to_string prints six decimals and the first four characters are kept, so 0.5 is logged as
    // "0.50" and a time just above zero as "0.00".
    void update(float t) override { _log->push_back("update " + std::to_string(t).substr(0, 4)); }
    void stop() override {
        _log->push_back("stop");
        ActionInterval::stop();
    }

private:
    std::vector<std::string>* _log = nullptr;
};

using testutil::MortalNode;

using Probe = std::function<std::vector<float>(Node*)>;

// The probes turn different properties into a plain list of floats, so that one loop can compare
// them with the numbers of a row.
Probe position() {
    return [](Node* n) { return std::vector<float>{n->getPositionX(), n->getPositionY()}; };
}
Probe scale() {
    return [](Node* n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; };
}
// Both parts are read because the RotateBy row turns them apart, to 90 and -30.
Probe rotation() {
    return [](Node* n) { return std::vector<float>{n->getRotationSkewX(), n->getRotationSkewY()}; };
}
Probe skew() {
    return [](Node* n) { return std::vector<float>{n->getSkewX(), n->getSkewY()}; };
}
Probe opacity() {
    return [](Node* n) { return std::vector<float>{static_cast<float>(n->getOpacity())}; };
}
Probe color() {
    return [](Node* n) {
        const Color3B& c = n->getColor();
        return std::vector<float>{float(c.r), float(c.g), float(c.b)};
    };
}
Probe visible() {
    return [](Node* n) { return std::vector<float>{n->isVisible() ? 1.0f : 0.0f}; };
}
// The cast is unchecked, so this probe belongs in rows that set progressNode.
Probe percentage() {
    return [](Node* n) { return std::vector<float>{static_cast<ProgressTimer*>(n)->getPercentage()}; };
}

// One line of the state table. The action is made by a function so that it comes to life inside
// the fixture of its own row, and not while the table is being built. The optional setup changes
// the node before the action starts and reads its starting values.
struct Row {
    const char* name;
    std::function<Action*()> make;
    Probe probe;
    std::vector<float> atStart, atHalf, atEnd;
    std::function<void(Node*)> setup = nullptr;
    bool progressNode = false;
};

// BezierBy takes these points as offsets from the node and BezierTo as positions. From (10, 20)
// the two rows describe the same curve, hence the same numbers: half way the offset is 3/8 of (0,
// 100), 3/8 of (100, 100) and 1/8 of (100, 0), which is (50, 75), so the node is at (60, 95).
ccBezierConfig bezier(Vec2 c1, Vec2 c2, Vec2 end) {
    ccBezierConfig c;
    c.controlPoint_1 = c1;
    c.controlPoint_2 = c2;
    c.endPosition = end;
    return c;
}

} // namespace

// Every action of duration 1 on a node at (10, 20), stepped with dt 0.5: the first step comes at
// t ~ 0, then t = 0.5 and t = 1.
TEST(ActionStates, AtStartHalfAndEnd) {
    // Some numbers need working out. JumpBy is at its full height of 50 half way, so y is 70;
    // JumpTo adds half of its rise of 100 to that and gets 120. RotateTo from 350 to 10 turns by
    // +20 and ends at 370. TintBy adds 50 to 255 half way, and 305 - 256 leaves 49. EaseIn turns
    // 0.5 into 0.25, so x is 35, while EaseOut takes the square root, 0.7071, and x is 80.71. That
    // root also lifts the tiny first time enough to show as 10.03.
    const std::vector<Row> rows = {
        {"MoveBy", [] { return MoveBy::create(1, Vec2(100, -40)); }, position(), {10, 20}, {60, 0}, {110, -20}},
        {"MoveTo", [] { return MoveTo::create(1, Vec2(110, 220)); }, position(), {10, 20}, {60, 120}, {110, 220}},
        {"JumpBy", [] { return JumpBy::create(1, Vec2(100, 0), 50, 1); }, position(), {10, 20}, {60, 70}, {110, 20}},
        {"JumpTo", [] { return JumpTo::create(1, Vec2(210, 120), 50, 1); }, position(), {10, 20}, {110, 120}, {210, 120}},
        {"BezierBy", [] { return BezierBy::create(1, bezier({0, 100}, {100, 100}, {100, 0})); }, position(),
         {10, 20}, {60, 95}, {110, 20}},
        {"BezierTo", [] { return BezierTo::create(1, bezier({10, 120}, {110, 120}, {110, 20})); }, position(),
         {10, 20}, {60, 95}, {110, 20}},
        {"ScaleTo", [] { return ScaleTo::create(1, 3); }, scale(), {1, 1}, {2, 2}, {3, 3}},
        {"ScaleBy", [] { return ScaleBy::create(1, 2, 4); }, scale(), {2, 2}, {3, 5}, {4, 8},
         [](Node* n) { n->setScale(2); }},
        {"RotateTo", [] { return RotateTo::create(1, 90); }, rotation(), {0, 0}, {45, 45}, {90, 90}},
        {"RotateTo short way", [] { return RotateTo::create(1, 10); }, rotation(), {350, 350}, {360, 360},
         {370, 370}, [](Node* n) { n->setRotation(350); }},
        {"RotateBy", [] { return RotateBy::create(1, 90, -30); }, rotation(), {0, 0}, {45, -15}, {90, -30}},
        {"SkewTo", [] { return SkewTo::create(1, 30, 60); }, skew(), {0, 0}, {15, 30}, {30, 60}},
        {"SkewBy", [] { return SkewBy::create(1, -20, 40); }, skew(), {10, 10}, {0, 30}, {-10, 50},
         [](Node* n) { n->setSkewX(10); n->setSkewY(10); }},
        // Bytes are truncated, so a fall shows one less already at t ~ 0.
        {"FadeTo", [] { return FadeTo::create(1, 55); }, opacity(), {254}, {154}, {55}},
        {"FadeIn", [] { return FadeIn::create(1); }, opacity(), {0}, {127}, {255},
         [](Node* n) { n->setOpacity(0); }},
        {"FadeOut", [] { return FadeOut::create(1); }, opacity(), {254}, {127}, {0}},
        {"TintTo", [] { return TintTo::create(1, 0, 100, 255); }, color(), {254, 254, 255}, {127, 177, 255},
         {0, 100, 255}},
        {"TintBy wraps as a byte", [] { return TintBy::create(1, 100, -100, 0); }, color(), {255, 254, 255},
         {49, 204, 255}, {99, 155, 255}},
        {"Blink restores visibility at stop", [] { return Blink::create(1, 4); }, visible(), {0}, {0}, {1}},
        {"ProgressTo", [] { return ProgressTo::create(1, 80); }, percentage(), {20}, {50}, {80},
         [](Node* n) { static_cast<ProgressTimer*>(n)->setPercentage(20); }, true},
        {"ProgressFromTo", [] { return ProgressFromTo::create(1, 100, 0); }, percentage(), {100}, {50}, {0},
         nullptr, true},
        {"DelayTime", [] { return DelayTime::create(1); }, position(), {10, 20}, {10, 20}, {10, 20}},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100)), nullptr); },
         position(), {10, 20}, {110, 20}, {110, 120}},
        {"Spawn pads the shorter", [] { return Spawn::create(MoveBy::create(1, Vec2(100, 0)), ScaleTo::create(0.5f, 2), nullptr); },
         [](Node* n) { return std::vector<float>{n->getPositionX(), n->getScaleX()}; }, {10, 1}, {60, 2}, {110, 2}},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 2); }, position(), {10, 20},
         {20, 20}, {30, 20}},
        {"EaseIn", [] { return EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2); }, position(), {10, 20},
         {35, 20}, {110, 20}},
        {"EaseOut", [] { return EaseOut::create(MoveBy::create(1, Vec2(100, 0)), 2); }, position(), {10.03f, 20},
         {80.71f, 20}, {110, 20}},
        {"EaseBackIn goes below the start", [] { return EaseBackIn::create(MoveBy::create(1, Vec2(100, 0))); },
         position(), {10, 20}, {1.23f, 20}, {110, 20}},
        {"Place", [] { return Place::create(Vec2(5, 6)); }, position(), {5, 6}, {5, 6}, {5, 6}},
        {"Hide", [] { return Hide::create(); }, visible(), {0}, {0}, {0}},
        {"Show", [] { return Show::create(); }, visible(), {1}, {1}, {1}, [](Node* n) { n->setVisible(false); }},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, visible(), {0}, {0}, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row keeps actions, nodes and scheduler time of one row out of the
        // next.
        Fixture f;
        Node* node = row.progressNode ? ProgressTimer::create(nullptr) : Node::create();
        f.scene->addChild(node);
        node->setPosition(10, 20);
        // The setup runs after the common position and before runAction, because the action takes
        // its starting values from the node when it starts.
        if (row.setup) row.setup(node);
        node->runAction(row.make());
        const std::vector<float>* expected[] = {&row.atStart, &row.atHalf, &row.atEnd};
        for (int i = 0; i < 3; ++i) {
            f.harness.step(0.5f);
            std::vector<float> got = row.probe(node);
            // ASSERT leaves the test here on a mismatch, before the loop below could index past
            // the shorter list; the remaining rows are then not run.
            ASSERT_EQ(got.size(), expected[i]->size());
            for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], (*expected[i])[k], 0.01f) << "step " << i;
        }
        // Instants such as Place finish at the first step, and their effect still has to be there
        // at the third.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "a finished action is removed";
    }
}

// Two moves run on one node while its position is also set from outside. Each move has to add its
// share to the current position instead of writing start plus offset, or the other changes would
// be lost.
TEST(ActionStates, MovesStackWithOtherChanges) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 100)));
    f.harness.step(0.5f);
    f.harness.step(0.5f);
    node->setPosition(node->getPosition() + Vec2(1000, 0));   // someone else moves it meanwhile
    f.harness.step(0.5f);
    // x is 50 after the second step, 1050 after the outside change and 1100 after the last half of
    // the move.
    EXPECT_NEAR(node->getPositionX(), 1100, 0.01f);
    EXPECT_NEAR(node->getPositionY(), 100, 0.01f);
}

TEST(ActionStates, ScaleAndBackEndsWhereItStarted) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->setScale(1.5f);
    auto* up = ScaleBy::create(0.5f, 2);
    // The scale goes from 1.5 to 3 and the reversed action halves it again. The sequence lasts 1
    // second and ends at the third step, as the first one counts no time; the fourth is spare.
    node->runAction(Sequence::create(up, up->reverse(), nullptr));
    f.harness.steps(4, 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST(ActionStates, FollowKeepsTheNodeCentredInsideTheBoundary) {
    Fixture f;
    Node* world = Node::create();
    Node* hero = Node::create();
    world->addChild(hero);
    f.scene->addChild(world);
    hero->setPosition(1000, 300);
    world->runAction(Follow::create(hero));
    f.harness.step();
    // The world moves against the hero to bring it to the middle of a 1366 x 768 view: 683 - 1000
    // is -317 and 384 - 300 is 84.
    EXPECT_EQ(world->getPosition(), Vec2(683 - 1000, 384 - 300));

    // The first follower has to go, or two actions would set the position of the same node in
    // every frame.
    world->stopAllActions();
    world->runAction(Follow::create(hero, Rect(0, 0, 2000, 768)));
    hero->setPosition(1900, 300);
    f.harness.step();
    // Centring the hero would need x = 683 - 1900 = -1217, but the boundary ends at -634. It is
    // exactly as high as the view, so y has no play at all.
    EXPECT_EQ(world->getPosition(), Vec2(1366 - 2000, 0));   // clamped to the right edge, y pinned
}

// Instants inside a Sequence run when the time reaches them.
TEST(ActionSequence, InstantsFirstMiddleAndLastRunAtTheirStep) {
    Fixture f;
    std::vector<std::string> log;
    Node* node = Node::create();
    f.scene->addChild(node);
    // The log is captured by reference and the text as a pointer, which is fine for the string
    // literals passed in.
    auto mark = [&log](const char* s) { return CallFunc::create([&log, s] { log.push_back(s); }); };
    node->runAction(Sequence::create(mark("first"), DelayTime::create(1), mark("middle"), DelayTime::create(1),
                                     mark("last"), nullptr));
    EXPECT_TRUE(log.empty()) << "nothing runs inside runAction";
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 6; ++i) {
        // Clearing before the step leaves in the log just what this frame added.
        log.clear();
        f.harness.step(0.5f);
        perFrame.push_back(log);
    }
    using V = std::vector<std::string>;
    // The steps fall at 0, 0.5, 1, 1.5 and 2 seconds, so the marks land in frames one, three and
    // five. The sixth finds the sequence finished.
    EXPECT_EQ(perFrame, (std::vector<V>{{"first"}, {}, {"middle"}, {}, {"last"}, {}}));
}

// One call comes from a sequence with a delay of zero and one from a lone CallFunc. Neither may
// run inside runAction, and both have to be done and removed after a single step.
TEST(ActionSequence, ZeroDurationRunsCompletelyOnTheNextFrame) {
    Fixture f;
    int calls = 0;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++calls; }), nullptr));
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    f.harness.step();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// An empty vector and an argument list holding nothing but its terminator both give a null
// pointer, so code that builds its list at run time has to check the result before running it.
TEST(ActionSequence, EmptyListGivesNoAction) {
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Spawn::create(Vector<FiniteTimeAction*>()), nullptr);
}

TEST(ActionSequence, EaseInOutOverSequenceFiresItsCallbackAtTheEnd) {
    Fixture f;
    int calls = 0;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(EaseInOut::create(
        Sequence::create(MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&] { ++calls; }), nullptr), 3));
    // These two steps bring the time to 0.5. The callback sits at the very end of the sequence, so
    // it waits until the eased time reaches 1 in the next step.
    f.harness.steps(2, 0.5f);
    EXPECT_EQ(calls, 0);
    f.harness.step(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST(ActionRepeat, CountsLoops) {
    Fixture f;
    int count = 0;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++count; }), nullptr), 3));
    std::vector<int> perFrame;
    for (int i = 0; i < 5; ++i) {
        f.harness.step(0.5f);
        perFrame.push_back(count);
    }
    // The first step counts no time, then every half second completes one loop. The action ends
    // with the third, so the count stays at 3.
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 2, 3, 3}));

    count = 0;
    // A repeated instant has no duration to wait for, so its three rounds all happen in one step.
    node->runAction(Repeat::create(CallFunc::create([&] { ++count; }), 3));
    f.harness.step();
    EXPECT_EQ(count, 3);

    // Loops done are truncated: 1.6 loops in, one is done and the second runs at 60%.
    count = 0;
    Node* mover = Node::create();
    f.scene->addChild(mover);
    mover->runAction(Repeat::create(Sequence::create(MoveBy::create(1, Vec2(10, 0)),
                                                     CallFunc::create([&] { ++count; }), nullptr), 3));
    // This uses up the first step, which counts no time, so that the 1.6 seconds after it count in
    // full.
    f.harness.step(0);
    f.harness.step(1.6f);
    EXPECT_EQ(count, 1);
    // The finished loop moved the node by 10, and the second one adds 60% of 10 from there.
    EXPECT_NEAR(mover->getPositionX(), 16, 1e-3);
}

TEST(ActionRepeat, ForeverCarriesTheOvershootIntoTheNextRound) {
    Fixture f;
    std::vector<int> firedAt;
    int frame = 0;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1), CallFunc::create([&] { firedAt.push_back(frame); }), nullptr)));
    // The loop writes the variable that the callback captured by reference, so each entry of
    // firedAt is the number of the frame being stepped.
    for (frame = 1; frame <= 6; ++frame) f.harness.step(0.75f);
    // Elapsed 0, 0.75, 1.5 (fires, 0.5 left over), 1.25 (fires, 0.25 over), 1.0 (fires)...
    EXPECT_EQ(firedAt, (std::vector<int>{3, 4, 5}));
    // The sixth frame ends at 0.75 seconds into a new round, and the action stays with the node
    // until someone stops it.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
}

TEST(ActionEaseCurves, AtFixedPoints) {
    // This local type hides cocos2d::Point inside the test.
    struct Point {
        const char* name;
        std::function<float(float)> curve;
        float t, expected;
    };
    using namespace tweenfunc;
    // Some values by hand: "out r2" is the square root of 0.25, and the second half of "in-out r2"
    // is 1 - 0.5 * (2 - 1.5)^2 = 0.875. The mirrored curves follow from their partners: "bounce
    // in" at 0.5 is 1 - 0.765625, and "bounce in-out" at 0.25 is half of that, 0.1171875. The back
    // curves and the overshooting bezier leave the range from 0 to 1 on purpose, so code fed by
    // them must accept such times.
    const std::vector<Point> points = {
        {"in r2", [](float t) { return easeIn(t, 2); }, 0.5f, 0.25f},
        {"out r2", [](float t) { return easeOut(t, 2); }, 0.25f, 0.5f},
        {"in-out r2 first half", [](float t) { return easeInOut(t, 2); }, 0.25f, 0.125f},
        {"in-out r2 second half", [](float t) { return easeInOut(t, 2); }, 0.75f, 0.875f},
        {"sine in", sineEaseIn, 0.5f, 0.292893f},
        {"sine out", sineEaseOut, 0.5f, 0.707107f},
        {"sine in-out", sineEaseInOut, 0.25f, 0.146447f},
        {"back in", backEaseIn, 0.5f, -0.0876975f},
        {"back out", backEaseOut, 0.5f, 1.0876975f},
        {"back in-out", backEaseInOut, 0.25f, -0.0996818f},
        {"bounce out first arc", bounceEaseOut, 0.2f, 0.3025f},
        {"bounce out second arc", bounceEaseOut, 0.5f, 0.765625f},
        {"bounce out third arc", bounceEaseOut, 0.9f, 0.988125f},
        {"bounce in", bounceEaseIn, 0.5f, 0.234375f},
        {"bounce in-out", bounceEaseInOut, 0.25f, 0.1171875f},
        {"bezier", [](float t) { return bezieratFunction(0, 0.5f, 0.5f, 1, t); }, 0.5f, 0.5f},
        {"bezier overshoot", [](float t) { return bezieratFunction(0, 1.5f, 1.5f, 1, t); }, 0.5f, 1.25f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_NEAR(p.curve(p.t), p.expected, 1e-5f);
        EXPECT_NEAR(p.curve(0), 0, 1e-5f);
        if (std::string(p.name) != "bezier overshoot") {
            EXPECT_NEAR(p.curve(1), 1, 1e-5f);
        }
    }
}

TEST(ActionEaseCurves, BezierActionUsesItsParameters) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    auto* ease = EaseBezierAction::create(MoveBy::create(1, Vec2(100, 0)));
    ease->setBezierParamer(0, 1.5f, 1.5f, 1);
    node->runAction(ease);
    f.harness.steps(2, 0.5f);
    // At half time the curve gives 3/8 * 1.5 + 3/8 * 1.5 + 1/8 = 1.25, and the move follows it
    // beyond its own end of 100.
    EXPECT_NEAR(node->getPositionX(), 125, 0.01f);
}

TEST(ActionManagerRules, FinishedActionIsStoppedOnceAndRemovalNeverStops) {
    Fixture f;
    std::vector<std::string> log;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(ProbeAction::create(1, &log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "started at once";
    f.harness.steps(3, 0.5f);
    // The last update is at exactly 1 and comes before the stop, so an action can rely on having
    // reached its end state when it is stopped.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 0.00", "update 0.50", "update 1.00", "stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    log.clear();
    Action* kept = node->runAction(ProbeAction::create(1, &log));
    // stopAction drops the manager's reference, and without this one the action could be freed
    // before it is run again below.
    kept->retain();
    f.harness.step(0.5f);
    node->stopAction(kept);
    f.harness.step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 0.00"})) << "removal does not call stop";
    // Run again after removal: starts over.
    node->runAction(kept);
    f.harness.steps(2, 0.5f);
    // The second run counts from zero, with its own first step at 0. Had it carried on from the
    // earlier run, it would have ended by now.
    EXPECT_EQ(log.back(), "update 0.50");
    // Balances the retain above; the action is still running, and the manager holds its own
    // reference.
    kept->release();
}

TEST(ActionManagerRules, FirstStepComesNextFrameEvenWhenRunFromAnUpdate) {
    Fixture f;
    std::vector<std::string> log;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->schedule([&](float) {
        // The start writes to the log at once, so this check lets the timer run a single action
        // however often it fires.
        if (log.empty()) node->runAction(ProbeAction::create(1, &log));
    }, "run");
    f.harness.step();   // the timer's start pass
    f.harness.step();   // the timer fires after the action pass
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    f.harness.step();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 0.00"}));
}

TEST(ActionManagerRules, TimeScaleStretchesDurations) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    // Set on the scheduler, so a step of 0.25 counts as 0.5 for the actions: after the first step
    // at 0, the second reaches x = 50 and the third 100.
    Director::getInstance()->getScheduler()->setTimeScale(2);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    f.harness.step(0.25f);
    f.harness.step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 50, 0.01f);
    f.harness.step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST(ActionManagerRules, StopByTagRemovesTheFirstAndStopAllByTagEveryOne) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    // These are bare pointers. After the first stop tagged[0] may be freed, so the test goes on to
    // compare just tagged[1], which the manager still holds.
    std::vector<Action*> tagged;
    for (int i = 0; i < 3; ++i) {
        Action* a = node->runAction(DelayTime::create(5));
        a->setTag(7);
        tagged.push_back(a);
    }
    node->runAction(DelayTime::create(5))->setTag(8);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3);
    EXPECT_EQ(node->getActionByTag(7), tagged[1]);
    // Two actions with tag 7 are left at this point, and both have to go while the one with tag 8
    // stays.
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_NE(node->getActionByTag(8), nullptr);
}

TEST(ActionManagerRules, CloneCopiesParametersNotTagOrProgress) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    Action* a = node->runAction(MoveBy::create(1, Vec2(100, 0)));
    a->setTag(3);
    // The original is now half way and has a tag and a target, so anything copied by mistake would
    // show in the clone.
    f.harness.steps(2, 0.5f);
    auto* copy = static_cast<MoveBy*>(a->clone());
    EXPECT_EQ(copy->getTag(), Action::INVALID_TAG);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1);
    EXPECT_EQ(copy->getElapsed(), 0);
    EXPECT_EQ(copy->getTarget(), nullptr);
}

TEST(ActionRemoval, RemoveSelfRemovesWithCleanup) {
    Fixture f;
    Node* node = Node::create();
    // Removal takes away the parent's reference; this one keeps the node valid for the checks that
    // follow.
    node->retain();
    f.scene->addChild(node);
    node->schedule([](float) {}, "tick");
    node->runAction(DelayTime::create(10));
    node->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), nullptr));
    // RemoveSelf comes up at the second step. The long delay and the timer are both still pending
    // then, so it takes the cleanup to clear them.
    f.harness.steps(2, 0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "cleanup stops the other actions";
    EXPECT_FALSE(node->isScheduled("tick"));
    node->release();
}

// Without cleanup the node leaves the scene with its move still attached. The move must stand
// still while the node is out and go on once it is added again, without being run anew.
TEST(ActionRemoval, RemoveSelfWithoutCleanupKeepsActionsPaused) {
    Fixture f;
    Node* node = Node::create();
    node->retain();
    f.scene->addChild(node);
    node->runAction(MoveBy::create(2, Vec2(100, 0)));
    node->runAction(RemoveSelf::create(false));
    f.harness.step(0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    float x = node->getPositionX();
    f.harness.step(0.5f);
    EXPECT_EQ(node->getPositionX(), x) << "paused while out of the scene";
    f.scene->addChild(node);
    f.harness.step(0.5f);
    EXPECT_GT(node->getPositionX(), x);
    node->release();
}

// Nothing but the scene owns the node here, so the callback removes its last lasting owner while
// the manager is still stepping its actions. The memory has to last until that step is done,
// although a second action is waiting on the same target.
TEST(ActionRemoval, TargetRemovedByItsOwnCallFunc) {
    Fixture f;
    bool dead = false;
    MortalNode* node = MortalNode::create(&dead);
    f.scene->addChild(node);
    node->runAction(Sequence::create(CallFunc::create([node] { node->removeFromParent(); }),
                                     MoveBy::create(1, Vec2(10, 0)), nullptr));
    node->runAction(RotateBy::create(1, 90));
    f.harness.step();
    EXPECT_TRUE(dead) << "freed once the step is over";
    // More frames show that the manager has let go of the freed target. The test itself must not
    // touch the node any more either.
    f.harness.steps(3);
}

TEST(ActionRemoval, CallFuncStoppingEverythingOnItsTarget) {
    Fixture f;
    Node* node = Node::create();
    f.scene->addChild(node);
    int later = 0;
    // The callback stops the very sequence it is running in. Four steps reach 1.5 seconds, past
    // the full second the sequence would have taken, so a last CallFunc that had survived would
    // have been counted.
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([node] { node->stopAllActions(); }),
                                     DelayTime::create(0.5f), CallFunc::create([&] { ++later; }), nullptr));
    node->runAction(CallFunc::create([&] { ++later; }));
    f.harness.steps(4, 0.5f);
    EXPECT_EQ(later, 1) << "only the lone CallFunc of the first frame";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

namespace {
// A game-side instant whose update does not call the base class.
class CountingInstant : public ActionInstant {
public:
    // The counter is borrowed and shared with clones, so it has to outlive them.
    static CountingInstant* create(int* count) {
        auto* a = new CountingInstant();
        a->_count = count;
        a->autorelease();
        return a;
    }
    void update(float) override { ++*_count; }
    CountingInstant* clone() const override { return create(_count); }
    CountingInstant* reverse() const override { return clone(); }

private:
    int* _count = nullptr;
};
} // namespace

// The end of an instant must not depend on its update reaching the base class; otherwise an
// override like this one would run in every frame and the count would be 3.
TEST(ActionManagerRules, InstantIsDoneAfterOneStepWhateverItsUpdate) {
    Fixture f;
    int count = 0;
    Node* node = Node::create();
    f.scene->addChild(node);
    node->runAction(CountingInstant::create(&count));
    f.harness.steps(3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Eases may hand a tint a time far outside [0, 1]: channels beyond what an int holds saturate
// instead of wrapping through an undefined conversion; in-range values still wrap as a byte.
TEST(ActionStates, TintFarPastTheEndSaturates) {
    Fixture f;
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        float t;
        Color3B expected;
    };
    // The start colour is white. In range, a time of 2 gives 255 + 200 = 455, which wraps to 199,
    // and 255 - 200 = 55. The infinite row gives blue a change of 1 because zero times infinity is
    // not a number. TintTo falls in red and green, so both end at 0, while blue has no way to go
    // and stays at 255.
    const std::vector<Case> cases = {
        {"TintBy forward", [] { return TintBy::create(1, 100, -100, 0); }, 1e18f, {255, 0, 255}},
        {"TintBy backward", [] { return TintBy::create(1, 100, -100, 0); }, -1e18f, {0, 255, 255}},
        {"TintBy infinite", [] { return TintBy::create(1, 100, -100, 1); }, std::numeric_limits<float>::infinity(), {255, 0, 255}},
        {"TintBy in range still wraps", [] { return TintBy::create(1, 100, -100, 0); }, 2, {199, 55, 255}},
        {"TintTo overshoot", [] { return TintTo::create(1, 0, 100, 255); }, 1e18f, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        f.scene->addChild(node);
        FiniteTimeAction* action = c.make();
        // The action is driven by hand because running it through the manager would limit the time
        // to between 0 and 1. It has to start first, as that is when it takes the node's colour.
        action->startWithTarget(node);
        action->update(c.t);
        EXPECT_EQ(node->getColor(), c.expected);
    }
}

