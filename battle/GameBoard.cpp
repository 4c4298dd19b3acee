#include "battle/GameBoard.h"

namespace cocos2d {

void GameBoard::onDamage(Unit*, Unit*, float) {}

void GameBoard::onKill(Unit*, Unit*) {}

void GameBoard::removeUnit(Unit*) {}

bool GameBoard::updateUnitSkills(Unit*, float) { return false; }

} // namespace cocos2d
