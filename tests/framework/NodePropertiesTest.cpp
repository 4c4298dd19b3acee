// The property setter: built-in cases on any node, the order of the class hooks, the table of
// names and the report of what nothing handles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlMacros.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Sends properties through xmlLoader::setProperty, by name or by id, and checks both the result
// and the state of the node. A value has its macros expanded and is offered to the node's class by
// id, then to the built-in cases, and last to the class by name with the raw value. What is still
// not handled can be reported in the log. The table of names is shared by the tests and has names
// added by some of them, while macros are cleared after each one.
class NodePropertiesTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestTypes(); }
    void TearDown() override { xmlLoader::macroses().clear(); }
    platform::test::Harness harness;
};

TEST_F(NodePropertiesTest, BuiltInsSetTheNode) {
    struct Row {
        const char* name;
        const char* value;
        std::function<bool(Node*)> check;
    };
    // One number for scale sets both axes, and two set them apart. Opacity is kept in a byte and
    // wraps instead of stopping at the top: 300 - 256 = 44.
    const Row rows[] = {
        {"pos", "10x20", [](Node* n) { return n->getPosition() == Vec2(10, 20); }},
        {"x", "3.5", [](Node* n) { return n->getPositionX() == 3.5f; }},
        {"y", "-4", [](Node* n) { return n->getPositionY() == -4.f; }},
        {"scale", "2", [](Node* n) { return n->getScaleX() == 2.f && n->getScaleY() == 2.f; }},
        {"scale", "2x3", [](Node* n) { return n->getScaleX() == 2.f && n->getScaleY() == 3.f; }},
        {"rotation", "45", [](Node* n) { return n->getRotation() == 45.f; }},
        {"size", "30x40", [](Node* n) { return n->getContentSize().equals(Size(30, 40)); }},
        {"visible", "no", [](Node* n) { return !n->isVisible(); }},
        {"z", "-3", [](Node* n) { return n->getLocalZOrder() == -3; }},
        {"globalzorder", "7", [](Node* n) { return n->getGlobalZOrder() == 7.f; }},
        {"center", "0.5x1", [](Node* n) { return n->getAnchorPoint() == Vec2(0.5f, 1); }},
        {"tag", "12", [](Node* n) { return n->getTag() == 12; }},
        {"cascadecolor", "yes", [](Node* n) { return n->isCascadeColorEnabled(); }},
        {"cascadeopacity", "true", [](Node* n) { return n->isCascadeOpacityEnabled(); }},
        {"name", "##who##", [](Node* n) { return n->getName() == "macro_name"; }},
        {"opacity", "300", [](Node* n) { return n->getOpacity() == 44; }},
        {"color", "FF8000", [](Node* n) { return n->getColor() == Color3B(255, 128, 0); }},
    };
    // Must be set before the loop, since "##who##" is expanded at the moment the property is set.
    xmlLoader::setMacro("who", "macro_name");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "=" + row.value);
        // A fresh node for each row, so a value left by an earlier row cannot make a check pass.
        Node* node = Node::create();
        EXPECT_TRUE(xmlLoader::setProperty(node, row.name, row.value));
        // The result alone would not show that the value reached the right field, so the node is
        // read back.
        EXPECT_TRUE(row.check(node));
    }
}

