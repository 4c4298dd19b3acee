/*
 * Searches the grid by repeatedly expanding the open cell of lowest f and moving it to the closed
 * list. The search state is kept in the cells, so findPath first wipes what the last search left,
 * and a map can serve one search at a time. The returned pointers belong to the map and are valid
 * only while it lives.
 */
#include "framework/services/AStarMap.h"

#include <algorithm>

namespace AStar {

namespace {

float squaredDistance(const Cell* a, const Cell* b) {
    int dc = a->col - b->col;
    int dr = a->row - b->row;
    return static_cast<float>(dc * dc + dr * dr);
}

bool contains(const std::vector<Cell*>& list, const Cell* cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

std::vector<Cell*> pathTo(Cell* end) {
    std::vector<Cell*> path;
    // Follows the parents back to the start, whose parent is null, then turns the list round.
    for (Cell* cell = end; cell; cell = cell->parent) path.push_back(cell);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

Map* Map::create(int rows, int cols) {
    Map* map = new Map(rows, cols);
    map->autorelease();
    return map;
}

Map::Map(int rows_, int cols_) : rows(std::max(rows_, 0)), cols(std::max(cols_, 0)) {
    cells.reserve(static_cast<size_t>(rows) * cols);
    for (int i = 0; i < rows * cols; ++i) {
        Cell* cell = new Cell();
        // With 4 columns, index 6 is row 1, column 2; cell() relies on the same layout. With no
        // columns the loop does not run, so nothing is divided by zero.
        cell->row = i / cols;
        cell->col = i % cols;
        cells.push_back(cell);
    }
}

Map::~Map() {
    for (Cell* cell : cells) delete cell;
}

Cell* Map::cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= rows || col >= cols) return nullptr;
    return cells[static_cast<size_t>(row) * cols + col];
}

std::vector<Cell*> Map::findPath(Cell* start, Cell* goal) {
    if (!start || !goal) return {};
    for (Cell* cell : cells) {
        cell->g = cell->h = cell->f = 0;
        cell->parent = nullptr;
    }

    std::vector<Cell*> open{start};
    std::vector<Cell*> closed;
    start->g = 0;
    start->h = squaredDistance(start, goal);
    start->f = start->h;

    // Ties keep their order of arrival, so equal-cost searches come out the same everywhere.
    auto byF = [](const Cell* a, const Cell* b) { return a->f < b->f; };
    auto byH = [](const Cell* a, const Cell* b) { return a->h < b->h; };
    // Up, left, right, down. As the sort is stable, this order decides between new neighbours of
    // equal f.
    const int steps[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};

    while (!open.empty()) {
        std::stable_sort(open.begin(), open.end(), byF);
        Cell* current = open.front();
        if (current == goal) return pathTo(current);
        open.erase(open.begin());
        closed.push_back(current);

        for (const auto& step : steps) {
            Cell* next = cell(current->row + step[0], current->col + step[1]);
            // The goal must be passable to be reached, while the start is not tested.
            if (!next || !next->passable || contains(closed, next)) continue;
            // Neighbours lie one apart, so this adds 1. From a start 3 columns away from the goal,
            // a step closer gets f = 1 + 4 = 5 and a step away 1 + 16 = 17.
            float tentative = squaredDistance(current, next) + current->g;
            bool known = contains(open, next);
            // A cell already open changes parent only for a strictly cheaper way.
            if (known && !(next->g > tentative)) continue;
            if (!known) open.push_back(next);
            next->parent = current;
            next->g = tentative;
            next->h = squaredDistance(next, goal);
            next->f = next->g + next->h;
        }
    }

    // The open list ran dry without meeting the goal. The closed list holds at least the start, so
    // front() exists; among equally near cells the one explored first wins.
    std::stable_sort(closed.begin(), closed.end(), byH);
    return pathTo(closed.front());
}

} // namespace AStar
