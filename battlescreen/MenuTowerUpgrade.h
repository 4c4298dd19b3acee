#pragma once
// The menu over a selected tower ("menutowerupgrade"): one button per upgrade branch with its
// price and level, a confirmation for the chosen upgrade with the next level's description, and
// a sell button with its own confirmation showing the refund. Prices come from the tower's card;
// the currency is the battle's gear count, which the menu follows while it exists.
#include <functional>
#include <string>

#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class CardData;
class GameLayer;
class Unit;

class MenuTowerUpgrade : public Node, public NodeExt {
public:
    static IntrusivePtr<MenuTowerUpgrade> create();

    MenuTowerUpgrade() = default;
    ~MenuTowerUpgrade() override;

    // The engine node and the gear subscription.
    bool init() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;
    void onLoaded() override {}

    // Fills the menu for the tower.
    void setTower(Unit* tower);
    Unit* getTower() const { return tower.get(); }
    void appearance();
    // Without a "disappearance" list the menu leaves its parent at once.
    void disappearance();

    void chooseBranch(int branch, Ref* pressed);
    // False when nothing was bought (no next level, or the gears do not cover the price).
    bool confirm();
    void askSell();
    void sell();
    void onGearsChanged(int gears);

    // The price of the branch's next upgrade: the card's "cost_upgrade" + branch + current level.
    int priceOf(int branch) const;

    GameLayer* layer = nullptr;
    IntrusivePtr<Unit> tower;
    int selectedBranch = -1;
    bool autoClose = true;
    // Set once the menu closes or has sold its tower: it takes no further answer (a double
    // click on a confirmation is one answer).
    bool closing = false;

private:
    Node* nodeAt(const std::string& key) const;
    void setTextAt(const std::string& key, const std::string& text);
    void refreshConfirmButton();
    void hideConfirm();
    void hideSellConfirm();

    CardData* _card = nullptr;
};

} // namespace cocos2d
