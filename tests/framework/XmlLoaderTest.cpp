// Building node trees from descriptions: types and templates, macros, children found or made,
// events, menus, log lines, missing files and the loading stack.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/widgets/znMenuItem.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Parses descriptions, builds or updates nodes from them and inspects the tree, the recorded calls
// and the log. Loading one element follows an order that many tests depend on: its macros, its
// template, its attributes, then its child elements in document order. Macros and records are
// shared state that outlives a load, so the fixture clears them around each test. Loading also
// strips attributes from the parsed document, which is why repeated loads parse afresh. The last
// tests cover the loading stack, which lets a node under construction ask the nodes around it for
// callbacks.
platform::test::HarnessOptions fixtureOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {fixtureRoot()};
    return options;
}

// GoogleTest makes a new fixture object for each test, so every test has its own harness. It is a
// member and is therefore up before SetUp registers the test types.
class XmlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestTypes();
        // The records are one shared list. Entries left by an earlier test would break the exact
        // comparisons.
        records().clear();
    }
    // Macros set by a description stay in the table after the load, so they would leak into the
    // next test.
    void TearDown() override { xmlLoader::macroses().clear(); }

    platform::test::Harness harness{fixtureOptions()};
};

// --- types and templates ---

TEST_F(XmlLoaderTest, TypeComesFromCallerThenElementThenTemplateRoot) {
    // The three classes differ in a way that casts can tell apart, so each row must match one kind
    // and fail the other two.
    enum Kind { kNodeExt, kLayerExt, kPlainLayer };
    struct Row {
        const char* description;
        const char* callerType;
        Kind expected;
    };
    // All rows use the same template. The caller's type wins over the element's, and the template
    // root's type is used when neither is given.
    const Row rows[] = {
        {R"(<screen type="nodeext" template="templates/typed.xml" tag="9"/>)", "", kNodeExt},
        {R"(<screen type="nodeext" template="templates/typed.xml" tag="9"/>)", "layerext", kLayerExt},
        {R"(<screen template="templates/typed.xml" tag="9"/>)", "", kPlainLayer},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.description) + " caller=" + row.callerType);
        pugi::xml_document doc;
        // An empty caller type means that the caller has no preference.
        IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, row.description), row.callerType);
        ASSERT_TRUE(node);
        EXPECT_EQ(row.expected == kNodeExt, dynamic_cast<NodeExt_*>(node.get()) != nullptr);
        EXPECT_EQ(row.expected == kLayerExt, dynamic_cast<LayerExt*>(node.get()) != nullptr);
        // A LayerExt is a Layer too, so a plain layer is recognised by also not being a NodeExt.
        EXPECT_EQ(row.expected == kPlainLayer, dynamic_cast<Layer*>(node.get()) != nullptr &&
                                                   dynamic_cast<NodeExt*>(node.get()) == nullptr);
        // The template went first: its name and child stay, its tag is overwritten.
        EXPECT_EQ("tpl", node->getName());
        EXPECT_EQ(9, node->getTag());
        EXPECT_EQ(Vec2(1, 2), node->getPosition());
        // One child, not two: the template fills the node once, although its root may also have
        // been needed to find the type.
        EXPECT_EQ(std::vector<std::string>{"tpl_child"}, childNames(node));
    }
}

TEST_F(XmlLoaderTest, TemplateOfTemplateAppliesBothOnce) {
    pugi::xml_document doc;
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(<screen template="templates/outer.xml"/>)"));
    auto* ext = dynamic_cast<NodeExt*>(node.get());
    ASSERT_TRUE(ext);
    EXPECT_EQ("outer", node->getName());
    EXPECT_EQ(7, node->getTag());
    ext->runEvent("go");
    // A template applied twice would have appended its command twice, so the single record shows
    // one application. The part after the sign is the node's name.
    EXPECT_EQ(std::vector<std::string>{"template@outer"}, records());
}

TEST_F(XmlLoaderTest, TemplateThatBuildsNothingGivesNothing) {
    pugi::xml_document doc;
    // The name on the element is not enough to make a node: with no class to build, the result is
    // null and the attributes have nowhere to go.
    EXPECT_FALSE(xmlLoader::loadNode(parse(doc, R"(<screen template="templates/none.xml" name="x"/>)")));
    pugi::xml_document doc2;
    EXPECT_FALSE(xmlLoader::loadNode(parse(doc2, R"(<screen type="nosuchtype" name="x"/>)")));
}

