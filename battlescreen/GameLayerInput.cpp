// The map layer's input: taps, drags, selection, tower previews, card targets and drawn paths.
#include "battlescreen/GameLayer.h"

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"
#include "framework/widgets/Scroller.h"

namespace cocos2d {

Vec2 GameLayer::toMapSpace(const Vec2& location) const {
    return scroller ? scroller->convertToNodeSpace(location) : location;
}

void GameLayer::onTap(const Vec2&) {}

void GameLayer::onDrag(const std::vector<Touch*>&) {}

Unit* GameLayer::getUnitAt(const Vec2&) const { return nullptr; }

Unit* GameLayer::selectUnit(Unit* unit) {
    selectedUnit = unit;
    return selectedUnit;
}

void GameLayer::closeTowerMenu() { selectedUnit.reset(); }

void GameLayer::finishPath() {
    pathPoints.clear();
    pathCells.clear();
    drawingPath = false;
}

bool GameLayer::simplifyPath() { return false; }

void GameLayer::previewTowerAt(const Vec2&, const std::string&) {}

void GameLayer::showCardTargets(CardData*) {}

void GameLayer::hideCardTargets(CardData*) {}

Unit* GameLayer::buildTowerAt(CardData*, const Vec2&) { return nullptr; }

void GameLayer::onCardTap(UICard*) {}

void GameLayer::onCardDragBegan(UICard*, const Vec2&) {}

void GameLayer::onCardDragMoved(UICard*, const Vec2&) {}

void GameLayer::onCardDragEnded(UICard*, const Vec2&) {}

} // namespace cocos2d
