// Screens: appearance and disappearance, Escape, callback descriptions and the loading
// indicator, on a running smart scene.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/Config.h"
#include "framework/widgets/SmartScene.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// A minimal application object; the openurl test keeps one on its stack while its callbacks run.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Keeps every layer pushed onto it.
class RecordingScene : public SmartScene {
public:
    // Raw pointers, good for comparing identity but not for keeping a layer alive. A layer pushed
    // twice is listed twice, which the scene's child list could not show.
    void onLayerPushed(IntrusivePtr<Layer> layer) override { pushes.push_back(layer.get()); }
    std::vector<Layer*> pushes;
};

platform::test::HarnessOptions fixtureOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {fixtureRoot()};
    return options;
}

// Each record entry adds its id, an @ and the layer's name to records(), so this layer gives
// gone@l and foo@l. Neither list removes the layer.
const char* const kLayerWithLists = R"(
    <l type="layerext" name="l">
      <events>
        <event name="disappearance"><record id="gone"/></event>
        <event name="foo"><record id="foo"/></event>
      </events>
    </l>)";

class LayerExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before a description with record entries is loaded. The records and opened
        // addresses are shared between tests, so they are emptied here as well.
        registerTestTypes();
        records().clear();
        platform::app::clearOpenedUrls();
        mainLayer = LayerExt::create();
        mainLayer->setName("main");
        scene = makeIntrusive<RecordingScene>();
        scene->init(IntrusivePtr<Layer>(mainLayer));
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }

    // The parsed document lives just for this call, so whatever the layer needs later, such as its
    // event lists, must have been taken out of it by the time this returns.
    IntrusivePtr<LayerExt> loadLayer(const char* description) {
        pugi::xml_document doc;
        doc.load_string(description);
        return xmlLoader::loadNode<LayerExt>(doc.document_element());
    }

    // The layers pushed over the main one (the scene may hold other nodes, such as shadows).
    std::vector<Layer*> pushedLayers() {
        // Goes by type alone, so a layer that a test adds with addChild is found too, not just one
        // that was pushed. The result follows the scene's child order.
        std::vector<Layer*> layers;
        for (Node* child : scene->getChildren()) {
            auto* layer = dynamic_cast<Layer*>(child);
            if (layer && layer != mainLayer.get()) layers.push_back(layer);
        }
        return layers;
    }

    // Dispatch is synchronous: the listeners have run when this returns, so a test can check
    // records() without a step. False for pressed means a release.
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    // Comes before the two pointers so that it outlives them when the fixture is destroyed.
    platform::test::Harness harness{fixtureOptions()};
    IntrusivePtr<LayerExt> mainLayer;
    IntrusivePtr<RecordingScene> scene;
};

TEST_F(LayerExtTest, AppearanceRunsOnFirstEntryOnly) {
    IntrusivePtr<LayerExt> layer = xmlLoader::loadNode<LayerExt>("screen.xml");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(records().empty());

    // The scene is already running, so addChild enters the layer at once and the record is there
    // without a step.
    scene->addChild(layer);
    EXPECT_EQ(std::vector<std::string>{"appeared@screen"}, records());
    // The local pointer keeps the layer alive while it has no parent, so the same object enters a
    // second time.
    layer->removeFromParent();
    scene->addChild(layer);
    EXPECT_EQ(std::vector<std::string>{"appeared@screen"}, records());
}

TEST_F(LayerExtTest, DisappearanceWithoutAListRemovesAtTheNextActionStep) {
    IntrusivePtr<LayerExt> layer = loadLayer(R"(<l type="layerext" name="l"/>)");
    scene->addChild(layer);
    layer->disappearance();
    // No step has run yet, so the layer is still attached; code that closes a layer can go on
    // using it until the action runs.
    EXPECT_EQ(scene.get(), layer->getParent());
    harness.step();
    EXPECT_EQ(nullptr, layer->getParent());
}

