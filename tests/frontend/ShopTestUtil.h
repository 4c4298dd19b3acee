#pragma once
// The shop tests' set-up: a harness over the shop fixtures (and the card-pack scene of the card
// fixtures), a smart scene to push the shop on, and helpers to read what the tiles show.
#include <memory>
#include <string>

#include "2d/Label.h"
#include "app/GameTypes.h"
#include "profile/InApp.h"
#include "profile/ScoreCounter.h"
#include "framework/services/Config.h"
#include "base/Director.h"
#include "framework/loader/NodePath.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/MainThreadFunc.h"
#include "framework/widgets/SmartScene.h"
#include "testing/Harness.h"
#include "tests/profile/AppTestUtil.h"

namespace shoptest {

using namespace cocos2d;

inline platform::test::HarnessOptions options(const std::string& writable) {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/frontend/shop", "tests/fixtures/cards/screens"};
    o.writablePath = writable;
    return o;
}

class ShopScene : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = (registerGameTypes(), registerCsbReaders(), true);
        (void)registered;
        harness.clock().setWallSeconds(apptest::GameRun::kNoon);
        mainLayer = LayerExt::create();
        scene = makeIntrusive<SmartScene>();
        scene->init(IntrusivePtr<Layer>(mainLayer));
        Director::getInstance()->runWithScene(scene);
        MainThreadFunc::shared();
        harness.step();
    }
    void TearDown() override { apptest::waitForServiceThreads(); }

    static std::string text(Node* root, const std::string& path) {
        Label* label = getNodeByPath<Label>(root, path);
        return label ? label->getString() : std::string("<none>");
    }

    apptest::ProfileFolder folder;
    platform::test::Harness harness{options(folder.path())};
    IntrusivePtr<LayerExt> mainLayer;
    IntrusivePtr<SmartScene> scene;
};

} // namespace shoptest