// --- macros ---

TEST_F(XmlLoaderTest, AttributeMacrosCoverTheElementAndChildElementMacrosOnlyWhatFollows) {
    pugi::xml_document doc;
    // Traced in order: "own" and "late" are stored from the attribute, the name expands to
    // "screen_a", and the tag cannot resolve "num". The first children block still sees "late" as
    // "from_attribute". The macroses element then stores 5 and "from_element", which only the
    // second block sees.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="nodeext" macroses="own:screen_a,late:from_attribute" name="##own##" tag="##num##">
          <children><node type="node" name="before_##late##"/></children>
          <macroses><m name="num" value="5"/><m name="late" value="from_element"/></macroses>
          <children><node type="node" name="after_##late##" tag="##num##"/></children>
        </screen>)"));
    ASSERT_TRUE(node);
    EXPECT_EQ("screen_a", node->getName());
    // Attributes go before any child element, so the element's macro came too late for "tag".
    EXPECT_EQ(0, node->getTag());
    // The two blocks add to the same parent in turn, so one list shows both stages.
    EXPECT_EQ((std::vector<std::string>{"before_from_attribute", "after_from_element"}), childNames(node));
    EXPECT_EQ(5, node->getChildByName("after_from_element")->getTag());
    // They stay in the table for later loads.
    EXPECT_EQ("5", xmlLoader::macroses()["num"]);
    EXPECT_EQ("screen_a", xmlLoader::macroses()["own"]);
}