TEST_F(LayerExtTest, DisappearanceWithAListLeavesRemovalToIt) {
    struct Row {
        const char* description;
        std::vector<std::string> expected;
    };
    // The second row has a disappearance event with nothing in it. Even an empty list counts as a
    // list: nothing is recorded, and the layer is still not removed.
    const Row rows[] = {
        {kLayerWithLists, {"gone@l"}},
        {R"(<l type="layerext" name="l"><events><event name="disappearance"/></events></l>)", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        records().clear();
        IntrusivePtr<LayerExt> layer = loadLayer(row.description);
        scene->addChild(layer);
        layer->disappearance();
        // One step is enough for the removal without a list, so three would also show a late one.
        harness.steps(3);
        EXPECT_EQ(scene.get(), layer->getParent());
        EXPECT_EQ(row.expected, records());
        layer->removeFromParent();
    }
}

TEST_F(LayerExtTest, EscapeClosesOnReleaseOnlyWithTheFlag) {
    // The disappearance list here leaves the layer in the scene, so it still hears the keys sent
    // after it was closed.
    IntrusivePtr<LayerExt> layer = loadLayer(kLayerWithLists);
    scene->addChild(layer);

    // The flag is off until it is set, so this release does nothing.
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_TRUE(records().empty());

    EXPECT_TRUE(xmlLoader::setProperty(layer, "dispatchbackbutton", "yes"));
    // Neither the press of Escape nor the release of another key closes the layer.
    key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    key(EventKeyboard::KeyCode::KEY_SPACE, false);
    EXPECT_TRUE(records().empty());
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ(std::vector<std::string>{"gone@l"}, records());

    // Anything but the exact words leaves the flag off.
    EXPECT_TRUE(xmlLoader::setProperty(layer, "dispatchbackbutton", "1"));
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    // The single entry is from the release further up; records() is not cleared in between, so a
    // second close would show as two entries.
    EXPECT_EQ(std::vector<std::string>{"gone@l"}, records());
}

TEST_F(LayerExtTest, CallbackDescriptionsOfTheLayer) {
    struct Row {
        const char* description;
        bool makesCallback;
        std::vector<std::string> expected;
    };
    // The words must match exactly: a capital letter or a trailing space gives no callback. A bare
    // runevent without a colon gives none either, while an unknown event name does give one, which
    // then finds nothing to run.
    const Row rows[] = {
        {"close", true, {"gone@l"}},
        {"disappearance", true, {"gone@l"}},
        {"runevent:foo", true, {"foo@l"}},
        {"runevent:missing", true, {}},
        {"Close", false, {}},
        {"runevent", false, {}},
        {"close ", false, {}},
        {"somethingelse", false, {}},
    };
    IntrusivePtr<LayerExt> layer = loadLayer(kLayerWithLists);
    scene->addChild(layer);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        records().clear();
        std::function<void(Ref*)> callback = layer->getCallbackByDescription(row.description);
        ASSERT_EQ(row.makesCallback, static_cast<bool>(callback));
        // Calling an empty std::function throws, so the rows without a callback stop at the check
        // above.
        if (callback) callback(nullptr);
        EXPECT_EQ(row.expected, records());
    }
    // A callback, not the removal: the list did it all.
    harness.step();
    EXPECT_EQ(scene.get(), layer->getParent());
}

TEST_F(LayerExtTest, OpenUrlReadsTheConfigurationWhenTheCallbackIsMade) {
    TestApp app;
    Config& config = Singlton<Config>::shared();
    config.set("site", "https://example.org/first");
    IntrusivePtr<LayerExt> layer = LayerExt::create();
    std::function<void(Ref*)> open = layer->getCallbackByDescription("openurl:site");
    std::function<void(Ref*)> openMissing = layer->getCallbackByDescription("openurl:nosuchkey");
    ASSERT_TRUE(open && openMissing);
    // Comes too late for the open callback, which took the first address when it was made.
    config.set("site", "https://example.org/second");

    open(nullptr);
    openMissing(nullptr);
    // A key that is not in the configuration still opens something: the empty string.
    EXPECT_EQ((std::vector<std::string>{"https://example.org/first", ""}), platform::app::openedUrls());
}

TEST_F(LayerExtTest, PopSceneLeavesTheRunningScene) {
    Scene* second = Scene::create();
    Director::getInstance()->pushScene(second);
    // A pushed scene takes over at the next frame, hence the step here and the one after the pop.
    harness.step();
    ASSERT_EQ(second, Director::getInstance()->getRunningScene());

    // The main layer belongs to the covered scene, yet its callback pops the running one.
    std::function<void(Ref*)> pop = mainLayer->getCallbackByDescription("popscene");
    ASSERT_TRUE(pop);
    pop(nullptr);
    harness.step();
    EXPECT_EQ(scene.get(), Director::getInstance()->getRunningScene());
}

