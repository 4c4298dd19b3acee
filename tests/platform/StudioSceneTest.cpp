// Scene files: the node tree with a custom class, its callbacks, localised texts, layouts and
// custom properties; the timeline's frames, events, tracks and end callbacks; faulty files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Input.h"
#include "base/PlatformLog.h"
#include "cocostudio/CocoStudio.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "renderer/Renderer.h"
#include "testing/Harness.h"
#include "ui/CocosGUI.h"

using namespace cocos2d;
using cocostudio::timeline::ActionTimeline;

namespace {

// Most tests load this one scene, so a change to its contents shifts the expected values in many
// of them.
const char* const kTitle = "scenes/Title.csb";

// The custom class of the title scene: a layer that hands out the callbacks of its widgets.
class TestRoot : public Layer, public cocostudio::WidgetCallBackHandlerProtocol {
public:
    // One entry per callback that ran, in order: the kind, the sender's name and, for touch and
    // event callbacks, the type as a number.
    std::vector<std::string> calls;

    // The loader passes the callback name written in the scene. Returning nullptr leaves the
    // widget without a listener, and the returned lambda captures this, so it may be called only
    // while the root is alive.
    ui::Widget::ccWidgetClickCallback onLocateClickCallback(const std::string& name) override {
        if (name != "cb_play") return nullptr;
        return [this](Ref* sender) { calls.push_back("click:" + static_cast<Node*>(sender)->getName()); };
    }
    ui::Widget::ccWidgetTouchCallback onLocateTouchCallback(const std::string& name) override {
        if (name != "cb_hold") return nullptr;
        return [this](Ref* sender, ui::Widget::TouchEventType type) {
            calls.push_back("touch:" + static_cast<Node*>(sender)->getName() + ":" +
                            std::to_string(static_cast<int>(type)));
        };
    }
    // The generic event form receives the type as a plain int, so a cancelled touch logs as 3.
    ccWidgetEventCallback onLocateEventCallback(const std::string& name) override {
        if (name != "cb_poke") return nullptr;
        return [this](Ref* sender, int type) {
            calls.push_back("event:" + static_cast<Node*>(sender)->getName() + ":" + std::to_string(type));
        };
    }
};

class TestRootReader : public cocostudio::NodeReader {
public:
    // Created on first use and never deleted, so the registered reader stays valid across tests.
    static TestRootReader* getInstance() {
        static TestRootReader* instance = new TestRootReader();
        return instance;
    }
    // Returns the reader as a Ref pointer to fit the function type that registReaderObject takes.
    static Ref* instance() { return getInstance(); }

    // init() runs before the attributes are applied, so values from the file win over the layer's
    // defaults. The node is autoreleased: the caller has to add or retain it before the pool is
    // next drained.
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        auto* node = new TestRoot();
        node->init();
        node->autorelease();
        setPropsWithFlatBuffers(node, options);
        return node;
    }
};

// Every key becomes "<key>!"; the unknown ones are marked so that a miss shows.
class TestLocalization : public cocostudio::ILocalizationManager {
public:
    bool initLanguageData(std::string) override { return true; }
    std::string getLocalizationString(std::string key) override {
        if (key == "play_key") return "Play!";
        if (key == "version_key") return "Version!";
        // The question mark makes an unexpected lookup visible: "foo" comes back as "?foo", which
        // can't be mistaken for the bare key shown when no manager is set.
        return "?" + key;
    }
};

platform::test::HarnessOptions studioOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/studio", "tests/fixtures/engine/graphics"};
    return o;
}

// Has to run before the title scene is loaded. A custom class without a reader is logged and built
// without it, and the casts to TestRoot would then yield null.
void registerTestReader() {
    CSLoader::getInstance()->registReaderObject("TestRootReader", &TestRootReader::instance);
}

