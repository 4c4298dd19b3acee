// Card-pack descriptions (the cards drawn when they open, the store price) and the display of
// what was bought.
#include "frontend/shop/ProductDescriptionLayer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "compat_crt.h"
#include "framework/loader/XmlMacros.h"
#include "frontend/shop/ShopLayer2.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/ShowProductLayer.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

// Checks what a card pack promises and how it is shown. A description layer draws its cards from a
// seeded random sequence when created, so a test can replay the same sequence by hand and compare.
// The shop opens such a layer with the price and macros in place while it loads, and a product
// layer later receives the drawn cards and passes them to its opening animation.
class ShopProductTest : public shoptest::ShopScene {};

TEST_F(ShopProductTest, ACommonFiveDrawsTwoNamesTheSecondFirstAndAnEpicOne) {
    compat::srand(7);
    // The same sequence, by hand: two names, a share, a level, then the rest and a level, then epic.
    const std::vector<std::string> common = {"hero_c", "tower_a", "tower_b"};
    // The calls below must follow the layer's own order of draws: one call more or less shifts all
    // later values. Both names come from the same three, so they may be equal.
    int first = compat::rand() % 3;
    int second = compat::rand() % 3;
    float r = static_cast<float>(compat::rand()) / compat::kRandMax;
    // The cast cuts toward zero: r = 0 gives 2 - 2 = 0, r = 0.5 gives 2 - 0 = 2 and r = 1 gives 2
    // + 2 = 4. The other name gets the rest of the five.
    int share = std::max(0, 5 / 2 - static_cast<int>(2.0f * (1.0f - 2.0f * r)));
    int level1 = 1 + compat::rand() % 2;
    int level2 = 1 + compat::rand() % 2;

    // Seeding again puts the sequence back at its start, so the layer draws what was just computed
    // by hand.
    compat::srand(7);
    IntrusivePtr<ProductDescriptionLayer> layer = ProductDescriptionLayer::create("cardpack1");
    ASSERT_TRUE(layer);
    std::vector<PackCard> cards = layer->getCards();
    ASSERT_GE(cards.size(), 2u);
    // The name drawn second is listed first and takes the share; the name drawn first follows with
    // 5 - share.
    EXPECT_EQ(cards[0].name, common[second]);
    EXPECT_EQ(cards[0].count, share);
    EXPECT_EQ(cards[0].level, level1);
    EXPECT_EQ(cards[0].rarity, 0);
    EXPECT_EQ(cards[0].type, common[second] == "hero_c" ? "hero" : "tower");
    if (share < 5) {
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[1].name, common[first]);
        EXPECT_EQ(cards[1].count, 5 - share);
        EXPECT_EQ(cards[1].level, level2);
    }
    const PackCard& epic = cards.back();
    EXPECT_EQ(epic.name, "hero_epic");
    EXPECT_EQ(epic.count, 1);
    EXPECT_EQ(epic.rarity, 3);
}

TEST_F(ShopProductTest, SharesNeverGoBelowZeroAndEmptyPoolsDrawNothing) {
    IntrusivePtr<ProductDescriptionLayer> layer = ProductDescriptionLayer::create("none");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->getCards().empty());
    for (unsigned seed = 1; seed <= 300; ++seed) {
        compat::srand(seed);
        IntrusivePtr<ProductDescriptionLayer> roll = ProductDescriptionLayer::create("none");
        // This product has no cards of its own, so the pools are built by hand and the list holds
        // only what the three rolls below add.
        roll->buildCardPools();
        roll->rollCards(0, 25);
        roll->rollCards(1, 4);    // no uncommon cards
        roll->rollCards(3, 0);    // nothing asked
        for (const PackCard& card : roll->getCards()) {
            EXPECT_GE(card.count, 0) << seed;
            EXPECT_EQ(card.rarity, 0) << seed;
        }
    }
}

TEST_F(ShopProductTest, PriceTextOrPriceWithCurrency) {
    IntrusivePtr<ProductDescriptionLayer> layer = ProductDescriptionLayer::create("cardpack1");
    ASSERT_TRUE(layer);
    inapp::SkuDetails details;
    details.price = 4.99f;
    details.currencyCode = "USD";
    layer->onProductDetails(details);
    EXPECT_EQ(text(layer.get(), "price"), "4.99USD");
    // Price and currency are still set, so this shows that a ready store text takes precedence
    // over "4.99USD".
    details.priceText = "$4.99";
    layer->onProductDetails(details);
    EXPECT_EQ(text(layer.get(), "price"), "$4.99");
}

TEST_F(ShopProductTest, TheDescriptionSeesTheGemsCostAndTheShopsNames) {
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 1);
    ASSERT_TRUE(shop);
    scene->pushLayer(shop, true);
    harness.step();
    shop->openDescription("cardpack_gems");   // no file: an empty layer, pushed all the same
    auto* empty = dynamic_cast<ProductDescriptionLayer*>(scene->getChildren().back());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->getCards().empty());
    empty->removeFromParent();

    // The price is put into the catalogue before the description opens, because the layer reads it
    // while loading. Its parameter keeps "77" after the macro has gone.
    ShopLayer2::Dispatcher::shared().get("cardpack1").price = "77";
    shop->openDescription("cardpack1");
    auto* layer = dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getParamCollection().get("gems"), "77");
    EXPECT_EQ(xmlLoader::macroses().count("gemscost"), 0u);
}

TEST_F(ShopProductTest, PackColourByTheLastCharacter) {
    EXPECT_EQ(ShowProductLayer::packColour("cardpack1"), "green");
    EXPECT_EQ(ShowProductLayer::packColour("cardpack2"), "gold");
    // An empty name has no last character and must fall to gold like other endings than 1.
    EXPECT_EQ(ShowProductLayer::packColour(""), "gold");
    PackCard card;
    card.name = "tower_a";
    card.type = "tower";
    card.count = 2;
    card.level = 1;
    IntrusivePtr<ShowProductLayer> layer = ShowProductLayer::create("cardpack1", {card});
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->getOpening());
    EXPECT_EQ(layer->getOpening()->getPackColour(), "green");
    EXPECT_EQ(layer->getOpening()->getCards().size(), 1u);
}

} // namespace