TEST_F(LayerExtTest, PushLayerLoadsTheFileAnewOnEveryCall) {
    std::function<void(Ref*)> push = mainLayer->getCallbackByDescription("pushlayer:panel.xml");
    ASSERT_TRUE(push);
    push(nullptr);
    push(nullptr);
    std::vector<Layer*> pushed = pushedLayers();
    ASSERT_EQ(2u, pushed.size());
    // Two different objects show that the callback keeps the file's name and not a layer it loaded
    // once.
    EXPECT_NE(pushed[0], pushed[1]);
    for (Layer* layer : pushed) {
        EXPECT_EQ("pushed_panel", layer->getName());
        EXPECT_TRUE(dynamic_cast<LayerExt*>(layer));
    }
    // Each above the one before.
    EXPECT_EQ(2, pushed[0]->getLocalZOrder());
    // The order rises by two with each push, so the odd values between pushed layers stay free.
    EXPECT_EQ(4, pushed[1]->getLocalZOrder());
}

TEST_F(LayerExtTest, PushLayerNeedsALayerAndASmartScene) {
    // The file's root is no LayerExt.
    mainLayer->getCallbackByDescription("pushlayer:plain.xml")(nullptr);
    // A file that cannot be loaded still gives a callable callback, since the file is read at the
    // call and not when the callback is made.
    mainLayer->getCallbackByDescription("pushlayer:nosuchfile.xml")(nullptr);
    EXPECT_TRUE(pushedLayers().empty());
    // Checked besides the children, so a failed load must neither add a layer nor announce one.
    EXPECT_TRUE(scene->pushes.empty());

    // A layer in a plain scene has nowhere to push to.
    Scene* plain = Scene::create();
    IntrusivePtr<LayerExt> layer = LayerExt::create();
    plain->addChild(layer);
    EXPECT_EQ(nullptr, layer->getSmartScene());
    layer->getCallbackByDescription("pushlayer:panel.xml")(nullptr);
    // The one empty name is the unnamed layer itself; a pushed panel would add its own name to the
    // list.
    EXPECT_EQ(std::vector<std::string>{""}, childNames(plain));
}

TEST_F(LayerExtTest, LoadingIndicatorIsPushedOnceAndGoesAfterItsTime) {
    mainLayer->showLoadingIndicator(10);   // nothing made yet
    EXPECT_TRUE(pushedLayers().empty());

    mainLayer->createLoadingIndicator("images/spinner.png");
    mainLayer->showLoadingIndicator(10);
    ASSERT_EQ(1u, pushedLayers().size());
    // Read again below after the overlay has left the scene, which works because the main layer
    // holds on to it for the next showing.
    auto* overlay = dynamic_cast<LayerExt*>(pushedLayers().at(0));
    ASSERT_TRUE(overlay);
    ASSERT_EQ(1, overlay->getChildrenCount());
    EXPECT_EQ(Vec2(683, 384), overlay->getChildren().at(0)->getPosition());

    // Shown again while up: the same overlay, kept for the new time.
    harness.run(3);
    // The new time replaces the old one even when it ends sooner. Shown for 10 at second 0 and for
    // 5 at second 3, the overlay is due to go at 8: still up at 7, gone at 9.
    mainLayer->showLoadingIndicator(5);
    EXPECT_EQ(std::vector<Layer*>{overlay}, pushedLayers());
    // Showing it again while it is up does not push it a second time.
    EXPECT_EQ(std::vector<Layer*>{overlay}, scene->pushes);
    harness.run(4);
    EXPECT_EQ(scene.get(), overlay->getParent());
    harness.run(2);
    EXPECT_EQ(nullptr, overlay->getParent());

    // And again after it went.
    mainLayer->showLoadingIndicator(1);
    EXPECT_EQ(scene.get(), overlay->getParent());
    harness.run(1.5f);
    EXPECT_EQ(nullptr, overlay->getParent());
}

TEST_F(LayerExtTest, LoadingIndicatorNeedsASmartScene) {
    Scene* plain = Scene::create();
    IntrusivePtr<LayerExt> layer = LayerExt::create();
    plain->addChild(layer);
    layer->createLoadingIndicator("images/spinner.png");
    layer->showLoadingIndicator(10);
    // The one child is the layer itself, so no overlay was added.
    EXPECT_EQ(1, plain->getChildrenCount());
}

} // namespace