TEST_F(NodePropertiesTest, RowsOfOtherKindsAreQuietOrDeclined) {
    struct Row {
        const char* name;
        bool handled;
    };
    // A plain node is none of the kinds these rows act on.
    const Row rows[] = {
        {"type", true},     {"image", true},       {"text", true},     {"callback", true},
        {"cols", true},     {"useblur", true},     {"enabled", false}, {"progresstype", false},
        {"percent", false}, {"midpoint", false},   {"barchangerate", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* node = Node::create();
        node->setName("quiet");
        EXPECT_EQ(row.handled, xmlLoader::setProperty(node, xmlLoader::getPropertyId(row.name), "1"));
    }
    // Being turned down is not the same as being unknown: the rows that gave false leave no report
    // either.
    EXPECT_FALSE(logged("not dispathed"));
}

// Once per node class and property name, however many nodes of the class a screen holds.
TEST_F(NodePropertiesTest, WhatNothingHandlesIsReportedOncePerClassAndPropertyName) {
    Node* first = Node::create();
    first->setName("first");
    Node* second = Node::create();
    second->setName("second");
    Sprite* sprite = Sprite::create();
    sprite->setName("sprite");
    // The second round repeats the same calls, and none of them may add a line.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(xmlLoader::setProperty(first, "nosuchproperty", "1"));
        EXPECT_FALSE(xmlLoader::setProperty(second, "nosuchproperty", "1"));
        EXPECT_FALSE(xmlLoader::setProperty(sprite, "nosuchproperty", "1"));
        EXPECT_FALSE(xmlLoader::setProperty(first, "othermissing", "1"));
        // Set by id, yet the report below shows the name: the id is turned back into "path".
        EXPECT_FALSE(xmlLoader::setProperty(second, xmlLoader::kPropertyPath, "a/b"));
    }
    // The second node is of the same class, so it adds no line; the text names only the node that
    // came first.
    EXPECT_EQ(1, loggedLines("property with name[nosuchproperty] not dispathed node by class[cocos2d::Node] (first on node [first])"));
    EXPECT_EQ(1, loggedLines("property with name[nosuchproperty] not dispathed node by class[cocos2d::Sprite]"));
    EXPECT_EQ(1, loggedLines("property with name[othermissing] not dispathed node by class[cocos2d::Node]"));
    EXPECT_EQ(1, loggedLines("property with name[path] not dispathed node by class[cocos2d::Node] (first on node [second])"));
    // Ten calls leave four lines: nosuchproperty for Node and for Sprite, then othermissing and
    // path for Node.
    EXPECT_EQ(4, loggedLines("not dispathed"));
}

TEST_F(NodePropertiesTest, ClassSeesTheIdFirstAndTheNameLast) {
    IntrusivePtr<ProbeNode> probe = ProbeNode::create();
    // Makes the probe's own hook accept the position when it is offered by id.
    probe->takePos = true;
    xmlLoader::setMacro("px", "9");
    EXPECT_TRUE(xmlLoader::setProperty(probe, "pos", "##px##x1"));
    // The hook by id gets the expanded value, 9x1 and not ##px##x1.
    EXPECT_EQ("9x1", probe->posSeen);
    // Once the class has taken the property, the built-in case is skipped and the node does not
    // move.
    EXPECT_EQ(Vec2::ZERO, probe->getPosition());

    // Declined by the table: offered by name, with the value as given.
    EXPECT_FALSE(xmlLoader::setProperty(probe, "enabled", "##px##"));
    EXPECT_FALSE(xmlLoader::setProperty(probe, "own_thing", "v"));
    EXPECT_FALSE(xmlLoader::setProperty(probe, "template", "templates/typed.xml"));
    // Here the values are raw, with ##px## still in place. The template property gave false too,
    // but it is not offered by name, so the list has two entries and not three.
    EXPECT_EQ((std::vector<std::string>{"enabled=##px##", "own_thing=v"}), probe->byName);
    // Handled by the table: the name hook is not asked.
    EXPECT_TRUE(xmlLoader::setProperty(probe, "visible", "no"));
    EXPECT_EQ((std::vector<std::string>{"enabled=##px##", "own_thing=v"}), probe->byName);
}

