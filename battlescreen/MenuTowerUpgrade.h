#pragma once
// The menu over a selected tower: upgrade branches, their confirmation and the sale. This least
// version carries what the map layer needs (its tower, showing and closing); the buttons come
// with the HUD's work.
#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameLayer;
class Unit;

class MenuTowerUpgrade : public Node, public NodeExt {
public:
    MenuTowerUpgrade() = default;
    ~MenuTowerUpgrade() override;
    static IntrusivePtr<MenuTowerUpgrade> create();

    Node* asNode() override { return this; }
    bool init() override;

    void setTower(Unit* shown);
    Unit* getTower() const { return tower; }
    // "appearance" / "disappearance"; without the latter list the menu takes itself away.
    void appearance();
    void disappearance();

    // Not owned.
    GameLayer* layer = nullptr;
    IntrusivePtr<Unit> tower;
    int selectedBranch = -1;
    bool autoClose = true;
};

} // namespace cocos2d
