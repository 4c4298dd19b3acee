/*
 * Checks Map's path search on small grids drawn as text. makeMap turns rows of text into a Map,
 * findPath searches between two of its cells, and steps reduces the returned cells to row and
 * column pairs that can be compared with a literal list. The parameterised test compares whole
 * paths; the plain tests look at the cell layout, a second search on a used map and the steps of a
 * winding route.
 */
#include "framework/services/AStarMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/services/IntrusivePtr.h"

using AStar::Cell;
using AStar::Map;
using cocos2d::IntrusivePtr;
using cocos2d::makeIntrusive;

namespace {

// Rows of text: '.' passable, '#' blocked.
IntrusivePtr<Map> makeMap(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row, and the others must
    // be no shorter: the loop indexes each of them up to that width.
    auto map = makeIntrusive<Map>(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (int r = 0; r < map->rows; ++r)
        for (int c = 0; c < map->cols; ++c) map->cell(r, c)->passable = rows[r][c] == '.';
    return map;
}

using Steps = std::vector<std::pair<int, int>>;

Steps steps(const std::vector<Cell*>& path) {
    Steps out;
    for (const Cell* cell : path) out.emplace_back(cell->row, cell->col);
    return out;
}

struct PathRow {
    const char* name;
    std::vector<std::string> grid;
    std::pair<int, int> start;
    std::pair<int, int> goal;
    Steps expected;
};

class AStarPaths : public ::testing::TestWithParam<PathRow> {};

TEST_P(AStarPaths, FindsTheExpectedPath) {
    const PathRow& row = GetParam();
    auto map = makeMap(row.grid);
    // The result holds both ends, with the start first.
    auto path = map->findPath(map->cell(row.start.first, row.start.second), map->cell(row.goal.first, row.goal.second));
    EXPECT_EQ(steps(path), row.expected);
}

// The lists also pin the choice between equal routes: around_a_wall could pass on either side in
// four steps, and the left side is expected. In walled_goal the path ends at (2,1), two steps from
// the goal (2,3) if walls are ignored.
INSTANTIATE_TEST_SUITE_P(
    Grids, AStarPaths,
    ::testing::Values(
        PathRow{"straight_line", {"....."}, {0, 0}, {0, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        PathRow{"start_is_goal", {"...", "..."}, {1, 1}, {1, 1}, {{1, 1}}},
        PathRow{"around_a_wall",
                {"...",
                 ".#.",
                 "..."},
                {0, 1}, {2, 1}, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        // The goal sits in a closed box: the path ends at the reachable cell nearest to it.
        PathRow{"walled_goal",
                {"...##",
                 "..###",
                 "..#.#",
                 "..###"},
                {0, 0}, {2, 3}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
        // Nothing around the start is passable: the start alone.
        PathRow{"boxed_start",
                {".#.",
                 "#..",
                 "..."},
                {0, 0}, {2, 2}, {{0, 0}}},
        // The last cell of a row is no neighbour of the first cell of the next one.
        PathRow{"no_wrap_at_the_right_edge",
                {"#.",
                 ".#"},
                {0, 1}, {1, 0}, {{0, 1}}},
        // An impassable goal is never entered.
        PathRow{"blocked_goal", {"...#"}, {0, 0}, {0, 3}, {{0, 0}, {0, 1}, {0, 2}}}),
    [](const ::testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

TEST(AStarMap, CellsAreRowMajorAndBlockedAtFirst) {
    auto map = makeIntrusive<Map>(2, 3);
    ASSERT_EQ(map->cells.size(), 6u);
    // The index is row * cols + col, here 1 * 3 + 1 = 4.
    EXPECT_EQ(map->cells[4], map->cell(1, 1));
    EXPECT_EQ(map->cells[5]->row, 1);
    EXPECT_EQ(map->cells[5]->col, 2);
    EXPECT_FALSE(map->cells[0]->passable);
    // Row 2 is one past the last of the two rows; positions outside the map give null.
    EXPECT_EQ(map->cell(2, 0), nullptr);
    EXPECT_EQ(map->cell(0, -1), nullptr);
}

TEST(AStarMap, SecondSearchStartsFresh) {
    auto map = makeMap({"....", "....", "...."});
    map->findPath(map->cell(0, 0), map->cell(2, 3));
    auto path = map->findPath(map->cell(2, 3), map->cell(2, 0));
    EXPECT_EQ(steps(path), (Steps{{2, 3}, {2, 2}, {2, 1}, {2, 0}}));
    // This cell was the goal of the first search, so a parent left over from it would show here.
    EXPECT_EQ(map->cell(2, 3)->parent, nullptr);
    EXPECT_FLOAT_EQ(map->cell(2, 0)->g, 3.0f);
}

TEST(AStarMap, PathStepsAreNeighbours) {
    auto map = makeMap({"........",
                        ".######.",
                        ".#....#.",
                        ".#.##.#.",
                        "...#...."});
    // The start is inside a walled room that opens only at the bottom, while the goal is at the
    // top right, so the route must first lead downwards.
    auto path = map->findPath(map->cell(2, 2), map->cell(0, 7));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), map->cell(0, 7));
    for (size_t i = 1; i < path.size(); ++i) {
        int dr = path[i]->row - path[i - 1]->row;
        int dc = path[i]->col - path[i - 1]->col;
        // Exactly one coordinate changes by one: a diagonal step would give 2, a repeated cell 0.
        EXPECT_EQ(dr * dr + dc * dc, 1) << "step " << i;
        EXPECT_TRUE(path[i]->passable);
    }
}

} // namespace
