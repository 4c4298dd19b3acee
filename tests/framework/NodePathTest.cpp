// Finding nodes by path and tags, hit tests, the geometry helpers, the store link and the
// once-only log.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/StoreLink.h"
#include "framework/services/Config.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/IntrusivePtr.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Looks nodes up by path and by tags in one small tree that the fixture builds, and checks the
// free functions for hit tests, geometry, the store link and logging. In the path tests a start
// node and a text go in and a node or null comes out; getNodePath goes the other way. The scene
// has an empty name, which makes the written paths begin with a slash. The tree is held only
// through the scene: the helper here returns raw pointers that its parent keeps alive.
Node* addNamed(Node* parent, const std::string& name, int tag, Node* child = nullptr) {
    if (!child) child = Node::create();
    child->setName(name);
    child->setTag(tag);
    parent->addChild(child);
    return child;
}

// scene ""
//   menu (1)
//     play (2)
//     quit (3)
//   panel (4)  -- a Layer
//     title (5)
class NodePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        menu = addNamed(scene, "menu", 1);
        play = addNamed(menu, "play", 2);
        quit = addNamed(menu, "quit", 3);
        panel = addNamed(scene, "panel", 4, Layer::create());
        title = addNamed(panel, "title", 5);
    }
    platform::test::Harness harness;
    // The only owning pointer of the tree; the raw pointers below are good only while it lives. It
    // is declared after the harness, so the tree is released first.
    IntrusivePtr<Scene> scene;
    Node *menu = nullptr, *play = nullptr, *quit = nullptr, *panel = nullptr, *title = nullptr;
};

TEST_F(NodePathTest, WalksNamesDotsAndTheScene) {
    struct Row {
        const char* from;
        const char* path;
        const char* expected;   // name of the node reached, nullptr for none
    };
    // One slash at the end adds no piece, so "play/" still gives play, while "play//" adds an
    // empty one and fails. Going above the scene gives null, even if more names follow.
    const Row rows[] = {
        {"scene", "menu/play", "play"},
        {"scene", "", ""},
        {"menu", "", "menu"},
        {"menu", ".", "menu"},
        {"menu", "./quit", "quit"},
        {"play", "..", "menu"},
        {"play", "../quit", "quit"},
        {"play", "../../panel/title", "title"},
        {"play", "/", ""},
        {"title", "/menu/quit", "quit"},
        {"play", "missing", nullptr},
        {"play", "../missing/quit", nullptr},
        {"scene", "..", nullptr},
        {"scene", "../menu", nullptr},
        {"menu", "play/", "play"},
        // An empty piece between two slashes: back to the scene in an absolute path, else a child
        // named "".
        {"play", "/menu//panel/title", "title"},
        {"play", "/menu//quit", nullptr},
        {"scene", "menu//play", nullptr},
        {"menu", "play//", nullptr},
    };
    // Menu and panel hang directly on the scene; other names are tried below menu first and then
    // below panel. For "title" the first lookup gives null and the second finds it.
    auto byName = [&](const std::string& name) -> Node* {
        if (name == "scene") return scene;
        return getNodeByPath(scene.get(), name == "menu" || name == "panel" ? name : "menu/" + name)
                   ?: getNodeByPath(scene.get(), "panel/" + name);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.path);
        Node* from = byName(row.from);
        // The start node comes from the function under test, so a broken lookup stops here instead
        // of passing as an expected null.
        ASSERT_NE(from, nullptr);
        Node* found = getNodeByPath(from, row.path);
        if (!row.expected) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->getName(), row.expected);
        }
    }
}

TEST_F(NodePathTest, LeadingSlashOutsideAnySceneUsesTheRunningScene) {
    Director::getInstance()->runWithScene(scene);
    // The scene handed to the director becomes the running one in this step, and the lookups below
    // depend on that.
    harness.step();
    // This node has no scene above it, so a leading slash cannot be resolved by climbing its
    // parents.
    IntrusivePtr<Node> loose = Node::create();
    Node* child = addNamed(loose, "child", 9);
    EXPECT_EQ(getNodeByPath(child, "/menu/play"), play);
    EXPECT_EQ(getNodeByPath(child, "/"), scene.get());
    EXPECT_EQ(getNodeByPath(nullptr, "menu"), nullptr);
}

