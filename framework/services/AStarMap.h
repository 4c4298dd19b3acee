#pragma once
#include <vector>

#include "base/Ref.h"

namespace AStar {

struct Cell {
    int row = 0;
    int col = 0;
    float g = 0;   // cost from the start of the last search
    float h = 0;   // estimate to the goal of the last search
    float f = 0;   // g + h
    Cell* parent = nullptr;
    bool passable = false;
};

// A grid of cells, row-major, and a path search over its passable cells. The estimate is the
// squared distance while a step costs 1, so the search leans hard towards the goal and the path
// is not always a shortest one. When the goal cannot be reached the path ends at the explored
// cell nearest to it.
class Map : public cocos2d::Ref {
public:
    static Map* create(int rows, int cols);   // autoreleased
    Map(int rows, int cols);
    ~Map() override;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Null outside the grid.
    Cell* cell(int row, int col) const;

    // From start to the goal (or to the explored cell nearest it), both ends included.
    std::vector<Cell*> findPath(Cell* start, Cell* goal);

    std::vector<Cell*> cells;   // owned
    int rows;
    int cols;
};

} // namespace AStar
