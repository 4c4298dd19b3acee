/*
 * Builds, reads, parses, saves and loads JSON through RapidJsonNode handles and compares the
 * resulting text. A handle is got from another one by key or position and works on the same
 * document, so a change through one shows through the others, and the document lives as long as
 * handles to it remain. Handles that lead nowhere are empty and refuse changes, which the building
 * and lifetime tests rely on. The file tests run in a fixture whose harness supplies a writable
 * folder and the fixture folder as resource root; a parameterized suite on top of it covers files
 * that leave the document alone.
 */
#include "framework/services/RapidJsonNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "testing/Harness.h"

using cocos2d::RapidJsonNode;

namespace {

// With this root, a name such as json/bot.json is looked up in the fixture folder.
platform::test::HarnessOptions fixtureOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework"};
    return options;
}

// Opened as binary so that no line ending is translated and the result can be compared byte for
// byte with toString. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RapidJsonNodeBuild, NewRootIsAnEmptyObject) {
    RapidJsonNode root;
    EXPECT_EQ(root.toString(), "{}");
    EXPECT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), 0);
}

TEST(RapidJsonNodeBuild, NestedObjectsArraysAndScalars) {
    RapidJsonNode root;
    // objectNode returns a handle to the member it just added, so calls chain downwards. The new
    // member starts as an empty object, and set replaces that object with the scalar.
    root.objectNode("player").objectNode("name").set(std::string("ann"));
    RapidJsonNode list = root.arrayNode("list");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(list.pushBack().set(i * 10));
    root.objectNode("half").set(0.5f);
    // A whole float keeps its decimal point, 3.0 and not 3, so it stays distinct from an integer
    // in the text.
    root.objectNode("whole").set(3.0f);
    root.objectNode("text").set("x\"y");
    EXPECT_EQ(root.toString(),
              R"({"player":{"name":"ann"},"list":[10,20,30],"half":0.5,"whole":3.0,"text":"x\"y"})");
}

TEST(RapidJsonNodeBuild, RepeatedKeyAddsASecondMemberAndHandsOutTheFirst) {
    RapidJsonNode root;
    RapidJsonNode first = root.objectNode("k");
    // The second call adds a member but returns the first one named k. That is why set(5) below
    // changes the first and leaves the added one as an empty object.
    RapidJsonNode second = root.objectNode("k");
    EXPECT_EQ(root.size(), 2);
    second.set(5);
    EXPECT_EQ(root.toString(), R"({"k":5,"k":{}})");
    EXPECT_EQ(first.toString(), "5");
}

TEST(RapidJsonNodeBuild, EmptyHandleChangesNothing) {
    RapidJsonNode root;
    RapidJsonNode list = root.arrayNode("a");
    list.pushBack().set(1);
    // The list has one element at index 0, so index 1 is just past its end.
    RapidJsonNode beyond = list.node(1);
    EXPECT_TRUE(beyond.isEmpty());
    EXPECT_EQ(beyond.size(), 0);
    EXPECT_FALSE(beyond.set(2));
    EXPECT_FALSE(beyond.set("text"));
    EXPECT_EQ(beyond.toString(), "");
    EXPECT_TRUE(root.node("missing").isEmpty());
    EXPECT_EQ(root.toString(), R"({"a":[1]})");
}

TEST(RapidJsonNodeBuild, AddingToTheWrongKindGivesAnEmptyHandle) {
    RapidJsonNode root;
    EXPECT_TRUE(root.pushBack().isEmpty());                 // an object is no array
    // An array has no named members, so objectNode adds nothing and the array stays empty.
    EXPECT_TRUE(root.arrayNode("a").objectNode("x").isEmpty());
    EXPECT_EQ(root.toString(), R"({"a":[]})");
}

TEST(RapidJsonNodeBuild, NumberJsonCannotHoldWritesNothing) {
    RapidJsonNode root;
    root.objectNode("ok").set(1);
    // JSON has no NaN. One such member makes the text of the whole root empty, while a sibling
    // such as ok can still be written by itself.
    root.objectNode("bad").set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(root.toString(), "");   // never half a document
    EXPECT_EQ(root.node("ok").toString(), "1");
}