TEST_F(XmlLoaderTest, TemplatePathSeesOwnMacrosOnlyWhenBuildingTheNode) {
    // Building: the element's macros are stored before its template path is read.
    pugi::xml_document built;
    IntrusivePtr<Node> node = xmlLoader::loadNode(
        parse(built, R"(<screen type="nodeext" macroses="tpl_built:templates/typed.xml" template="##tpl_built##"/>)"));
    ASSERT_TRUE(node);
    // The name comes from the template, which proves that the macro in its path was resolved.
    EXPECT_EQ("tpl", node->getName());

    // Applying to an existing node, and for a child element: the path is read first.
    pugi::xml_document applied;
    IntrusivePtr<NodeExt_> existing = NodeExt_::create();
    // Neither macro is in the table when its path is read, so both paths stay unresolved and no
    // template is applied. The distinct macro names keep the first half of the test from supplying
    // them.
    xmlLoader::load(parse(applied, R"(
        <screen macroses="tpl_applied:templates/typed.xml" template="##tpl_applied##">
          <children>
            <node type="node" name="kid" macroses="tpl_child:templates/typed.xml" template="##tpl_child##"/>
          </children>
        </screen>)"),
                    existing);
    // A template that had been applied would have named the node "tpl".
    EXPECT_EQ("", existing->getName());
    EXPECT_EQ(std::vector<std::string>{"kid"}, childNames(existing));
    // The template would have brought a child with it, so an empty list shows that it was not
    // applied.
    EXPECT_TRUE(existing->getChildByName("kid")->getChildren().empty());
    // The element's macros are stored all the same, only after its path was read.
    EXPECT_EQ("templates/typed.xml", xmlLoader::macroses()["tpl_applied"]);
}

// --- children found, made and ordered ---

TEST_F(XmlLoaderTest, ChildFoundByNameIsAppliedInPlaceWithItsTemplateOnce) {
    IntrusivePtr<NodeExt_> parent = NodeExt_::create();
    IntrusivePtr<NodeExt_> panel = NodeExt_::create();
    panel->setName("panel");
    // The unusual z order serves as a mark: it would be lost if the loader removed the panel and
    // added it again.
    parent->addChild(panel, 3);

    pugi::xml_document doc;
    // The first element gives no type, so it works only if the existing panel is found. The second
    // has no name to find and is built new.
    xmlLoader::load(parse(doc, R"(
        <screen>
          <children>
            <node name="panel" pos="10x20" template="templates/with_events.xml"/>
            <node type="node" pos="1x1"/>
          </children>
        </screen>)"),
                    parent);

    // The old panel and the new node. A duplicate panel would make it three.
    ASSERT_EQ(2, parent->getChildrenCount());
    EXPECT_EQ(panel.get(), parent->getChildByName("panel"));
    EXPECT_EQ(3, panel->getLocalZOrder());
    EXPECT_EQ(Vec2(10, 20), panel->getPosition());
    EXPECT_EQ(7, panel->getTag());
    panel->runEvent("go");
    // One record means that the template ran once over the node that was found.
    EXPECT_EQ(std::vector<std::string>{"template@panel"}, records());
}

// A class of this test's own: the report comes once per class and property name in a process.
struct PathTarget : Node {};

TEST_F(XmlLoaderTest, ChildFoundByPathStaysWhereItIs) {
    IntrusivePtr<NodeExt_> root = NodeExt_::create();
    Node* a = Node::create();
    a->setName("a");
    root->addChild(a);
    // The log line must carry this class's name, so the object is made directly. After autorelease
    // the parent's reference keeps it alive.
    auto* b = new PathTarget();
    b->autorelease();
    b->setName("b");
    a->addChild(b);

    pugi::xml_document doc;
    // The path is followed from the node being loaded, through "a" to "b".
    xmlLoader::load(parse(doc, R"(<screen><children><node path="a/b" visible="no" tag="4"/></children></screen>)"), root);

    EXPECT_EQ(a, b->getParent());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(4, b->getTag());
    // The root still has only its old child. A found node that has a parent is described where it
    // stands and not moved up.
    EXPECT_EQ(std::vector<std::string>{"a"}, childNames(root));
    // "path" is no property: reported, then offered to nothing (b is no NodeExt).
    EXPECT_TRUE(logged("property with name[path] not dispathed node by class[(anonymous namespace)::PathTarget] (first on node [b])"));
}

// A path that leads up to a node without a parent (the parent's own ancestors, the scene) names
// a node to describe, never one to adopt: adding it would close a loop in the tree.
TEST_F(XmlLoaderTest, ChildFoundAboveTheParentIsNotAdopted) {
    IntrusivePtr<Scene> scene = Scene::create();
    IntrusivePtr<NodeExt_> layer = NodeExt_::create();
    scene->addChild(layer);

    pugi::xml_document doc;
    // From this layer both ".." and "/" lead to the scene. One sets the tag and the other the
    // visibility, so each path is proved separately.
    xmlLoader::load(parse(doc, R"(<screen><children><node path=".." tag="7"/><node path="/" visible="no"/></children></screen>)"), layer);
    EXPECT_EQ(nullptr, scene->getParent());
    EXPECT_EQ(7, scene->getTag());
    EXPECT_FALSE(scene->isVisible());
    EXPECT_TRUE(childNames(layer).empty());

    // A detached screen reaching for the running scene leaves the scene where it is.
    Director::getInstance()->runWithScene(Scene::create());
    // The director takes up a new scene at the next frame, so one step is needed before a running
    // scene can be read.
    harness.step();
    Scene* running = Director::getInstance()->getRunningScene();
    pugi::xml_document other;
    // The screen has no parent while it is being built, so "/" resolves to the running scene and
    // not to its own root.
    IntrusivePtr<Node> screen = xmlLoader::loadNode(parse(other, R"(<screen type="nodeext"><children><node path="/" tag="9"/></children></screen>)"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(nullptr, running->getParent());
    EXPECT_EQ(9, running->getTag());
    EXPECT_EQ(0u, screen->getChildrenCount());
}

TEST_F(XmlLoaderTest, ChildrenAreAddedInDocumentOrderAfterTheirOwnDescription) {
    pugi::xml_document doc;
    // Each child is finished before it is added. The element of unknown type and the one not
    // called "node" are passed over, and the siblings after them still load.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="nodeext">
          <children>
            <node type="node" name="first"/>
            <node type="node" name="behind" z="-1"/>
            <node type="probe" name="second">
              <children><node type="node" name="grandchild"/></children>
            </node>
            <node type="nosuchtype" name="skipped"/>
            <other type="node" name="not_a_node_element"/>
            <node type="node" name="third"/>
          </children>
        </screen>)"));
    ASSERT_TRUE(node);
    // "behind" is second in the document but comes first here, because its z of -1 sorts it ahead
    // of those at 0.
    EXPECT_EQ((std::vector<std::string>{"behind", "first", "second", "third"}), childNames(node));
    EXPECT_EQ(std::vector<std::string>{"grandchild"}, childNames(node->getChildByName("second")));
}

TEST_F(XmlLoaderTest, ChildBuiltFromTemplateGetsOnLoadedOnlyFromTheTop) {
    pugi::xml_document doc;
    // The child gets its content from two sources, its template and its own element. Neither the
    // inner template load nor the child's own load may announce completion separately.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="probe" name="top">
          <children><node type="probe" name="kid" template="templates/with_events.xml"/></children>
        </screen>)"));
    ASSERT_TRUE(node);
    auto* top = dynamic_cast<ProbeNode*>(node.get());
    auto* kid = dynamic_cast<ProbeNode*>(node->getChildByName("kid"));
    ASSERT_TRUE(top && kid);
    EXPECT_EQ(1, top->loadedCalls);
    // A count of 2 would mean that the nested load had also notified the child.
    EXPECT_EQ(1, kid->loadedCalls);
}

// --- events ---

TEST_F(XmlLoaderTest, EventListsAppendUnlessOverridden) {
    struct Row {
        const char* ownEvents;
        std::vector<std::string> expected;
    };
    // Lists for one event grow in load order, the template's commands first. An override discards
    // what has been gathered so far, including "one" from the same element in the fourth row, and
    // an unknown command is left out. Both "yes" and "1" switch the override on. Event names are
    // expanded before they are matched, so the last row adds to "go".
    const Row rows[] = {
        {R"(<event name="go"><record id="own"/></event>)", {"template@s", "own@s"}},
        {R"(<event name="go" override="yes"><record id="own"/></event>)", {"own@s"}},
        {R"(<event name="go"><record id="one"/></event><event name="go"><record id="two"/></event>)",
         {"template@s", "one@s", "two@s"}},
        {R"(<event name="go"><record id="one"/><unknowncommand/></event><event name="go" override="1"/>)", {}},
        {R"(<event name="##listname##"><record id="macro"/></event>)", {"template@s", "macro@s"}},
    };
    // Set once for all rows, since a load leaves the table in place.
    xmlLoader::setMacro("listname", "go");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ownEvents);
        // Each row compares the complete list, so the commands run by the row before must go
        // first.
        records().clear();
        std::string text = std::string(R"(<s name="s" template="templates/with_events.xml"><events>)") + row.ownEvents +
                           "</events></s>";
        pugi::xml_document doc;
        IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, text.c_str()));
        auto* ext = dynamic_cast<NodeExt*>(node.get());
        ASSERT_TRUE(ext);
        // True is expected even for the row whose list is empty: the event is still known, it just
        // has no commands.
        EXPECT_TRUE(ext->runEvent("go"));
        EXPECT_EQ(row.expected, records());
    }
}

