// The deck selector, card upgrader, collection browser and their dialogs as the game bundles
// them load with the parts their screens look for.
#include <gtest/gtest.h>

#include "CardScreensTestUtil.h"
#include "base/PlatformLog.h"
#include "battlescreen/GameScene.h"
#include "cardscreens/CardUpgrader.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/HangarLayer.h"
#include "cardscreens/LayerAllCards.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"

using namespace cocos2d;

namespace {

TEST(BundledDeckScreens, SelectorUpgraderBrowserAndDialogsLoad) {
    Factory::shared().registerType<Unit>("unit");
    Factory::shared().registerType<DeckController>("deckcontroller");
    Factory::shared().registerType<LayerAllCards>("layerallcards");
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    Config::shared().set("useAds", "yes");

    IntrusivePtr<GameScene> battle = cardscreens::bareBattleScene(0, 1);
    Director::getInstance()->replaceScene(battle.get());
    run.h().step();
    IntrusivePtr<DeckSelector> selector = makeIntrusive<DeckSelector>();
    ASSERT_TRUE(selector->init(battle.get()));
    ASSERT_TRUE(selector->deckController && selector->cardInfo);
    EXPECT_FALSE(selector->deckController->places.empty());
    // The start-up profile opens three slots of eight: four usable, three star locks and the video's.
    EXPECT_EQ(selector->deckController->getMaxDeckSlots(), 4);
    ASSERT_TRUE(selector->adsSlot);
    // Its direct menu items ask for the video.
    EXPECT_TRUE(dynamic_cast<MenuItem*>(selector->adsSlot->getChildByName("watch")));
    // A player must see and hit the commands, not only a test that taps their centres.
    for (const char* item : {"menu/cancel", "menu/summary", "menu/hangar", "menu/start"}) {
        Node* node = getNodeByPath(selector.get(), item);
        ASSERT_NE(node, nullptr) << item;
        const Size size = node->getBoundingBox().size;
        EXPECT_GE(size.width, 60.0f) << item;
        EXPECT_GE(size.height, 30.0f) << item;
    }

    IntrusivePtr<CardUpgrader> upgrader = CardUpgrader::create();
    ASSERT_TRUE(upgrader);
    EXPECT_TRUE(upgrader->deckController);
    EXPECT_TRUE(upgrader->cardInfo);
    EXPECT_TRUE(upgrader->timeLabel);
    EXPECT_TRUE(upgrader->fastPriceLabel);
    EXPECT_EQ(upgrader->deckController->mode, DeckController::kModeUpgrade);
    EXPECT_EQ(upgrader->fastPrice, 10);

    IntrusivePtr<LayerAllCards> browser = xmlLoader::loadNode<LayerAllCards>("ini/allcards/layer.xml");
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->cardInfo);
    EXPECT_TRUE(browser->getMenu(false) && browser->getMenu(true));
    EXPECT_FALSE(browser->getMenu(false)->getItems().empty());

    EXPECT_TRUE(DialogLayer::create("ini/dialogs/emptydeck.xml", nullptr));
    EXPECT_TRUE(DialogLayer::create("ini/dialogs/nogold.xml", nullptr));
    // The language file, units and the screens of other parts of the game are not ours.
    for (const std::string& line : platform::Log::captured()) {
        if (line.find("lang/") != std::string::npos || line.find("ini/units/") != std::string::npos ||
            line.find("ini/hangar/") != std::string::npos || line.find("level_summary") != std::string::npos)
            continue;
        // The loading spinner lives in the shell's "other" atlas.
        if (line.find("loading.png") != std::string::npos) continue;
        EXPECT_EQ(line.find("file not found"), std::string::npos) << line;
    }
}