// Walks a slash-separated path of child names and returns null at the first name not found. For
// "menu/play" the first round takes characters 0 to 3, begin becomes 5, the second takes the rest,
// and begin becomes 10, past the length of 9. An empty path or a trailing slash would look up an
// empty name.
Node* child(Node* root, const std::string& path) {
    Node* node = root;
    size_t begin = 0;
    while (node && begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        node = node->getChildByName(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return node;
}

// Keeps the order of getChildren(), so a comparison checks the z order as well as which children
// exist.
std::vector<std::string> childNames(Node* parent) {
    std::vector<std::string> names;
    for (Node* c : parent->getChildren()) names.push_back(c->getName());
    return names;
}

// A node without the component gives a marker text, which keeps it apart from a node whose
// component holds an empty property.
std::string customProperty(Node* node) {
    auto* data = dynamic_cast<cocostudio::ComExtensionData*>(node->getComponent("ComExtensionData"));
    return data ? data->getCustomProperty() : "<none>";
}

class StudioSceneTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestReader(); }
    // The current manager is global and may point at a local of the test body. Clearing it here
    // also covers a test that a failed ASSERT left early, when that local is already gone.
    void TearDown() override { cocostudio::LocalizationHelper::setCurrentManager(nullptr, false); }

    platform::test::Harness h{studioOptions()};
};

// ---------------------------------------------------------------- the node tree

TEST_F(StudioSceneTest, BuildsTheTreeWithTheCustomClassAndItsProperties) {
    Node* root = CSLoader::createNode(kTitle);
    ASSERT_NE(nullptr, root);
    // The registered reader made the root and applied its attributes; the loader added the children.
    auto* custom = dynamic_cast<TestRoot*>(root);
    ASSERT_NE(nullptr, custom);
    EXPECT_EQ("root", root->getName());
    EXPECT_EQ(Size(1366, 768), root->getContentSize());
    EXPECT_EQ("promo=store", customProperty(root));
    // Equal z keeps the document's order; bg's z of 1 puts it last.
    EXPECT_EQ((std::vector<std::string>{"menu", "version", "plain", "strip", "bg"}), childNames(root));

    Node* menu = child(root, "menu");
    // This is the position written in the file. Loading with createNode doesn't run the layout,
    // which would move the menu to y 100, as LayoutsFollowTheRootSize shows.
    EXPECT_EQ(Vec2(683, 260), menu->getPosition());
    EXPECT_EQ(7, menu->getTag());
    EXPECT_EQ(-1, child(root, "bg")->getTag());
    auto* menuData = dynamic_cast<cocostudio::ComExtensionData*>(menu->getComponent("ComExtensionData"));
    ASSERT_NE(nullptr, menuData);
    // The menu has the component because of its action tag, although its custom property is empty;
    // bg has no component at all.
    EXPECT_EQ(41, menuData->getActionTag());
    EXPECT_EQ("", menuData->getCustomProperty());
    EXPECT_EQ(nullptr, child(root, "bg")->getComponent("ComExtensionData"));

    auto* bg = dynamic_cast<Sprite*>(child(root, "bg"));
    ASSERT_NE(nullptr, bg);
    // The sprite takes its size from its picture, 200x20, and its position is the centre of the
    // 1366x768 root.
    EXPECT_EQ(Size(200, 20), bg->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), bg->getAnchorPoint());
    EXPECT_EQ(Vec2(683, 384), bg->getPosition());

    // A plist names the atlas; the picture attributes are its frame names.
    auto* play = dynamic_cast<ui::Button*>(child(root, "menu/play"));
    ASSERT_NE(nullptr, play);
    EXPECT_EQ(Size(8, 8), play->getContentSize());
    EXPECT_EQ(20, play->getTitleFontSize());
    auto* quiet = dynamic_cast<ui::Button*>(child(root, "menu/quiet"));
    ASSERT_NE(nullptr, quiet);
    // The hidden button is still built, named and positioned, so lookups by path find it.
    EXPECT_FALSE(quiet->isVisible());
    EXPECT_EQ(Vec2(0, -90), quiet->getPosition());

    auto* version = dynamic_cast<ui::Text*>(child(root, "version"));
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(Vec2(1, 0), version->getAnchorPoint());
    EXPECT_EQ(128, version->getOpacity());
    EXPECT_EQ(Color3B(255, 128, 0), version->getColor());
    EXPECT_EQ(14, version->getFontSize());

    auto* strip = dynamic_cast<ui::Layout*>(child(root, "strip"));
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(Size(100, 40), strip->getContentSize());
    EXPECT_EQ(ui::Layout::BackGroundColorType::SOLID, strip->getBackGroundColorType());
    EXPECT_EQ(Color3B::BLACK, strip->getBackGroundColor());
    // The background has an opacity of its own, separate from the opacity of the layout node.
    EXPECT_EQ(128, strip->getBackGroundColorOpacity());

    auto* icon = dynamic_cast<ui::ImageView*>(child(root, "strip/icon"));
    ASSERT_NE(nullptr, icon);
    // The content size stays that of the picture; scale and rotation are kept apart and don't
    // change it.
    EXPECT_EQ(Size(10, 10), icon->getContentSize());
    EXPECT_EQ(2, icon->getScaleX());
    EXPECT_EQ(3, icon->getScaleY());
    EXPECT_EQ(90, icon->getRotation());
    // The flip is checked on the inner sprite, because an ImageView draws its picture through that
    // renderer.
    auto* iconPicture = dynamic_cast<Sprite*>(icon->getVirtualRenderer());
    ASSERT_NE(nullptr, iconPicture);
    EXPECT_TRUE(iconPicture->isFlippedX());

    EXPECT_EQ(icon, ui::Helper::seekWidgetByName(root, "icon"));
    // The play button is found although its parent is a plain node: the search descends through
    // nodes that it would not itself return.
    EXPECT_EQ(play, ui::Helper::seekWidgetByName(root, "play"));
    EXPECT_EQ(nullptr, ui::Helper::seekWidgetByName(root, "menu"));   // a plain node is no widget
}

