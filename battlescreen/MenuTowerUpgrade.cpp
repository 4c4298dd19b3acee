/*
 * Turns one tower's upgrade branches and its card into prices, texts and button states, and turns
 * button presses into an upgrade or a sale. setTower() has to run first, since choosing,
 * confirming and selling all return without a tower. A branch press only stores selectedBranch and
 * shows the description; confirm() checks everything again before it raises the level and spends
 * gears. The gear observer keeps the confirm button in step with the purse meanwhile. Nodes are
 * found through paths in _params, and a path that is not set just leaves that part of the menu
 * out.
 */
#include "battlescreen/MenuTowerUpgrade.h"

#include <algorithm>
#include <cstdlib>

#include "2d/ActionInstant.h"
#include "2d/Label.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameLayer.h"
#include "cards/CardsController.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/znMenuItem.h"
#include "profile/ScoreCounter.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

IntrusivePtr<MenuTowerUpgrade> MenuTowerUpgrade::create() { return make<MenuTowerUpgrade>(); }

// The observer's lambda holds a bare this, so it has to go, under the same _ID key that init()
// used, before the menu is gone.
MenuTowerUpgrade::~MenuTowerUpgrade() { ScoreCounter::shared().getObserver(kScoreGears).remove(static_cast<int>(_ID)); }

bool MenuTowerUpgrade::init() {
    if (!Node::init()) return false;
    ScoreCounter::shared().getObserver(kScoreGears).add(static_cast<int>(_ID), [this](int gears) { onGearsChanged(gears); });
    return true;
}

std::function<void(Ref*)> MenuTowerUpgrade::getCallbackByDescription(const std::string& description) {
    // The layer may drop the menu from inside a callback: the menu holds itself until it returns.
    auto held = [this](std::function<void(MenuTowerUpgrade*, Ref*)> action) {
        // closing is read at the moment of the press, not when the callback is built, so a button
        // wired long before still goes dead once the menu closes.
        return [this, action](Ref* sender) {
            if (closing) return;
            IntrusivePtr<MenuTowerUpgrade> self(this);
            action(this, sender);
        };
    };
    // The layout counts branches from 1 and the code from 0: "upgrade:2" chooses branch 1.
    if (description == "upgrade:1") return held([](MenuTowerUpgrade* m, Ref* s) { m->chooseBranch(0, s); });
    if (description == "upgrade:2") return held([](MenuTowerUpgrade* m, Ref* s) { m->chooseBranch(1, s); });
    if (description == "confirm") return held([](MenuTowerUpgrade* m, Ref*) { m->confirm(); });
    if (description == "sell") return held([](MenuTowerUpgrade* m, Ref*) { m->askSell(); });
    if (description == "sell_confirm") return held([](MenuTowerUpgrade* m, Ref*) { m->sell(); });
    return NodeExt::getCallbackByDescription(description);
}

bool MenuTowerUpgrade::setProperty(const std::string& name, const std::string& value) {
    if (name == "autoclose") {
        autoClose = strTo<bool>(value);
        return true;
    }
    return NodeExt::setProperty(name, value);
}

// Null when the key has no path, so callers test the result. The cast is there because the path
// lookup takes a non-const root.
Node* MenuTowerUpgrade::nodeAt(const std::string& key) const {
    const std::string path = _params.get(key, "");
    return path.empty() ? nullptr : getNodeByPath(const_cast<MenuTowerUpgrade*>(this), path);
}

void MenuTowerUpgrade::setTextAt(const std::string& key, const std::string& text) {
    if (Label* label = dynamic_cast<Label*>(nodeAt(key))) label->setString(text);
}

// The branch counts from 0 here, unlike in the layout keys: branch 1 at level 2 reads
// "cost_upgrade12". Without a card, a tower or such a branch the price is 0, which any purse
// covers, so confirm() does not rely on the price alone.
int MenuTowerUpgrade::priceOf(int branch) const {
    if (!_card || !tower) return 0;
    const auto& branches = tower->getUpgradeBranches();
    if (branch < 0 || static_cast<size_t>(branch) >= branches.size()) return 0;
    return _card->getParamInt("cost_upgrade" + toStr(branch) + toStr(branches[branch].current));
}

