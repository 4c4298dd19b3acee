// The path grid: diamond geometry, passability text, nearest cell, paths.
#include <gtest/gtest.h>

#include "base/PlatformLog.h"
#include "base/ReadLimits.h"
#include "battle/AStarGrid.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// The XML document dies when this returns, so the grid cannot depend on the node it was created
// from.
IntrusivePtr<AStarGrid> gridFrom(const char* text) {
    pugi::xml_document doc;
    doc.load_string(text);
    return AStarGrid::create(doc.document_element());
}

class AStarGridTest : public BattleTest {
protected:
    // Expected y values are built from the harness's own height, because cell positions are
    // measured from the top of the design area.
    float designHeight() const { return harness.options().designSize.height; }
};

TEST_F(AStarGridTest, RowsAndColumnsAreCutToTheBoundWithALogLine) {
    // The second case does not fit a 32-bit int and must still end at the upper bound instead of
    // wrapping round; its 3 columns are in range and stay. Negative sizes, down to the smallest
    // int, become 0.
    const struct {
        const char* grid;
        int rows, cols;
    } cases[] = {
        {R"(<grid rows="60000" cols="60000"/>)", limits::kGridSide, limits::kGridSide},
        {R"(<grid rows="99999999999" cols="3"/>)", limits::kGridSide, 3},
        {R"(<grid rows="-5" cols="-2147483648"/>)", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        // Without this a line logged for an earlier case would satisfy the check for the current
        // one.
        platform::Log::clear();
        pugi::xml_document doc;
        doc.load_string(c.grid);
        auto grid = AStarGrid::create(doc.document_element(), "ini/maps/map1.xml");
        EXPECT_EQ(grid->getRows(), c.rows);
        EXPECT_EQ(grid->getCols(), c.cols);
        EXPECT_TRUE(platform::Log::contains("ini/maps/map1.xml: grid rows")) ;
    }
}

TEST_F(AStarGridTest, DefaultGridHangsFromTheTopOfTheDesignArea) {
    auto grid = gridFrom("<grid/>");
    ASSERT_EQ(grid->getRows(), 19);
    ASSERT_EQ(grid->getCols(), 22);
    // The first cell lies half the column count in half-cells from the left edge and above the
    // top: 22 / 2 = 11, so x is 11 * 36.5 = 401.5 and y is 11 * 18 = 198 over the design height. A
    // row step goes right and down, a column step left and down.
    const Vec2 origin = grid->getCellPosition(0, 0);
    EXPECT_FLOAT_EQ(origin.x, 401.5f);
    EXPECT_FLOAT_EQ(origin.y, designHeight() + 198);
    const Vec2 nextRow = grid->getCellPosition(1, 0);
    EXPECT_FLOAT_EQ(nextRow.x - origin.x, 36.5f);
    EXPECT_FLOAT_EQ(nextRow.y - origin.y, -18);
    const Vec2 nextCol = grid->getCellPosition(0, 1);
    EXPECT_FLOAT_EQ(nextCol.x - origin.x, -36.5f);
    EXPECT_FLOAT_EQ(nextCol.y - origin.y, -18);
    // Every cell is blocked without a passability text.
    EXPECT_FALSE(grid->isPassable(0, 0));
    EXPECT_FALSE(grid->isPassable(18, 21));
}

TEST_F(AStarGridTest, OddColumnsRoundHalfDownAndOffsetShifts) {
    auto grid = gridFrom(R"(<grid rows="3" cols="5" cellsize="10x4" offset="7x-3"/>)");
    const Vec2 origin = grid->getCellPosition(0, 0);
    // Five columns halve to 2, and half a 10x4 cell is 5 by 2, so the origin is (10, 4) before the
    // offset of (7, -3) is added.
    EXPECT_FLOAT_EQ(origin.x, 2 * 5 + 7);
    EXPECT_FLOAT_EQ(origin.y, 2 * 2 - 3 + designHeight());
    EXPECT_EQ(grid->getCellPositions().size(), 15u);
    // Positions are stored row by row: cell (1, 2) of five columns has index 1 * 5 + 2 = 7.
    EXPECT_EQ(grid->getCellPositions()[1 * 5 + 2], grid->getCellPosition(1, 2));
}

TEST_F(AStarGridTest, PassabilityTextFillsRowMajorAndStopsAtTheEnd) {
    // Short text: the rest stays blocked; the long one's tail is written nowhere.
    auto grid = gridFrom(R"(<grid rows="2" cols="3" grid="1x0a"/>)");
    // The four characters fill (0, 0), (0, 1), (0, 2) and (1, 0). Here '0' blocks, while '1', 'x'
    // and 'a' all open a cell.
    EXPECT_TRUE(grid->isPassable(0, 0));
    EXPECT_TRUE(grid->isPassable(0, 1));
    EXPECT_FALSE(grid->isPassable(0, 2));
    EXPECT_TRUE(grid->isPassable(1, 0));
    EXPECT_FALSE(grid->isPassable(1, 1));
    auto longer = gridFrom(R"(<grid rows="1" cols="2" grid="1111111"/>)");
    EXPECT_TRUE(longer->isPassable(0, 1));
    // Row 1 does not exist in this grid; asking for it answers blocked.
    EXPECT_FALSE(longer->isPassable(1, 0));
}

TEST_F(AStarGridTest, NearestCellTieKeepsTheLowerIndexAndFarPointsGiveTheFirst) {
    auto grid = gridFrom(R"(<grid rows="2" cols="2" cellsize="20x10"/>)");
    const Vec2 a = grid->getCellPosition(0, 0);
    const Vec2 b = grid->getCellPosition(0, 1);
    EXPECT_EQ(grid->getNearestCell((a + b) / 2), std::make_pair(0, 0));
    EXPECT_EQ(grid->getNearestCell(b + Vec2(1, 0)), std::make_pair(0, 1));
    EXPECT_EQ(grid->getNearestCell(grid->getCellPosition(1, 1)), std::make_pair(1, 1));
    // Cell (1, 0) lies 10 to the right of the first cell and 5 below it, so it is really nearer to
    // this point. The answer (0, 0) shows that a point out of reach gets the first cell, not the
    // closest.
    EXPECT_EQ(grid->getNearestCell(Vec2(5000, 5000)), std::make_pair(0, 0));
}

TEST_F(AStarGridTest, PathsRunThroughPassableCellCentres) {
    auto grid = gridFrom(R"(<grid rows="3" cols="3" cellsize="20x10" grid="111100111"/>)");
    // Row 1 is open only at its first column.
    const std::vector<Vec2> path = grid->findPath(grid->getCellPosition(0, 2), grid->getCellPosition(2, 2));
    std::vector<Vec2> expected;
    // The route has to go round by column 0 and moves along rows and columns without cutting
    // corners. Both the start cell and the goal cell are part of the result.
    for (auto cell : {std::make_pair(0, 2), {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}})
        expected.push_back(grid->getCellPosition(cell.first, cell.second));
    EXPECT_EQ(path, expected);

    const Vec2 here = grid->getCellPosition(2, 1) + Vec2(1, 1);
    // Equal ends give one point, the centre of the cell, not the shifted point that was passed in.
    EXPECT_EQ(grid->findPath(here, here), std::vector<Vec2>{grid->getCellPosition(2, 1)});
}

TEST_F(AStarGridTest, UnreachableGoalEndsNearestToIt) {
    auto grid = gridFrom(R"(<grid rows="1" cols="4" cellsize="20x10" grid="1101"/>)");
    const std::vector<Vec2> path = grid->findPath(grid->getCellPosition(0, 0), grid->getCellPosition(0, 3));
    // Column 2 is closed, so the path stops at column 1, the reachable cell closest to the goal,
    // instead of coming back empty.
    EXPECT_EQ(path, (std::vector<Vec2>{grid->getCellPosition(0, 0), grid->getCellPosition(0, 1)}));
}

TEST_F(AStarGridTest, CopiesSharePassability) {
    auto grid = gridFrom(R"(<grid rows="1" cols="2" grid="11"/>)");
    auto copy = makeIntrusive<AStarGrid>(*grid);
    // The change is made on the original after copying and is seen through the copy, so both use
    // one passability table. The offset below belongs to each grid separately.
    grid->setPassable(0, 1, false);
    EXPECT_FALSE(copy->isPassable(0, 1));
    copy->setOffset(Vec2(5, 5));
    EXPECT_EQ(copy->getOffset(), Vec2(5, 5));
    EXPECT_EQ(grid->getOffset(), Vec2(0, 0));
}

} // namespace