TEST_F(StudioSceneTest, WidgetsGetTheListenersTheirHandlerHandsOut) {
    auto* root = dynamic_cast<TestRoot*>(CSLoader::createNode(kTitle));
    ASSERT_NE(nullptr, root);
    // Every listener type, raised directly.
    auto* play = static_cast<ui::Widget*>(child(root, "menu/play"));
    auto* quiet = static_cast<ui::Widget*>(child(root, "menu/quiet"));
    auto* hold = static_cast<ui::Widget*>(child(root, "menu/hold"));
    // Raising events directly skips hit testing, so neither a running scene nor a visible widget
    // is needed. The click callback answers to ENDED.
    play->raiseTouchEvent(ui::Widget::TouchEventType::ENDED);
    quiet->raiseTouchEvent(ui::Widget::TouchEventType::ENDED);   // the handler had nothing for it
    hold->raiseTouchEvent(ui::Widget::TouchEventType::BEGAN);
    hold->raiseTouchEvent(ui::Widget::TouchEventType::ENDED);
    auto* poke = static_cast<ui::Widget*>(child(root, "menu/poke"));
    poke->raiseTouchEvent(ui::Widget::TouchEventType::CANCELED);
    // Five events give four entries: quiet has no listener. The numbers are the touch types, with
    // BEGAN 0, ENDED 2 and CANCELED 3.
    EXPECT_EQ((std::vector<std::string>{"click:play", "touch:hold:0", "touch:hold:2", "event:poke:3"}), root->calls);
}

TEST_F(StudioSceneTest, ATapOnAButtonRunsItsClickCallback) {
    auto* root = dynamic_cast<TestRoot*>(CSLoader::createNode(kTitle));
    ASSERT_NE(nullptr, root);
    auto* scene = Scene::create();
    scene->addChild(root);
    Director::getInstance()->runWithScene(scene);
    // The director switches to the new scene on the next frame, so one step is needed before taps
    // can reach the button.
    h.step();
    auto* play = static_cast<ui::Widget*>(child(root, "menu/play"));
    // Local coordinates start at the lower left corner whatever the anchor is, so half the 8x8
    // size, (4, 4), is the centre to convert to world space.
    Vec2 centre = play->convertToWorldSpace(Vec2(play->getContentSize().width / 2, play->getContentSize().height / 2));
    // The offset is 8 * 4 = 32 units upwards, far beyond a button that is 8 units high. The empty
    // log also shows that no other widget took the tap.
    platform::input::tap(centre + Vec2(0, play->getContentSize().height * 4));   // off the button
    EXPECT_TRUE(root->calls.empty());
    platform::input::tap(centre);
    EXPECT_EQ((std::vector<std::string>{"click:play"}), root->calls);
}

TEST_F(StudioSceneTest, LocalizedTextsComeFromTheCurrentManager) {
    struct Row {
        bool withManager;
        const char* title;
        const char* version;
    };
    TestLocalization localization;
    // Each row loads the scene anew after setting the manager. With no manager the key itself
    // becomes the visible text.
    for (const Row& row : {Row{true, "Play!", "Version!"}, Row{false, "play_key", "version_key"}}) {
        cocostudio::LocalizationHelper::setCurrentManager(row.withManager ? &localization : nullptr, false);
        Node* root = CSLoader::createNode(kTitle);
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(row.title, static_cast<ui::Button*>(child(root, "menu/play"))->getTitleText());
        // The version and plain nodes hold the same string in the file; the localized mark alone
        // makes the difference between them.
        EXPECT_EQ(row.version, static_cast<ui::Text*>(child(root, "version"))->getString());
        // Not marked localized: left as written either way.
        EXPECT_EQ("version_key", static_cast<ui::Text*>(child(root, "plain"))->getString());
    }
}

