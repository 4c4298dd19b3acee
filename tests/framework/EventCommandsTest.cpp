// The framework's event commands, read from descriptions and run on a context node.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <type_traits>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "audio/include/AudioEngine.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "compat_crt.h"
#include "framework/events/EventAction.h"
#include "framework/events/EventCreateNode.h"
#include "framework/events/EventCutscene.h"
#include "framework/events/EventPlaySound.h"
#include "framework/events/EventPlaySoundRandom.h"
#include "framework/events/EventRunAction.h"
#include "framework/events/EventRunEvent.h"
#include "framework/events/EventSetProperty.h"
#include "framework/events/EventSpineAnimate.h"
#include "framework/events/EventStopAction.h"
#include "framework/events/EventStopAllAction.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/NodeExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/nodes/SpineNode.h"
#include "base/PlatformLog.h"
#include "framework/services/AudioEngine.h"
#include "LoaderTestUtil.h"
#include "spine/spine-cocos2dx.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Loads event lists from XML onto a context node in the running scene, runs them by name and looks
// at the effects: running actions, properties received by a probe, created nodes, recorded audio
// calls and the director's scenes. A command finds its target from the context, so the small tree
// around it decides what is hit. Anything with a delay or duration moves on only as the harness
// runs frames. Macros, records, message boxes and audio calls are shared by the whole program, so
// they are cleared around the tests that read them.
const char* kClick = "sound/click.wav";
const char* kCoin = "sound/coin.wav";

// A context that is in the running scene:
//   ctx (NodeExt_)
//     a (tag 3)
//       b (tag 7)
//     c (tag 7)
//     probe (ProbeNode)
class EventCommandsTest : public ::testing::Test {
protected:
    // The roots have to be known when the harness is built, since descriptions, sounds and
    // skeletons are all looked up through them.
    EventCommandsTest()
        : harness(withRoots({"tests/fixtures/framework/actions", "tests/fixtures/framework/audio", "tests/fixtures/spine"})) {
        registerTestTypes();
        records().clear();
        platform::app::clearMessageBoxes();
        // At 60 seconds no sound ends by itself within a test, so a recorded stop comes from a
        // command. The duration is stored under the full path that the lookup gives.
        for (const char* name : {kClick, kCoin})
            platform::audio::setDuration(FileUtils::getInstance()->fullPathForFilename(name), 60.f);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Makes the scene the running one without letting any time pass.
        harness.step(0);
        context = makeCommandContext();
        // Actions and delayed calls advance only for nodes that are in the running scene, so the
        // context has to be attached to it.
        scene->addChild(context);
        probe = ProbeNode::create();
        probe->setName("probe");
        context->addChild(probe);
    }
    // Macros are global and would otherwise be expanded in the lists of later tests.
    ~EventCommandsTest() override { xmlLoader::macroses().clear(); }

    // Loads actions and events onto the context.
    void describe(const std::string& inner) {
        // Wraps the text in one root element, as a document needs. It may be called more than
        // once; later lists are added to the context's earlier ones.
        pugi::xml_document doc;
        doc.load_string(("<ctx>" + inner + "</ctx>").c_str());
        context->load(doc.document_element());
    }
    // Gives null for a path that does not lead to a node, so tests check the result where the node
    // may be absent.
    Node* at(const char* path) { return getNodeByPath(context, path); }

    // Calls that carry no path, such as stops, are listed by their id instead.
    std::vector<std::string> audio(const char* op) const {
        std::vector<std::string> out;
        for (const auto& call : platform::audio::calls())
            if (call.op == op) out.push_back(call.path.empty() ? std::to_string(call.id) : call.path);
        return out;
    }
    int plays() const { return static_cast<int>(audio("play2d").size()); }
    // Ids rather than a count, so a test can tell which of several plays was stopped.
    std::vector<int> stops() const {
        std::vector<int> out;
        for (const auto& call : platform::audio::calls())
            if (call.op == "stop") out.push_back(call.id);
        return out;
    }