std::vector<std::string> namesOf(const CardsMap& cards) {
    std::vector<std::string> names;
    for (const auto& entry : cards) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOf(const DeckController::Widgets& widgets) {
    std::vector<std::string> names;
    for (const auto& widget : widgets) names.push_back(widget->card->name);
    std::sort(names.begin(), names.end());
    return names;
}

// A new player: the default deck fits the slots the stars open, with cards the player owns, and
// the deck screen shows all of it. A visit to the hangar and a drag on the deck screen leave the
// row and the deck flags in agreement, and the fitted parts where they are.
TEST(BundledDeckScreens, TheDefaultDeckFitsItsSlotsWithOwnedCardsAndTheFlagsFollowTheRow) {
    Factory::shared().registerType<Unit>("unit");
    Factory::shared().registerType<DeckController>("deckcontroller");
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    CardsController& cards = CardsController::shared();
    const int battleCards = kCardTower | kCardHero | kCardAbility;
    const std::vector<std::string> defaults = namesOf(cards.getDeckCards(battleCards));
    EXPECT_FALSE(defaults.empty());
    EXPECT_LE(static_cast<int>(defaults.size()), cards.getUnlockedDeckSlots());
    for (const auto& entry : cards.getDeckCards(15)) EXPECT_GT(entry.second->getMaxLevel(), 0) << entry.first;
    const std::vector<std::string> parts = namesOf(cards.getDeckCards(kCardHangar));
    EXPECT_EQ(parts.size(), 3u);

    IntrusivePtr<GameScene> battle = cardscreens::bareBattleScene(0, 1);
    Director::getInstance()->replaceScene(battle.get());
    run.h().step();
    IntrusivePtr<DeckSelector> selector = makeIntrusive<DeckSelector>();
    ASSERT_TRUE(selector->init(battle.get()));
    battle->pushLayer(selector.get(), true);
    run.h().step();
    DeckController* row = selector->deckController.get();
    EXPECT_EQ(namesOf(row->deck), defaults);
    EXPECT_EQ(namesOf(cards.getDeckCards(battleCards)), defaults);
    EXPECT_EQ(namesOf(cards.getDeckCards(kCardHangar)), parts);

    // The hangar: a better foot is fitted there, then back to the deck screen.
    cards.addCard("hangar_foot_1", 1);
    selector->getCallbackByDescription("hangar")(nullptr);
    run.h().steps(3);
    auto* hangarScene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
    ASSERT_TRUE(hangarScene);
    auto* hangar = dynamic_cast<HangarLayer*>(hangarScene->getMainLayer());
    ASSERT_TRUE(hangar && hangar->deckController);
    UICard* foot = nullptr;
    for (const auto& widget : hangar->deckController->collectionWidgets())
        if (widget->card->name == "hangar_foot_1") foot = widget.get();
    ASSERT_TRUE(foot);
    hangar->deckController->addToDeckHook(foot);
    const std::vector<std::string> fitted = namesOf(cards.getDeckCards(kCardHangar));
    EXPECT_EQ(fitted, (std::vector<std::string>{"hangar_axe_0", "hangar_foot_1", "hangar_gun_0"}));
    Director::getInstance()->popScene();
    run.h().steps(3);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), battle.get());
    EXPECT_EQ(namesOf(row->deck), namesOf(cards.getDeckCards(battleCards)));
    EXPECT_LE(static_cast<int>(row->deck.size()), row->getMaxDeckSlots());

    // A card dragged out of the deck row and back: the parts stay fitted.
    UICard* first = row->deck.begin()->get();
    cards.observerCardDragBegan.pushevent(first, first->getPosition());
    cards.observerCardDragEnded.pushevent(first, row->convertToWorldSpace(Vec2(450, 600)));
    cards.observerCardDragBegan.pushevent(first, first->getPosition());
    cards.observerCardDragEnded.pushevent(first, row->convertToWorldSpace(Vec2(450, 75)));
    EXPECT_EQ(namesOf(row->deck), namesOf(cards.getDeckCards(battleCards)));
    EXPECT_EQ(namesOf(cards.getDeckCards(kCardHangar)), fitted);
}

} // namespace
