/*
 * Turns map points into cells of a diamond grid, cells into points, and searches for paths between
 * them. The constructor stores the centres in row-major order, getNearestCell scans that list, and
 * findPath and canReach hand the cells it finds to the search map. Passability lives in that map,
 * while each copy has its own offset and list of centres.
 */
#include "battle/AStarGrid.h"

#include <cstdlib>
#include <string>

#include "base/Director.h"
#include "base/GLView.h"
#include "base/Numbers.h"
#include "base/ReadLimits.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

namespace {

// Cell positions count down from this height; without a view it is 0.
Vec2 designTop() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return Vec2(0, view ? view->getDesignResolutionSize().height : 0.f);
}

} // namespace

IntrusivePtr<AStarGrid> AStarGrid::create(const pugi::xml_node& xml, const std::string& file) {
    pugi::xml_attribute rowsAttribute = xml.attribute("rows");
    pugi::xml_attribute colsAttribute = xml.attribute("cols");
    using platform::numbers::leadingInt;
    const int rows = rowsAttribute ? leadingInt(rowsAttribute.as_string()) : 19;
    const int cols = colsAttribute ? leadingInt(colsAttribute.as_string()) : 22;
    const Size cellSize = strTo<Size>(xml.attribute("cellsize").as_string("73x36"));
    const Vec2 offset = strTo<Point>(xml.attribute("offset").as_string("0x0"));

    // Both sides are cut before construction, because the constructor reserves and fills rows
    // times cols positions.
    auto grid = makeIntrusive<AStarGrid>(static_cast<int>(limits::bound(file, "grid rows", rows, 0, limits::kGridSide)),
                                         static_cast<int>(limits::bound(file, "grid cols", cols, 0, limits::kGridSide)),
                                         cellSize, offset);
    // One character per cell in row-major order, '0' blocks: with 22 columns, character 25 is row
    // 1, column 3.
    const std::string passability = xml.attribute("grid").as_string();
    const size_t cells = static_cast<size_t>(grid->_rows) * grid->_cols;
    // Characters beyond the last cell belong to no cell.
    for (size_t i = 0; i < passability.size() && i < cells; ++i)
        grid->setPassable(static_cast<int>(i / grid->_cols), static_cast<int>(i % grid->_cols), passability[i] != '0');
    return grid;
}

AStarGrid::AStarGrid(int rows, int cols, const Size& cellSize, const Vec2& offset)
    : _rows(std::max(rows, 0)), _cols(std::max(cols, 0)), _origin(designTop()), _cellSize(cellSize) {
    _map = makeIntrusive<AStar::Map>(_rows, _cols);
    // getCellPosition reads the offset, so it has to be set before the loop below.
    _offset = offset;
    _cellPositions.reserve(static_cast<size_t>(_rows) * _cols);
    for (int r = 0; r < _rows; ++r)
        for (int c = 0; c < _cols; ++c) _cellPositions.push_back(getCellPosition(r, c));
}

AStarGrid::AStarGrid(const AStarGrid& other)
    : Ref(),
      _rows(other._rows),
      _cols(other._cols),
      _offset(other._offset),
      _origin(other._origin),
      _cellSize(other._cellSize),
      _map(other._map),
      _cellPositions(other._cellPositions) {}

// A step in row moves half a cell right and down, a step in col half a cell left and down. With 22
// columns of 73 by 36 cells, cell (0, 0) lies 11 * 36.5 = 401.5 right of the base and 11 * 18 =
// 198 above it.
Vec2 AStarGrid::getCellPosition(int row, int col) const {
    const int half = _cols / 2;
    const float w = _cellSize.width / 2;
    const float h = _cellSize.height / 2;
    const Vec2 base = _offset + _origin;
    return Vec2((row - col + half) * w + base.x, (half - row - col) * h + base.y);
}

std::pair<int, int> AStarGrid::getNearestCell(const Vec2& point) const {
    // Distances are squared, so this limit means 1000 units: a point at least that far from every
    // centre gets cell (0, 0).
    float best = 1000000.0f;
    size_t bestIndex = 0;
    for (size_t i = 0; i < _cellPositions.size(); ++i) {
        const float d = point.distanceSquared(_cellPositions[i]);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    // Without columns the divisions below would be by zero.
    if (_cols == 0) return {0, 0};
    return {static_cast<int>(bestIndex / _cols), static_cast<int>(bestIndex % _cols)};
}

void AStarGrid::setPassable(int row, int col, bool passable) {
    if (AStar::Cell* cell = _map->cell(row, col)) cell->passable = passable;
}

bool AStarGrid::isPassable(int row, int col) const {
    AStar::Cell* cell = _map->cell(row, col);
    return cell && cell->passable;
}

std::vector<Vec2> AStarGrid::findPath(const Vec2& from, const Vec2& to) const {
    const auto start = getNearestCell(from);
    const auto goal = getNearestCell(to);
    std::vector<Vec2> points;
    for (AStar::Cell* cell : _map->findPath(_map->cell(start.first, start.second), _map->cell(goal.first, goal.second)))
        points.push_back(getCellPosition(cell->row, cell->col));
    return points;
}

bool AStarGrid::canReach(const Vec2& from, const Vec2& to) const {
    const auto start = getNearestCell(from);
    const auto goal = getNearestCell(to);
    AStar::Cell* goalCell = _map->cell(goal.first, goal.second);
    const std::vector<AStar::Cell*> path = _map->findPath(_map->cell(start.first, start.second), goalCell);
    // A path that stops short is not empty either, so its last cell must be the goal cell itself.
    return !path.empty() && path.back() == goalCell;
}

} // namespace cocos2d