TEST_F(XmlLoaderTest, EventCommandGetsExpandedParamsAndItsChildElements) {
    xmlLoader::setMacro("who", "macro_id");
    pugi::xml_document doc;
    pugi::xml_node xml = parse(doc, R"(<record id="##who##"><first/>text<second/></record>)");
    IntrusivePtr<EventBase> event = xmlLoader::loadEvent(xml);
    auto* record = dynamic_cast<RecordCommand*>(event.get());
    ASSERT_TRUE(record);
    EXPECT_EQ("macro_id", record->getParam("id"));
    // The text between the two elements is not an element and must not reach the command.
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), record->children);
    // The command's element keeps its attributes.
    EXPECT_TRUE(xml.attribute("id"));

    pugi::xml_document unknown;
    // An unknown command gives null and not an empty command.
    EXPECT_FALSE(xmlLoader::loadEvent(parse(unknown, R"(<nosuchcommand id="x"/>)")));
}

// --- menus ---

TEST_F(XmlLoaderTest, MenuItemsAreFoundOrMadeThenLaidOut) {
    pugi::xml_document doc;
    // Both <item> and <button> make entries, and neither gives a type. The three sections show
    // where things end up: items and ordinary children go into the clipped content, the frame onto
    // the menu itself.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <menu type="scrollmenu" cols="3">
          <items>
            <item name="play" pos="1x2"/>
            <button name="quit"/>
          </items>
          <children_nonscissor><node type="node" name="frame"/></children_nonscissor>
          <children><node type="node" name="inner"/></children>
        </menu>)"));
    auto* menu = dynamic_cast<RecordingMenu*>(node.get());
    ASSERT_TRUE(menu);
    Node* play = menu->getItemByName("play");
    Node* quit = menu->getItemByName("quit");
    ASSERT_TRUE(play && quit);
    EXPECT_EQ(Vec2(1, 2), play->getPosition());
    // Laid out with the columns it had.
    EXPECT_EQ((std::vector<int>{3, 3}), menu->columnsSet);
    // Items and children in the clipped content; the unclipped child on the menu itself.
    EXPECT_EQ((std::vector<std::string>{"play", "quit", "inner"}), childNames(menu));
    Node* frame = menu->getChildByName("frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(menu, frame->getParent());
    // The items hang from a node between them and the menu, while the frame above is a direct
    // child.
    EXPECT_NE(menu, play->getParent());

    // A second description finds its item by name.
    pugi::xml_document again;
    // No item may be added for a name the menu already has: the pointer must be the same, and the
    // list of names below must not grow.
    xmlLoader::load(parse(again, R"(<menu><items><item name="quit" pos="5x5"/></items></menu>)"), menu);
    EXPECT_EQ(quit, menu->getItemByName("quit"));
    EXPECT_EQ(Vec2(5, 5), quit->getPosition());
    EXPECT_EQ((std::vector<std::string>{"play", "quit", "inner"}), childNames(menu));
}