    // First member, so it outlives the context and the probe, which are released before it.
    platform::test::Harness harness;
    Scene* scene = nullptr;
    IntrusivePtr<NodeExt_> context;
    IntrusivePtr<ProbeNode> probe;
};

// Every command answers getParam itself.
static_assert(std::is_abstract<EventBase>::value, "EventBase::getParam stays pure");

// The names come from the XML, so each string is a fixed part of the format. They are case
// sensitive: "spineAnimate" builds a command and "spineanimate" does not.
TEST_F(EventCommandsTest, EveryTypeNameBuildsItsCommand) {
    struct Row {
        const char* name;
        // A plain function pointer is enough since the lambdas capture nothing. The cast tells the
        // exact class apart from a mere non-null result.
        bool (*is)(EventBase*);
    };
    const Row rows[] = {
        {"action", [](EventBase* e) { return dynamic_cast<EventAction*>(e) != nullptr; }},
        {"runaction", [](EventBase* e) { return dynamic_cast<EventRunAction*>(e) != nullptr; }},
        {"stopaction", [](EventBase* e) { return dynamic_cast<EventStopAction*>(e) != nullptr; }},
        {"stopallaction", [](EventBase* e) { return dynamic_cast<EventStopAllAction*>(e) != nullptr; }},
        {"runevent", [](EventBase* e) { return dynamic_cast<EventRunEvent*>(e) != nullptr; }},
        {"setproperty", [](EventBase* e) { return dynamic_cast<EventSetProperty*>(e) != nullptr; }},
        {"playsound", [](EventBase* e) { return dynamic_cast<EventPlaySound*>(e) != nullptr; }},
        {"playsound_random", [](EventBase* e) { return dynamic_cast<EventPlaySoundRandom*>(e) != nullptr; }},
        {"createnode", [](EventBase* e) { return dynamic_cast<EventCreateNode*>(e) != nullptr; }},
        {"cutscene", [](EventBase* e) { return dynamic_cast<EventCutscene*>(e) != nullptr; }},
        {"spineAnimate", [](EventBase* e) { return dynamic_cast<EventSpineAnimate*>(e) != nullptr; }},
    };
    for (const Row& row : rows) {
        IntrusivePtr<EventBase> event = Factory::shared().build<EventBase>(row.name);
        ASSERT_TRUE(event) << row.name;
        EXPECT_TRUE(row.is(event)) << row.name;
    }
    EXPECT_FALSE(Factory::shared().build<EventBase>("spineanimate"));
}

TEST_F(EventCommandsTest, RunAndStopNamedActionsOnTheTarget) {
    describe(R"(
        <actions><a name="spin" value="RotateBy[10,90]"/></actions>
        <events>
          <event name="run"><runaction action="spin" target="c" targettags="3,7"/></event>
          <event name="stop"><stopaction action="spin" targettags="3,7"/></event>
          <event name="stateless"><action action="spin" target="c"/></event>
          <event name="stated"><action action="spin" state="run" target="c"/></event>
          <event name="turned"><runaction action="spin" state="stop" targettags="3,7"/></event>
          <event name="missing"><runaction action="nosuch" target="c"/></event>
          <event name="all"><stopallaction target="c"/></event>
        </events>)");
    Node* b = at("a/b");
    Node* c = at("c");
    // Clones carry the stored action's _ID as their tag, which is how a later stop finds them
    // without holding a pointer.
    const int tag = static_cast<int>(context->getAction("spin")->_ID);

    // Tags win over the path: the clones run on b, tagged with the stored action's id.
    context->runEvent("run");
    // A second run adds a second clone with the same tag. Each stop then takes away one of them:
    // from two to one, and then to none.
    context->runEvent("run");
    EXPECT_EQ(2, b->getNumberOfRunningActions());
    EXPECT_EQ(0, c->getNumberOfRunningActions());
    ASSERT_TRUE(b->getActionByTag(tag));
    EXPECT_NE(context->getAction("spin").get(), b->getActionByTag(tag));

    context->runEvent("stop");
    EXPECT_EQ(1, b->getNumberOfRunningActions());
    // The state attribute overrides the command's own kind: a runaction with state "stop" stops.
    context->runEvent("turned");
    EXPECT_EQ(0, b->getNumberOfRunningActions());

    // A plain action command has no default state, so without one it does nothing. An action name
    // the context does not know is ignored as well.
    context->runEvent("stateless");
    context->runEvent("missing");
    EXPECT_EQ(0, c->getNumberOfRunningActions());
    context->runEvent("stated");
    EXPECT_EQ(1, c->getNumberOfRunningActions());
    // Started by hand and carrying no stored action's tag, so only a command that stops everything
    // can end it.
    c->runAction(DelayTime::create(5));
    context->runEvent("all");
    EXPECT_EQ(0, c->getNumberOfRunningActions());

    // The stored action itself never ran.
    EXPECT_EQ(nullptr, context->getAction("spin")->getTarget());
}

