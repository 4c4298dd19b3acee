#pragma once
// Shared set-up of the HUD tests: a headless run over the small HUD fixtures
// ("tests/fixtures/battlescreen/hud"), a running scene to put widgets in, a board with a
// recording view, and helpers to tap nodes through injected touches.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "base/Input.h"
#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/Unit.h"
#include "cards/CardsController.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlMacros.h"
#include "framework/widgets/SmartScene.h"
#include "profile/ScoreCounter.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"

namespace hudtest {

using namespace cocos2d;

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadertest::registerTestTypes();
        registerGameTypes();
        records().clear();
        scene = SmartScene::create(IntrusivePtr<Layer>());
        Director::getInstance()->runWithScene(scene.get());
        harness.step(0);
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
    }
    void TearDown() override {
        if (board) board->clear();
        board.reset();
        scene.reset();
        records().clear();
        xmlLoader::macroses().clear();
    }

    static std::vector<std::string>& records() { return loadertest::records(); }
    static int count(const std::string& id) {
        return static_cast<int>(std::count_if(records().begin(), records().end(), [&](const std::string& r) {
            return r.compare(0, id.size() + 1, id + "@") == 0;
        }));
    }
    static int gears() { return ScoreCounter::shared().getScore(kScoreGears); }
    static void setScore(int type, int value) { ScoreCounter::shared().setScore(type, value, false); }

    // A tower of the card built on a fresh place of the recording view.
    IntrusivePtr<Unit> buildTower(const std::string& card, const Vec2& at = Vec2(300, 300)) {
        const int before = gears();
        setScore(kScoreGears, 1000);
        TowerPlaceInfo info;
        info.position = at;
        Node* place = view.addTowerPlace(info);
        IntrusivePtr<Unit> tower = board->buildTower(card, place);
        setScore(kScoreGears, before);
        return tower;
    }

    void frame(float dt = 1.0f / 60) { harness.step(dt); }
    // A tap through the input layer at the node's centre on screen.
    void tapNode(Node* node) {
        const Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                             : node->getPosition();
        platform::input::tap(world);
        frame();
    }

    platform::test::Harness harness{loadertest::withRoots({"tests/fixtures/battlescreen/hud"})};
    IntrusivePtr<SmartScene> scene;
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board;
};

} // namespace hudtest