TEST_F(StudioSceneTest, LayoutsFollowTheRootSize) {
    Node* root = CSLoader::createNode(kTitle);
    ASSERT_NE(nullptr, root);
    Node* menu = child(root, "menu");
    Node* strip = child(root, "strip");
    // Taken before any layout runs, to show later that the icon keeps its place inside a strip
    // whose width changes.
    Vec2 iconPosition = child(root, "strip/icon")->getPosition();

    struct Row {
        Size rootSize;
        Vec2 menu;
        Vec2 strip;
        Size stripSize;
    };
    // The menu sits at half the width and y 100. The strip starts at x 50, lies 50 below the top
    // and keeps 50 free on either side: 1000 - 100 = 900 wide at y 500 - 50 = 450, then 1366 - 100
    // = 1266 wide at y 768 - 50 = 718. The second row grows the root again, so errors that add up
    // between layouts would show.
    const Row rows[] = {
        {Size(1000, 500), Vec2(500, 100), Vec2(50, 450), Size(900, 40)},
        {Size(1366, 768), Vec2(683, 100), Vec2(50, 718), Size(1266, 40)},
    };
    for (const Row& row : rows) {
        root->setContentSize(row.rootSize);
        // Setting the root's size is not relied on to move the children; doLayout applies the
        // bound layouts to the new size.
        ui::Helper::doLayout(root);
        EXPECT_EQ(row.menu, menu->getPosition()) << row.rootSize.width;
        EXPECT_EQ(row.strip, strip->getPosition()) << row.rootSize.width;
        EXPECT_EQ(row.stripSize, strip->getContentSize()) << row.rootSize.width;
    }
    // Nodes without a layout stay where the file put them.
    EXPECT_EQ(iconPosition, child(root, "strip/icon")->getPosition());
    EXPECT_EQ(Vec2(1300, 20), child(root, "version")->getPosition());

    // This variant sizes the root to the visible area and also lays it out: the menu is at y 100,
    // not at the 260 of the file.
    Node* visible = CSLoader::createNodeWithVisibleSize(kTitle);
    ASSERT_NE(nullptr, visible);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), visible->getContentSize());
    EXPECT_EQ(Vec2(683, 100), child(visible, "menu")->getPosition());
}

TEST_F(StudioSceneTest, PanelsDrawTheirBackgroundAndClipTheirChildren) {
    const std::string text =
        "<Scene version=\"1\"><Node class=\"Node\" name=\"root\">"
        "<Node class=\"Panel\" name=\"panel\" pos=\"100x50\" size=\"200x100\" bgColor=\"FF000080\" clip=\"true\">"
        "<Node class=\"Sprite\" name=\"wide\" image=\"bar.png\"/>"
        "</Node></Node></Scene>";
    Data data;
    // The loader also accepts scene text from memory. The copy gives Data its own bytes,
    // independent of the string.
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The scene is already set when the node is attached, and the step below draws the frame whose
    // records are examined.
    Node* root = CSLoader::createNode(data);
    ASSERT_NE(nullptr, root);
    scene->addChild(root);
    h.step();
    using Kind = platform::render::DrawRecord::Kind;
    std::vector<std::string> script;
    // Reduces the frame to the order of clip changes and named draws. Other record kinds, and
    // quads or labels without a node, are passed over.
    for (const auto& r : platform::render::lastFrame()) {
        if (r.kind == Kind::ScissorBox) {
            // The box matches the panel's position and size from the text, (100, 50) and 200x100.
            EXPECT_EQ(Rect(100, 50, 200, 100), r.box);
            script.push_back("clip");
        } else if (r.kind == Kind::ScissorOff) {
            script.push_back("off");
        } else if (r.node && (r.kind == Kind::Quad || r.kind == Kind::Label)) {
            script.push_back(r.node->getName());
            if (r.node->getName() == "panel") {
                // The colour text holds red, green, blue and opacity in hex: FF0000 is red and 80
                // is 128.
                EXPECT_EQ(Color3B::RED, r.color);
                EXPECT_EQ(128, r.opacity);
            }
        }
    }
    // The background is drawn inside the clip as well, and the clip ends after the last child.
    EXPECT_EQ((std::vector<std::string>{"clip", "panel", "wide", "off"}), script);
}

