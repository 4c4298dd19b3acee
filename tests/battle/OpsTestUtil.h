#pragma once
// A board with a recording view over the small card, unit and map set of the board operations,
// firing and level-end tests ("tests/fixtures/battle/ops").
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "battle/GameBoard.h"
#include "battle/LevelParams.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "cards/CardsController.h"
#include "cards/RewardScore.h"
#include "framework/services/Config.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "tests/battle/BattleTestUtil.h"
#include "tests/battle/BoardTestUtil.h"

namespace battletest {

inline void registerOpsTypes() {
    registerBattleTypes();
    Factory& factory = Factory::shared();
    factory.registerType<Bullet>("bullet");
    factory.registerType<Hero>("hero");
    factory.registerType<RewardScore>("rewardscore");
}

class OpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerOpsTypes();
        records().clear();
        Config::shared().set("isometricValue", "1");
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
    }
    void TearDown() override {
        // Units made here hold each other as targets and attackers: the references go first.
        for (const auto& unit : made) {
            unit->clearTargetList();
            unit->setLastAttacker(nullptr);
        }
        made.clear();
        if (board) board->clear();
        xmlLoader::macroses().clear();
    }

    // The fixture map's level 0 in the mode: routes, places, thresholds 5/10/15, health 20.
    void loadMap(int mode = 1) { board->loadLevel(0, mode); }

    IntrusivePtr<Unit> plainUnit(const std::string& name, int type, const Vec2& position) {
        IntrusivePtr<Unit> unit = makePlainUnit(board.get(), name, type, position);
        made.push_back(unit);
        return unit;
    }

    size_t countLines(const std::string& line) const {
        return static_cast<size_t>(std::count(view.lines().begin(), view.lines().end(), line));
    }
    // Records of the fixture's "record" commands with that id, whatever node ran them.
    static size_t countRecords(const std::string& id) {
        return static_cast<size_t>(std::count_if(records().begin(), records().end(), [&](const std::string& r) {
            return r.compare(0, id.size() + 1, id + "@") == 0;
        }));
    }
    void runFor(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) board->update(dt);
    }

    static int score(int type) { return ScoreCounter::shared().getScore(type); }
    static void setScore(int type, int value) { ScoreCounter::shared().setScore(type, value, false); }

    platform::test::Harness harness{fixtureOptions("tests/fixtures/battle/ops")};
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board;
    std::vector<IntrusivePtr<Unit>> made;
};

} // namespace battletest