TEST(RapidJsonNodeRead, GettersByKey) {
    RapidJsonNode root;
    // The value of big is 2^53 + 1, which a double cannot hold (it would round to
    // 9007199254740992). Reading it back exactly shows that integers do not pass through floating
    // point.
    ASSERT_TRUE(root.parse(R"({"s":"text","i":-7,"u":4294967295,"big":9007199254740993,"d":2.5,"n":null})"));
    EXPECT_EQ(root.getString("s"), "text");
    EXPECT_EQ(root.getString("i"), "");         // not a string
    EXPECT_EQ(root.getString("missing"), "");
    EXPECT_EQ(root.getInt("i"), -7);
    EXPECT_EQ(root.getInt("u"), -1);             // low 32 bits
    EXPECT_EQ(root.getUnsigned("u"), 4294967295u);
    // The sign wraps modulo 2^32: -7 reads as 4294967289.
    EXPECT_EQ(root.getUnsigned("i"), static_cast<unsigned>(-7));
    EXPECT_EQ(root.getInt64("big"), INT64_C(9007199254740993));
    EXPECT_EQ(root.getUint64("big"), UINT64_C(9007199254740993));
    EXPECT_EQ(root.getInt64("i"), -7);
    EXPECT_EQ(root.getInt("d"), 0);              // a fraction is no integer
    EXPECT_FLOAT_EQ(root.getFloat("d"), 2.5f);
    EXPECT_FLOAT_EQ(root.getFloat("i"), -7.0f);  // integers read as numbers
    EXPECT_EQ(root.getFloat("s"), 0.0f);
    // A null member counts as present; only its value is null.
    EXPECT_TRUE(root.hasMember("n"));
    EXPECT_TRUE(root.node("n").isNull());
}

TEST(RapidJsonNodeRead, GettersOnAnythingButAnObjectGiveEmptyValues) {
    RapidJsonNode root;
    RapidJsonNode list = root.arrayNode("a");
    list.pushBack().set(1);
    EXPECT_EQ(list.getString("a"), "");
    EXPECT_EQ(list.getInt("a"), 0);
    EXPECT_EQ(list.getFloat("a"), 0.0f);
    // node(key) on an array is the array itself
    EXPECT_EQ(list.node("whatever").toString(), "[1]");
    // node(index) on an object is the object itself
    EXPECT_EQ(root.node(0).toString(), root.toString());
}

TEST(RapidJsonNodeRead, UnsignedAndWideIntegersWriteAsSet) {
    RapidJsonNode root;
    // The argument's type decides how it is written: the same -1 becomes 4294967295 as unsigned
    // and -1 as int.
    root.objectNode("u").set(static_cast<unsigned>(-1));
    root.objectNode("s").set(-1);
    // Outside the 32-bit range, whose lowest value is -2147483648, so a narrowing on the way would
    // show.
    root.objectNode("i64").set(INT64_C(-9000000000));
    root.objectNode("u64").set(UINT64_C(18446744073709551615));
    EXPECT_EQ(root.toString(), R"({"u":4294967295,"s":-1,"i64":-9000000000,"u64":18446744073709551615})");
    EXPECT_EQ(root.getInt("u"), -1);
    EXPECT_EQ(root.getInt("s"), -1);
    EXPECT_EQ(root.getInt64("i64"), INT64_C(-9000000000));
    EXPECT_EQ(root.getUint64("u64"), UINT64_MAX);
}

TEST(RapidJsonNodeRead, AtWalksArraysAndObjectsByPosition) {
    RapidJsonNode root;
    ASSERT_TRUE(root.parse(R"({"a":1,"b":[true,"x"],"a":2})"));
    EXPECT_EQ(root.at(1).toString(), R"([true,"x"])");
    EXPECT_EQ(root.at(2).toString(), "1");          // same name as position 0: the first one
    EXPECT_TRUE(root.at(3).isEmpty());
    EXPECT_EQ(root.at(1).at(1).toString(), R"("x")");
    EXPECT_TRUE(root.at(1).at(2).isEmpty());
    // A scalar has no positions: a fresh, unrelated root.
    RapidJsonNode fresh = root.at(0).at(0);
    EXPECT_EQ(fresh.toString(), "{}");
    // Changing the fresh root must not reach the document it was asked from.
    fresh.objectNode("z");
    EXPECT_EQ(root.toString(), R"({"a":1,"b":[true,"x"],"a":2})");
}

