#pragma once
// A bundled level played through the real battle scene by injected touches: the scene pushed
// (or reached through the loading screen), the player's deck set while the deck selector is up,
// the selector started and the level-start pan run to its end, so that the map takes touches.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "base/Director.h"
#include "base/Input.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/WaveIcon.h"
#include "cardscreens/DeckSelector.h"
#include "framework/services/Config.h"
#include "framework/widgets/Scroller.h"
#include "frontend/Cutscene.h"
#include "tests/profile/AppTestUtil.h"

namespace bundledplay {

using namespace cocos2d;

const float kDt = 1.0f / 20;

// Map things are touched where they stand.
inline Vec2 onScreen(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Buttons and cards are touched in their middle.
inline Vec2 middleOnScreen(Node* node) {
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

class BundledPlayTest : public ::testing::Test {
protected:
    // The level's battle, running, with the deck the callback sets.
    void play(int level, const std::function<void()>& setDeck) {
        prepare();
        scene = GameScene::create(level, 1);
        ASSERT_TRUE(scene);
        Director::getInstance()->pushScene(scene.get());
        run.h().step(0);
        startBattle(setDeck);
    }
    // The same, reached as a player reaches it: through the level's loading screen, and its
    // cutscene, which is left at once.
    void playLoaded(int level, const std::function<void()>& setDeck) {
        prepare();
        loading = LoadLevelScene::create(level, 1, false);
        ASSERT_TRUE(loading);
        Director* director = Director::getInstance();
        director->pushScene(loading.get());
        for (int i = 0; i < 20 * 10 && !dynamic_cast<GameScene*>(director->getRunningScene()); ++i) {
            if (dynamic_cast<Cutscene*>(director->getRunningScene())) director->popScene();
            run.h().step(kDt);
        }
        scene = dynamic_cast<GameScene*>(director->getRunningScene());
        ASSERT_TRUE(scene);
        startBattle(setDeck);
    }
    void TearDown() override {
        if (scene && Director::getInstance()->getRunningScene() == scene.get()) Director::getInstance()->popScene();
        run.h().step(0);
        // Units and their board hold each other until the board is cleared.
        if (scene)
            for (const auto& each : scene->layers)
                if (each && each->getBoard()) each->getBoard()->clear();
    }
    void frame() { run.h().step(kDt); }
    void tap(const Vec2& point) {
        platform::input::tap(point);
        frame();
    }
    void tapButton(Node* button) {
        ASSERT_TRUE(button);
        tap(middleOnScreen(button));
    }
    Vec2 mapOnScreen(const Vec2& mapPoint) const { return layer->getScroller()->convertToWorldSpace(mapPoint); }
    // The first wave icon the player can press, after letting the battle run until one shows.
    WaveIcon* shownWaveIcon() {
        for (int i = 0; i < 20 * 60; ++i) {
            for (const auto& icon : hud->getWaveIcons())
                if (icon->isVisible() && icon->isEnabled()) return icon.get();
            if (board->isFinished()) return nullptr;
            frame();
        }
        return nullptr;
    }

    void prepare() {
        registerGameTypes();
        Config::shared().set("isometricValue", "1");
        Config::shared().set("useAds", "no");
    }
    // The deck set while the selector is up, the selector started, the level-start pan run out.
    void startBattle(const std::function<void()>& setDeck) {
        ASSERT_TRUE(scene->deckSelector);
        setDeck();
        scene->deckSelector->start();
        run.h().steps(3);
        ASSERT_FALSE(scene->deckSelector);
        layer = scene->layers.front();
        board = layer->getBoard();
        hud = layer->getInterface();
        // The camera pan ends by handing the map its touches.
        run.h().run(3.0f, kDt);
    }

    apptest::ProfileFolder folder;
    apptest::GameRun run{folder, "Resources"};
    IntrusivePtr<LoadLevelScene> loading;
    IntrusivePtr<GameScene> scene;
    GameLayer* layer = nullptr;
    GameBoard* board = nullptr;
    GameInterface* hud = nullptr;
};

} // namespace bundledplay
