// The collection browser: the all-cards view (a row per card type, owned cards at their highest
// level, the others greyed), the owned-cards view (each card's copies kept together behind a
// spacer), new marks with the scroll to the new card, taps, and the switch between the views.
#include <gtest/gtest.h>

#include "2d/Label.h"

#include "DeckTestUtil.h"
#include "cards/NewCardsCollection.h"
#include "framework/widgets/ScrollMenu.h"

using namespace cocos2d;
using decktest::DeckTest;

namespace {

class LayerAllCardsTest : public DeckTest {
protected:
    void TearDown() override {
        browser.reset();
        DeckTest::TearDown();
    }
    void open(const std::map<std::string, std::string>& profile) {
        start(profile);
        NewCardsCollection::shared().load();   // as the start-up does
        browser = xmlLoader::loadNode<LayerAllCards>("ini/allcards/layer.xml");
        ASSERT_TRUE(browser);
        // The grids of the description, set here while the menu's rows are not read from XML.
        for (bool collected : {false, true}) {
            ScrollMenu* grid = menu(collected);
            ASSERT_TRUE(grid);
            grid->setColumns(collected ? 5 : 3);
            grid->setGridSize(Size(100, -150));
            grid->setScissorRect(Rect(0, 0, collected ? 500 : 300, 300));
        }
        records().clear();
        browser->showCards(false);
        scene->pushLayer(browser.get(), true);
        frame(0);
    }
    ScrollMenu* menu(bool collected) { return browser->getMenu(collected); }
    // Each row as its items' descriptions: card name and level, or "-" for a spacer.
    std::vector<std::vector<std::string>> rows(bool collected) {
        std::vector<std::vector<std::string>> result;
        for (const auto& row : menu(collected)->getRows()) {
            result.emplace_back();
            for (const auto& item : row) {
                auto* card = dynamic_cast<UICard*>(item.get());
                result.back().push_back(card ? card->card->name + ":" + std::to_string(card->getLevel()) : "-");
            }
        }
        return result;
    }
    UICard* item(bool collected, const std::string& name) {
        for (const auto& node : menu(collected)->getItems())
            if (auto* card = dynamic_cast<UICard*>(node.get()))
                if (card->card->name == name) return card;
        return nullptr;
    }

