// Action texts: the parser, every name with its arguments, frame lists and their cache.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "framework/services/ImageManager.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "base/ReadLimits.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/ActionText.h"
#include "framework/nodes/FrameAnimation.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Gives each test a running scene with nothing in it; actions on nodes added to that scene advance
// when the harness steps.
class ActionTextBuilderTest : public ::testing::Test {
protected:
    ActionTextBuilderTest() : harness(withRoots({"tests/fixtures/framework/actions"})) {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The director takes up a scene given to runWithScene in its next loop, so a step of no
        // time gets that done before a test adds nodes.
        harness.step(0);
    }
    // The macro table is shared by the whole program, so entries set by one test would otherwise
    // be expanded in the next.
    ~ActionTextBuilderTest() override { xmlLoader::macroses().clear(); }

    // A fresh node in the running scene, with the action run to its end.
    IntrusivePtr<Node> runToEnd(const std::string& text, IntrusivePtr<Node> node = nullptr) {
        // The pointer owns the node for the length of the run, so a node that an action takes out
        // of the scene can still be examined afterwards.
        if (!node) node = Node::create();
        scene->addChild(node);
        IntrusivePtr<Action> action = xmlLoader::buildAction(text);
        // A text that gives no action returns the node unchanged, so a caller that must tell the
        // two apart has to check buildAction itself.
        if (!action) return node;
        node->runAction(action);
        const auto* finite = dynamic_cast<FiniteTimeAction*>(action.get());
        // The extra 0.1 seconds are two more steps of 0.05. The first step of an interval action
        // only starts its clock, so running for the bare duration would stop short of the end.
        harness.run((finite ? finite->getDuration() : 0) + 0.1f, 0.05f);
        return node;
    }

    platform::test::Harness harness;
    // Not owned here; the director holds the running scene.
    Scene* scene = nullptr;
};

// End values are reached through float arithmetic, so the checks allow a hundredth instead of
// asking for equality.
bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// True for T and for classes derived from it; a null action gives false, since dynamic_cast of
// null is null.
template <class T>
bool is(const IntrusivePtr<Action>& action) {
    return dynamic_cast<T*>(action.get()) != nullptr;
}

// An action without a duration, or a null one, gives -1, which no expected duration equals.
float duration(const IntrusivePtr<Action>& action) {
    auto* finite = dynamic_cast<FiniteTimeAction*>(action.get());
    return finite ? finite->getDuration() : -1;
}