// Also called again after an upgrade when the menu stays open, to show the new levels and prices.
// A null tower only clears the member and leaves the texts as they were.
void MenuTowerUpgrade::setTower(Unit* tower_) {
    tower = tower_;
    if (!tower) return;
    _card = CardsController::shared().getCard(tower->getCardName());
    const auto& branches = tower->getUpgradeBranches();
    const int n = static_cast<int>(branches.size());
    const int gears = ScoreCounter::shared().getScore(kScoreGears);
    // Starts at the number of branches and drops by one for each whose next level is not open yet;
    // a branch at its highest level still counts.
    int available = n;
    for (int b = 0; b < n; ++b) {
        const UpgradeBranch& branch = branches[b];
        const std::string i = toStr(b + 1);
        const int level = branch.current;
        // The levels list includes level 0, so four entries make 3 the highest level; an empty
        // list gives -1.
        const int highest = static_cast<int>(branch.levels.size()) - 1;
        const int price = priceOf(b);

        if (auto* button = dynamic_cast<znMenuItem*>(nodeAt("pathto_upgrade" + i))) {
            // The key joins the number of branches and the button's own number, so the second of
            // two buttons stands at "pos_upgrade_22" and each count can have its own layout.
            button->setPosition(strTo<Point>(_params.get("pos_upgrade_" + toStr(n) + i, "")));
            const std::string icon = _params.get("icon_" + tower->getName() + i, "");
            if (!icon.empty()) button->setImageNormal(icon);
            button->setVisible(true);
        }
        setTextAt("pathto_cost" + i, toStr(price));
        setTextAt("pathto_info" + i, toStr(level) + "/" + toStr(highest));

        if (!branch.levels.empty() && level < highest) {
            // openLevels is a count, while level + 1 is an index: with openLevels 2, a tower at
            // level 0 may go to 1, but at level 1 the branch is hidden.
            if (level + 1 < branch.openLevels) {
                if (gears < price) runEvent("on_lackscore" + i);
            } else {
                --available;
                runEvent("hideupgrade" + i);
            }
        }
        if (!tower->canUpgrade(b)) runEvent("on_upgrademax" + i);
    }
    runEvent("show_availabled_upgrades_" + toStr(available));

    const float rate = _card ? _card->getParamFloat("sellrate") : 0.0f;
    const float invested = static_cast<float>(static_cast<unsigned int>(tower->getCost()));
    // The fraction is cut off: a rate of 0.5 on a cost of 75 shows 37. Without a card the rate is
    // 0.
    setTextAt("pathto_sellcost", toStr(static_cast<int>(rate * invested)));
}

void MenuTowerUpgrade::appearance() { runEvent("appearance"); }

void MenuTowerUpgrade::disappearance() {
    // Set before the event runs, so presses during the closing animation are dropped. When a
    // "disappearance" list exists, taking the menu away is left to it.
    closing = true;
    if (runEvent("disappearance")) return;
    runAction(RemoveSelf::create());
}

void MenuTowerUpgrade::chooseBranch(int branch, Ref* pressed) {
    if (!tower) return;
    selectedBranch = branch;
    Vec2 position;
    // The confirm button is moved onto the pressed button; a sender that is no node leaves the
    // position at zero.
    if (Node* node = dynamic_cast<Node*>(pressed)) position = node->getPosition();

    const auto& branches = tower->getUpgradeBranches();
    std::string desc;
    // canUpgrade() has to pass before the next level's entry is read, because the index current +
    // 1 is not compared with the size of levels here. When it fails, the description is empty.
    if (branch >= 0 && static_cast<size_t>(branch) < branches.size() && tower->canUpgrade(branch)) {
        const UpgradeBranch& chosen = branches[branch];
        const auto& next = chosen.levels[chosen.current + 1];
        auto it = next.find("desc");
        if (it != next.end()) desc = it->second;
    }
    setTextAt("pathto_desc_text", desc);
    setTextAt("pathto_desc_name", tower->getName() + "_name");
    runEvent("show_desc");

    if (Node* confirmButton = nodeAt("pathto_confirm")) {
        confirmButton->setPosition(position);
        confirmButton->setVisible(true);
    }
    // Only one confirmation is shown at a time; askSell() does the same the other way round.
    hideSellConfirm();
    refreshConfirmButton();
    TutorialManager::shared().onEvent("menucreatetower_upgrade");
}