TEST(RapidJsonNodeParse, ReplacesTheValueOrKeepsItOnError) {
    RapidJsonNode root;
    root.objectNode("keep").set(1);
    // Three ways to fail: text that stops early, no text at all, and a complete value with
    // something after it. After each the old value has to be intact.
    EXPECT_FALSE(root.parse(R"({"id":1,)"));
    EXPECT_FALSE(root.parse(""));
    EXPECT_FALSE(root.parse("{} trailing"));
    EXPECT_EQ(root.toString(), R"({"keep":1})");
    // A root need not stay an object; parse may turn it into an array.
    EXPECT_TRUE(root.parse(R"([1,2])"));
    EXPECT_TRUE(root.isArray());
    EXPECT_EQ(root.size(), 2);
}

TEST(RapidJsonNodeParse, IntoAMemberReplacesOnlyThatMember) {
    RapidJsonNode root;
    root.objectNode("a").set(1);
    RapidJsonNode b = root.objectNode("b");
    // Parsing through a member's handle replaces the value below that member, and a and the root's
    // other structure stay.
    EXPECT_TRUE(b.parse(R"({"x":[1,{"y":"z"}]})"));
    EXPECT_EQ(root.toString(), R"({"a":1,"b":{"x":[1,{"y":"z"}]}})");
    EXPECT_EQ(root.node("b").node("x").at(1).getString("y"), "z");
}

TEST(RapidJsonNodeLifetime, CopiedHandlesOutliveTheirSource) {
    RapidJsonNode copy;
    RapidJsonNode member;
    RapidJsonNode element;
    {
        RapidJsonNode root;
        RapidJsonNode list = root.arrayNode("list");
        // The returned handle is dropped, but the element stays in the document and is fetched
        // again by position below.
        list.pushBack();
        member = root.objectNode("member");
        element = root.node("list").node(0);
        // Assignment moves copy from its own document to this one. When root and list go out of
        // scope, copy, member and element are the only handles left.
        copy = root;
    }
    // The document lives on with its handles; all three still reach it.
    EXPECT_TRUE(member.set(7));
    EXPECT_TRUE(element.set("e"));
    EXPECT_EQ(copy.toString(), R"({"list":["e"],"member":7})");
    copy.objectNode("more").set(1.5);
    EXPECT_EQ(copy.getFloat("more"), 1.5f);
}

TEST(RapidJsonNodeLifetime, CopiesShareOneDocument) {
    RapidJsonNode root;
    RapidJsonNode other = root;
    other.objectNode("x").set(1);
    EXPECT_EQ(root.toString(), R"({"x":1})");
    RapidJsonNode separate;
    EXPECT_EQ(separate.toString(), "{}");
}

class RapidJsonNodeFiles : public ::testing::Test {
protected:
    // A member, so it is built before each test body and destroyed after it.
    platform::test::Harness harness{fixtureOptions()};
};

TEST_F(RapidJsonNodeFiles, SaveAndLoadRoundTrip) {
    RapidJsonNode root;
    root.objectNode("id").set(static_cast<unsigned>(-1));
    RapidJsonNode moves = root.arrayNode("moves");
    moves.pushBack().objectNode("x").set(1);
    moves.pushBack().objectNode("x").set(2.5f);
    std::string path = harness.writablePath() + "bot.json";
    ASSERT_TRUE(root.save(path));
    // The file holds exactly the text of toString, with no line break added at the end.
    EXPECT_EQ(readFile(path), root.toString());

    RapidJsonNode loaded;
    EXPECT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.toString(), root.toString());
    EXPECT_EQ(loaded.getInt("id"), -1);
    EXPECT_FLOAT_EQ(loaded.node("moves").at(1).getFloat("x"), 2.5f);
}