TEST(LayoutComponentTest, EdgesPercentsAndStretches) {
    platform::test::Harness h(studioOptions());
    using Edge = ui::LayoutComponent;
    struct Row {
        const char* what;
        std::function<void(ui::LayoutComponent*)> set;
        // The position is where the anchor lands, here the node's centre. Left 5 gives x = 5 + 10
        // = 15 and top 3 gives y = 100 - 3 - 5 = 92; right 5 gives x = 200 - 5 - 10 = 185. The
        // percentages give 0.25 * 200 = 50 and 0.5 * 100 = 50.
        Vec2 position;
        // Edges leave the size alone. The percent row takes 0.5 * 200 = 100 by 0.2 * 100 = 20.
        // Stretching fills what the margins leave: 200 - 10 - 30 = 160 by 100 - 20 - 40 = 40,
        // which puts the centre at 10 + 80 = 90 and 20 + 20 = 40.
        Size size;
    };
    // A 20x10 node anchored at its centre in a 200x100 parent.
    const std::vector<Row> rows = {
        {"left/top", [](Edge* c) { c->setHorizontalEdge(Edge::HorizontalEdge::Left); c->setLeftMargin(5);
                                   c->setVerticalEdge(Edge::VerticalEdge::Top); c->setTopMargin(3); },
         Vec2(15, 92), Size(20, 10)},
        {"right/center", [](Edge* c) { c->setHorizontalEdge(Edge::HorizontalEdge::Right); c->setRightMargin(5);
                                       c->setVerticalEdge(Edge::VerticalEdge::Center); },
         Vec2(185, 50), Size(20, 10)},
        {"percent", [](Edge* c) { c->setPositionPercent(Vec2(0.25f, 0.5f)); c->setSizePercent(Vec2(0.5f, 0.2f)); },
         Vec2(50, 50), Size(100, 20)},
        {"stretch", [](Edge* c) { c->setLeftMargin(10); c->setRightMargin(30); c->setStretchWidthEnabled(true);
                                  c->setBottomMargin(20); c->setTopMargin(40); c->setStretchHeightEnabled(true); },
         Vec2(90, 40), Size(160, 40)},
    };
    for (const Row& row : rows) {
        Node* parent = Node::create();
        parent->setContentSize(Size(200, 100));
        Node* node = Node::create();
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setContentSize(Size(20, 10));
        // No row expects -1 on either axis, so an axis that the layout failed to set is noticed.
        node->setPosition(Vec2(-1, -1));
        parent->addChild(node);
        // Attaches a layout component to the node and returns it for the row to configure;
        // doLayout on the parent then reads it.
        row.set(ui::LayoutComponent::bindLayoutComponent(node));
        ui::Helper::doLayout(parent);
        EXPECT_EQ(row.position, node->getPosition()) << row.what;
        EXPECT_EQ(row.size, node->getContentSize()) << row.what;
    }
}

// ---------------------------------------------------------------- the timeline

class StudioTimelineTest : public StudioSceneTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so it has to be called explicitly, or the custom
        // reader would not be registered.
        StudioSceneTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Steps before the root and timeline are created. Both come autoreleased, so each is
        // handed to an owner, the scene or the running action, before the next frame drains the
        // pool.
        h.step();
        root = CSLoader::createNode(kTitle);
        ASSERT_NE(nullptr, root);
        scene->addChild(root);
        timeline = CSLoader::createTimeline(kTitle);
        ASSERT_NE(nullptr, timeline);
        // Running the timeline as an action makes the director's frames advance it; it stays
        // paused until a play or goto call.
        root->runAction(timeline);
    }

    // None of these pointers owns its object: the director holds the scene, the scene holds the
    // root, and the action manager holds the timeline while the root runs it.
    Scene* scene = nullptr;
    Node* root = nullptr;
    ActionTimeline* timeline = nullptr;
};