void MenuTowerUpgrade::refreshConfirmButton() {
    if (selectedBranch < 0) return;
    const int gears = ScoreCounter::shared().getScore(kScoreGears);
    // Equal is enough: a price of 50 with 50 gears enables the button, with 49 it is disabled.
    runEvent(priceOf(selectedBranch) > gears ? "disable_confirm_button" : "enable_confirm_button");
}

void MenuTowerUpgrade::hideConfirm() {
    if (Node* confirmButton = nodeAt("pathto_confirm")) {
        confirmButton->setPosition(Vec2::ZERO);
        confirmButton->setVisible(false);
    }
}

void MenuTowerUpgrade::hideSellConfirm() {
    if (Node* sellConfirm = nodeAt("pathto_sellconfirm")) sellConfirm->setVisible(false);
}

bool MenuTowerUpgrade::confirm() {
    if (!tower || selectedBranch < 0 || static_cast<size_t>(selectedBranch) >= tower->getUpgradeBranches().size())
        return false;
    if (!tower->canUpgrade(selectedBranch)) return false;
    // Taken before the level goes up, because priceOf() reads the current level and would
    // afterwards give the price of the following step.
    const int price = priceOf(selectedBranch);
    // The disabled button is only a look: a short purse buys nothing, whatever the XML does.
    ScoreCounter& scores = ScoreCounter::shared();
    if (price > scores.getScore(kScoreGears)) {
        refreshConfirmButton();
        return false;
    }
    // A reference of its own keeps the unit alive to the end, even if closing the menu lets go of
    // the tower.
    IntrusivePtr<Unit> upgraded = tower;
    if (Node* confirmButton = nodeAt("pathto_confirm")) confirmButton->setVisible(false);

    upgraded->setUpgradeLevel(selectedBranch, upgraded->getUpgradeBranches()[selectedBranch].current + 1);
    upgraded->applyUpgrades();
    // The tower's description shows how far it is upgraded ("on_upgrade" + levels bought in all).
    int bought = 0;
    // Branches at levels 2 and 1 give "on_upgrade3"; a negative level counts as 0.
    for (const UpgradeBranch& branch : upgraded->getUpgradeBranches()) bought += std::max(branch.current, 0);
    upgraded->runEvent("on_upgrade" + toStr(bought));
    // The price joins the tower's cost, so the refund shown later covers upgrades too: 100 plus 60
    // at a rate of 0.5 shows 80. The sum is unsigned because signed overflow would be undefined.
    upgraded->setCost(static_cast<int>(static_cast<unsigned int>(upgraded->getCost()) + static_cast<unsigned int>(price)));

    AudioEngine::shared().playEffect("##sound_tower_upgrade##");
    scores.spendScore(kScoreGears, price, false, "tower_upgrade_" + upgraded->getName());

    if (autoClose && layer) {
        layer->closeTowerMenu();
    } else {
        // The menu stays open, so it is filled again for the new level, and both confirmations are
        // hidden so the next purchase starts with a new choice.
        setTower(upgraded.get());
        hideConfirm();
        hideSellConfirm();
    }
    TutorialManager::shared().onEvent("menucreatetower_confirm");
    return true;
}

void MenuTowerUpgrade::askSell() {
    hideConfirm();
    if (Node* sellConfirm = nodeAt("pathto_sellconfirm")) sellConfirm->setVisible(true);
}

void MenuTowerUpgrade::sell() {
    if (!tower) return;
    // Set before the sale so that a second click cannot sell again; the local reference keeps the
    // unit valid while the board removes it.
    closing = true;
    IntrusivePtr<Unit> sold = tower;
    if (GameBoard* board = sold->getBoard()) board->sellTower(true, sold.get());
    if (layer) layer->closeTowerMenu();
}

void MenuTowerUpgrade::onGearsChanged(int gears) {
    if (tower) {
        const auto& branches = tower->getUpgradeBranches();
        for (size_t b = 0; b < branches.size(); ++b) {
            const int highest = static_cast<int>(branches[b].levels.size()) - 1;
            // A branch at its highest level has no next step to unlock. The event number counts
            // from 1, as in the layout.
            if (priceOf(static_cast<int>(b)) <= gears && branches[b].current < highest)
                runEvent("unlock_button_" + toStr(static_cast<int>(b) + 1));
        }
    }
    refreshConfirmButton();
}

} // namespace cocos2d