// Running an event needs a node with event lists of its own. The plain node c has none, so
// "onplain" passes in silence and adds no record.
TEST_F(EventCommandsTest, RunEventOnlyOnANodeExt) {
    describe(R"(
        <events>
          <event name="own"><record id="own"/></event>
          <event name="again"><runevent event="own"/></event>
          <event name="onprobe"><runevent event="mine" target="probe"/></event>
          <event name="onplain"><runevent event="own" target="c"/></event>
        </events>)");
    pugi::xml_document doc;
    doc.load_string(R"(<p><events><event name="mine"><record id="probe"/></event></events></p>)");
    // "mine" exists on the probe alone, which shows that the list is looked up on the target and
    // not on the context.
    probe->load(doc.document_element());

    context->runEvent("again");
    context->runEvent("onprobe");
    context->runEvent("onplain");
    EXPECT_EQ((std::vector<std::string>{"own@ctx", "probe@probe"}), records());
}

// A list reaching itself again, at once or through another node's list, stops at the nesting
// bound with one log line instead of ending the program with a stack overflow.
TEST_F(EventCommandsTest, ListsThatRunThemselvesStopAtTheNestingBound) {
    describe(R"(
        <events>
          <event name="self"><record id="self"/><runevent event="self"/></event>
          <event name="ping"><record id="ping"/><runevent event="pong" target="probe"/></event>
        </events>)");
    pugi::xml_document doc;
    doc.load_string(R"(<p><events><event name="pong"><runevent event="ping" target=".."/></event></events></p>)");
    probe->load(doc.document_element());
    struct Case {
        const char* list;
        size_t records;
    } cases[] = {
        {"self", NodeExt::kMaxEventDepth},
        {"ping", NodeExt::kMaxEventDepth / 2},
    };
    for (const Case& c : cases) {
        records().clear();
        // Cleared for each case, because the count below expects exactly one line from the first
        // run.
        platform::Log::clear();
        EXPECT_TRUE(context->runEvent(c.list));
        EXPECT_EQ(records().size(), c.records) << c.list;
        int lines = 0;
        for (const std::string& line : platform::Log::captured())
            lines += line.find("nested deeper than") != std::string::npos;
        EXPECT_EQ(lines, 1) << c.list;
        // The bound is per nesting, not per run: the next run goes as deep again.
        records().clear();
        context->runEvent(c.list);
        EXPECT_EQ(records().size(), c.records) << c.list;
    }
}

// Four commands get the same unknown attribute but only one box appears. It comes from runevent,
// which passes the name on to the base; the two sound commands and the cutscene swallow it.
TEST_F(EventCommandsTest, UnknownParametersSpeakOnlyWhereTheBaseHearsThem) {
    describe(R"(
        <events>
          <event name="x">
            <runevent event="e" colour="red"/>
            <playsound sound="s" colour="red" target="a"/>
            <playsound_random colour="red"/>
            <cutscene colour="red"/>
          </event>
        </events>)");
    EXPECT_EQ(std::vector<std::string>{"EventBase: unknown param :colour"}, platform::app::messageBoxes());
}