TEST_F(NodePathTest, TypedLookup) {
    // The typed form gives null both for a missing node and for one of another class, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(getNodeByPath<Layer>(scene, "panel"), panel);
    EXPECT_EQ(getNodeByPath<Layer>(scene, "menu"), nullptr) << "a node of another class";
    EXPECT_EQ(getNodeByPath<Layer>(scene, "nowhere"), nullptr);
    EXPECT_EQ(getNodeByPath<Node>(scene, "menu"), menu);
}

TEST_F(NodePathTest, FollowsTags) {
    struct Row {
        std::list<int> tags;
        Node* expected;
    };
    // Each tag picks a child of the node reached so far. {1, 5} fails because title, with tag 5,
    // is under panel and not under menu.
    const Row rows[] = {
        {{1, 2}, play}, {{4, 5}, title}, {{4}, panel}, {{1, 5}, nullptr}, {{7, 1}, nullptr},
    };
    for (const Row& row : rows) EXPECT_EQ(getNodeByTags(scene, row.tags), row.expected);
    // With no tags there is no step to take, and the start node itself is the answer.
    EXPECT_EQ(getNodeByTags(menu, {}), menu);
}

TEST_F(NodePathTest, WritesPaths) {
    // Each name is followed by a slash, and the scene's empty name leaves just the leading one.
    EXPECT_EQ(getNodePath(play), "/menu/play/");
    EXPECT_EQ(getNodePath(scene), "/");
    scene->setName("main");
    // With a named scene the leading slash is gone, so this text would be read as a relative path.
    // That is why the name is emptied again before the round trip below.
    EXPECT_EQ(getNodePath(title), "main/panel/title/");
    // What getNodePath writes leads back to the node from the scene.
    scene->setName("");
    EXPECT_EQ(getNodeByPath(quit, getNodePath(quit)), quit);
}

TEST_F(NodePathTest, PointInNodeIsStrictlyInsideAndShown) {
    play->setContentSize(Size(100, 50));
    play->setPosition(10, 20);   // anchor at the bottom left: box 10..110 x 20..70
    struct Row {
        Point point;
        bool inside;
    };
    // Points on any of the four edges count as outside: x = 10 and x = 110 fail, while 11 and
    // 109.5 pass. Scene and menu stand at the origin, so the box is the same in world coordinates.
    const Row rows[] = {
        {{50, 40}, true},  {{10, 40}, false}, {{110, 40}, false}, {{50, 20}, false},
        {{50, 70}, false}, {{11, 21}, true},  {{109.5f, 69.5f}, true}, {{0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.point.x) + "," + std::to_string(row.point.y));
        EXPECT_EQ(isPointInNode(play, row.point), row.inside);
    }
    menu->setVisible(false);
    EXPECT_FALSE(isPointInNode(play, Point(50, 40))) << "an invisible parent hides the node";
    menu->setVisible(true);
    play->setVisible(false);
    EXPECT_FALSE(isPointInNode(play, Point(50, 40)));
    EXPECT_FALSE(isPointInNode(nullptr, Point(50, 40)));
}

TEST(Geometry, DirectionAngle) {
    struct Row {
        Vec2 v;
        float degrees;
    };
    // The sign is the reverse of the usual mathematical angle, in line with the clockwise rotation
    // of cocos2d nodes: (1, 1) gives -45. Straight left gives -180, not 180.
    for (const Row& row : {Row{{1, 0}, 0}, Row{{0, 1}, -90}, Row{{-1, 0}, -180}, Row{{0, -1}, 90}, Row{{1, 1}, -45}}) {
        EXPECT_NEAR(getDirectionAngle(row.v), row.degrees, 1e-4);
    }
}

