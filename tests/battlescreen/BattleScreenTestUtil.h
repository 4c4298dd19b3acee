#pragma once
// Shared set-up of the battle-screen tests: a harness over the battle-screen fixtures, the game's
// XML types plus the recording command, and a battle scene pushed over a plain scene so that
// leaving it can be seen.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "cardscreens/DeckSelector.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "testing/Harness.h"
#include "tests/battle/BattleTestUtil.h"

namespace battlescreentest {

using namespace cocos2d;

using loadertest::records;

inline bool recorded(const std::string& line) {
    return std::find(records().begin(), records().end(), line) != records().end();
}

inline size_t countRecorded(const std::string& line) {
    return static_cast<size_t>(std::count(records().begin(), records().end(), line));
}

class BattleScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        battletest::registerBattleTypes();
        records().clear();
        Config::shared().set("isometricValue", "1");
        Director::getInstance()->runWithScene(Scene::create());
        harness.step(0);
    }
    void TearDown() override {
        if (scene && Director::getInstance()->getRunningScene() == scene.get()) Director::getInstance()->popScene();
        harness.step(0);
        scene.reset();
        xmlLoader::macroses().clear();
    }

    // The battle scene of the level, pushed over the plain start scene and entered.
    GameScene* open(int level, int mode = 1) {
        scene = GameScene::create(level, mode);
        if (!scene) return nullptr;
        Director::getInstance()->pushScene(scene.get());
        harness.step(0);
        return scene.get();
    }
    GameLayer* layer() const { return scene && !scene->layers.empty() ? scene->layers.front().get() : nullptr; }
    GameBoard* board() const { return layer() ? layer()->getBoard() : nullptr; }
    GameInterface* hud() const { return layer() ? layer()->getInterface() : nullptr; }
    // The deck selector closes with the player's start.
    void startFromSelector() {
        ASSERT_TRUE(scene->deckSelector);
        scene->deckSelector->cancelled = false;
        scene->deckSelector->removeFromParent();
        harness.step(0);
    }
    int gears() const { return ScoreCounter::shared().getScore(kScoreGears); }

    platform::test::Harness harness{battletest::fixtureOptions("tests/fixtures/battlescreen")};
    IntrusivePtr<GameScene> scene;
};

} // namespace battlescreentest