TEST_F(RapidJsonNodeFiles, SaveReplacesTheFileAndReportsUnopenablePaths) {
    std::string path = harness.writablePath() + "out.json";
    {
        // The temporary stream closes at the end of the statement, so the old text is on disk
        // before save runs. It is longer than {} on purpose: a save that did not truncate would
        // leave its tail.
        std::ofstream(path) << "a much longer old content than the new one";
    }
    RapidJsonNode root;
    ASSERT_TRUE(root.save(path));
    EXPECT_EQ(readFile(path), "{}");
    // save does not create missing folders; it returns false.
    EXPECT_FALSE(root.save(harness.writablePath() + "no/such/folder/out.json"));
}

TEST_F(RapidJsonNodeFiles, LoadReadsThroughTheSearchPaths) {
    RapidJsonNode root;
    EXPECT_TRUE(root.load("json/bot.json"));
    EXPECT_EQ(root.getString("name"), "bot");
    EXPECT_EQ(root.getUnsigned("id"), 4294967295u);
    EXPECT_EQ(root.node("moves").size(), 2);
}

struct KeepRow {
    const char* file;
};

// Lets the test framework print a row as its file name. It has to be in the same namespace as
// KeepRow to be found.
std::ostream& operator<<(std::ostream& out, const KeepRow& row) { return out << row.file; }

class RapidJsonNodeKeeps : public RapidJsonNodeFiles, public ::testing::WithParamInterface<KeepRow> {};

TEST_P(RapidJsonNodeKeeps, LoadLeavesTheDocumentAsItWas) {
    RapidJsonNode root;
    root.objectNode("before").set(1);
    // load returns true for all of these, the missing and the broken file included, so its result
    // does not tell whether anything was read. parse, by contrast, returns false on bad text.
    EXPECT_TRUE(root.load(GetParam().file));
    EXPECT_EQ(root.toString(), R"({"before":1})");
}

INSTANTIATE_TEST_SUITE_P(Files, RapidJsonNodeKeeps,
                         ::testing::Values(KeepRow{"json/null.json"}, KeepRow{"json/null_newline.json"},
                                           KeepRow{"json/empty.json"}, KeepRow{"json/missing.json"},
                                           KeepRow{"json/broken.json"}),
                         [](const ::testing::TestParamInfo<KeepRow>& info) {
                             std::string name = info.param.file;
                             // Cuts the five characters of json/ and the five of .json:
                             // json/null_newline.json has 22, so 12 remain, null_newline. Test
                             // names may hold only letters, digits and underscores, and each file
                             // must give a different one.
                             name = name.substr(5, name.size() - 10);
                             return name;
                         });

} // namespace

namespace {

TEST(RapidJsonNodeLifetime, HandlesStayGoodWhileTheirContainerGrows) {
    RapidJsonNode root;
    RapidJsonNode list = root.arrayNode("list");
    RapidJsonNode a = list.pushBack();
    RapidJsonNode b = list.pushBack();
    RapidJsonNode c = list.pushBack();
    // Set only after all three were added: growing a list may move its elements, and the earlier
    // handles must still reach theirs.
    EXPECT_TRUE(a.set(1));
    EXPECT_TRUE(b.set(2));
    EXPECT_TRUE(c.set(3));
    RapidJsonNode first = root.arrayNode("first");
    // Twenty more members make the root grow while first and list are held.
    for (int i = 0; i < 20; ++i) root.objectNode("filler" + std::to_string(i));
    first.pushBack().set(9);
    list.pushBack().set(4);
    std::string text = root.toString();
    // The first 30 characters end just after the comma behind first, so the fillers are left out
    // of the comparison.
    EXPECT_EQ(text.substr(0, 30), R"({"list":[1,2,3,4],"first":[9],)");
}

} // namespace

namespace {

TEST(RapidJsonNodeLifetime, HandleIntoAReplacedDocumentFollowsItsWayOrGoesEmpty) {
    RapidJsonNode root;
    RapidJsonNode id = root.objectNode("id");
    RapidJsonNode gone = root.objectNode("gone");
    ASSERT_TRUE(root.parse(R"({"id":5})"));
    // The handle was made for the old id and now finds the new member of that name. gone has no
    // counterpart, so it becomes empty.
    EXPECT_EQ(id.toString(), "5");
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_FALSE(gone.set(1));
    // An array has no member id, so the handle that survived the first parse is lost now.
    ASSERT_TRUE(root.parse("[]"));
    EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(root.toString(), "[]");
}

} // namespace