    IntrusivePtr<LayerAllCards> browser;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(LayerAllCardsTest, TheAllCardsViewGivesEachTypeItsOwnRows) {
    open({{"cards_collection", "tower_gun|no|1x1|3x1,hero_knight|no|2x1"}});
    EXPECT_EQ(rows(false), (Rows{{"part_leg:0", "part_gun:0"},
                                 {"hero_knight:2"},
                                 {"ability_rain:0", "ability_bomb:0"},
                                 {"tower_gun:3", "tower_ice:0", "tower_fire:0"}}));
    frame(0);
    // Greyed without a word when owned, with "disabled" when not; nothing can be dragged.
    EXPECT_EQ(starting("disabled@"), 6);
    for (const auto& node : menu(false)->getItems()) {
        auto* card = static_cast<UICard*>(node.get());
        EXPECT_FALSE(card->isEnabled());
        EXPECT_FALSE(card->isDraggable());
    }
    EXPECT_EQ(count("show_all_card@allcards"), 1);
    // Two rows or more: the wheel scrolls half a row.
    EXPECT_TRUE(menu(false)->isMouseScrollEnabled());
    EXPECT_FLOAT_EQ(menu(false)->getMouseScrollSpeed(), 75);
}

TEST_F(LayerAllCardsTest, TheOwnedViewKeepsEachCardsCopiesTogether) {
    // One hangar part (spacer and copy: two items); three knights do not fit the three free
    // cells with their spacer, so they begin a row; nine bombs fill three rows.
    open({{"cards_collection", "part_leg|no|1x1,hero_knight|no|1x1|2x2,ability_bomb|no|1x9"}});
    records().clear();
    browser->getCallbackByDescription("show_collected")(nullptr);
    EXPECT_EQ(rows(true), (Rows{{"-", "part_leg:1"},
                                {"-", "hero_knight:1", "hero_knight:2", "hero_knight:2"},
                                {"-", "ability_bomb:1", "ability_bomb:1", "ability_bomb:1", "ability_bomb:1"},
                                {"-", "ability_bomb:1", "ability_bomb:1", "ability_bomb:1", "ability_bomb:1"},
                                {"-", "ability_bomb:1"}}));
    // The first copy lies on top.
    std::vector<int> z;
    for (const auto& node : menu(true)->getItems())
        if (auto* card = dynamic_cast<UICard*>(node.get()))
            if (card->card->name == "hero_knight") z.push_back(card->getLocalZOrder());
    EXPECT_EQ(z, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(count("show_collected_cards@allcards"), 1);
    frame(0);
    EXPECT_EQ(starting("disabled@"), 0);
}

// A card with more copies than the bound is one widget per owned level, each with its count.
TEST_F(LayerAllCardsTest, TheOwnedViewShowsManyCopiesAsOneWidgetPerLevelWithACount) {
    open({{"cards_collection", "ability_bomb|no|1x100000|3x2"}});
    browser->getCallbackByDescription("show_collected")(nullptr);
    EXPECT_EQ(rows(true), (Rows{{"-", "ability_bomb:1", "ability_bomb:3"}}));
    std::vector<std::string> counts;
    for (const auto& node : menu(true)->getItems())
        if (auto* label = dynamic_cast<Label*>(node->getChildByName("copies"))) counts.push_back(label->getString());
    EXPECT_EQ(counts, (std::vector<std::string>{"x9999", "x2"}));
}

TEST_F(LayerAllCardsTest, SwitchingViewsRebuildsWithoutTheOldRowBreaks) {
    open({{"cards_collection", "part_leg|no|1x1,hero_knight|no|1x3"}});
    const Rows all = rows(false);
    for (int i = 0; i < 2; ++i) {
        browser->showCards(true);
        browser->showCards(false);
    }
    EXPECT_EQ(rows(false), all);
    EXPECT_EQ(rows(true), (Rows{{"-", "part_leg:1"}, {"-", "hero_knight:1", "hero_knight:1", "hero_knight:1"}}));
}

TEST_F(LayerAllCardsTest, ANewCardIsMarkedAndScrolledTo) {
    open({{"cards_collection", "tower_fire|no|1x1"}, {"new_cards", "tower_fire"}});
    UICard* fire = item(false, "tower_fire");
    ASSERT_TRUE(fire);
    EXPECT_EQ(browser->selectedCard.get(), fire);
    EXPECT_GE(starting("new@"), 1);
    // Row 3 is brought to row 1, the last fully shown (300 high, rows of 150): two rows, 0.5 s each.
    const float before = fire->getPositionY();
    settle(0.5f);
    EXPECT_NE(fire->getPositionY(), before);
    settle(1);
    EXPECT_FLOAT_EQ(std::fabs(menu(false)->getScrollOffset().y), 300);
    EXPECT_FLOAT_EQ(std::fabs(fire->getPositionY() - before), 300);

    // The owned view marks its copies too, and leaves the selection alone.
    records().clear();
    browser->showCards(true);
    EXPECT_EQ(starting("new@"), 1);
    EXPECT_EQ(browser->selectedCard.get(), fire);
}

TEST_F(LayerAllCardsTest, TappingANewCardShowsItAndTakesTheMarkAway) {
    open({{"cards_collection", "tower_fire|no|2x1"}, {"new_cards", "tower_fire"}});
    records().clear();
    cards().observerCardTap.pushevent(item(false, "tower_fire"));
    EXPECT_EQ(starting("fireworks@"), 1);
    EXPECT_FALSE(NewCardsCollection::shared().contains("tower_fire"));
    EXPECT_EQ(UserData::shared().getString("new_cards").find("tower_fire"), std::string::npos);
    EXPECT_EQ(browser->cardInfo->getCard(), "tower_fire");
    EXPECT_EQ(browser->cardInfo->getLevel(), 2);
    EXPECT_EQ(count("card_info_show@allcards"), 1);
}

TEST_F(LayerAllCardsTest, TappingAnUnownedCardEmptiesTheDetailsLists) {
    open({{"cards_collection", "tower_fire|no|2x1"}});
    ScrollMenu* effects = browser->cardInfo->getEffectsMenu();
    ASSERT_TRUE(effects);
    effects->addItem(IntrusivePtr<Node>(Node::create()));
    browser->cardInfo->setCard("tower_fire");
    records().clear();
    cards().observerCardTap.pushevent(item(false, "tower_ice"));
    EXPECT_TRUE(effects->getItems().empty());
    EXPECT_EQ(browser->cardInfo->getCard(), "tower_fire");   // the name stays
    EXPECT_EQ(count("card_info_show@allcards"), 1);
}

TEST_F(LayerAllCardsTest, LeavingForgetsTheMarksInMemoryOnly) {
    open({{"cards_collection", "tower_fire|no|2x1"}, {"new_cards", "tower_fire"}});
    browser->removeFromParent();
    EXPECT_FALSE(NewCardsCollection::shared().contains("tower_fire"));
    EXPECT_NE(UserData::shared().getString("new_cards").find("tower_fire"), std::string::npos);
    // No longer listening.
    records().clear();
    cards().observerCardTap.pushevent(item(false, "tower_fire"));
    EXPECT_EQ(count("card_info_show@allcards"), 0);
}

} // namespace
