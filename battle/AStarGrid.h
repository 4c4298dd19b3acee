#pragma once
// Diamond-shaped cells laid over a level's map: the nearest cell of a map point, a cell's centre,
// and paths of cell centres through passable cells. Copies share the passability.
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "base/Ref.h"
#include "framework/services/AStarMap.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class AStarGrid : public Ref {
public:
    // From a map file's "grid" element; a missing element gives the defaults, every cell blocked.
    // Rows and columns are cut to [0, limits::kGridSide], logged with `file`.
    static IntrusivePtr<AStarGrid> create(const pugi::xml_node& xml, const std::string& file = "grid");

    AStarGrid(int rows, int cols, const Size& cellSize, const Vec2& offset);
    // Shares the search map: closing a cell closes it for every copy.
    AStarGrid(const AStarGrid& other);
    AStarGrid& operator=(const AStarGrid&) = delete;
    ~AStarGrid() override = default;

    virtual Vec2 getOffset() const { return _offset; }
    // The cell positions are not recomputed.
    virtual void setOffset(const Vec2& offset) { _offset = offset; }

    // (row, col) of the nearest centre; ties keep the lower row-major index.
    std::pair<int, int> getNearestCell(const Vec2& point) const;
    Vec2 getCellPosition(int row, int col) const;
    void setPassable(int row, int col, bool passable);
    bool isPassable(int row, int col) const;
    // Cell centres from the cell nearest `from` to the cell the search reaches.
    std::vector<Vec2> findPath(const Vec2& from, const Vec2& to) const;
    // True when a path leads to the cell nearest `to` itself: for a goal that cannot be reached
    // findPath gives the part of the way that can.
    bool canReach(const Vec2& from, const Vec2& to) const;

    int getRows() const { return _rows; }
    int getCols() const { return _cols; }
    const Size& getCellSize() const { return _cellSize; }
    const std::vector<Vec2>& getCellPositions() const { return _cellPositions; }

private:
    int _rows;
    int _cols;
    Vec2 _offset;
    Vec2 _origin;
    Size _cellSize;
    IntrusivePtr<AStar::Map> _map;
    std::vector<Vec2> _cellPositions;
};

} // namespace cocos2d
