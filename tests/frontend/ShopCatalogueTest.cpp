// The shop catalogue: keys of in-app and other products, saved amounts, store details and the
// two lookups.
#include "frontend/shop/ShopLayer2Dispatcher.h"

#include <gtest/gtest.h>

#include "profile/UserData.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

using Catalogue = shoptest::ShopScene;

TEST_F(Catalogue, InAppProductsAreKeyedByTheirStoreIdOthersByName) {
    const auto& products = ShopLayer2::Dispatcher::shared().products();
    struct Case {
        const char* key;
        bool inapp;
        int value;
        const char* price;
    } cases[] = {
        {"gold.one", true, 40, "$0.99"},       // "inapp" absent
        {"gold.two", true, 250, "$4.99"},      // "inapp" yes
        {"gift_gold", false, 25, ""},          // "inapp" no
        {"gift_fuel", false, 5, ""},           // "inapp" false
        {"free_fuel", false, 4, ""},           // "inapp" N
        {"cardpack_gems", false, 0, "150 gold"},
        {"", true, 3, "1"},                    // no configuration key: the empty key
    };
    for (const Case& c : cases) {
        auto it = products.find(c.key);
        ASSERT_NE(it, products.end()) << c.key;
        EXPECT_EQ(it->second.inapp, c.inapp) << c.key;
        EXPECT_EQ(it->second.value, c.value) << c.key;
        EXPECT_EQ(it->second.price, c.price) << c.key;
        EXPECT_EQ(it->second.description, "") << c.key;
    }
    EXPECT_EQ(products.count("gold1"), 0u);
    EXPECT_EQ(products.count("nokey"), 0u);
}

TEST_F(Catalogue, LaterElementsOfOneKeyOverwriteAndLookupsDiffer) {
    ShopLayer2::Dispatcher catalogue;
    pugi::xml_document doc;
    doc.load_string("<p><a name='x' inapp='no' value='1' price='a'/><b name='x' inapp='no' value='2'/></p>");
    catalogue.readProducts(doc.first_child());
    ASSERT_EQ(catalogue.products().size(), 1u);
    EXPECT_EQ(catalogue.products().at("x").value, 2);
    EXPECT_EQ(catalogue.products().at("x").price, "");
    EXPECT_EQ(catalogue.find("missing"), nullptr);
    EXPECT_EQ(catalogue.products().size(), 1u);
    ShopLayer2::Dispatcher::Product& added = catalogue.get("missing");
    EXPECT_EQ(added.value, 0);
    EXPECT_FALSE(added.inapp);
    EXPECT_EQ(catalogue.products().size(), 2u);
}

TEST_F(Catalogue, StoreDetailsOverwriteAndTheirDescriptionIsReadBackUnderTheSameKey) {
    ShopLayer2::Dispatcher& catalogue = ShopLayer2::Dispatcher::shared();
    inapp::SkuDetails details;
    details.result = 0;
    details.productId = "gold.three";
    details.description = "1300 Gems";
    details.priceText = "$15.99";
    catalogue.applyDetails(details);
    EXPECT_EQ(catalogue.find("gold.three")->value, 1300);
    EXPECT_EQ(catalogue.find("gold.three")->price, "$15.99");
    EXPECT_EQ(catalogue.find("gold.three")->description, "1300 Gems");

    // An empty description changes nothing but is still stored.
    details.productId = "gold.two";
    details.description = "";
    details.priceText = "$1";
    catalogue.applyDetails(details);
    EXPECT_EQ(catalogue.find("gold.two")->value, 250);
    EXPECT_EQ(catalogue.find("gold.two")->price, "$4.99");

    // A record that is not valid details changes nothing at all.
    details.productId = "gold.five";
    details.description = "7 Gems";
    details.result = 1;
    catalogue.applyDetails(details);
    EXPECT_EQ(catalogue.find("gold.five")->value, 9000);
    EXPECT_EQ(UserData::shared().getString("purchased_valuegold.five"), "");

    // The next load reads what the details stored, under the same key.
    EXPECT_EQ(UserData::shared().getString("purchased_valuegold.three"), "1300 Gems");
    ShopLayer2::Dispatcher reloaded;
    reloaded.onCreate();
    EXPECT_EQ(reloaded.find("gold.three")->value, 1300);
    EXPECT_EQ(reloaded.find("gold.two")->value, 250);   // empty saved text: the file's value
}

TEST_F(Catalogue, ASavedAmountOverridesTheFileForNonStoreProductsByName) {
    UserData::shared().setString("purchased_valuegift_gold", "250");
    ShopLayer2::Dispatcher reloaded;
    reloaded.onCreate();
    EXPECT_EQ(reloaded.find("gift_gold")->value, 250);
}

} // namespace