// "visible" works on the plain node a. The names that reach the probe as strings are its own
// property and "enabled"; "template" never does, and a target that is not found changes nothing.
TEST_F(EventCommandsTest, SetPropertyByIdThenByName) {
    // Values are expanded when the list is read.
    xmlLoader::setMacro("v", "expanded");
    describe(R"(
        <events>
          <event name="hide"><setproperty property="visible" value="no" target="a"/></event>
          <event name="own"><setproperty property="own_thing" value="##v##" target="probe"/></event>
          <event name="declined"><setproperty property="enabled" value="yes" target="probe"/></event>
          <event name="template"><setproperty property="template" value="x.xml" target="probe"/></event>
          <event name="nowhere"><setproperty property="visible" value="no" target="nosuch"/></event>
        </events>)");
    context->runEvent("hide");
    EXPECT_FALSE(at("a")->isVisible());
    context->runEvent("own");
    context->runEvent("declined");
    context->runEvent("template");
    context->runEvent("nowhere");
    EXPECT_EQ((std::vector<std::string>{"own_thing=expanded", "enabled=yes"}), probe->byName);
}

TEST_F(EventCommandsTest, CreateNodePlacesAndOrdersTheNode) {
    // The default placement adds the context's position, so this is part of the results below: 3 +
    // 100 + 1 = 104 and 4.5 + 200 + 2 = 206.5 for the stored node.
    context->setPosition(100, 200);
    describe(R"(
        <events>
          <event name="stored">
            <createnode additionalzorder="10" posinfo_offset="1x2" target="a">
              <node type="node" name="made" pos="3x4.5"/>
            </createnode>
          </event>
          <event name="kept">
            <createnode additionalzorder="10" posinfo_method="nothing" target="c">
              <node type="node" name="kept" pos="3x4.5"/>
            </createnode>
          </event>
          <event name="file">
            <createnode target="c"><path file="nodes/marker.xml"/></createnode>
          </event>
          <event name="nothing"><createnode target="c"/></event>
        </events>)");

    // With posinfo_method "nothing" the node keeps the position from its own description. The z
    // order is always the additional order minus y, so nodes lower on the screen are drawn in
    // front.
    context->runEvent("kept");
    Node* kept = at("c/kept");
    ASSERT_TRUE(kept);
    EXPECT_EQ(Vec2(3, 4.5f), kept->getPosition());
    // 10 - 4.5, truncated toward zero.
    EXPECT_EQ(5, kept->getLocalZOrder());

    context->runEvent("stored");
    Node* made = at("a/made");
    ASSERT_TRUE(made);
    EXPECT_EQ(Vec2(104, 206.5f), made->getPosition());
    // 10 - 206.5 is -196.5, which truncates to -196, the same as 10 - 206.
    EXPECT_EQ(10 - 206, made->getLocalZOrder());
    // Added once: a second run leaves it where it is.
    context->runEvent("stored");
    EXPECT_EQ(Vec2(104, 206.5f), made->getPosition());
    // The children are b, from the fixture's tree, and the one made node. A described node is
    // built once and kept by the command, unlike the nodes from a file below.
    EXPECT_EQ(2u, at("a")->getChildrenCount());

    // A file gives a new node on every run.
    context->runEvent("file");
    context->runEvent("file");
    int markers = 0;
    for (Node* child : at("c")->getChildren())
        if (child->getName() == "marker") {
            ++markers;
            // Taking off the context's (100, 200) leaves (5, 8) as the file's own position.
            // Without an additional order the z order is just -208.
            EXPECT_EQ(Vec2(105, 208), child->getPosition());
            EXPECT_EQ(-208, child->getLocalZOrder());
        }
    EXPECT_EQ(2, markers);
    context->runEvent("nothing");
    // The kept node and two markers. A command with neither a node nor a file adds nothing.
    EXPECT_EQ(3u, at("c")->getChildrenCount());
}

