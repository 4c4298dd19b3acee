// The shop screen: its two callback grammars, the macros while its file loads, the in-app and
// bonus-item tiles before and after store details, and the layout around the special-offer tile.
#include "frontend/shop/ShopLayer2.h"

#include <gtest/gtest.h>

#include "profile/UserData.h"
#include "framework/loader/XmlMacros.h"
#include "framework/widgets/ScrollMenu.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

// Drives the shop screen through its public callbacks and reads the outcome from node texts,
// positions and load parameters. open() creates a shop, pushes it onto the scene and runs one
// frame, so the tests that use it see a shop already entered; tests of state before that call
// ShopLayer2::create themselves. Callback tests go through the names written in layout files and
// then count shops in the scene, which tells a second shop from a mere change of tab. What the
// layout takes from the profile or a provider has to be set before the shop is created.
class ShopLayerTest : public shoptest::ShopScene {
protected:
    // A failed create gives a null pointer and nothing is pushed, so callers assert the result
    // before using it.
    IntrusivePtr<ShopLayer2> open(int tab = 1) {
        IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, tab);
        if (shop) scene->pushLayer(shop, true);
        harness.step();
        return shop;
    }
    // Looks at direct children of the scene only and returns plain pointers, which stay valid just
    // as long as the scene or someone else holds the shops.
    std::vector<ShopLayer2*> shops() {
        std::vector<ShopLayer2*> found;
        for (Node* child : scene->getChildren())
            if (auto* shop = dynamic_cast<ShopLayer2*>(child)) found.push_back(shop);
        return found;
    }
};

TEST_F(ShopLayerTest, ShopNamesOpenOnlyTheShopOfNumberTwo) {
    EXPECT_FALSE(ShopLayer2::createShopCallback("shop:3,index:1"));
    EXPECT_FALSE(ShopLayer2::createShopCallback("xshop:2"));
    EXPECT_FALSE(ShopLayer2::createShopCallback("purchase:gold1"));

    // Making the callback opens nothing yet; the shop appears when it is called, here with no
    // sender, and is looked for after a frame.
    auto callback = ShopLayer2::createShopCallback("shop:2,index:1,tab:3");
    ASSERT_TRUE(callback);
    callback(nullptr);
    harness.step();
    ASSERT_EQ(shops().size(), 1u);
    ShopLayer2* shop = shops()[0];
    EXPECT_EQ(text(shop, "shown"), "3");

    // Open already: only the tab changes.
    ShopLayer2::createShopCallback("shop:2,index:1,tab:1")(nullptr);
    harness.step();
    ASSERT_EQ(shops().size(), 1u);
    EXPECT_EQ(text(shop, "shown"), "1");
}

TEST_F(ShopLayerTest, ShopTwoAloneOpensLayerZeroOnTabZero) {
    ShopLayer2::createShopCallback("shop:2")(nullptr);
    harness.step();
    ASSERT_EQ(shops().size(), 1u);
    EXPECT_EQ(text(shops()[0], "shown"), "");   // layer0 has no "showtab0"
}

TEST_F(ShopLayerTest, ShopNamesOutsideASmartSceneDoNothing) {
    Director::getInstance()->replaceScene(Scene::create());
    harness.step();
    // The callback is still made for a plain Scene; it is the call that finds no fitting scene and
    // leaves no current shop behind.
    ShopLayer2::createShopCallback("shop:2,index:1")(nullptr);
    harness.step();
    EXPECT_EQ(ShopLayer2::current(), nullptr);
}

TEST_F(ShopLayerTest, TileNamesResolveByPrefixAtTheStartOnly) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    for (const char* name : {"purchase:gold1", "video:gold", "item:bomb", "gift:gift_gold", "opendesc:cardpack1",
                             "cardpack_for_gems:cardpack_gems", "specialoffer:", "close"})
        EXPECT_TRUE(shop->getCallbackByDescription(name)) << name;
    EXPECT_FALSE(shop->getCallbackByDescription("mypurchase:gold1"));

    // The item handler runs for its argument: 49 gold is too little, the shop turns to tab 1.
    shop->showTab(3);
    // The bomb costs 50, so 49 is the largest amount that still falls short. Tab 3 was shown
    // first, because a shop already on tab 1 would hide the switch.
    ScoreCounter::shared().setScore(kScoreGold, 49);
    shop->getCallbackByDescription("item:bomb")(nullptr);
    EXPECT_EQ(text(shop.get(), "shown"), "1");
}

TEST_F(ShopLayerTest, MacrosWhileTheFileLoads) {
    // Set before the shop is created, since the gift macro is taken while the file loads. The
    // second shop below loads with an empty gift and gets "no".
    UserData::shared().setString("shopgift", "gift_gold");
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    const ParamCollection& params = shop->getParamCollection();
    EXPECT_EQ(params.get("gift_macro"), "yes");
    EXPECT_EQ(params.get("price_of_gold1"), "$0.99");
    EXPECT_EQ(params.get("bomb_price"), "50");
    // Parameters keep what the macros gave them during loading, so "price_of_gold1" still reads
    // "$0.99" although the price macro itself has been removed.
    EXPECT_EQ(xmlLoader::macroses().count("gold.one_cost"), 0u);   // product prices are gone again
    EXPECT_EQ(xmlLoader::macroses()["internet_enabled"], "yes");

    UserData::shared().setString("shopgift", "");
    IntrusivePtr<ShopLayer2> second = ShopLayer2::create(1, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getParamCollection().get("empty_gift_macro"), "no");
}

