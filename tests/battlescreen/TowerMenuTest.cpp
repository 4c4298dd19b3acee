// The tower upgrade menu: branch buttons laid out by the number of branches, the lacking, hidden
// and maximal branches, the confirmation spending gears (and refusing when they are short),
// the gear subscription, the refund text and the sale, all through taps on its buttons.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/znMenuItem.h"
#include "tests/battlescreen/HudTestUtil.h"

using namespace cocos2d;
using hudtest::HudTest;

namespace {

class TowerMenuTest : public HudTest {
protected:
    MenuTowerUpgrade* open(Unit* tower, bool autoClose = true) {
        menu = MenuTowerUpgrade::create();
        menu->load("ini/gamescene/menu_towerupgrade.xml");
        menu->autoClose = autoClose;
        menu->setPosition(Vec2(600, 300));
        scene->addChild(menu.get());
        menu->setTower(tower);
        menu->appearance();
        frame();
        return menu.get();
    }
    Node* node(const std::string& path) { return getNodeByPath(menu.get(), path); }
    std::string text(const std::string& path) {
        Label* label = getNodeByPath<Label>(menu.get(), path);
        return label ? label->getString() : std::string("<none>");
    }
    void TearDown() override {
        menu.reset();
        HudTest::TearDown();
    }
    IntrusivePtr<MenuTowerUpgrade> menu;
};

TEST_F(TowerMenuTest, ButtonsStandAtTheKeysOfTheBranchCount) {
    struct Case {
        const char* tower;
        Vec2 first;
        bool secondShown;
    };
    const Case cases[] = {{"tower_a", Vec2(-70, 60), true}, {"tower_b", Vec2(0, 90), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tower);
        IntrusivePtr<Unit> tower = buildTower(c.tower);
        ASSERT_TRUE(tower);
        open(tower.get());
        EXPECT_EQ(node("menu/upgrade1")->getPosition(), c.first);
        EXPECT_TRUE(node("menu/upgrade1")->isVisible());
        if (c.secondShown) EXPECT_EQ(node("menu/upgrade2")->getPosition(), Vec2(70, 60));
        menu->removeFromParent();
    }
    // Only tower_a names an icon for its first branch.
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    open(tower.get());
    EXPECT_EQ(static_cast<znMenuItem*>(node("menu/upgrade1"))->getImageNormal(), "images/gamescene/wave_direction0.png");
}

TEST_F(TowerMenuTest, FillingRunsLackHideAndMaxByBranch) {
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    setScore(kScoreGears, 50);
    open(tower.get());
    // Branch 1 costs 60 with 50 gears; branch 2's next level needs card level 3.
    EXPECT_EQ(count("on_lackscore1"), 1);
    EXPECT_EQ(count("hideupgrade2"), 1);
    EXPECT_EQ(count("on_lackscore2"), 0);
    EXPECT_EQ(count("available1"), 1);
    EXPECT_EQ(count("appearance"), 1);
    EXPECT_EQ(text("cost1"), "60");
    EXPECT_EQ(text("cost2"), "30");
    EXPECT_EQ(text("info1"), "0/2");
    EXPECT_EQ(text("info2"), "0/1");

    // At its last level a branch runs its max event and still counts as available.
    records().clear();
    tower->setUpgradeLevel(0, 2);
    menu->setTower(tower.get());
    EXPECT_EQ(count("on_upgrademax1"), 1);
    EXPECT_EQ(count("on_lackscore1"), 0);
    EXPECT_EQ(count("available1"), 1);
    EXPECT_EQ(text("info1"), "2/2");
}

TEST_F(TowerMenuTest, GearsReachingThePriceUnlockTheButton) {
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    setScore(kScoreGears, 50);
    open(tower.get());
    records().clear();
    setScore(kScoreGears, 59);
    EXPECT_EQ(count("unlock1"), 0);
    setScore(kScoreGears, 60);
    EXPECT_EQ(count("unlock1"), 1);
    // A destroyed menu hears no more of the gears.
    menu->removeFromParent();
    menu.reset();
    records().clear();
    setScore(kScoreGears, 100);
    EXPECT_EQ(count("unlock1"), 0);
}

TEST_F(TowerMenuTest, ConfirmSpendsTheGearsAndRaisesTheLevel) {
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    tower->setCost(10);
    setScore(kScoreGears, 100);
    open(tower.get(), false);
    tapNode(node("menu/upgrade1"));
    EXPECT_EQ(menu->selectedBranch, 0);
    EXPECT_EQ(count("enable_confirm"), 1);
    EXPECT_EQ(count("show_desc"), 1);
    EXPECT_EQ(text("desc_text"), "second");
    EXPECT_EQ(text("desc_name"), "tower_a_name");
    ASSERT_TRUE(node("menu/confirm")->isVisible());
    EXPECT_EQ(node("menu/confirm")->getPosition(), Vec2(-70, 60));

    tapNode(node("menu/confirm"));
    EXPECT_EQ(gears(), 40);
    EXPECT_EQ(tower->getUpgradeBranches()[0].current, 1);
    EXPECT_EQ(tower->getCost(), 70);
    // Staying open, the menu shows the next price and hides the confirmation.
    EXPECT_EQ(text("cost1"), "70");
    EXPECT_EQ(text("info1"), "1/2");
    EXPECT_FALSE(node("menu/confirm")->isVisible());
    EXPECT_EQ(node("menu/confirm")->getPosition(), Vec2::ZERO);
}

TEST_F(TowerMenuTest, ConfirmIsRefusedWhenTheGearsDoNotCoverThePrice) {
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    tower->setCost(10);
    setScore(kScoreGears, 59);
    open(tower.get(), false);
    tapNode(node("menu/upgrade1"));
    EXPECT_EQ(count("disable_confirm"), 1);
    // The XML leaves the button usable: the menu itself refuses.
    tapNode(node("menu/confirm"));
    EXPECT_EQ(gears(), 59);
    EXPECT_EQ(tower->getUpgradeBranches()[0].current, 0);
    EXPECT_EQ(tower->getCost(), 10);
    EXPECT_FALSE(menu->confirm());
}

TEST_F(TowerMenuTest, ConfirmAtTheLastLevelDoesNothing) {
    IntrusivePtr<Unit> tower = buildTower("tower_b");
    tower->setUpgradeLevel(0, 1);
    setScore(kScoreGears, 100);
    open(tower.get(), false);
    menu->chooseBranch(0, nullptr);
    EXPECT_EQ(text("desc_text"), "");
    EXPECT_FALSE(menu->confirm());
    EXPECT_EQ(gears(), 100);
}

TEST_F(TowerMenuTest, RefundTextAndSale) {
    IntrusivePtr<Unit> tower = buildTower("tower_a");
    tower->setCost(125);
    setScore(kScoreGears, 0);
    open(tower.get());
    EXPECT_EQ(text("sellcost"), "62");

    tapNode(node("menu/sell"));
    EXPECT_TRUE(node("menu/sellconfirm")->isVisible());
    EXPECT_FALSE(node("menu/confirm")->isVisible());
    tapNode(node("menu/sellconfirm"));
    EXPECT_EQ(gears(), 62);
    EXPECT_TRUE(board->getUnits().empty());
    EXPECT_TRUE(view.contains("add_card tower_a -1"));
}

} // namespace
