#pragma once
// Shared set-up of the battle panels' tests (pause, loading, statistics, scout panel, hot keys):
// a headless run over "tests/fixtures/battlescreen/panels" (with an optional overlay folder
// searched first) and the bundled resources, a profile written beforehand, the audio settings
// bound to it as the start-up binds them, and a bare battle scene: a GameScene whose own set-up
// did not run, given the layers, boards and HUD a test needs.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "app/AppDelegate.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/SmartScene.h"
#include "profile/ScoreCounter.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/profile/AppTestUtil.h"

namespace panelstest {

using namespace cocos2d;

using fronttest::profileWith;

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        xmlLoader::macroses().clear();
        records().clear();
    }
    void TearDown() override {
        // Units and their board hold each other until the board is cleared.
        if (battle)
            for (const auto& layer : battle->layers)
                if (layer && layer->getBoard()) layer->getBoard()->clear();
        battle.reset();
        AudioEngine::clearSettingsHooks();
        harness.reset();
        apptest::waitForServiceThreads();
        xmlLoader::macroses().clear();
        records().clear();
    }

    void start(std::map<std::string, std::string> profile = {}, const std::string& overlay = "") {
        harness.reset();
        profile.emplace("TutorialManager_forceenabled", "no");
        folder.write("xmlfile_pugi.xml", profileWith(profile));
        platform::test::HarnessOptions options;
        if (!overlay.empty()) options.resourceRoots.push_back("tests/fixtures/battlescreen/panels/overlays/" + overlay);
        options.resourceRoots.push_back("tests/fixtures/battlescreen/panels");
        options.resourceRoots.push_back("Resources");
        options.writablePath = folder.path();
        harness = std::make_unique<platform::test::Harness>(options);
        registerGameTypes();
        Factory::shared().registerType<loadertest::RecordCommand>("record");
        installAudioSettingsHooks();
        Director::getInstance()->runWithScene(Scene::create());
        harness->step(0);
    }

    // A battle scene without its own set-up, running; level from 0.
    GameScene* bareBattle(int level = 0, int mode = 1) {
        battle = makeIntrusive<GameScene>();
        battle->init();
        battle->level = level;
        battle->mode = mode;
        Director::getInstance()->pushScene(battle.get());
        frame();
        return battle.get();
    }
    // The scene's player layer over a board of the given level file section, with its HUD.
    GameLayer* addPlayerLayer(bool offline = true) {
        IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
        IntrusivePtr<GameLayer> layer = makeIntrusive<GameLayer>();
        layer->init(battle.get(), board.get());
        board->setView(layer.get());
        battle->layers.push_back(layer);
        if (offline) battle->boards.push_back(board);
        battle->setMainLayer(layer.get());
        IntrusivePtr<GameInterface> hud = makeIntrusive<GameInterface>();
        hud->init(layer.get(), battle.get(), false);
        layer->addChild(hud.get());
        layer->setInterface(hud.get());
        frame();
        return layer.get();
    }

    template <class T>
    T* top() const {
        SmartScene* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
        if (!scene || scene->getLevels().empty() || scene->getLevels().back().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getLevels().back().back().get());
    }
    static void press(Node* root, const std::string& path) {
        auto* item = getNodeByPath<MenuItem>(root, path);
        ASSERT_NE(item, nullptr) << path;
        item->activate();
    }
    static std::string macro(const std::string& name) {
        auto found = xmlLoader::macroses().find(name);
        return found == xmlLoader::macroses().end() ? "<unset>" : found->second;
    }
    static std::vector<std::string>& records() { return loadertest::records(); }
    static int count(const std::string& id) {
        return static_cast<int>(std::count_if(records().begin(), records().end(), [&](const std::string& r) {
            return r.compare(0, id.size() + 1, id + "@") == 0;
        }));
    }
    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    void frame(float dt = 1.0f / 60) { harness->step(dt); }
    void frames(int n) { harness->steps(n); }

    apptest::ProfileFolder folder;
    std::unique_ptr<platform::test::Harness> harness;
    IntrusivePtr<GameScene> battle;
};

} // namespace panelstest
