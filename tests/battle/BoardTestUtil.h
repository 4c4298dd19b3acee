#pragma once
// A board with a recording view on the battle fixtures, and plain units made in the test.
#include <string>

#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "framework/services/Config.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "tests/battle/BattleTestUtil.h"

namespace battletest {

// A unit of the type at the point on the board that may face any direction.
inline IntrusivePtr<Unit> makePlainUnit(GameBoard* board, const std::string& name, int type, const Vec2& position) {
    IntrusivePtr<Unit> unit = Unit::create();
    unit->setName(name);
    unit->setUnitType(type);
    unit->setPosition(position);
    unit->setBoard(board);
    unit->getMover().setAllowAngles({0});
    unit->getMover().setThreshold(0);
    return unit;
}

class BoardTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Config::shared().set("isometricValue", "1");
        board = makeBoard<GameBoard>();
    }
    void TearDown() override {
        if (board) board->clear();
        BattleTest::TearDown();
    }

    template <class T>
    IntrusivePtr<T> makeBoard() {
        auto made = makeIntrusive<T>();
        made->setView(&view);
        view.setBoard(made.get());
        return made;
    }

    IntrusivePtr<Unit> plainUnit(const std::string& name, int type, const Vec2& position) {
        return makePlainUnit(board.get(), name, type, position);
    }

    int gears() const { return ScoreCounter::shared().getScore(kScoreGears); }
    int health() const { return ScoreCounter::shared().getScore(kScoreHealth); }

    RecordingBattleView view;
    IntrusivePtr<GameBoard> board;
};

inline std::vector<std::string> unitNames(const std::vector<IntrusivePtr<Unit>>& units) {
    std::vector<std::string> names;
    for (const auto& unit : units) names.push_back(unit->getName());
    return names;
}

} // namespace battletest