TEST_F(NodePropertiesTest, TableHoldsTheNamesWithTheirIds) {
    struct Row {
        const char* name;
        int id;
    };
    // The numbers are fixed ids that other code may use in place of names, so a change of order in
    // the table must not shift them. 0 means unknown, and case counts: "Pos" is not "pos".
    const Row rows[] = {
        {"type", 20},         {"pos", 21},          {"strech", 26},       {"name", 35},
        {"imageN", 43},       {"imageS", 44},       {"imageD", 45},       {"fontttf", 49},
        {"callback", 59},     {"scale_effect", 61}, {"path", 63},         {"template", 64},
        {"cols", 65},         {"mousescrollspeed", 74}, {"progresstype", 76}, {"useblur", 80},
        {"progressimage", 82}, {"shaderprogram", 83}, {"nosuch", 0},      {"Pos", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(row.id, xmlLoader::getPropertyId(row.name)) << row.name;

    // Registering keeps a name's first id.
    xmlLoader::registerProperty("pos", 99);
    xmlLoader::registerProperty("gamething", 200);
    EXPECT_EQ(21, xmlLoader::getPropertyId("pos"));
    EXPECT_EQ(200, xmlLoader::getPropertyId("gamething"));
}

TEST_F(NodePropertiesTest, ManyRegisteredNamesAllResolve) {
    // Far more names than the built-ins, as a game registers its own: the index grows and every
    // name, old and new, keeps its id, by either form of the name.
    for (int i = 0; i < 600; ++i) xmlLoader::registerProperty("grown" + std::to_string(i), 1000 + i);
    for (int i = 0; i < 600; ++i) {
        const std::string name = "grown" + std::to_string(i);
        EXPECT_EQ(1000 + i, xmlLoader::getPropertyId(name)) << name;
        // The lookup has a separate form for C strings, and both must agree.
        EXPECT_EQ(1000 + i, xmlLoader::getPropertyId(name.c_str())) << name;
    }
    EXPECT_EQ(21, xmlLoader::getPropertyId("pos"));
    EXPECT_EQ(64, xmlLoader::getPropertyId("template"));
    // One past the last registered name; the next line tries the part that all 600 have in common.
    EXPECT_EQ(0, xmlLoader::getPropertyId("grown600"));
    EXPECT_EQ(0, xmlLoader::getPropertyId("grown"));
    EXPECT_EQ(0, xmlLoader::getPropertyId(""));
    // The cast picks the C string form, which has to accept null; a std::string cannot be made
    // from a null pointer.
    EXPECT_EQ(0, xmlLoader::getPropertyId(static_cast<const char*>(nullptr)));
}

TEST_F(NodePropertiesTest, EveryTableNameFindsItsIdAndNearMissesNone) {
    // The index hashes with a seed chosen for the names it holds: each name of the table, by
    // either form, and nothing that merely resembles one.
    const std::map<std::string, int> names = xmlLoader::propertyTable();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_GT(names.size(), 50u);
    for (const auto& [name, id] : names) {
        EXPECT_EQ(id, xmlLoader::getPropertyId(name)) << name;
        EXPECT_EQ(id, xmlLoader::getPropertyId(name.c_str())) << name;
        std::string upper = name;
        // Flips the bit that separates upper and lower case in ASCII: 'p' is 0x70 and becomes
        // 0x50, 'P'.
        upper[0] = static_cast<char>(upper[0] ^ 0x20);
        const std::string misses[] = {name + "s", name.substr(0, name.size() - 1), upper, " " + name};
        // A near miss can be a real name: "imageN" without its last letter is "image". Such cases
        // are left out, as they rightly have an id.
        for (const std::string& miss : misses)
            if (!names.count(miss)) EXPECT_EQ(0, xmlLoader::getPropertyId(miss)) << miss;
    }
}

TEST_F(NodePropertiesTest, NullNodeIsNoTarget) {
    // Both forms, by id and by name, must give false before they touch the node.
    EXPECT_FALSE(xmlLoader::setProperty(nullptr, xmlLoader::kPropertyPos, "1x1"));
    EXPECT_FALSE(xmlLoader::setProperty(nullptr, "pos", "1x1"));
}

} // namespace
