#pragma once
// Shared set-up of the front-end tests: one run of the program over the bundled resources (with
// an optional fixture folder searched first), a profile written beforehand, the game's types and
// scene readers registered as the start-up does, and taps on nodes by their place on screen.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/Input.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/MainThreadFunc.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/MapLayer.h"
#include "frontend/TitleLayer.h"
#include "tests/profile/AppTestUtil.h"
#include "tests/framework/LoaderTestUtil.h"
#include "testing/Harness.h"

namespace fronttest {

using namespace cocos2d;

inline std::string profileWith(const std::map<std::string, std::string>& values) {
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
    for (const auto& entry : values) text += "\t<" + entry.first + " value=\"" + entry.second + "\" />\n";
    return text + "</root>\n";
}

// The program's application object, as far as the screens reach it (the link opener).
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        xmlLoader::macroses().clear();
        loadertest::records().clear();
        MapLayer::resetRateMeOffered();
        TitleLayer::resetDebugTaps();
    }
    void TearDown() override {
        harness.reset();
        apptest::waitForServiceThreads();
        xmlLoader::macroses().clear();
        loadertest::records().clear();
    }

    // The bundled resources, under `overlay` (a fixture folder, or an absolute folder) when one is
    // given. The first-run
    // tutorials, which would cover the screens, are left out.
    void start(std::map<std::string, std::string> profile = {}, const std::string& overlay = "") {
        harness.reset();
        profile.emplace("TutorialManager_forceenabled", "no");
        // A profile without it is taken for one older than the feature flags, which are reset.
        profile.emplace("unlock_special_offer", "yes");
        folder.write("xmlfile_pugi.xml", profileWith(profile));
        platform::test::HarnessOptions options;
        if (!overlay.empty())
            options.resourceRoots.push_back(overlay[0] == '/' ? overlay : "tests/fixtures/frontend/" + overlay);
        options.resourceRoots.push_back("tests/fixtures/frontend/base");
        options.resourceRoots.push_back("Resources");
        options.writablePath = folder.path();
        options.seed = 1;
        harness = std::make_unique<platform::test::Harness>(options);
        harness->clock().setWallSeconds(apptest::GameRun::kNoon);
        registerGameTypes();
        Factory::shared().registerType<loadertest::RecordCommand>("record");
        Director::getInstance()->runWithScene(Scene::create());
        MainThreadFunc::shared();
        harness->step(0);
    }

    void frame(float dt = 1.0f / 60) { harness->step(dt); }
    void frames(int n) { harness->steps(n); }

    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    // The world map's layer while its scene runs.
    static MapLayer* runningMap() {
        auto* scene = dynamic_cast<SmartScene*>(running());
        return scene ? dynamic_cast<MapLayer*>(scene->getMainLayer()) : nullptr;
    }
    // The title scene as the program shows it, its opening played.
    IntrusivePtr<Scene> showTitle() {
        IntrusivePtr<Scene> title = TitleLayer::scene();
        if (!title) return nullptr;
        Director::getInstance()->replaceScene(title.get());
        harness->run(1.0f);
        return title;
    }
    static void developer(bool on) {
        DebugIDs& debug = DebugIDs::shared();
        if (on) debug.ids.insert(debug.getCurrentId());
        else debug.ids.clear();
        debug.developerMode = on;
    }
    // A tap at the middle of the node as the player would make it.
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Size size = node->getContentSize();
        platform::input::tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
        frame();
    }
    static std::vector<std::string>& records() { return loadertest::records(); }

    TestApplication application;
    apptest::ProfileFolder folder;
    std::unique_ptr<platform::test::Harness> harness;
};

// A run whose world-map scene is entered over the running scene.
class MapTest : public FrontTest {
protected:
    void TearDown() override {
        scene.reset();
        FrontTest::TearDown();
    }
    MapLayer* openMap(const std::map<std::string, std::string>& profile = {}, const std::string& overlay = "") {
        start(profile, overlay);
        return enterMap();
    }
    MapLayer* enterMap() {
        scene = MapLayer::scene();
        if (!scene) return nullptr;
        Director::getInstance()->pushScene(scene.get());
        frame();
        return dynamic_cast<MapLayer*>(scene->getMainLayer());
    }
    // The layers pushed over the map, top last.
    std::vector<Layer*> pushed() const {
        std::vector<Layer*> out;
        const auto& levels = scene->getLevels();
        for (size_t i = 1; i < levels.size(); ++i)
            for (const auto& layer : levels[i]) out.push_back(layer.get());
        return out;
    }
    template <class T>
    T* top() const {
        std::vector<Layer*> layers = pushed();
        return layers.empty() ? nullptr : dynamic_cast<T*>(layers.back());
    }

    IntrusivePtr<SmartScene> scene;
};

} // namespace fronttest