TEST_F(XmlLoaderTest, MenuItemsAreMadeFromTheirExpandedAttributes) {
    // The item is made from its own attributes with macros expanded, also on an element with
    // more attributes than are found in one walk.
    xmlLoader::setMacro("item_name", "play");
    xmlLoader::setMacro("item_image", "images/button_long_name_normal.png");
    std::string many;
    // Twenty extra attributes stand between the name and the image, which makes 23 with "text". An
    // attribute behind the long row must still be found.
    for (int i = 0; i < 20; ++i) many += " extra" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::string description = R"(<menu type="scrollmenu"><items>
        <item name="##item_name##" imageN="##item_image##" text="go" pos="1x2"/>
        <item name="many")" + many + R"( imageS="##item_image##" text="last"/>
        </items></menu>)";
    pugi::xml_document doc;
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, description.c_str()));
    auto* menu = dynamic_cast<RecordingMenu*>(node.get());
    ASSERT_TRUE(menu);
    auto* play = dynamic_cast<znMenuItem*>(menu->getItemByName("play"));
    ASSERT_TRUE(play);
    // The path is longer than the macro in it, so the item must receive the expanded text and not
    // the raw attribute.
    EXPECT_EQ("images/button_long_name_normal.png", play->getImageNormal());
    EXPECT_EQ("go", play->getText());
    EXPECT_EQ(Vec2(1, 2), play->getPosition());
    auto* last = dynamic_cast<znMenuItem*>(menu->getItemByName("many"));
    ASSERT_TRUE(last);
    EXPECT_EQ("images/button_long_name_normal.png", last->getImageSelected());
    EXPECT_EQ("last", last->getText());
    xmlLoader::removeMacro("item_name");
    xmlLoader::removeMacro("item_image");
}

