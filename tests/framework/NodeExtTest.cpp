// NodeExt loading itself, its event lists, actions, components, parameters and onLoaded.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "2d/Action.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Loads small XML descriptions into ProbeNode objects, from files under the fixture root or from
// strings parsed in place, and then looks at what the load left on the node. Event commands and
// components report through two global lists, records() and componentLog(), which is how the order
// of work becomes visible. A load fills the event lists, actions, components and parameters first.
// The tests then call runEvent or the getters, or run a scene for the effect of an action.
platform::test::HarnessOptions fixtureOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {fixtureRoot()};
    return options;
}

// The two logs are global and outlive a test, so they are emptied before each one. Macros are
// global as well and are cleared afterwards, so that "nm" or "m" set in one test cannot expand in
// the next.
class NodeExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        records().clear();
        componentLog().clear();
    }
    void TearDown() override {
        xmlLoader::macroses().clear();
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the engine is
    // there for the whole test.
    platform::test::Harness harness{fixtureOptions()};
};

TEST_F(NodeExtTest, LoadsFromDirectoryAndFileWithOrWithoutSlash) {
    struct Row {
        const char* dir;
        const char* file;
    };
    // All three rows must reach the same file: the join adds a slash only where one is needed, and
    // an empty directory adds nothing in front.
    const Row rows[] = {{"templates", "with_events.xml"}, {"templates/", "with_events.xml"}, {"", "templates/with_events.xml"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.dir) + " + " + row.file);
        records().clear();
        IntrusivePtr<ProbeNode> probe = ProbeNode::create();
        // The name is part of what the record command writes, as in "template@p".
        probe->setName("p");
        probe->load(row.dir, row.file);
        EXPECT_EQ(7, probe->getTag());
        EXPECT_EQ(1, probe->loadedCalls);
        EXPECT_TRUE(probe->runEvent("go"));
        EXPECT_EQ(std::vector<std::string>{"template@p"}, records());
    }
}

TEST_F(NodeExtTest, EmptyPathDoesNothingMissingFileStillEndsLoading) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    probe->load(std::string());
    // An empty path returns before the end-of-load step, so onLoaded is not called. A file that
    // cannot be found does go through that step, which makes the count 1.
    EXPECT_EQ(0, probe->loadedCalls);
    probe->load(std::string("nosuchfile.xml"));
    EXPECT_EQ(1, probe->loadedCalls);
    // The failed load must also take off whatever it put on the stack, or later loads would see a
    // stale entry.
    EXPECT_TRUE(xmlLoader::loadingStack().empty());
}

TEST_F(NodeExtTest, SelfLoadStandsTwiceOnTheStackWhileItRuns) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    pugi::xml_document doc;
    probe->load(parse(doc, R"(<p name="self" stack=""/>)"));
    EXPECT_EQ((std::vector<std::string>{"self", "self"}), probe->stackSeen);
    EXPECT_TRUE(xmlLoader::loadingStack().empty());
    // The local pointer is the only owner again, so nothing used during the load keeps the node
    // alive.
    EXPECT_EQ(1u, probe->getReferenceCount());
}