TEST_F(ActionTextBuilderTest, EachNameGivesItsActionWithItsArguments) {
    struct Row {
        const char* text;
        std::function<bool(const IntrusivePtr<Action>&)> kind;
        // Zero leaves the duration unchecked, which suits the instant actions and RepeatForever.
        float duration;
        std::function<bool(Node*)> after;   // the node once the action has run
    };
    // The end states follow from a fresh node: white, opaque, visible, scale 1 and at the origin.
    // FadeTo with 300 ends at 300 - 256 = 44, and TintTo wraps in the same way, 256 to 0 and 300
    // to 44. TintBy takes 10 from red, 255 - 10 = 245, while 65536 leaves blue at 255. Three turns
    // of 90 make 270 for Repeat. RepeatForever has no end to examine, so its check accepts any
    // node.
    const Row rows[] = {
        {"DelayTime[0.5]", is<DelayTime>, 0.5f, [](Node* n) { return n->getPosition() == Vec2::ZERO; }},
        {"ScaleTo[1,2,3]", is<ScaleTo>, 1, [](Node* n) { return near(n->getScaleX(), 2) && near(n->getScaleY(), 3); }},
        {"ScaleBy[1,2,3]", is<ScaleBy>, 1, [](Node* n) { return near(n->getScaleX(), 2) && near(n->getScaleY(), 3); }},
        {"SkewTo[1,10,20]", is<SkewTo>, 1, [](Node* n) { return near(n->getSkewX(), 10) && near(n->getSkewY(), 20); }},
        {"SkewBy[1,10,20]", is<SkewBy>, 1, [](Node* n) { return near(n->getSkewX(), 10) && near(n->getSkewY(), 20); }},
        {"MoveTo[1,10,20]", is<MoveTo>, 1, [](Node* n) { return near(n->getPositionX(), 10) && near(n->getPositionY(), 20); }},
        // The missing y reads as 0.
        {"MoveBy[1,10]", is<MoveBy>, 1, [](Node* n) { return near(n->getPositionX(), 10) && near(n->getPositionY(), 0); }},
        {"RotateTo[1,90]", is<RotateTo>, 1, [](Node* n) { return near(n->getRotation(), 90); }},
        {"RotateBy[1,45]", is<RotateBy>, 1, [](Node* n) { return near(n->getRotation(), 45); }},
        {"JumpTo[1,10,20,5,2]", is<JumpTo>, 1, [](Node* n) { return near(n->getPositionX(), 10) && near(n->getPositionY(), 20); }},
        {"JumpBy[1,10,20,5,2]", is<JumpBy>, 1, [](Node* n) { return near(n->getPositionX(), 10) && near(n->getPositionY(), 20); }},
        {"Blink[1,3]", is<Blink>, 1, [](Node* n) { return n->isVisible(); }},
        // Only the low 8 bits of the opacity count.
        {"FadeTo[1,300]", is<FadeTo>, 1, [](Node* n) { return n->getOpacity() == 44; }},
        {"FadeOut[1]", is<FadeOut>, 1, [](Node* n) { return n->getOpacity() == 0; }},
        {"TintTo[1,256,128,300]", is<TintTo>, 1, [](Node* n) { return n->getColor() == Color3B(0, 128, 44); }},
        {"TintBy[1,-10,0,65536]", is<TintBy>, 1, [](Node* n) { return n->getColor() == Color3B(245, 255, 255); }},
        {"RepeatForever[RotateBy[1,90]]", is<RepeatForever>, 0, [](Node*) { return true; }},
        {"Repeat[RotateBy[1,90],3]", is<Repeat>, 3, [](Node* n) { return near(n->getRotation(), 270); }},
        {"EaseIn[MoveBy[1,10,0],2]", is<EaseIn>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"EaseOut[MoveBy[1,10,0],2]", is<EaseOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"EaseInOut[MoveBy[1,10,0],2]", is<EaseInOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BounceIn[MoveBy[1,10,0]]", is<EaseBounceIn>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BounceOut[MoveBy[1,10,0]]", is<EaseBounceOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BounceInOut[MoveBy[1,10,0]]", is<EaseBounceInOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BackIn[MoveBy[1,10,0]]", is<EaseBackIn>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BackOut[MoveBy[1,10,0]]", is<EaseBackOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"BackInOut[MoveBy[1,10,0]]", is<EaseBackInOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"SineIn[MoveBy[1,10,0]]", is<EaseSineIn>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"SineOut[MoveBy[1,10,0]]", is<EaseSineOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        {"SineInOut[MoveBy[1,10,0]]", is<EaseSineInOut>, 1, [](Node* n) { return near(n->getPositionX(), 10); }},
        // Control values 0, 0, 0, 2: the eased time ends at 2, so the move doubles.
        {"Bezier[MoveBy[1,10,0],0,0,0,2]", is<EaseBezierAction>, 1, [](Node* n) { return near(n->getPositionX(), 20); }},
        {"Hide[]", is<Hide>, 0, [](Node* n) { return !n->isVisible(); }},
        {"RemoveSelf[]", is<RemoveSelf>, 0, [](Node* n) { return n->getParent() == nullptr; }},
        // The one argument of Show[] is empty; the rest of the text after "]" is ignored.
        {"Sequence[Hide[],Show[]]trailing", is<Sequence>, 0, [](Node* n) { return n->isVisible(); }},
        {"Spawn[MoveBy[1,10,0],FadeTo[2,0]]", is<Spawn>, 2,
         [](Node* n) { return near(n->getPositionX(), 10) && n->getOpacity() == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Built here for its type and duration only; runToEnd builds the text again, so the action
        // that runs is a separate one.
        IntrusivePtr<Action> action = xmlLoader::buildAction(row.text);
        // The checks below say nothing useful about a missing action, so the test ends at the
        // first text that gives none.
        ASSERT_TRUE(action);
        EXPECT_TRUE(row.kind(action));
        if (row.duration > 0) {
            EXPECT_FLOAT_EQ(row.duration, duration(action));
        }
        IntrusivePtr<Node> node = runToEnd(row.text);
        EXPECT_TRUE(row.after(node));
    }
}

// A fresh node is already opaque and visible, so in the table above an action that does nothing
// would pass. These two start from the opposite state.
TEST_F(ActionTextBuilderTest, FadeInAndShowFromTheirOpposites) {
    Node* faded = Node::create();
    faded->setOpacity(0);
    EXPECT_EQ(255, runToEnd("FadeIn[0.5]", faded)->getOpacity());
    Node* hidden = Node::create();
    hidden->setVisible(false);
    EXPECT_TRUE(runToEnd("Show[]", hidden)->isVisible());
}

TEST_F(ActionTextBuilderTest, BlanksAndLineBreaksAreDroppedAndMacrosExpanded) {
    xmlLoader::setMacro("time", "0.2");
    // The value of this macro holds another macro, so expansion has to reach the inner one too.
    // With both set, the third text below becomes the same as the first.
    xmlLoader::setMacro("pulse", "ScaleTo[##time##,1.1,1.1]");
    const char* texts[] = {
        "RepeatForever[Sequence[ScaleTo[0.2,1.1,1.1],ScaleTo[0.2,1,1]]]",
        "RepeatForever[\n  Sequence[\n\tScaleTo[0.2, 1.1, 1.1],\r\n\tScaleTo[0.2, 1, 1]\n  ]\n]",
        "RepeatForever[Sequence[##pulse##,ScaleTo[##time##,1,1]]]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        IntrusivePtr<Action> action = xmlLoader::buildAction(text);
        auto* forever = dynamic_cast<RepeatForever*>(action.get());
        ASSERT_TRUE(forever);
        // The inner action is reached through the wrapper, because RepeatForever has no useful
        // duration of its own to compare.
        auto* sequence = dynamic_cast<Sequence*>(forever->getInnerAction());
        ASSERT_TRUE(sequence);
        // Two scalings of 0.2 seconds each. A number misread because of a blank, a line break or
        // an unexpanded macro would change the sum.
        EXPECT_FLOAT_EQ(0.4f, sequence->getDuration());
    }
}

TEST_F(ActionTextBuilderTest, TextsThatGiveNoAction) {
    const char* texts[] = {
        "",
        "FadeIn",              // no "["
        "Wobble[1]",           // unknown name
        "fadein[1]",           // names are case-sensitive
        "[1]",                 // empty name
        "Sequence[Wobble[1]]", // nothing left in the sequence
        "Spawn[]",
        // Wrappers whose argument gives no time-based action.
        "RepeatForever[Wobble[1]]",
        "RepeatForever[Show[]]",
        "Repeat[Hide[],3]",
        "EaseIn[RemoveSelf[],2]",
        "Bezier[Show[],0,0,1,1]",
    };
    for (const char* text : texts) EXPECT_FALSE(xmlLoader::buildAction(text)) << text;
    // These texts give null without a log line that contains "refused".
    EXPECT_FALSE(logged("refused"));
}

TEST_F(ActionTextBuilderTest, SequenceLeavesOutWhatGivesNoAction) {
    IntrusivePtr<Action> action = xmlLoader::buildAction("Sequence[FadeIn[1],Wobble[1],FadeOut[1]]");
    ASSERT_TRUE(is<Sequence>(action));
    // The unknown name in the middle adds no time: 1 + 1 = 2 seconds.
    EXPECT_FLOAT_EQ(2.f, duration(action));
    IntrusivePtr<Node> node = runToEnd("Sequence[FadeIn[1],Wobble[1],FadeOut[1]]");
    // Ending at 0 shows that the fade out after the dropped entry still ran.
    EXPECT_EQ(0, node->getOpacity());
}

TEST_F(ActionTextBuilderTest, FadeOutThenRemoveSelf) {
    // The test keeps its own hold on the node, because RemoveSelf takes it out of the scene and it
    // is read again after that.
    IntrusivePtr<Node> node(Node::create());
    scene->addChild(node);
    node->runAction(xmlLoader::buildAction("Sequence[FadeOut[0.5],RemoveSelf[]]"));
    harness.run(0.25f, 0.05f);
    // Half of the fade has been run, so the node must still be in the scene and partly visible;
    // the removal waits for its turn in the sequence.
    EXPECT_EQ(scene, node->getParent());
    EXPECT_GT(node->getOpacity(), 0);
    // Together 0.65 seconds, which passes the end of the half-second fade and leaves steps for the
    // instant action behind it.
    harness.run(0.4f, 0.05f);
    EXPECT_EQ(nullptr, node->getParent());
    EXPECT_EQ(0, node->getOpacity());
}

TEST_F(ActionTextBuilderTest, TextCountsWithPrefixAndSuffix) {
    IntrusivePtr<Action> action = xmlLoader::buildAction("Text[2,500,x,pts]");
    auto* counter = dynamic_cast<ActionText*>(action.get());
    ASSERT_TRUE(counter);
    EXPECT_FLOAT_EQ(2.f, counter->getDuration());
    // The arguments are the duration, the value to reach, the prefix and the suffix; the value to
    // start from is not among them.
    EXPECT_FLOAT_EQ(500.f, counter->getEndValue());

    Label* label = Label::create();
    // The count begins at the number the label shows when the action runs, here 100.
    label->setString("100");
    scene->addChild(label);
    label->runAction(action);
    // The first step starts the count; each one after it adds a quarter second.
    harness.steps(5, 0.25f);
    // Five steps are one to start and four quarters, so one of the two seconds has passed: 100 +
    // (500 - 100) * 0.5 = 300.
    EXPECT_EQ("x300pts", label->getString());
    harness.steps(4, 0.25f);
    // Four more quarters complete the two seconds, and the count stands exactly at its end value.
    EXPECT_EQ("x500pts", label->getString());

    // Prefix and suffix default to nothing.
    Label* bare = Label::create();
    bare->setString("0");
    runToEnd("Text[0.5,7]", IntrusivePtr<Node>(bare));
    EXPECT_EQ("7", bare->getString());
}

TEST_F(ActionTextBuilderTest, NestingPastTheBoundIsRefusedWithOneLine) {
    // Wraps one Show[] in the given number of sequences: depth 2 gives Sequence[Sequence[Show[]]].
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "Sequence[";
        return text + "Show[]" + std::string(static_cast<size_t>(depth), ']');
    };
    // Exactly at the bound the text is still built, so the limit itself is an allowed depth.
    EXPECT_TRUE(xmlLoader::buildAction(nested(xmlLoader::kMaxActionTextDepth)));
    // Deep enough that a recursion following every level could use up the stack, so the parser has
    // to give up at its bound and not at the end of the text.
    const std::string deep = nested(100000);
    EXPECT_FALSE(xmlLoader::buildAction(deep));
    // The second refusal of the same text must stay quiet: one log line is expected for the two
    // calls.
    EXPECT_FALSE(xmlLoader::buildAction(deep));
    EXPECT_EQ(1, loggedLines("action text nested deeper than"));
    // Unbalanced brackets read to the end of the text.
    EXPECT_FALSE(xmlLoader::buildAction(std::string(200000, '[')));
}

// Every loop of an instant action runs within one step: a count read from content is bounded,
// the loops of nested Repeats together too, or one step could run for seconds or for ever.
TEST_F(ActionTextBuilderTest, RepeatCountsStepsAndDurationsAreBoundedWithALogLine) {
    const struct {
        const char* text;
        // Each MoveBy takes no time and moves the node by 1, so the distance counts the moves
        // made. In the last case 10000 loops with two moves each give the bound of 20000.
        float movedAtMost;
        // The range in the message shrinks with nesting, since the loops of all levels multiply. A
        // level of 1000 leaves 10000 / 1000 = 10 for the next, and a level cut to 10000 leaves 1.
        // The value 4294967295 is first held at 2147483647, the largest int, and then cut to
        // 10000.
        const char* logged;
    } cases[] = {
        {"Repeat[MoveBy[0,1,0],-1]", 0, "repeat count -1 is out of [0, 10000], 0 used"},
        {"Repeat[MoveBy[0,1,0],4294967295]", 10000, "repeat count 2147483647 is out of [0, 10000], 10000 used"},
        {"Repeat[Repeat[Repeat[MoveBy[0,1,0],1000],1000],1000]", 10000, "repeat count 1000 is out of [0, 10], 10 used"},
        {"Repeat[Sequence[MoveBy[0,1,0],Repeat[MoveBy[0,1,0],100000]],100000]", 20000, "repeat count 100000 is out of [0, 1], 1 used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case must find its own message, not one left by the case before it.
        platform::Log::clear();
        IntrusivePtr<Node> node = Node::create();
        IntrusivePtr<Action> action = xmlLoader::buildAction(c.text);
        ASSERT_TRUE(action);
        // Driven by hand, without the scene, so the number of steps is exact: the action has three
        // at most, and all its loops must fit into them.
        action->startWithTarget(node.get());
        for (int i = 0; i < 3 && !action->isDone(); ++i) action->step(0.5f);
        EXPECT_TRUE(action->isDone());
        EXPECT_LE(node->getPositionX(), c.movedAtMost);
        EXPECT_TRUE(logged(c.logged));
    }

    struct Timed {
        const char* text;
        float duration;
    };
    // Durations are held within 0 and the limit. In the last two rows it is the count that is out
    // of range, and the duration stays as written.
    const Timed timed[] = {
        {"DelayTime[-3]", 0}, {"DelayTime[1e30]", limits::kActionSeconds}, {"MoveBy[99999,1,1]", limits::kActionSeconds},
        {"Blink[1,2147483647]", 1}, {"JumpBy[2,1,1,5,-7]", 2},
    };
    for (const Timed& t : timed) {
        SCOPED_TRACE(t.text);
        IntrusivePtr<Action> action = xmlLoader::buildAction(t.text);
        auto* finite = dynamic_cast<FiniteTimeAction*>(action.get());
        ASSERT_TRUE(finite);
        // A margin in place of equality lets a zero duration be held as a very small positive
        // number.
        EXPECT_NEAR(finite->getDuration(), t.duration, 1e-3f);
    }
    // The message quotes the text of the action, the value read, the allowed range and the value
    // used instead.
    EXPECT_TRUE(logged("action text [MoveBy[99999,1,1]]: duration 99999 is out of [0, 3600], 3600 used"));
    EXPECT_TRUE(logged("action text [Blink[1,2147483647]]: count 2147483647 is out of [0, 10000], 10000 used"));
}

TEST_F(ActionTextBuilderTest, FrameListsExpandToImageNames) {
    using Names = std::vector<std::string>;
    struct Row {
        const char* list;
        Names names;
        bool indexed;
    };
    // The number goes before the last dot, so a.b.png with 09 becomes a.b09.png. A range that
    // starts with a leading zero is padded to that width, one whose start is larger than its end
    // counts down, and a single number may follow a range. Only the indexes key sets the flag.
    const Row rows[] = {
        {"[folder:fx/,indexes:boom.png,1:3]", {"fx/boom1.png", "fx/boom2.png", "fx/boom3.png"}, true},
        {"[folder:fx/,indexes:boom.png,01:03]", {"fx/boom01.png", "fx/boom02.png", "fx/boom03.png"}, true},
        {"[indexes:a.png,5:3]", {"a5.png", "a4.png", "a3.png"}, true},
        {"[indexes:a.png,1:3,7]", {"a1.png", "a2.png", "a3.png", "a7.png"}, true},
        {"[indexes:a.b.png,09:11]", {"a.b09.png", "a.b10.png", "a.b11.png"}, true},
        {"[folder:atlas::,frames:one.png,two.png]", {"atlas::one.png", "atlas::two.png"}, false},
        {"frames:one.png", {"one.png"}, false},
        {"[folder:fx/]", {}, false},
        {"[something:else]", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        Names names;
        bool indexed = false;
        // True means the list was not refused, even where it names nothing, as in the last two
        // rows.
        EXPECT_TRUE(xmlLoader::expandFrameList(row.list, names, indexed));
        EXPECT_EQ(row.names, names);
        EXPECT_EQ(row.indexed, indexed);
    }
    // Passing from one digit to two shows the padding: 01:12 keeps two digits throughout, while
    // 1:12 starts with a1 and still ends with a12.
    Names twelve;
    bool indexed = false;
    xmlLoader::expandFrameList("[indexes:a.png,01:12]", twelve, indexed);
    ASSERT_EQ(12u, twelve.size());
    EXPECT_EQ("a01.png", twelve.front());
    EXPECT_EQ("a12.png", twelve.back());
    // Emptied so that the twelve names counted next come from the second call alone.
    twelve.clear();
    xmlLoader::expandFrameList("[indexes:a.png,1:12]", twelve, indexed);
    ASSERT_EQ(12u, twelve.size());
    EXPECT_EQ("a1.png", twelve.front());
    EXPECT_EQ("a12.png", twelve.back());
}

TEST_F(ActionTextBuilderTest, AbsurdFrameRangesAreRefused) {
    // The second list has a number too large for 64 bits. In the third, the distance between the
    // ends is 4294967295, which overflows a 32-bit int, so the size cannot be worked out in one.
    // The fourth joins two ranges into 6000 names, which shows that the bound covers the list as a
    // whole.
    const char* lists[] = {
        "[indexes:a.png,1:100000]",
        "[indexes:a.png,1:99999999999999999999999]",
        "[indexes:a.png,-2147483648:2147483647]",
        "[indexes:a.png,1:3000,1:3000]",
    };
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        std::vector<std::string> names;
        bool indexed = false;
        EXPECT_FALSE(xmlLoader::expandFrameList(list, names, indexed));
        // A refused list hands back nothing, not the names gathered before the bound was met.
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(xmlLoader::buildAction(std::string("Animate[1,") + list + "]"));
    }
    // Each of the four lists was refused twice, by the direct call and by the build, yet is logged
    // once.
    EXPECT_EQ(4, loggedLines("frame list longer than"));
}

TEST_F(ActionTextBuilderTest, IndexedFramesKeepOnlyKnownFramesAndTheCacheKeepsTheFirstTiming) {
    // Two of the three numbered frames are known by name.
    ImageManager::shared().loadPlist("fx/frames.plist", "fxa");

    IntrusivePtr<Action> first = xmlLoader::buildAction("Animate[1,[folder:fxa::,indexes:boom.png,1:3]]");
    auto* animate = dynamic_cast<Animate*>(first.get());
    ASSERT_TRUE(animate);
    ASSERT_EQ(2u, animate->getAnimation()->getFrames().size());
    // The second is shared by the two frames found, 1 / 2 = 0.5, and not by the three names asked
    // for.
    EXPECT_FLOAT_EQ(0.5f, animate->getAnimation()->getDelayPerUnit());
    EXPECT_FLOAT_EQ(1.f, animate->getDuration());

    // The same list again: the cached timing, on a copy of its own.
    IntrusivePtr<Action> second = xmlLoader::buildAction("Animate[2,[folder:fxa::,indexes:boom.png,1:3]]");
    auto* again = dynamic_cast<Animate*>(second.get());
    ASSERT_TRUE(again);
    // The text asks for 2 seconds, but the list is already cached with half a second for each of
    // its two frames, so the result lasts 1 second.
    EXPECT_FLOAT_EQ(1.f, again->getDuration());
    // With separate Animation objects, a change made to one action's frames or timing does not
    // reach the other.
    EXPECT_NE(animate->getAnimation(), again->getAnimation());

    // A list with no name is not cached: a later build takes its own duration.
    IntrusivePtr<Action> none = xmlLoader::buildAction("Animate[3,[folder:nothing/]]");
    ASSERT_TRUE(is<Animate>(none));
    // A list without names still builds an Animate, one with no frames, so callers cannot take a
    // non-null action to mean there is something to show.
    EXPECT_TRUE(dynamic_cast<Animate*>(none.get())->getAnimation()->getFrames().empty());
}

TEST_F(ActionTextBuilderTest, NamedFramesTakeFilesAndSkipWhatCannotLoad) {
    IntrusivePtr<Action> action = xmlLoader::buildAction("Animate[0.6,[folder:fx/,frames:spark1.png,missing.png,spark2.png]]");
    auto* animate = dynamic_cast<Animate*>(action.get());
    ASSERT_TRUE(animate);
    EXPECT_EQ(2u, animate->getAnimation()->getFrames().size());
    // The missing file is left out before the time is divided: 0.6 / 2 = 0.3 for each frame.
    EXPECT_FLOAT_EQ(0.3f, animate->getAnimation()->getDelayPerUnit());

    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    sprite->runAction(action);
    harness.run(0.7f, 0.1f);
    // Playing the action past its end leaves its list of frames as it was built.
    EXPECT_EQ(2u, animate->getAnimation()->getFrames().size());
}

TEST_F(ActionTextBuilderTest, NumberedSeriesAsksForNineteenNames) {
    // The atlas holds the numbers 01, 05, 10 and 19.
    ImageManager::shared().loadPlist("fx/frames.plist", "series");
    IntrusivePtr<Animation> animation(createAnimation("series::hit", ".png", 2.f));
    // Numbers missing from the atlas are skipped, so four frames remain and share the two seconds,
    // half a second each. The check also guards the access to index 1 below.
    ASSERT_EQ(4u, animation->getFrames().size());
    EXPECT_FLOAT_EQ(0.5f, animation->getDelayPerUnit());
    // The frames keep the order of their numbers with the gaps closed, so number 05 stands second.
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("series::hit05.png"), animation->getFrames().at(1)->getSpriteFrame());
}

} // namespace