TEST_F(XmlLoaderTest, MenuItemKeepsTheImageAndFontOfItsOwnElement) {
    // The element's own macros and template come before its attributes: what they change, the
    // element's attributes set back.
    xmlLoader::setMacro("item_image", "images/from_table.png");
    struct Row {
        const char* item;
        const char* image;
        const char* font;
    };
    // In the second row the element's own macro replaces the table's value before imageN is
    // expanded, so "images/own.png" results. In the third the template sets its image and font
    // first, and the element's attributes then replace both. The fourth has no attributes to set
    // back, so the template's values remain.
    const Row rows[] = {
        {R"(<item name="i" imageN="##item_image##" font="f.fnt"/>)", "images/from_table.png", "f.fnt"},
        {R"(<item name="i" macroses="item_image:images/own.png" imageN="##item_image##"/>)", "images/own.png", ""},
        {R"(<item name="i" template="templates/item.xml" imageN="##item_image##" font="f.fnt"/>)",
         "images/from_table.png", "f.fnt"},
        {R"(<item name="i" template="templates/item.xml"/>)", "images/from_template.png", "fonts/from_template.fnt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Repeated for each row, because the second row overwrites this macro in the shared table.
        xmlLoader::setMacro("item_image", "images/from_table.png");
        const std::string description = std::string(R"(<menu type="scrollmenu"><items>)") + row.item + "</items></menu>";
        pugi::xml_document doc;
        IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, description.c_str()));
        auto* menu = dynamic_cast<RecordingMenu*>(node.get());
        ASSERT_TRUE(menu);
        auto* item = dynamic_cast<znMenuItem*>(menu->getItemByName("i"));
        ASSERT_TRUE(item);
        EXPECT_EQ(row.image, item->getImageNormal());
        // Where neither element nor template gives a font, the expected value is an empty text.
        EXPECT_EQ(row.font, item->getFont());
    }
}

TEST_F(XmlLoaderTest, MenuElementsOnOtherNodesAreIgnoredQuietly) {
    pugi::xml_document doc;
    // Both sections mean something only to a menu. On other nodes they build nothing, and they do
    // not count as unknown elements in the log.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="nodeext">
          <items><item name="play"/></items>
          <children_nonscissor><node type="node" name="frame"/></children_nonscissor>
        </screen>)"));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->getChildren().empty());
    EXPECT_FALSE(logged("xml node will not reading"));
}

// --- log lines, missing files, consumed elements, the loading stack ---

TEST_F(XmlLoaderTest, UnknownElementIsLoggedOnceWithItsPath) {
    const char* description = R"(
        <screen type="nodeext">
          <bogus/>
          <paramcollection><p name="a" value="1"/></paramcollection>
          <components/>
          <children><node type="node"><nested/></node></children>
        </screen>)";
    // The second pass parses a fresh document, since the first one used up the attributes. The
    // elements are the same, so it must add no further lines.
    for (int i = 0; i < 2; ++i) {
        pugi::xml_document doc;
        EXPECT_TRUE(xmlLoader::loadNode(parse(doc, description)));
    }
    // The path of element names identifies the report, and the repeat of the same path is
    // suppressed.
    EXPECT_EQ(1, loggedLines("xml node will not reading. path=[/screen/bogus]"));
    // Under a node that is no NodeExt nothing can take it.
    EXPECT_EQ(1, loggedLines("xml node will not reading. path=[/screen/children/node/nested]"));
    EXPECT_FALSE(logged("path=[/screen/paramcollection]"));
    EXPECT_FALSE(logged("path=[/screen/components]"));
}

TEST_F(XmlLoaderTest, MissingOrBrokenFileGivesABareNodeOfTheType) {
    for (const char* path : {"nosuchfile.xml", "broken.xml"}) {
        SCOPED_TRACE(path);
        // The type given by the caller is enough to build a node without a description.
        IntrusivePtr<ProbeNode> probe = xmlLoader::loadNode<ProbeNode>(path, "probe");
        ASSERT_TRUE(probe);
        EXPECT_EQ("", probe->getName());
        // The finishing call is still made once, although there was nothing to apply.
        EXPECT_EQ(1, probe->loadedCalls);
        // With no type from the caller or from the file there is nothing to build, so the result
        // is null.
        EXPECT_FALSE(xmlLoader::loadNode(path));
    }
    EXPECT_FALSE(logged("not reading"));
}

