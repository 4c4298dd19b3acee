// The bundled shop, offers and ribbons: they load, every tile finds its data, every ribbon its
// button.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Director.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/NotificationNode.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/shop/ProductDescriptionLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/NumberFormat.h"
#include "frontend/shop/SpecialOfferNode.h"
#include "framework/services/Language.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Loads the real shop, offer, card pack and ribbon descriptions from the bundled resources and
// checks that their labels, prices and buttons are found. SetUp() registers the game's types
// before anything is loaded, then runs a smart scene on which the tests push the shop. Tests that
// open the shop install the product details provider before creating it, then run a few steps
// before reading its labels. The profile, the score counter and the product list are shared
// objects that the tests reach through shared().
class ShopBundledTest : public ::testing::Test {
protected:
    static platform::test::HarnessOptions bundled() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"Resources"};
        return o;
    }
    void SetUp() override {
        // The static makes the registration happen once per process, though SetUp() runs for each
        // test; the comma expression ends in true just to give the variable a value.
        static bool registered = (registerGameTypes(), registerCsbReaders(), true);
        (void)registered;
        scene = makeIntrusive<SmartScene>();
        scene->init(IntrusivePtr<Layer>(LayerExt::create()));
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }
    // Declared before scene, because members are destroyed in reverse order: the scene is released
    // while the harness still exists.
    platform::test::Harness harness{bundled()};
    IntrusivePtr<SmartScene> scene;
};

TEST_F(ShopBundledTest, TheShopLoadsWithItsTilesFilledFromTheCatalogue) {
    // The offer is unlocked before the shop is created, and its tile is expected to be visible
    // further down.
    UserData::shared().setBool("unlock_special_offer", true);
    IntrusivePtr<SpecialOfferNode> offer = makeIntrusive<SpecialOfferNode>();
    EXPECT_EQ(offer->getOffer().count, 2);
    EXPECT_EQ(offer->getOffer().entries.size(), 3u);
    // In the running language (the language service outlives one harness within a process).
    EXPECT_EQ(offer->getOffer().entries[2].text, formatWithNumber(Language::shared().string("specialoffer_gold"), 200));

    inapp::setDetailsProvider(getSkuDetails);   // as the start-up does
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 1);
    ASSERT_TRUE(shop);
    scene->pushLayer(shop, true);
    harness.steps(3);
    EXPECT_EQ(shop->getBonusItems().size(), 3u);
    auto* desc = getNodeByPath<Label>(shop.get(), "tab1/gold4/desc");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->getString(), "1300 Gems");
    EXPECT_TRUE(getNodeByPath(shop.get(), "tab2/specialoffer")->isVisible());
    EXPECT_EQ(getNodeByPath<Label>(shop.get(), "tab2/specialoffer/name")->getString(), "Starter bundle");
    // Checks just the leading x, so the amount in the bundled data can change without breaking the
    // test.
    EXPECT_EQ(getNodeByPath<Label>(shop.get(), "tab2/bomb/count")->getString().substr(0, 1), "x");
    const auto& products = ShopLayer2::Dispatcher::shared().products();
    EXPECT_TRUE(products.count("com.game.gold1"));
    EXPECT_TRUE(products.count("gift_gold"));

    // Covers a pack sold for money and a pack sold for gems.
    for (const char* id : {"cardpack1", "cardpack_gems1"}) {
        IntrusivePtr<ProductDescriptionLayer> description = ProductDescriptionLayer::create(id);
        ASSERT_TRUE(description) << id;
        EXPECT_FALSE(description->getCards().empty()) << id;
        EXPECT_EQ(description->getName(), "product_description_layer");
    }
}

// Texts of products the catalogue keeps under their store id, looked up by their shop name.
TEST_F(ShopBundledTest, CardPackPricesShowWhatThePackCosts) {
    inapp::setDetailsProvider(getSkuDetails);
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 3);
    ASSERT_TRUE(shop);
    scene->pushLayer(shop, true);
    harness.steps(2);
    struct Case {
        const char* tile;
        const char* price;
    } cases[] = {{"cardpack1", "$ 3"}, {"cardpack_gems1", "150"}};
    for (const Case& c : cases) {
        // The part after the colon names the tile, so "opendesc:cardpack1" opens the description
        // of cardpack1.
        shop->getCallbackByDescription(std::string("opendesc:") + c.tile)(nullptr);
        harness.step();
        Node* description = scene->getChildByName("product_description_layer");
        ASSERT_TRUE(description) << c.tile;
        auto* price = getNodeByPath<Label>(description, "menu/buy/price");
        ASSERT_TRUE(price) << c.tile;
        EXPECT_EQ(price->getString(), c.price) << c.tile;
        // Both descriptions carry the same node name, so the first must go or the next pass could
        // find it instead of its own.
        description->removeFromParent();
    }
}

TEST_F(ShopBundledTest, TheCardPackRibbonNeedsTheGoldPackPrice) {
    struct Case {
        int gold;
        bool shown;
    } cases[] = {{0, false}, {149, false}, {150, true}};
    // 149 and 150 sit on either side of the limit: gold equal to the price is enough. The 150
    // matches the price shown for cardpack_gems1 above.
    for (const Case& c : cases) {
        ScoreCounter::shared().setScore(kScoreGold, c.gold);
        EXPECT_EQ(isCardPackPurchaseAvailable(), c.shown) << c.gold;
    }
}

TEST_F(ShopBundledTest, EveryRibbonHasItsButton) {
    // Kinds run from 0 to 5 inclusive, so a further kind is covered only when this bound is
    // raised.
    for (int kind = 0; kind <= 5; ++kind) {
        IntrusivePtr<NotificationNode> ribbon = make<NotificationNode>(kind);
        ASSERT_TRUE(ribbon) << kind;
        EXPECT_TRUE(ribbon->getButton()) << NotificationNode::kindName(kind);
    }
}

} // namespace
