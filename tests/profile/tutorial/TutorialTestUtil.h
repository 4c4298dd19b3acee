#pragma once
// Shared set-up of the tutorial tests: a running smart scene whose main layer ("main") holds a
// panel at (200, 300), the window files of tests/fixtures/app/tutorial, and the recording event
// command, so that a window's "onenter" and "onexit" lists leave "enter@name" and "exit@name".
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/Director.h"
#include "framework/nodes/LayerExt.h"
#include "framework/widgets/SmartScene.h"
#include "profile/tutorial/TutorialManager.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"

namespace tutorialtest {

using namespace cocos2d;

inline const char* windowsRoot() { return "tests/fixtures/app/tutorial/windows"; }
inline const char* listRoot() { return "tests/fixtures/app/tutorial/list"; }
inline const char* baseRoot() { return "tests/fixtures/app/base"; }

struct WorldOptions {
    std::vector<std::string> roots{windowsRoot(), baseRoot()};
    std::string writablePath;   // empty: a fresh folder
    Size designSize{1366, 768};
    bool smartScene = true;
};

class World {
public:
    explicit World(const WorldOptions& options = WorldOptions()) {
        platform::test::HarnessOptions harnessOptions;
        harnessOptions.resourceRoots = options.roots;
        harnessOptions.writablePath = options.writablePath;
        harnessOptions.designSize = options.designSize;
        harnessOptions.frameSize = options.designSize;
        harness = std::make_unique<platform::test::Harness>(harnessOptions);
        loadertest::registerTestTypes();
        loadertest::records().clear();
        if (options.smartScene) {
            IntrusivePtr<LayerExt> main = LayerExt::create();
            main->setName("main");
            panel = Node::create();
            panel->setName("panel");
            panel->setPosition(200, 300);
            main->addChild(panel);
            scene = SmartScene::create(main);
            Director::getInstance()->runWithScene(scene);
        } else {
            Director::getInstance()->runWithScene(Scene::create());
        }
        harness->step(0);
    }

    TutorialManager& manager() { return TutorialManager::shared(); }

    // Adds a list kept in the test to what the manager read.
    void loadList(const char* text) {
        pugi::xml_document doc;
        manager().loadTutorials(loadertest::parse(doc, text));
    }

    bool onTop(Node* node) const {
        if (!scene || scene->getLevels().empty()) return false;
        for (const auto& layer : scene->getLevels().back())
            if (layer.get() == node) return true;
        return false;
    }

    std::vector<std::string>& records() { return loadertest::records(); }

    std::unique_ptr<platform::test::Harness> harness;
    IntrusivePtr<SmartScene> scene;
    Node* panel = nullptr;
};

} // namespace tutorialtest