TEST_F(XmlLoaderTest, FileRootTypeChoosesTheClass) {
    // The type in the file picks the class to build, and the template argument states what the
    // caller expects to get.
    IntrusivePtr<LayerExt> layer = xmlLoader::loadXmlNode<LayerExt>("screen.xml");
    ASSERT_TRUE(layer);
    EXPECT_EQ("screen", layer->getName());
    EXPECT_TRUE(layer->isDispatchBackButton());
    EXPECT_EQ(Vec2(10, 20), layer->getChildByName("panel")->getPosition());
    // Not the class asked for: nothing.
    EXPECT_FALSE(xmlLoader::loadNode<LayerExt>("plain.xml"));
}

TEST_F(XmlLoaderTest, LoadingConsumesTheAttributes) {
    pugi::xml_document doc;
    // Both the root and its child carry attributes, to show that the stripping reaches down the
    // tree.
    pugi::xml_node xml = parse(doc, R"(
        <screen type="nodeext" pos="3x4" tag="2">
          <children><node type="node" name="kid" pos="1x1"/></children>
        </screen>)");
    IntrusivePtr<Node> node = xmlLoader::loadNode(xml);
    ASSERT_TRUE(node);
    EXPECT_FALSE(xml.first_attribute());
    EXPECT_FALSE(xml.child("children").child("node").first_attribute());

    // Moved away from 3x4 and 2, so an attribute applied a second time would show.
    node->setPosition(7, 7);
    node->setTag(0);
    // The element is now bare, so loading it again changes nothing. A second node from the same
    // description needs a new parse.
    xmlLoader::load(xml, node);
    EXPECT_EQ(Vec2(7, 7), node->getPosition());
    EXPECT_EQ(0, node->getTag());
}

TEST_F(XmlLoaderTest, EveryAttributeReachesTheNodeOnceInDocumentOrder) {
    // Short and long attribute lists, the loader's own attributes mixed in: what the table leaves
    // goes to the class by name, in order, and "macroses" never does.
    for (int count : {3, 15, 16, 17, 40}) {
        SCOPED_TRACE(count);
        std::string attributes;
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            const std::string name = "extra" + std::to_string(i);
            attributes += " " + name + "=\"v" + std::to_string(i) + "\"";
            expected.push_back(name + "=v" + std::to_string(i));
            // The loader's own attributes go in after the second extra one, so even the shortest
            // list of three has them in its middle. They are left out of the expected list because
            // the loader uses them itself.
            if (i == 1) attributes += R"( macroses="m_attr:seen" pos="5x6")";
        }
        const std::string text =
            R"(<screen type="node"><children><node type="probe" name="p")" + attributes + R"(/></children></screen>)";
        pugi::xml_document doc;
        IntrusivePtr<Node> root = xmlLoader::loadNode(parse(doc, text.c_str()));
        ASSERT_TRUE(root);
        auto* probe = dynamic_cast<ProbeNode*>(root->getChildByName("p"));
        ASSERT_TRUE(probe);
        // Comparing whole lists catches a lost, doubled or reordered attribute. "name" and "pos"
        // are absent too, as the table deals with them.
        EXPECT_EQ(expected, probe->byName);
        EXPECT_EQ(Vec2(5, 6), probe->getPosition());
        EXPECT_EQ("seen", xmlLoader::macroses()["m_attr"]);
        // Without this, the macro from one count would make the check pass for the next even if it
        // were not stored again.
        xmlLoader::macroses().clear();
    }
}

TEST_F(XmlLoaderTest, NodesOfManyClassesEachGetTheirOwnKind) {
    // Plain and NodeExt classes in turn, over and over: each NodeExt one hears the names the
    // table leaves, whatever class came before it.
    std::string children;
    for (int i = 0; i < 40; ++i) {
        // The four classes repeat in a fixed turn, so each probe after the first follows a nodeext
        // and comes before a plain node.
        const char* type = i % 4 == 0 ? "probe" : i % 4 == 1 ? "node" : i % 4 == 2 ? "sprite" : "nodeext";
        children += std::string("<node type=\"") + type + "\" name=\"c" + std::to_string(i) + "\" mine=\"" +
                    std::to_string(i) + "\"/>";
    }
    const std::string text = "<screen type=\"nodeext\"><children>" + children + "</children></screen>";
    pugi::xml_document doc;
    IntrusivePtr<Node> root = xmlLoader::loadNode(parse(doc, text.c_str()));
    ASSERT_TRUE(root);
    // Checked first, since a missing child would make the lookups by name below fail for another
    // reason.
    ASSERT_EQ(40, root->getChildrenCount());
    // Steps of four visit the probes alone. Each must have heard its own number, so an attribute
    // delivered to the wrong node would show.
    for (int i = 0; i < 40; i += 4) {
        auto* probe = dynamic_cast<ProbeNode*>(root->getChildByName("c" + std::to_string(i)));
        ASSERT_TRUE(probe) << i;
        EXPECT_EQ(std::vector<std::string>{"mine=" + std::to_string(i)}, probe->byName);
    }
}