TEST_F(StudioTimelineTest, ReadsTheAnimationsOfTheFile) {
    EXPECT_EQ(120, timeline->getDuration());
    EXPECT_TRUE(timeline->IsAnimationInfoExists("default"));
    EXPECT_TRUE(timeline->IsAnimationInfoExists("outro"));
    EXPECT_FALSE(timeline->IsAnimationInfoExists("loading"));
    EXPECT_FALSE(timeline->isPlaying());
    // An action that reports done is removed by the action manager, so an idle timeline has to say
    // no for later play calls to work.
    EXPECT_FALSE(timeline->isDone());
}

TEST_F(StudioTimelineTest, LastFrameCallbackAfterTheRangeLoopingOrNot) {
    struct Row {
        const char* animation;
        bool loop;
        float speed;
        // The default range runs from frame 0 to 59, so 59 steps at normal speed. At double speed
        // 59 / 2 = 29.5 needs 30 steps, and the frame stops at 59 instead of running on to 60. The
        // outro takes 60 steps to reach 120.
        int stepsToLastFrame;   // frames at 60 per second
        int lastFrame;
    };
    const Row rows[] = {
        {"default", false, 1, 59, 59},
        {"default", true, 1, 59, 59},
        {"default", false, 2, 30, 59},
        {"outro", false, 1, 60, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.animation) + (row.loop ? " loop" : " once") + " x" + std::to_string(row.speed));
        int lastFrameCalls = 0, endCalls = 0;
        // The speed stays on the timeline between rows, so it is set anew each round.
        timeline->setTimeSpeed(row.speed);
        timeline->setLastFrameCallFunc([&] { ++lastFrameCalls; });
        timeline->setAnimationEndCallFunc(row.animation, [&] { ++endCalls; });
        timeline->play(row.animation, row.loop);
        EXPECT_TRUE(timeline->isPlaying());

        // Stops one step short to prove that the callback doesn't come early; the next step has to
        // bring both callbacks.
        h.steps(row.stepsToLastFrame - 1);
        EXPECT_EQ(0, lastFrameCalls);
        h.step();
        EXPECT_EQ(1, lastFrameCalls);
        EXPECT_EQ(1, endCalls);
        EXPECT_EQ(row.lastFrame, timeline->getCurrentFrame());
        // On the last frame a looping animation still counts as playing, while a single run has
        // already stopped.
        EXPECT_EQ(row.loop, timeline->isPlaying());

        // The wrap takes a step of its own. In the loop row step 59 shows frame 59, step 60 shows
        // frame 0, and step 59 + 1 + 59 = 119 makes the second call.
        h.step();
        if (row.loop) {
            // Starts over at the first frame, and reaches the end again a whole range later.
            EXPECT_EQ(timeline->getStartFrame(), timeline->getCurrentFrame());
            h.steps(row.stepsToLastFrame);
            EXPECT_EQ(2, lastFrameCalls);
        } else {
            // Half a second more must neither move the frame nor repeat the callback.
            h.steps(30);
            EXPECT_EQ(row.lastFrame, timeline->getCurrentFrame());
            EXPECT_EQ(1, lastFrameCalls);
        }
        // The lambda refers to this round's counter and is stored under the animation's name.
        // Setting the outro's callback would not replace the one of default, so it is removed
        // before the counter goes out of scope.
        timeline->setAnimationEndCallFunc(row.animation, nullptr);
    }
}

TEST_F(StudioTimelineTest, EventsFireOnceInFrameOrder) {
    std::vector<std::string> events;
    // The callback receives the base frame type, so the cast checks that what arrives is an event
    // frame. Each entry records the event, its frame index and the name of the node it belongs to.
    timeline->setFrameEventCallFunc([&](cocostudio::timeline::Frame* frame) {
        auto* event = dynamic_cast<cocostudio::timeline::EventFrame*>(frame);
        ASSERT_NE(nullptr, event);
        events.push_back(event->getEvent() + "@" + std::to_string(event->getFrameIndex()) + ":" +
                         (frame->getNode() ? frame->getNode()->getName() : "-"));
    });
    // Plays the whole timeline from frame 0, not a named animation, which is why events beyond
    // frame 59 are expected too.
    timeline->gotoFrameAndPlay(0, false);
    h.step();                 // the start frame's event on the first step
    h.step(0.5f);             // thirty frames at once: two events, in order
    // Three seconds are 180 frames, more than remain, so playback runs into its end at 120 and
    // stops there.
    h.run(3.0f);
    EXPECT_EQ((std::vector<std::string>{"begin@0:root", "early@10:root", "middle@30:menu", "last@59:play",
                                        "finish@90:root"}),
              events);
    EXPECT_EQ(120, timeline->getCurrentFrame());
    EXPECT_FALSE(timeline->isPlaying());
}

