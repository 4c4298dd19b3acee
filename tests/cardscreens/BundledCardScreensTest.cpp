// The card pile, details panel, card-pack scene and daily reward files the game bundles load as
// their screens expect.
#include <gtest/gtest.h>

#include <set>

#include "CardScreensTestUtil.h"
#include "base/PlatformLog.h"
#include "cardscreens/CardpackOpeningNode.h"
#include "app/GameTypes.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DailyRewardLayer.h"
#include "cardscreens/DailyRewardNotificationLayer.h"
#include "cardscreens/UICardInfo.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/Text.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "ui/UIText.h"

using namespace cocos2d;

namespace {

// Loads the bundled descriptions through the factory, the XML loader and the pack scene loader,
// and checks that the parts the screens use were found. The types and scene readers are registered
// first, because the loaders build nodes from them. The card catalogue then serves as the
// reference for the daily rewards. The log is read last, so that it covers the loads before it: a
// missing file that breaks no earlier check still fails there.
TEST(BundledCardScreens, PilesPanelsPackAndDailyRewardLoad) {
    Factory::shared().registerType<Unit>("unit");
    registerCsbReaders();
    // Declared before the run that uses it, so it is destroyed after the run.
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    CardsController& controller = CardsController::shared();

    // The names descriptions use.
    EXPECT_TRUE(Factory::shared().build<CardsStack>("cardstack"));
    EXPECT_TRUE(Factory::shared().build<UICardInfo>("uicardinfo"));
    EXPECT_TRUE(Factory::shared().build<DailyRewardNotificationLayer>("freereward_notificationlayer"));

    for (const auto& entry : controller.getCardsByType(kCardTower | kCardHero | kCardAbility)) {
        IntrusivePtr<CardsStack> stack = makeIntrusive<CardsStack>();
        ASSERT_TRUE(stack->initWithCard(entry.second)) << entry.first;
        // These pointers are filled from the pile's description; a renamed or missing node there
        // leaves one of them null.
        EXPECT_TRUE(stack->nodeCost && stack->nodeCount && stack->labelCost && stack->labelCount && stack->progress)
            << entry.first;
    }

    IntrusivePtr<UICardInfo> info = xmlLoader::loadNode<UICardInfo>("ini/cards/card_info.xml");
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->getEffectsMenu() && info->getUpgradesMenu() && info->getNameLabel());
    info->setCard("tower_gun");
    info->setLevel(1);
    // The card and level are set before the refresh, and the effect rows are counted after it.
    info->refresh();
    EXPECT_EQ(info->getEffectsMenu()->getItems().size(), 1u);   // radius
    EXPECT_TRUE(DialogLayer::create("ini/dialogs/parameter_shortdeck.xml", nullptr));

    IntrusivePtr<CardpackOpeningNode> pack = loadCardpackOpeningNode(DailyRewardLayer::kPackScene);
    ASSERT_TRUE(pack);
    EXPECT_NE(getNodeByPath<ui::Text>(pack.get(), "main/card/level"), nullptr);
    EXPECT_NE(getNodeByPath<ui::Text>(pack.get(), "main/cardpack_open/count_label"), nullptr);

    // Every reward of the week draws something from the catalogue.
    std::set<int> rarities;
    // The rarities that occur in the catalogue are gathered once. A reward rule asking for one
    // that no card has could draw nothing.
    for (const auto& entry : controller.getCardsByType(15)) rarities.insert(entry.second->rarity);
    for (int level = 1; level <= 7; ++level) {
        const std::vector<DailyRewardRule> rules = DailyRewardLayer::readRules(level);
        // Fatal on purpose: with no rules the loop below would check nothing and the level would
        // pass.
        ASSERT_FALSE(rules.empty()) << level;
        for (const DailyRewardRule& rule : rules) EXPECT_TRUE(rarities.count(rule.rarity)) << level;
    }
    // One past the seventh level gives an empty list, not the last level's rules again.
    EXPECT_TRUE(DailyRewardLayer::readRules(8).empty());

    IntrusivePtr<DailyRewardNotificationLayer> panel =
        xmlLoader::loadNode<DailyRewardNotificationLayer>("ini/dailyReward/panel.xml");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getRewardDelay(), 86400);
    EXPECT_NE(dynamic_cast<Text*>(panel->getChildByName("time_label")), nullptr);
    EXPECT_NE(panel->getChildByName("panel_sprite"), nullptr);
    // The language file and the ability units belong to other parts of the game.
    for (const std::string& line : platform::Log::captured()) {
        // A line that names one of these paths skips both checks below, whatever else it says.
        if (line.find("lang/lang.xml") != std::string::npos || line.find("ini/units/") != std::string::npos) continue;
        EXPECT_EQ(line.find("file not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("DailyReward.csb"), std::string::npos) << line;
    }
}

} // namespace
