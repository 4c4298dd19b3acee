// Level loading: file names, element choice per mode, routes by index, tower places, joined
// event lists, pre-placed units with delays, level attributes and a missing file.
#include <gtest/gtest.h>

#include "battle/AStarGrid.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

class LevelLoadingTest : public BoardTest {};

class OpponentBoard : public GameBoard {
public:
    int getSide() const override { return 1; }
};

bool hasLinePrefix(const RecordingBattleView& view, const std::string& prefix) {
    for (const std::string& line : view.lines())
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

TEST_F(LevelLoadingTest, FileNamesByMode) {
    EXPECT_NE(GameBoard::getLevelFileName(1, 1).find("ini/maps/map1.xml"), std::string::npos);
    EXPECT_NE(GameBoard::getLevelFileName(1, 2).find("ini/maps/map1.xml"), std::string::npos);
    EXPECT_NE(GameBoard::getLevelFileName(0, 3).find("ini/maps/survival_0.xml"), std::string::npos);
    EXPECT_NE(GameBoard::getLevelFileName(0, 4).find("ini/maps/online_0.xml"), std::string::npos);
    EXPECT_EQ(GameBoard::getLevelFileName(0, 7).find(".xml"), std::string::npos);
}

TEST_F(LevelLoadingTest, NormalModeReadsRoutesPlacesEventsAndLevel) {
    board->loadLevel(0, 1);
    // Indexes 0, 2 and 5 give three routes in index order; the first route named 2 wins.
    const auto& routes = board->getRoutes();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].main.front(), Vec2(0, 0));
    EXPECT_EQ(routes[0].left.size(), 1u);
    EXPECT_TRUE(routes[0].right.empty());
    EXPECT_EQ(routes[0].type, 1);
    EXPECT_EQ(routes[1].type, 7);
    EXPECT_EQ(routes[1].main.front(), Vec2(200, 0));
    EXPECT_EQ(routes[2].type, 2);
    EXPECT_TRUE(loadertest::logged("duplicate routes by index. index[2]"));

    EXPECT_EQ(gears(), 200);
    EXPECT_EQ(health(), 20);
    EXPECT_EQ(board->getResult().healths, 20);
    EXPECT_EQ(board->getResult().startHealths, 20);
    EXPECT_EQ(board->getResult().stars, 3);
    EXPECT_EQ(board->getStar(1), 5);
    EXPECT_EQ(board->getStar(3), 15);
    EXPECT_TRUE(board->getUseRobotAsHealth());   // missing reads true
    ASSERT_NE(board->getGrid(), nullptr);
    EXPECT_EQ(board->getGrid()->getRows(), 2);

    // Two lists named "startwave1" are one, in document order.
    ASSERT_EQ(board->getEvents().count("startwave1"), 1u);
    EXPECT_EQ(board->getEvents().at("startwave1").size(), 2u);
    board->runEvents("startwave1");
    EXPECT_EQ(records(), (std::vector<std::string>{"first_a@", "first_b@"}));

    // The map is built (and the game started) before the places are shown.
    const auto& lines = view.lines();
    auto at = [&lines](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0) return i;
        return lines.size();
    };
    EXPECT_LT(at("load_map 0"), at("tower_place"));
    EXPECT_LT(at("level_started"), at("tower_place"));
    EXPECT_TRUE(view.contains("tower_place " + toStr(Vec2(50, 60)) + " yes no 45,135"));
    EXPECT_TRUE(view.contains("tower_place " + toStr(Vec2(70, 80)) + " no no "));
    EXPECT_EQ(board->getWaveGenerator().getWavesCount(), 1);
}

TEST_F(LevelLoadingTest, PreplacedUnitsJoinAfterTheirDelay) {
    board->loadLevel(0, 1);
    // Delay 0 joins at once; the name that is no plain name is refused.
    ASSERT_EQ(board->getUnits().size(), 2u);
    Unit* walker = board->getUnits()[0].get();
    EXPECT_FLOAT_EQ(walker->getHealth(), 33);
    EXPECT_EQ(walker->getBoard(), board.get());
    EXPECT_EQ(walker->getCurrentStateId(), MachineUnit::kStateMove);
    EXPECT_EQ(walker->getMover().getRoute().back(), Vec2(100, 0));
    Unit* post = board->getUnits()[1].get();
    EXPECT_EQ(post->getUnitType(), Unit::kTypeTower);
    EXPECT_EQ(post->getPosition(), Vec2(40, -40));
    EXPECT_TRUE(view.contains("add_node  40"));
    // The z order it had before joining, raised by "additionalzorder".
    EXPECT_EQ(post->getLocalZOrder(), 3);
    EXPECT_TRUE(loadertest::logged("unit name refused"));

    ASSERT_EQ(board->getDelayedUnits().size(), 1u);
    Unit* late = board->getDelayedUnits().front().unit.get();
    EXPECT_EQ(late->getBoard(), nullptr);
    board->updateDelayedUnits(4.9f);
    EXPECT_EQ(board->getDelayedUnits().size(), 1u);
    board->updateDelayedUnits(0.1f);
    EXPECT_TRUE(board->getDelayedUnits().empty());
    EXPECT_EQ(board->getUnits().back().get(), late);
    EXPECT_EQ(late->getBoard(), board.get());
    // Route index 1 names no route: it stands where its file puts it.
    EXPECT_TRUE(late->getMover().getRoute().empty());
}

