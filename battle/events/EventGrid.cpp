#include "battle/events/EventGrid.h"

#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ValueText.h"
#include "base/ReadLimits.h"

namespace cocos2d {

namespace {
// A rectangle larger than any map's grid is a data fault; its cells are not listed one by one.
constexpr float kMaxRectSide = limits::kEventRectSide;
} // namespace

void EventGrid::setParam(const std::string& name, const std::string& value) {
    static const std::string kPrefix = "grid_";
    if (name == "passed") {
        _passed = strTo<bool>(value);
    } else if (name.compare(0, kPrefix.size(), kPrefix) == 0) {
        if (name.compare(kPrefix.size(), std::string::npos, "rect") != 0) return;
        const Rect rect = strTo<Rect>(value);
        if (!(rect.size.width <= kMaxRectSide && rect.size.height <= kMaxRectSide)) return;
        for (int i = 0; i < rect.size.width; ++i)
            for (int j = 0; j < rect.size.height; ++j)
                _cells.emplace_back(static_cast<int>(rect.origin.x + i), static_cast<int>(rect.origin.y + j));
    } else {
        EventBase::setParam(name, value);
    }
}

void EventGrid::execute(NodeExt* context) {
    // A unit's list acts on its board's grid; a level's list (the view as context) on the grid
    // of the board running it.
    auto* unit = dynamic_cast<Unit*>(context);
    GameBoard* board = unit ? unit->getBoard() : GameBoard::getListBoard();
    if (!board || !board->getGrid()) return;
    AStarGrid* grid = board->getGrid();
    for (const auto& cell : _cells) grid->setPassable(cell.first, cell.second, _passed);
}

} // namespace cocos2d