// The frame is the floor of the play time in frames, never rounded.
TEST_F(StudioTimelineTest, FractionsOfAFrameFloorTheFrame) {
    timeline->gotoFrameAndPlay(0, false);
    // A step of zero time starts playback without moving it, so the steps below begin at exactly
    // 0.
    h.step(0);
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        // The play time becomes 1.25, 2.5 and 3.75 frames, which floor to 1, 2 and 3; rounding
        // would turn the last one into 4.
        h.step(1.25f / 60);
        frames.push_back(timeline->getCurrentFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), frames);
}

TEST_F(StudioTimelineTest, TracksInterpolateOrHold) {
    struct Row {
        int frame;
        // Frame 10 is halfway to (100, -50). The later change back to (0, 0) happens in one jump,
        // without values in between.
        Vec2 playPosition;   // linear, then step
        // A step track holds its value until the next key: still 255 at frame 10, and 0 at 30 with
        // nothing between.
        GLubyte versionOpacity;   // step
        // Rises from 0 to 255 over 60 frames and rounds to whole values: 255 * 10 / 60 = 42.5
        // gives 43, and 127.5 at frame 30 gives 128. Past the last key the final value holds.
        Color3B versionColor;
        // Goes from 1 to 3 over 60 frames: 1 + 2 * 10 / 60 = 1.333 at frame 10, and 3 is held at
        // frame 90.
        float menuScaleY;
        // Ninety degrees over 60 frames is 1.5 per frame, hence 15, 45 and 75.
        float iconRotation;
        bool stripVisible;
        // Changing the picture also changes the sprite's content size, which makes the switch
        // visible without looking at textures.
        Size bgSize;         // bar.png, then the 8x8 frame
    };
    const Row rows[] = {
        {0, Vec2(0, 0), 255, Color3B(0, 0, 0), 1, 0, true, Size(200, 20)},
        {10, Vec2(50, -25), 255, Color3B(43, 43, 43), 1.333333f, 15, true, Size(200, 20)},
        {30, Vec2(100, -50), 0, Color3B(128, 128, 128), 2, 45, true, Size(200, 20)},
        {50, Vec2(0, 0), 0, Color3B(213, 213, 213), 2.666667f, 75, false, Size(8, 8)},
        {90, Vec2(0, 0), 0, Color3B(255, 255, 255), 3, 90, false, Size(8, 8)},
    };
    for (const Row& row : rows) {
        // Seeking applies the values of the frame at once, so no step is needed before reading the
        // nodes.
        timeline->gotoFrameAndPause(row.frame);
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(row.playPosition, child(root, "menu/play")->getPosition());
        EXPECT_EQ(row.versionOpacity, child(root, "version")->getOpacity());
        EXPECT_EQ(row.versionColor, child(root, "version")->getColor());
        EXPECT_NEAR(row.menuScaleY, child(root, "menu")->getScaleY(), 1e-4);
        EXPECT_NEAR(row.iconRotation, child(root, "strip/icon")->getRotation(), 1e-4);
        EXPECT_EQ(row.stripVisible, child(root, "strip")->isVisible());
        EXPECT_EQ(row.bgSize, child(root, "bg")->getContentSize());
    }
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(StudioTimelineTest, UnknownAnimationIsLoggedAndChangesNothing) {
    // A frame other than 0 lets the test tell an unchanged position from a reset to the start.
    timeline->gotoFrameAndPause(12);
    platform::Log::clear();
    timeline->play("enter_card", false);
    EXPECT_TRUE(platform::Log::contains("no animation named 'enter_card'"));
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(12, timeline->getCurrentFrame());
}

TEST_F(StudioTimelineTest, CallbacksMayRemoveTheRoot) {
    std::vector<std::string> events;
    timeline->setFrameEventCallFunc([&](cocostudio::timeline::Frame* frame) {
        events.push_back(static_cast<cocostudio::timeline::EventFrame*>(frame)->getEvent());
    });
    // The root goes while its own timeline is in the middle of an update, so the timeline must
    // cope with losing its owner inside the callback.
    timeline->setLastFrameCallFunc([this] { root->removeFromParent(); });
    timeline->gotoFrameAndPlay(0, true);
    // Playback passes frame 59, where default ends, but an end callback belongs to playing that
    // animation by name. The range here is the whole timeline, so it must stay silent.
    timeline->setAnimationEndCallFunc("default", [] { ADD_FAILURE() << "the range is not default's"; });
    // The last frame is 120: the root goes there, and nothing plays after it.
    h.run(4.0f);
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ((std::vector<std::string>{"begin", "early", "middle", "last", "finish"}), events);
}

// ---------------------------------------------------------------- faults

TEST_F(StudioSceneTest, FaultsAreLoggedWithFileAndElementAndLoadingGoesOn) {
    // Starts from an empty log, so the messages found below come from this load.
    platform::Log::clear();
    Node* root = CSLoader::createNode("scenes/Broken.csb");
    ASSERT_NE(nullptr, root);
    // Each message gives the file, the line and, where there is one, the element. The node named
    // lost produces two entries, so one fault doesn't end the reading of an element's attributes.
    for (const char* line : {
             "scenes/Broken.csb:4: <Node name=\"mystery\">: unknown class 'Widget3D', built as Node",
             "scenes/Broken.csb:7: <Node name=\"lost\">: unknown attribute 'sparkle'",
             "scenes/Broken.csb:7: <Node name=\"lost\">: missing image image=\"nowhere.png\"",
             "scenes/Broken.csb:8: <Node name=\"ghost\">: no reader registered for custom class 'Ghost'",
             "scenes/Broken.csb:9: <Node name=\"bad\">: bad pair pos=\"1y2\"",
             "scenes/Broken.csb:10: <Node name=\"orphan\">: callback 'cb_play' has no handler",
             "scenes/Broken.csb:13: malformed file",
         }) {
        EXPECT_TRUE(platform::Log::contains(line)) << line;
    }
    // Everything read before and around the faults is built.
    EXPECT_EQ((std::vector<std::string>{"mystery", "lost", "ghost", "bad", "orphan", "cut"}), childNames(root));
    // The unknown class became a plain node and its child was still read and attached.
    EXPECT_NE(nullptr, dynamic_cast<Sprite*>(child(root, "mystery/inner")));
    // Without a reader the node loses its custom class but keeps its ordinary attributes.
    EXPECT_EQ(Vec2(5, 6), child(root, "ghost")->getPosition());
    // The bad position was skipped while the opacity of the same element was applied.
    EXPECT_EQ(80, child(root, "bad")->getOpacity());
    // The picture of the last node was applied although the file breaks off as malformed.
    EXPECT_EQ(Size(200, 20), child(root, "cut")->getContentSize());
}

TEST_F(StudioSceneTest, NoRootNoNode) {
    struct Row {
        const char* what;
        std::string text;
        const char* logged;
        // The cut short row is the one that yields a node: its root was read before the text broke
        // off inside a child's tag, so the root is returned and the fault logged.
        const char* rootName;   // null: no node
    };
    const Row rows[] = {
        {"not a scene", "<Layer/>", "no <Scene> element", nullptr},
        {"no root node", "<Scene version=\"1\"><Timeline/></Scene>", "no root node", nullptr},
        {"cut short", "<Scene version=\"1\"><Node class=\"Node\" name=\"r\"><Node class=\"Spr", "malformed file", "r"},
        {"empty", "", "no <Scene> element", nullptr},
    };
    for (const Row& row : rows) {
        // Two rows expect the same message, so an entry left by an earlier row could hide a
        // missing one.
        platform::Log::clear();
        Data data;
        data.copy(reinterpret_cast<const unsigned char*>(row.text.data()), static_cast<ssize_t>(row.text.size()));
        Node* node = CSLoader::createNode(data);
        EXPECT_TRUE(platform::Log::contains(row.logged)) << row.what;
        if (row.rootName) {
            ASSERT_NE(nullptr, node) << row.what;
            EXPECT_EQ(row.rootName, node->getName());
        } else {
            EXPECT_EQ(nullptr, node) << row.what;
        }
    }
    // A missing file gives null from both the node and the timeline loader, and the log names the
    // path that was asked for.
    platform::Log::clear();
    EXPECT_EQ(nullptr, CSLoader::createNode("scenes/Missing.csb"));
    EXPECT_EQ(nullptr, CSLoader::createTimeline("scenes/Missing.csb"));
    EXPECT_TRUE(platform::Log::contains("scenes/Missing.csb: no such file"));
}

} // namespace