// A route point at infinity or not a number is dropped with a log line; the finite points keep
// their order and a unit placed on the route starts from the first of them.
TEST_F(LevelLoadingTest, NonFiniteRoutePointsAreSkipped) {
    board->loadLevel(3, 1);
    const auto& routes = board->getRoutes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].main, (std::vector<Vec2>{Vec2(10, 20), Vec2(40, 20)}));
    EXPECT_EQ(loadertest::loggedLines("is not a finite position, skipped"), 3);
    ASSERT_EQ(board->getUnits().size(), 1u);
    Unit* walker = board->getUnits()[0].get();
    EXPECT_EQ(walker->getPosition(), Vec2(10, 20));
    EXPECT_EQ(walker->getLocalZOrder(), -20);
}

TEST_F(LevelLoadingTest, HardModeFallsBackToUnitsAndReadsItsOwnLevel) {
    board->loadLevel(0, 2);
    EXPECT_EQ(gears(), 300);
    EXPECT_EQ(health(), 7);
    EXPECT_FALSE(board->getUseRobotAsHealth());
    EXPECT_EQ(board->getUnits().size(), 2u);
    EXPECT_EQ(board->getWaveGenerator().countCreeps(), (std::map<std::string, int>{{"runner", 2}}));
    EXPECT_FALSE(board->getWaveGenerator().isInfinity());
}

TEST_F(LevelLoadingTest, SurvivalAndOnlineModes) {
    board->loadLevel(0, 3);
    EXPECT_EQ(gears(), 50);
    EXPECT_FALSE(board->getUseRobotAsHealth());   // present and empty
    EXPECT_TRUE(board->getWaveGenerator().isInfinity());
    board->clear();

    // The duel reads "normal" and "waves"; the opponent's board marks its places.
    board = makeBoard<GameBoard>();
    board->loadLevel(0, 4);
    EXPECT_EQ(gears(), 11);
    EXPECT_EQ(health(), 4);
    EXPECT_EQ(board->getWaveGenerator().countCreeps().at("runner"), 1);
    EXPECT_TRUE(view.contains("tower_place " + toStr(Vec2(1, 2)) + " yes no "));
    board->clear();

    view.clear();
    board = makeBoard<OpponentBoard>();
    board->loadLevel(0, 4);
    EXPECT_TRUE(view.contains("tower_place " + toStr(Vec2(1, 2)) + " yes yes "));
}

TEST_F(LevelLoadingTest, BoughtScoresAddToTheStartingGears) {
    Config::shared().set("useBoughtLevelScoresOnEveryLevel", "yes");
    UserData::shared().setInt("bought_scores0", 50);
    board->loadLevel(0, 1);
    EXPECT_EQ(gears(), 250);
}

TEST_F(LevelLoadingTest, MissingFileLogsFourLinesAndLosesAtTheFirstStep) {
    board->loadLevel(9, 1);
    EXPECT_EQ(loadertest::loggedLines("cannot parce file"), 1);
    EXPECT_EQ(loadertest::loggedLines("routesXml Node not found"), 1);
    EXPECT_EQ(loadertest::loggedLines("placesXml Node not found"), 1);
    EXPECT_EQ(loadertest::loggedLines("wavesXml Node not found"), 1);
    EXPECT_TRUE(board->getRoutes().empty());
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_EQ(gears(), 0);
    EXPECT_EQ(health(), 0);
    bool won = true;
    board->levelEndObserver.add(1, [&won](bool stars) { won = stars; });
    EXPECT_FALSE(board->isFinished());
    board->update(1.0f / 60);
    EXPECT_TRUE(board->isFinished());
    EXPECT_TRUE(hasLinePrefix(view, "level_finished"));
}

} // namespace