TEST_F(ShopLayerTest, InAppTilesShowTheFileBeforeDetailsAndTheStoreAfter) {
    // Only gold.one gets details. For other ids the provider returns a default record, which is
    // why gold2 keeps the file's "$4.99" to the end.
    inapp::setDetailsProvider([](const std::string& id) {
        inapp::SkuDetails details;
        if (id != "gold.one") return details;
        details.result = 0;
        details.productId = id;
        details.description = "45 Gems";
        details.priceText = "$1.09";
        return details;
    });
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 1);
    ASSERT_TRUE(shop);
    // Details are queued, not applied, until the shop's frame step.
    EXPECT_EQ(ShopLayer2::Dispatcher::shared().find("gold.one")->value, 40);
    // Called by hand, as the shop is not in the scene yet and no frame has run that could apply
    // the queued details.
    shop->fillProductTiles();
    EXPECT_EQ(text(shop.get(), "tab1/gold1/desc"), "40");
    EXPECT_EQ(text(shop.get(), "tab1/gold1/cost"), "$0.99");
    EXPECT_EQ(text(shop.get(), "tab1/gold2/cost"), "$4.99");
    EXPECT_EQ(text(shop.get(), "tab1/gift_gold/desc"), "gift");   // no store id: left alone

    scene->pushLayer(shop, true);
    harness.steps(2);
    // Without a store description the tile shows the catalogue value, "40"; with one it shows that
    // text whole, "45 Gems", not the bare number 45.
    EXPECT_EQ(text(shop.get(), "tab1/gold1/desc"), "45 Gems");
    EXPECT_EQ(text(shop.get(), "tab1/gold1/cost"), "$1.09");
    EXPECT_EQ(text(shop.get(), "tab1/gold2/cost"), "$4.99");
}

TEST_F(ShopLayerTest, CountTilesShowBonusItemsAndZeroForOtherNames) {
    // Number 1 is the bomb's in the profile, so three of them must read "x3" on the bomb tile,
    // while the stone, not being a bonus item, reads "x0".
    UserData::shared().addBonusItem(1, 3);
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    EXPECT_EQ(text(shop.get(), "tab1/bomb/count"), "x3");
    EXPECT_EQ(text(shop.get(), "tab1/stone/count"), "x0");
    ASSERT_EQ(shop->getBonusItems().size(), 2u);
    EXPECT_EQ(shop->getBonusItems().at("freeze").cost, 20);
    EXPECT_EQ(shop->getBonusItems().at("freeze").number, 2);
}

TEST_F(ShopLayerTest, HidingTheOfferTileShiftsTheLaterTiles) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    Node* menu = getNodeByPath(shop.get(), "tab2");
    ASSERT_TRUE(menu);
    Node* offer = menu->getChildByName("specialoffer");
    Node* last = menu->getChildByName("last");
    // Not active on entering: hidden, the last tile right after the first. Each tile stands by
    // its anchor a margin of 10 after the one before, the first 10 from the row's left edge.
    EXPECT_FALSE(offer->isVisible());
    EXPECT_FLOAT_EQ(last->getPositionX(), 155);
    EXPECT_FLOAT_EQ(last->getPositionY(), 30);
    EXPECT_GE(menu->getChildren().front()->getBoundingBox().getMinX(), 10);
    shop->setSpecialOfferVisible(true);
    EXPECT_FLOAT_EQ(offer->getPositionX(), 220);
    // The last tile moves by 365 - 155 = 210: the offer tile's own width of 200 and one more
    // margin of 10. Hiding the offer again must bring back exactly 155.
    EXPECT_FLOAT_EQ(last->getPositionX(), 365);
    shop->setSpecialOfferVisible(false);
    EXPECT_FLOAT_EQ(last->getPositionX(), 155);
}

TEST_F(ShopLayerTest, UseDialogNeedsBothThePropertyAndTheSwitch) {
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 1);
    ASSERT_TRUE(shop);
    EXPECT_TRUE(shop->setProperty("usedialog", "yes"));
    EXPECT_TRUE(shop->isUseDialog());
    // Both spellings, "usedialog" and "useDialog", reach the same property.
    EXPECT_TRUE(shop->setProperty("useDialog", "no"));
    EXPECT_FALSE(shop->isUseDialog());
    Config::shared().set("useDialogs", "no");
    // The property is accepted again, but the "useDialogs" switch in the configuration is now off
    // and wins.
    shop->setProperty("useDialog", "yes");
    EXPECT_FALSE(shop->isUseDialog());
    EXPECT_FALSE(shop->setProperty("whatever", "yes"));
}

} // namespace

namespace {

TEST_F(ShopLayerTest, AShopAddsACurrencyBarOnlyWhereNoneIsAndTakesItAway) {
    int made = 0;
    // The factory is static and shared by all shops; the counter shows whether a shop asked it for
    // a bar.
    ShopLayer2::makeCurrencyBar = [&made] {
        ++made;
        IntrusivePtr<Layer> bar = Layer::create();
        bar->setName("scorelayer");
        return bar;
    };
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(scene->getChildByName("scorelayer"));
    shop->removeFromParent();
    EXPECT_EQ(scene->getChildByName("scorelayer"), nullptr);

    // A scene with its own bar keeps it, and the shop adds none.
    IntrusivePtr<Layer> own = Layer::create();
    // The shop recognises an existing bar by this name, so the count stays at 1, and removing the
    // shop leaves a bar it did not add.
    own->setName("scorelayer");
    scene->addChild(own, 999);
    IntrusivePtr<ShopLayer2> second = open();
    EXPECT_EQ(made, 1);
    second->removeFromParent();
    EXPECT_EQ(scene->getChildByName("scorelayer"), own.get());
    // The lambda refers to the local counter, so it must not outlive this test in the static
    // factory.
    ShopLayer2::makeCurrencyBar = nullptr;
}

} // namespace