TEST(Geometry, DistanceToSegment) {
    struct Row {
        Vec2 a, b, p;
        float distance;
    };
    // The distance counts only if the foot of the perpendicular falls on the segment, ends
    // included. Beyond an end the answer is the huge value 1e37, even for a point just 1 away. For
    // the segment that is a point, (5, 6) is 3 and 4 away from (2, 2), which gives 5.
    const Row rows[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3},
        {{0, 0}, {10, 0}, {0, -2}, 2},
        {{0, 0}, {10, 0}, {10, 4}, 4},
        {{0, 0}, {10, 0}, {-1, 0}, 1e37f},   // beyond an end
        {{0, 0}, {10, 0}, {11, 0}, 1e37f},
        {{2, 2}, {2, 2}, {5, 6}, 5},          // a segment that is a point
        {{2, 2}, {2, 2}, {2, 2}, 0},
    };
    for (const Row& row : rows) {
        float d = distanceToSegment(row.a, row.b, row.p);
        // A segment of no length can lead to zero divided by zero, so NaN is ruled out by name.
        EXPECT_FALSE(std::isnan(d));
        EXPECT_FLOAT_EQ(d, row.distance);
    }
}

TEST(Geometry, RandomPointsLieOnTheCircle) {
    platform::test::Harness harness;
    Vec2 centre(100, -50);
    // The points are random, so many are drawn; only their distance from the centre is checked,
    // not how they spread.
    for (int i = 0; i < 100; ++i) {
        Vec2 p = getRandomPointOnCircle(centre, 30);
        EXPECT_NEAR(p.distance(centre), 30, 1e-3);
    }
}

TEST(StoreLink, OpensTheConfiguredAddress) {
    platform::test::Harness harness;
    // Application leaves these three methods abstract, so a subclass that does nothing is needed
    // to have an instance.
    struct App : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    } app;
    // The list of opened addresses is global, and the count below must hold only what this test
    // adds.
    platform::app::clearOpenedUrls();
    openStoreLink();   // not configured: nothing is opened
    Singlton<Config>::shared().set("linkToStore", "https://store.example/app/1");
    openStoreLink();
    // A size of one also proves that the first call, made without an address, recorded nothing.
    ASSERT_EQ(platform::app::openedUrls().size(), 1u);
    EXPECT_EQ(platform::app::openedUrls()[0], "https://store.example/app/1");
}

TEST(LogMessage, OnceWritesADistinctLineOnce) {
    platform::test::Harness harness;
    for (int i = 0; i < 3; ++i) logMessageOnce("xml node will not reading. path=[%s]", "ini/a.xml");
    // The finished text decides what is a repeat, not the format string: the same format with
    // another path is written again.
    logMessageOnce("xml node will not reading. path=[%s]", "ini/b.xml");
    logMessage("plain %d", 1);
    logMessage("plain %d", 1);
    std::vector<std::string> lines = platform::Log::captured();
    // Counts captured lines that contain the text; a line adds one however often the text occurs
    // in it.
    auto countOf = [&](const std::string& text) {
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(countOf("path=[ini/a.xml]"), 1);
    EXPECT_EQ(countOf("path=[ini/b.xml]"), 1);
    EXPECT_EQ(countOf("plain 1"), 2) << "the plain form writes every time";
}

} // namespace

namespace {

// A long line (a whole description quoted in a message) is kept up to 16380 characters.
TEST(LogMessage, LongLinesAreCutAt16380Characters) {
    platform::test::Harness harness;
    struct Row {
        size_t length;
        size_t kept;
    };
    // One length below the limit, one exactly on it and one above: 20000 loses its last 3620
    // characters.
    for (const Row& row : {Row{10000, 10000}, Row{16380, 16380}, Row{20000, 16380}}) {
        SCOPED_TRACE(row.length);
        // Emptied for each row, so that exactly one line is expected every time.
        platform::Log::clear();
        std::string text(row.length, 'a');
        logMessage("%s", text.c_str());
        std::vector<std::string> lines = platform::Log::captured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].size(), row.kept);
        // The cut adds no mark of its own: what is kept is purely the start of the text.
        EXPECT_EQ(lines[0].find_first_not_of('a'), std::string::npos);
    }
}

} // namespace
