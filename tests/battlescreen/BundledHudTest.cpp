// The HUD files the game bundles load as the HUD expects: the tower menu's paths and keys, the
// hero button's bar, the counters' labels, the interface's buttons and slots, the wave icon's
// pictures, and the unit info icons with their windows.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "battle/units/UnitFiles.h"
#include "profile/ScoreCounter.h"
#include "profile/tutorial/Tutorial.h"
#include "base/FileUtils.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/ScoreNode.h"
#include "battlescreen/UnitInfoIcon.h"
#include "battlescreen/WaveIcon.h"
#include "cards/CardsController.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"

using namespace cocos2d;

namespace {

// Builds the HUD's nodes from the XML under Resources and checks that the paths, parameters and
// child names in them lead to real nodes. The harness is a member, so it exists before SetUp
// registers the game's types, and both must be in place before a test loads XML. Two static
// helpers supply a bundled tower and a fresh tower menu, which the tower tests join through
// setTower. The remaining tests build the hero button, counters, interface, wave icons and unit
// info windows directly.
class BundledHudTest : public ::testing::Test {
protected:
    void SetUp() override { registerGameTypes(); }
    // The bundled tower a card of that name builds, named as the board names it.
    static IntrusivePtr<Unit> bundledTower(const char* name) {
        // An unknown card name yields a null tower instead of a crash, so callers assert the
        // result before using it.
        CardData* card = CardsController::shared().getCard(name);
        IntrusivePtr<Unit> tower = card ? loadCardUnit(*card) : IntrusivePtr<Unit>();
        if (tower) tower->setName(name);
        return tower;
    }
    static IntrusivePtr<MenuTowerUpgrade> bundledTowerMenu() {
        return xmlLoader::loadNode<MenuTowerUpgrade>("ini/gamescene/menu_towerupgrade.xml");
    }
    platform::test::Harness harness{loadertest::withRoots({"Resources"})};
};

// The menu's XML holds node paths as parameters, so each check takes two steps: the key gives a
// path, and the path must give a node in the loaded menu.
TEST_F(BundledHudTest, TowerMenuFindsItsNodesForEveryBundledTower) {
    for (const char* name : {"tower_gun", "tower_ice"}) {
        SCOPED_TRACE(name);
        IntrusivePtr<Unit> tower = bundledTower(name);
        ASSERT_TRUE(tower);
        IntrusivePtr<MenuTowerUpgrade> menu = bundledTowerMenu();
        ASSERT_TRUE(menu);
        menu->setTower(tower.get());
        const size_t branches = tower->getUpgradeBranches().size();
        // With no branches the loop below would check nothing and the test would pass without
        // proof.
        ASSERT_GT(branches, 0u);
        // The XML keys count branches from 1. Position keys put the number of branches first: a
        // tower with two branches needs pos_upgrade_21 and pos_upgrade_22.
        for (size_t i = 1; i <= branches; ++i) {
            const std::string key = std::to_string(i);
            Node* button = getNodeByPath(menu.get(), menu->getParamCollection().get("pathto_upgrade" + key));
            ASSERT_TRUE(button);
            EXPECT_TRUE(menu->getParamCollection().has("pos_upgrade_" + std::to_string(branches) + key));
            EXPECT_TRUE(getNodeByPath(menu.get(), menu->getParamCollection().get("pathto_cost" + key)));
        }
        // These nodes do not depend on the branch, so they are looked up once per tower, and a
        // failure prints the key.
        for (const char* key : {"pathto_confirm", "pathto_sellconfirm", "pathto_sellcost", "pathto_desc_text", "pathto_desc_name"})
            EXPECT_TRUE(getNodeByPath(menu.get(), menu->getParamCollection().get(key))) << key;
    }
}

// A tower bought up a level looks it: its picture grows and turns golden.
TEST_F(BundledHudTest, AnUpgradedTowerLooksUpgraded) {
    for (const char* name : {"tower_gun", "tower_ice"}) {
        SCOPED_TRACE(name);
        IntrusivePtr<Unit> tower = bundledTower(name);
        ASSERT_TRUE(tower);
        Node* skin = tower->getChildByName("skin");
        ASSERT_TRUE(skin);
        // Read before the upgrade, because the check is relative: the skin must grow from whatever
        // scale its own XML gives it.
        const float before = skin->getScale();
        IntrusivePtr<MenuTowerUpgrade> menu = bundledTowerMenu();
        ASSERT_TRUE(menu);
        // Plenty of gears, so that a price cannot be the reason for confirm to fail.
        ScoreCounter::shared().setScore(kScoreGears, 100000, false);
        menu->setTower(tower.get());
        // The order matters: the menu needs its tower before a branch is chosen, and a chosen
        // branch before confirm. The index here is 0, although the XML keys count from 1.
        menu->chooseBranch(0, nullptr);
        ASSERT_TRUE(menu->confirm());
        EXPECT_GT(skin->getScale(), before);
        // White means an untinted sprite, so a change to any other colour passes; the exact shade
        // is left open.
        EXPECT_NE(skin->getColor(), Color3B::WHITE);
    }
}

TEST_F(BundledHudTest, HudPiecesLoad) {
    {
        // The hero's name reaches the XML as a macro, so it has to be set before the button loads.
        // The block keeps it away from the pieces loaded later.
        MacroScope macros{{"hero_name", "hero_knight"}};
        IntrusivePtr<HeroButton> button = xmlLoader::loadNode<HeroButton>("ini/gamescene/herobutton.xml");
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->getHealthBar());
    }
    // The board and layer stand without a scene. They are declared before the counters and the
    // interface built on the layer, so they are released after them.
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    IntrusivePtr<GameLayer> layer = make<GameLayer>(nullptr, board.get());
    ASSERT_TRUE(layer);
    IntrusivePtr<ScoreNode> score = ScoreNode::create(layer.get(), "ini/gamescene/scorenode.xml");
    ASSERT_TRUE(score);
    EXPECT_TRUE(score->crystalsLabel && score->gearsLabel && score->healthLabel && score->healthIcon);
    EXPECT_TRUE(score->wavesLabel && score->survivalLabel);

