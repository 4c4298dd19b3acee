// Descriptions that would never end: templates naming themselves (directly, through a cycle, in
// another letter case, from a child, applied over a node), chains of templates and nesting too
// deep. Each is logged and skipped; honest reuse of one template still loads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "framework/loader/XmlLoader.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Writes small descriptions into the harness's writable folder and loads them back, checking both
// the resulting tree and the number of log lines. The tests cover two separate limits: how many
// templates may be open inside one another, and how deep nodes may nest. Each bound is tested at
// its last accepted value and beyond it. The writable folder must be on the search paths before a
// load, which SetUp takes care of.
class XmlLoaderBoundsTest : public ::testing::Test {
protected:
    // The descriptions live in the harness's own folder, found through the search paths.
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load reads it. Writing a name again replaces the earlier content.
        std::ofstream(harness.writablePath() + name) << text;
    }
    // The second argument puts the folder in front of the other search paths, so these files are
    // found first.
    void SetUp() override { FileUtils::getInstance()->addSearchPath(harness.writablePath(), true); }

    platform::test::Harness harness;
};

// Opens all the nodes first and closes them afterwards, so each lies inside the one before. The
// innermost has an empty children element.
std::string chain(int links) {
    std::string text;
    for (int i = 0; i < links; ++i) text += "<node type=\"node\" name=\"n" + std::to_string(i) + "\"><children>";
    for (int i = 0; i < links; ++i) text += "</children></node>";
    return text;
}

// Counts steps down and not nodes, following the first child only: 128 nested nodes give 127, and
// a null or childless node gives 0.
int depthOf(Node* node) {
    int depth = 0;
    while (node && !node->getChildren().empty()) {
        node = node->getChildren().front();
        ++depth;
    }
    return depth;
}

TEST_F(XmlLoaderBoundsTest, TemplateThatLoadsItselfIsLoggedAndSkipped) {
    struct Row {
        const char* load;
        std::vector<std::pair<const char*, const char*>> files;
    };
    // The rows cover a direct loop, a cycle of three files, and two other spellings of the file's
    // own name. The type on some roots must not rescue the load: the result is still nothing.
    const Row rows[] = {
        {"self.xml", {{"self.xml", R"(<node template="self.xml"/>)"}}},
        {"one.xml",
         {{"one.xml", R"(<node type="node" template="two.xml"/>)"},
          {"two.xml", R"(<node template="three.xml"/>)"},
          {"three.xml", R"(<node template="one.xml"/>)"}}},
        {"case.xml", {{"case.xml", R"(<node type="node" template="CASE.XML"/>)"}}},
        {"dots.xml", {{"dots.xml", R"(<node type="node" template="./dots.xml"/>)"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.load);
        // The log is emptied per row, so that the count of one belongs to this row.
        platform::Log::clear();
        for (const auto& file : row.files) write(file.first, file.second);
        EXPECT_FALSE(xmlLoader::loadNode(row.load));
        EXPECT_EQ(1, loggedLines("xml template loads itself, skipped"));
    }
}

TEST_F(XmlLoaderBoundsTest, ChildOrApplicationNamingItsOwnFileKeepsTheRest) {
    write("parent.xml", R"(<node type="node" name="p"><children>
        <node name="self" template="parent.xml"/><node type="node" name="kid"/>
    </children></node>)");
    IntrusivePtr<Node> parent = xmlLoader::loadNode("parent.xml");
    ASSERT_TRUE(parent);
    // Only the child that names its own file is dropped. Its sibling after it still loads.
    EXPECT_EQ(std::vector<std::string>{"kid"}, childNames(parent));

    write("applied.xml", R"(<node template="applied.xml" name="applied"/>)");
    IntrusivePtr<Node> node = Node::create();
    // Here a node exists already, so skipping the template leaves the element's own attributes to
    // be applied, and the name arrives.
    xmlLoader::load("applied.xml", node);
    EXPECT_EQ("applied", node->getName());
    // One line from the child above and one from this load, as the log was not cleared between
    // them.
    EXPECT_EQ(2, loggedLines("xml template loads itself, skipped"));
}

TEST_F(XmlLoaderBoundsTest, TemplateChainsLoadUpToTheirBound) {
    struct Row {
        int links;
        bool loads;
    };
    // Sixteen files, link0 to link15, are the longest chain that loads. With one more the whole
    // load gives nothing, even though the last file is a proper node.
    for (Row row : {Row{16, true}, Row{17, false}, Row{40, false}}) {
        SCOPED_TRACE(row.links);
        platform::Log::clear();
        // Each file names the next. A longer row also overwrites the end file left by the row
        // before, so link15 becomes a link when there are 17.
        for (int i = 0; i + 1 < row.links; ++i)
            write("link" + std::to_string(i) + ".xml", "<node template=\"link" + std::to_string(i + 1) + ".xml\"/>");
        // Only the last file states a type, so the node can be built only if the entire chain is
        // followed.
        write("link" + std::to_string(row.links - 1) + ".xml", R"(<node type="node" name="end"/>)");
        IntrusivePtr<Node> node = xmlLoader::loadNode("link0.xml");
        EXPECT_EQ(row.loads, static_cast<bool>(node));
        EXPECT_EQ(row.loads ? 0 : 1, loggedLines("xml templates nest deeper than 16, skipped"));
    }
}

TEST_F(XmlLoaderBoundsTest, OneTemplateUsedTwiceIsNoCycle) {
    write("item.xml", R"(<node type="node" name="item"/>)");
    // The item file is used once by the root and once by each child, three times in all. Only
    // files still being loaded count towards a cycle, so finished uses do not.
    write("list.xml", R"(<node type="node" template="item.xml" name="list"><children>
        <node name="a" template="item.xml"/><node name="b" template="item.xml"/>
    </children></node>)");
    IntrusivePtr<Node> list = xmlLoader::loadNode("list.xml");
    ASSERT_TRUE(list);
    EXPECT_EQ("list", list->getName());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), childNames(list));
    EXPECT_EQ(0, loggedLines("xml template"));
}

TEST_F(XmlLoaderBoundsTest, NestingBeyondTheBoundIsCutThere) {
    write("deep.xml", chain(128));
    // The pointer returned by loadNode lives until the end of the statement, so the tree survives
    // while it is measured.
    EXPECT_EQ(127, depthOf(xmlLoader::loadNode("deep.xml")));
    EXPECT_EQ(0, loggedLines("xml nodes nest deeper"));

    // Far deeper than any screen.
    write("deeper.xml", chain(5000));
    EXPECT_EQ(127, depthOf(xmlLoader::loadNode("deeper.xml")));
    // One line is enough because nothing below the cut is visited.
    EXPECT_EQ(1, loggedLines("xml nodes nest deeper than 128, skipped"));
}

} // namespace