// While a start is pending, another run is dropped, not queued and not restarted. The first run is
// due at 0.5 seconds; the one at 0.2 must add nothing by the time 0.7 is reached.
TEST_F(EventCommandsTest, PredelayedSoundStartsOncePerPendingStart) {
    xmlLoader::setMacro("snd", kClick);
    describe(R"(<events><event name="t"><playsound sound="##snd##" predelay="0.5"/></event></events>)");
    // Counts begin here, so calls made during setup do not matter.
    platform::audio::clearCalls();
    context->runEvent("t");
    harness.run(0.2f);
    context->runEvent("t");
    harness.run(0.5f);
    EXPECT_EQ(1, plays());
    // Once it has started, another run schedules another start.
    context->runEvent("t");
    harness.run(0.7f);
    EXPECT_EQ(2, plays());
}

TEST_F(EventCommandsTest, LoopedSoundsStopAfterTheirDurationEachOne) {
    describe(R"(
        <events>
          <event name="loop"><playsound sound="sound/click.wav" looped="yes" duration="2"/></event>
          <event name="once"><playsound sound="sound/coin.wav" duration="2"/></event>
        </events>)");
    platform::audio::clearCalls();
    context->runEvent("once");
    // Both lists start at the same moment, so the three plays counted below are this pair and the
    // loop started a second later.
    context->runEvent("loop");
    harness.run(1.0f);
    // A second looped play before the first one's stop: both get stopped.
    context->runEvent("loop");
    harness.run(1.2f);
    ASSERT_EQ(3, plays());
    const std::vector<int> firstStop = stops();
    ASSERT_EQ(1u, firstStop.size());
    harness.run(1.0f);
    const std::vector<int> stopped = stops();
    ASSERT_EQ(2u, stopped.size());
    EXPECT_NE(stopped[0], stopped[1]);
    // The sound that does not loop is never stopped by the command.
    for (const auto& call : platform::audio::calls())
        if (call.op == "play2d" && call.path.find("coin") != std::string::npos) {
            for (int id : stopped) EXPECT_NE(call.id, id);
        }
}

TEST_F(EventCommandsTest, SoundCommandOutlivesItsListWhilePending) {
    IntrusivePtr<EventBase> sound = Factory::shared().build<EventBase>("playsound");
    sound->setParam("sound", kClick);
    sound->setParam("predelay", "0.3");
    sound->setParam("looped", "Yes");
    sound->setParam("duration", "0.5");
    sound->setParam("panoram", "0.25");
    EXPECT_EQ(kClick, sound->getParam("sound"));
    // Values come back in a normal form: flags in lower case and numbers with two decimals, so
    // "0.3" reads "0.30".
    EXPECT_EQ("yes", sound->getParam("looped"));
    EXPECT_EQ("0.30", sound->getParam("predelay"));
    EXPECT_EQ("0.50", sound->getParam("duration"));
    EXPECT_EQ("0.25", sound->getParam("panoram"));
    EXPECT_EQ("", sound->getParam("target"));
    platform::audio::clearCalls();
    sound->execute(context);
    // Drops the last outside reference while the start is still waiting, so the pending start has
    // to keep the command alive, and so does the stop after it. They are due at 0.3 and 0.8
    // seconds, well within the run.
    sound.reset();
    harness.run(1.2f);
    EXPECT_EQ(1, plays());
    EXPECT_EQ(1u, stops().size());
}

// The seed whose first draw is the generator's largest value.
unsigned int seedForLargestDraw() {
    // Has no upper limit and relies on some seed giving the largest value first. The generator has
    // already moved on when this returns, so callers must seed it again.
    for (unsigned int seed = 0;; ++seed) {
        compat::srand(seed);
        if (compat::rand() == compat::kRandMax) return seed;
    }
}

// Scaling the largest draw by the size of the list gives exactly 3 for three names, one past the
// end, so the command has to hold the index at the last one. An empty list must not play or pick
// at all.
TEST_F(EventCommandsTest, RandomSoundNeverPicksPastTheList) {
    describe(R"(
        <events>
          <event name="none"><playsound_random/></event>
          <event name="three">
            <playsound_random>
              <id sound="sound/click.wav"/><id/><id sound=""/><other sound="x"/>
              <id sound="sound/coin.wav"/><id sound="sound/click.wav"/>
            </playsound_random>
          </event>
        </events>)");
    // The list "three" has four elements that are skipped or kept by content: an id without a
    // sound, one with an empty sound and an unrelated element are left out, and three names
    // remain.
    platform::audio::clearCalls();
    context->runEvent("none");
    EXPECT_EQ(0, plays());

    const unsigned int seed = seedForLargestDraw();
    compat::srand(seed);
    context->runEvent("three");
    ASSERT_EQ(1, plays());
    IntrusivePtr<EventPlaySoundRandom> command = Factory::shared().build<EventPlaySoundRandom>("playsound_random");
    ASSERT_TRUE(command);
    // Built again by hand to look inside: three names, the largest draw takes the last.
    pugi::xml_document doc;
    doc.load_string(R"(<p><id sound="a"/><id sound="b"/><id sound="c"/></p>)");
    // Passes the children in one by one, as the loader would, to fill a command that belongs to no
    // event list.
    for (pugi::xml_node child : doc.document_element().children()) command->loadXmlEntity(child.name(), child);
    ASSERT_EQ(3u, command->getSounds().size());
    compat::srand(seed);
    command->execute(context);
    // The names here are no real sounds; getChosen() shows the pick whether or not something can
    // be played.
    EXPECT_EQ("c", command->getChosen());
    compat::srand(1);   // 41 / 32767 of three names
    command->execute(context);
    EXPECT_EQ("a", command->getChosen());
}

// The target must be the framework's own skeletal node. A plain node and a bare engine skeleton
// are both passed over, the second even though it could play the animation.
TEST_F(EventCommandsTest, SpineAnimatePlaysAndQueues) {
    IntrusivePtr<SpineNode> hero = SpineNode::create();
    hero->setProperty("spineSkeleton", "hero.json");
    hero->setProperty("spineAtlas", "hero.atlas");
    // Both the skeleton and the atlas have to be set before anything is loaded, so this is checked
    // after the second property.
    ASSERT_TRUE(hero->isLoaded());
    hero->setName("hero");
    context->addChild(hero);
    // An engine skeleton without the framework's node is no target.
    spine::SkeletonAnimation* bare = spine::SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas");
    ASSERT_TRUE(bare && bare->isLoaded());
    bare->setName("bare");
    context->addChild(bare);
    describe(R"(
        <events>
          <event name="walk"><spineAnimate target="hero" play="walk" next="idle" loop="no"/></event>
          <event name="attack"><spineAnimate target="hero" play="attack" mixTime="0.3"/></event>
          <event name="plain"><spineAnimate target="c" play="walk"/></event>
          <event name="bare"><spineAnimate target="bare" play="walk"/></event>
        </events>)");
    context->runEvent("plain");
    context->runEvent("bare");
    // Track 0 is still empty, so the command did not touch the bare skeleton.
    EXPECT_EQ(nullptr, bare->getCurrent(0));
    context->runEvent("walk");
    spTrackEntry* current = hero->getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_STREQ("walk", current->animation->name);
    EXPECT_EQ(0, current->loop);
    // Without "mixTime" no mix is set.
    EXPECT_FLOAT_EQ(0.f, hero->getMix("walk", "attack"));
    context->runEvent("attack");
    EXPECT_STREQ("attack", hero->getCurrent(0)->animation->name);
    // "attack" has no loop attribute and loops, so looping is the default and "walk" had to turn
    // it off.
    EXPECT_EQ(1, hero->getCurrent(0)->loop);
    // The mix is set from the animation playing at that moment, walk, to the new one, so the order
    // of the two events matters here.
    EXPECT_FLOAT_EQ(0.3f, hero->getMix("walk", "attack"));
}

// A skeletal node whose skeleton is not loaded yet: it keeps the names.
class LazySkeleton : public SpineNode {
public:
    static IntrusivePtr<LazySkeleton> create() { return makeIntrusive<LazySkeleton>(); }
    // Catches the string form of the call, keeps the pair and accepts it, without passing anything
    // to the base, so no skeleton gets loaded.
    bool setProperty(const std::string& name, const std::string& value) override {
        kept.push_back(name + "=" + value);
        return true;
    }
    using SpineNode::setProperty;
    std::vector<std::string> kept;
};

// Without a loaded skeleton there is no track to play on, so the command passes the names on as
// properties, the animation first and the following one second.
TEST_F(EventCommandsTest, SpineAnimateHandsNamesToASkeletonNotLoadedYet) {
    IntrusivePtr<LazySkeleton> lazy = LazySkeleton::create();
    lazy->setName("lazy");
    context->addChild(lazy);
    describe(R"(<events><event name="go"><spineAnimate target="lazy" play="walk" next="idle"/></event></events>)");
    context->runEvent("go");
    EXPECT_EQ((std::vector<std::string>{"spinePlay=walk", "spineNext=idle"}), lazy->kept);
}

TEST_F(EventCommandsTest, CutsceneReplacesTheSceneAndPopsAtItsEnd) {
    // "play" is read here while the macro is not yet set, so this version of the list cannot be
    // used. The second describe() replaces it through the override attribute.
    describe(R"(
        <events>
          <event name="empty"><cutscene/></event>
          <event name="missing"><cutscene path="cutscenes/nosuch.csb"/></event>
          <event name="play"><cutscene path="##cut##"/></event>
        </events>)");
    Scene* below = Scene::create();
    // Keeps the scene alive for the pointer comparisons, whatever the director does with its own
    // references.
    IntrusivePtr<Scene> keepBelow(below);
    // The macro is expanded when the list is loaded.
    xmlLoader::setMacro("cut", "cutscenes/intro.csb");
    describe(R"(<events><event name="play" override="yes"><cutscene path="##cut##"/></event></events>)");

    Director* director = Director::getInstance();
    director->replaceScene(below);
    // The stack is now below and then scene. Two levels are needed to tell a replaced top from a
    // pushed one.
    director->pushScene(scene);
    harness.step();
    ASSERT_EQ(scene, director->getRunningScene());
    // Neither an empty path nor a file that is not found may leave the player on a blank scene, so
    // the running scene has to stay.
    context->runEvent("empty");
    context->runEvent("missing");
    harness.step();
    EXPECT_EQ(scene, director->getRunningScene());

    context->runEvent("play");
    harness.step();
    Scene* cutscene = director->getRunningScene();
    ASSERT_NE(scene, cutscene);
    ASSERT_NE(below, cutscene);
    ASSERT_TRUE(cutscene->getChildByName("intro"));
    // The middle of the 1366 by 768 view.
    EXPECT_EQ(Vec2(683, 384), cutscene->getChildByName("intro")->getPosition());
    // Still two scenes: the cutscene took the top place instead of going above it. Its end
    // therefore pops to below and not back to the scene that started it.
    EXPECT_EQ(2, director->getSceneCount());
    harness.run(0.6f);
    EXPECT_EQ(below, director->getRunningScene());
}

// Popping the last scene makes the director end the program. With one scene on the stack the
// cutscene therefore stays after its end and says so in the log.
TEST_F(EventCommandsTest, CutsceneWithNothingBelowStaysInsteadOfEndingTheGame) {
    xmlLoader::setMacro("cut", "cutscenes/intro.csb");
    describe(R"(<events><event name="play"><cutscene path="##cut##"/></event></events>)");
    Director* director = Director::getInstance();
    ASSERT_EQ(1, director->getSceneCount());
    // The cutscene takes the place of the fixture's scene, which may be released then, so its
    // plain pointer is not used after this.
    context->runEvent("play");
    harness.run(1.0f);
    Scene* cutscene = director->getRunningScene();
    ASSERT_TRUE(cutscene);
    EXPECT_TRUE(cutscene->getChildByName("intro"));
    EXPECT_EQ(1, director->getSceneCount());
    EXPECT_EQ(1, loggedLines("cutscene ended with no scene below it to return to"));
    // More frames after the end must not bring a late pop.
    harness.run(0.5f);
    EXPECT_EQ(cutscene, director->getRunningScene());
}

} // namespace