TEST_F(XmlLoaderTest, LoadingStackHoldsTheChainAndIsEmptyAfterwards) {
    pugi::xml_document doc;
    // The "stack" and "grab" attributes of the inner probe act while it is being loaded, so they
    // see the stack with its ancestors still on it. The events of the outer layer come after the
    // children, so the event does not exist yet when the callback is fetched and has to be looked
    // up when it is called.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="layerext" name="outer">
          <children>
            <node type="node" name="plain">
              <children><node type="probe" name="inner" stack="" grab="runevent:hit"/></children>
            </node>
          </children>
          <events><event name="hit"><record id="hit"/></event></events>
        </screen>)"));
    ASSERT_TRUE(node);
    // Whatever a load pushes it must also take off, or later loads would ask nodes that are
    // already finished.
    EXPECT_TRUE(xmlLoader::loadingStack().empty());

    auto* inner = dynamic_cast<ProbeNode*>(getNodeByPath(node, "plain/inner"));
    ASSERT_TRUE(inner);
    // Outermost first; the plain node is no NodeExt and is not on it.
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), inner->stackSeen);
    // The outer layer answered "runevent:", which the inner node does not know.
    ASSERT_TRUE(inner->grabbed);
    // Called after the load has ended: the callback no longer needs the stack, and the record
    // names the outer layer as the one that ran the event.
    inner->grabbed(nullptr);
    EXPECT_EQ(std::vector<std::string>{"hit@outer"}, records());
}

TEST_F(XmlLoaderTest, InnermostNodeThatKnowsTheDescriptionWins) {
    pugi::xml_document doc;
    // All three probes could answer "probe:x", so the result depends only on who is asked first.
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <screen type="probe" name="outer">
          <children>
            <node type="probe" name="middle">
              <children><node type="probe" name="inner" grab="probe:x"/></children>
            </node>
          </children>
        </screen>)"));
    auto* middle = dynamic_cast<ProbeNode*>(node->getChildByName("middle"));
    auto* inner = dynamic_cast<ProbeNode*>(middle->getChildByName("inner"));
    ASSERT_TRUE(inner && inner->grabbed);
    inner->grabbed(nullptr);
    // The inner probe is on the stack itself and answers its own request, so the search starts
    // with the node being loaded.
    EXPECT_EQ(std::vector<std::string>{"probe:x"}, inner->calls);
    EXPECT_TRUE(middle->calls.empty());
    // Outside a load nobody is asked.
    EXPECT_FALSE(xmlLoader::getCallbackFromLoadingStack("probe:x"));
}

TEST_F(XmlLoaderTest, EndLoadingDropsOneEntryAndItsReference) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    // Taken before the first call, so the checks measure changes and do not depend on what the
    // test itself holds.
    unsigned int count = probe->getReferenceCount();
    xmlLoader::beginLoading(probe);
    xmlLoader::beginLoading(probe);
    // The same node may be on the stack more than once, and each entry holds a reference of its
    // own.
    EXPECT_EQ(count + 2, probe->getReferenceCount());
    xmlLoader::endLoading(probe);
    // One call removes one entry, although both entries are the same node.
    EXPECT_EQ(1u, xmlLoader::loadingStack().size());
    xmlLoader::endLoading(probe);
    xmlLoader::endLoading(probe);   // not there any more: nothing happens
    EXPECT_TRUE(xmlLoader::loadingStack().empty());
    // The extra call must not release anything. If it did, the count would fall below the start
    // and the test's own pointer would be left with a node already given up.
    EXPECT_EQ(count, probe->getReferenceCount());
}

} // namespace