TEST_F(NodeExtTest, RunEventTellsWhetherTheListExists) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    probe->setName("p");
    pugi::xml_document doc;
    // An empty target attribute acts like a missing one: both records end up on the node that runs
    // the list.
    probe->load(parse(doc, R"(
        <p>
          <events>
            <event name="empty"/>
            <event name="two"><record id="a"/><record id="b" target=""/></event>
          </events>
        </p>)"));
    EXPECT_FALSE(probe->runEvent("never"));
    EXPECT_TRUE(records().empty());
    // The result speaks of the list, not of its contents: "empty" exists and gives true though no
    // command runs, while "never" gives false.
    EXPECT_TRUE(probe->runEvent("empty"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(probe->runEvent("two"));
    // Running a list does not use it up, so the second call repeats a and b in the same order.
    EXPECT_TRUE(probe->runEvent("two"));
    EXPECT_EQ((std::vector<std::string>{"a@p", "b@p", "a@p", "b@p"}), records());
}

// A command that takes its context off its parent at once, as a unit's own list may do when
// the unit is done for.
class DetachCommand : public EventBase {
public:
    static IntrusivePtr<DetachCommand> create() { return makeIntrusive<DetachCommand>(); }
    void execute(NodeExt* context) override { context->asNode()->removeFromParent(); }
    std::string getParam(const std::string&) override { return std::string(); }
};

TEST_F(NodeExtTest, ListKeepsItsNodeWhileItRuns) {
    // The tag must be known to the factory before the XML is loaded, because the command is made
    // from the tag name.
    Factory::shared().registerType<DetachCommand>("detach");
    IntrusivePtr<Node> parent = Node::create();
    ProbeNode* probe = nullptr;
    {
        // This pointer ends with the inner scope and leaves the parent's reference as the last
        // one. The raw probe stays valid only as long as the parent holds it.
        IntrusivePtr<ProbeNode> made = ProbeNode::create();
        probe = made;
        probe->setName("p");
        parent->addChild(probe);
    }
    pugi::xml_document doc;
    probe->load(parse(doc, R"(<p><events><event name="die"><detach/><record id="after"/></event></events></p>)"));
    ASSERT_EQ(probe->getReferenceCount(), 1u) << "the parent is its only owner";
    // The detach command drops the parent's reference in the middle of the list, so runEvent has
    // to hold the node until "after" has run. Past this call probe may be gone, and the checks
    // below use only the log and the parent.
    EXPECT_TRUE(probe->runEvent("die"));
    EXPECT_EQ((std::vector<std::string>{"after@p"}), records());
    EXPECT_EQ(0u, parent->getChildrenCount());
}

TEST_F(NodeExtTest, ActionsAreStoredUnderTheNameAsWritten) {
    xmlLoader::setMacro("nm", "expanded");
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    pugi::xml_document doc;
    probe->load(parse(doc, R"(
        <p>
          <actions>
            <a name="##nm##" value="Hide[]"/>
            <a name="nothing" value="Wobble[1]"/>
            <a name="dup" value="unknown"/>
            <a name="dup" value="Hide[]"/>
          </actions>
        </p>)"));
    // The key is the raw text "##nm##", so the macro value "expanded" finds nothing.
    EXPECT_TRUE(probe->getAction("##nm##"));
    EXPECT_FALSE(probe->getAction("expanded"));
    // A value that gives no action leaves no entry under its name.
    EXPECT_FALSE(probe->getAction("nothing"));
    // Whatever the first dup gave, the name must end up with a usable action from the second.
    EXPECT_TRUE(probe->getAction("dup"));
    // The stored action itself, not a copy.
    EXPECT_EQ(probe->getAction("dup").get(), probe->getAction("dup").get());
}

TEST_F(NodeExtTest, ComponentsAreLoadedThenOwnedThenAttached) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    pugi::xml_document doc;
    probe->load(parse(doc, R"(
        <p><components><tracker label="a"/><nosuchcomponent/><tracker label="b"/></components></p>)"));
    // One component is finished before the next begins: it loads while it has no owner, then gets
    // the owner, then hears that it is attached. The unknown tag is passed over and does not stop
    // the second tracker.
    EXPECT_EQ((std::vector<std::string>{"load a unowned", "attached a owned", "load b unowned", "attached b owned"}),
              componentLog());
    ASSERT_EQ(2u, probe->getComponents().size());
    EXPECT_EQ(probe.get(), probe->getComponents()[1]->getOwner());
    EXPECT_EQ("b", dynamic_cast<TrackerComponent*>(probe->getComponents()[1].get())->label);
}

TEST_F(NodeExtTest, ParamCollectionsAddUpAndReplace) {
    xmlLoader::setMacro("m", "expanded");
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    pugi::xml_document doc;
    probe->load(parse(doc, R"(
        <p>
          <paramcollection><x value="1"/><keep value="k"/></paramcollection>
          <paramcollection><x value="2"/><y value="##m##"/></paramcollection>
        </p>)"));
    // Both collections go into one set: x is overwritten from 1 to 2, keep survives from the
    // first, and y has its macro expanded.
    const ParamCollection& params = probe->getParamCollection();
    EXPECT_EQ("2", params.get("x"));
    EXPECT_EQ("k", params.get("keep"));
    EXPECT_EQ("expanded", params.get("y"));
}

TEST_F(NodeExtTest, OnLoadedReachesNodeExtChildrenThroughNodeExtsOnly) {
    pugi::xml_document doc;
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <p type="probe" name="top">
          <children>
            <node type="probe" name="a"><children><node type="probe" name="a1"/></children></node>
            <node type="node" name="plain"><children><node type="probe" name="p1"/></children></node>
          </children>
        </p>)"));
    ASSERT_TRUE(node);
    // The cast result is used unchecked, so a path given here must lead to a ProbeNode.
    auto loaded = [&node](const char* path) {
        return dynamic_cast<ProbeNode*>(getNodeByPath(node, path))->loadedCalls;
    };
    EXPECT_EQ(1, loaded("."));
    EXPECT_EQ(1, loaded("a"));
    // Only the outermost load passes the call down. If top, a and a1 each did so after their own
    // load, a1 would count 3.
    EXPECT_EQ(1, loaded("a/a1"));
    // The plain node between top and p1 does not hand the call on, so p1 is loaded but never told.
    EXPECT_EQ(0, loaded("plain/p1"));
}

TEST_F(NodeExtTest, AnimationPropertyRunsTheBuiltAction) {
    pugi::xml_document doc;
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <p type="nodeext"><children><node type="node" name="a" animation="Hide[]"/><node type="node" name="b" animation="Wobble[1]"/></children></p>)"));
    ASSERT_TRUE(node);
    Node* a = node->getChildByName("a");
    Node* b = node->getChildByName("b");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    harness.step();
    scene->addChild(node);
    // Being added to the running scene is not enough to hide the node; the action takes effect in
    // the next step.
    EXPECT_TRUE(a->isVisible());
    harness.step();
    EXPECT_FALSE(a->isVisible());
    // "Wobble[1]" gives no action, so b loads normally and stays as it was.
    EXPECT_TRUE(b->isVisible());
}

} // namespace
