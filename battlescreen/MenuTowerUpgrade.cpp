#include "battlescreen/MenuTowerUpgrade.h"

#include "2d/ActionInstant.h"
#include "battle/units/Unit.h"

namespace cocos2d {

MenuTowerUpgrade::~MenuTowerUpgrade() = default;

IntrusivePtr<MenuTowerUpgrade> MenuTowerUpgrade::create() { return make<MenuTowerUpgrade>(); }

bool MenuTowerUpgrade::init() { return Node::init(); }

void MenuTowerUpgrade::setTower(Unit* shown) { tower = shown; }

void MenuTowerUpgrade::appearance() { runEvent("appearance"); }

void MenuTowerUpgrade::disappearance() {
    if (!runEvent("disappearance")) removeFromParent();
}

} // namespace cocos2d