    IntrusivePtr<GameInterface> hud = make<GameInterface>(layer.get(), nullptr, false);
    ASSERT_TRUE(hud);
    hud->load("ini/gamescene/interface.xml");
    EXPECT_TRUE(hud->timeRateOnButton && hud->timeRateOffButton && hud->heroesMenu);
    // Finding the button is not enough: it must hang directly in the HUD's own menu.
    EXPECT_EQ(hud->timeRateOffButton->getParent(), hud->getMenu());
    for (const char* kind : {"tower", "hero", "ability"})
        EXPECT_TRUE(hud->getParamCollection().has(std::string("cardpos_") + kind + "_0")) << kind;

    // No layer and an empty callback: only the building of the icon is tested. The two calls
    // differ in the fifth argument alone.
    EXPECT_TRUE(WaveIcon::create(nullptr, Vec2(100, 100), 20, WaveIcon::StartCallback(), 2, 30));
    EXPECT_TRUE(WaveIcon::create(nullptr, Vec2(100, 100), 20, WaveIcon::StartCallback(), 1, 30));
    EXPECT_TRUE(DialogLayer::create("ini/dialogs/heroresurrect.xml", [](bool) {}));
    board->clear();
}

TEST_F(BundledHudTest, UnitInfoIconsOpenTheirWindows) {
    for (const char* name : {"creep_tank", "creep_flyer", "creep_medic"}) {
        SCOPED_TRACE(name);
        IntrusivePtr<UnitInfoIcon> icon = UnitInfoIcon::create(name);
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->getChildByName("button"));
        // The path is checked before the window is built from it, so a wrong path and a file that
        // does not build fail on different lines.
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(icon->getInfoFile()));
        EXPECT_TRUE(make<Tutorial>(icon->getInfoFile()));
    }
}

} // namespace
