// What shop tiles do: store purchases handed from the store's worker to the main thread and
// granted by product family, bonus items, gifts, reward videos and card packs.
#include "frontend/shop/ShopLayer2.h"

#include <gtest/gtest.h>

#include <thread>

#include "profile/AdsPlugin.h"
#include "profile/ScoreByTime.h"
#include "profile/UserData.h"
#include "base/Application.h"
#include "cards/CardsController.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Language.h"
#include "frontend/shop/ProductDescriptionLayer.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/ShowProductLayer.h"
#include "frontend/shop/SpecialOfferNode.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

// Follows a purchase from the tile's callback to the profile. A store purchase is answered on a
// service thread, handed over by the main loop and only then granted, so tests call settle()
// before they look at the result; tests of the grant alone call purchaseResultSafeThread directly
// and need no frames. Two static observers record what the shop reports, a list of purchases and a
// count of failures. Purchases for gold, gifts and videos are checked through the score counters,
// and card packs take their cards from the description layer that is open when the purchase is
// asked for.
class ShopPurchaseTest : public shoptest::ShopScene {
protected:
    void SetUp() override {
        ShopScene::SetUp();
        // Gold starts from zero, so the amounts expected in the tests are the grants themselves.
        ScoreCounter::shared().setScore(kScoreGold, 0, true);
        ShopLayer2::observerOnPurchase.add(1, [this](int type, int amount) { purchases.emplace_back(type, amount); });
        ShopLayer2::observerOnFailed.add(1, [this] { ++failures; });
    }
    // The observers are static and their lambdas hold this fixture, so they must be removed before
    // it is destroyed, or a later purchase would write into a dead object.
    void TearDown() override {
        ShopLayer2::observerOnPurchase.remove(1);
        ShopLayer2::observerOnFailed.remove(1);
        ShopScene::TearDown();
    }
    IntrusivePtr<ShopLayer2> open() {
        IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, 1);
        if (shop) scene->pushLayer(shop, true);
        harness.step();
        return shop;
    }
    // Lets the store's worker answer, then the frames that hand the answer over.
    void settle() {
        // The order matters: frames run before the worker has answered would find nothing to hand
        // over.
        apptest::waitForServiceThreads();
        harness.steps(3);
    }
    static inapp::PurchaseResult result(int code, const std::string& id) {
        inapp::PurchaseResult r;
        r.result = code;
        r.productId = id;
        return r;
    }
    // Pairs of type and amount as the shop reports them: 600 gold arrives as {1, 600}, a card pack
    // as {-1, 0}.
    std::vector<std::pair<int, int>> purchases;
    int failures = 0;
};

TEST_F(ShopPurchaseTest, AStorePurchaseIsAnsweredOnTheWorkerAndGrantedOnTheMainThread) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    // The tile is called gold3, while the store and the catalogue know the product as gold.three;
    // the callback takes the tile's name.
    shop->getCallbackByDescription("purchase:gold3")(nullptr);
    apptest::waitForServiceThreads();
    // Nothing is granted on the worker: the hand-over waits for the main loop.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    harness.steps(3);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 600);
    EXPECT_EQ(purchases, (std::vector<std::pair<int, int>>{{1, 600}}));
    EXPECT_TRUE(UserData::shared().getBool("was_purchase"));
    // The hand-over task must be gone once it has delivered, or it would keep running each frame
    // for nothing.
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled(ShopLayer2::kPurchaseKey, shop.get()));
}

TEST_F(ShopPurchaseTest, APurchaseWhoseResultArrivesWithTheShopClosedIsStillGranted) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    shop->purchase("gold1");
    shop->removeFromParent();
    // Drops the test's own reference after the scene's, so the shop is really gone before the
    // answer is handed over. The grant therefore cannot depend on a live shop.
    shop = nullptr;
    harness.step();
    ASSERT_EQ(ShopLayer2::current(), nullptr);
    settle();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 40);
    EXPECT_EQ(purchases, (std::vector<std::pair<int, int>>{{1, 40}}));
}

TEST_F(ShopPurchaseTest, ProductFamiliesStopAtTheFirstEmptyKey) {
    EXPECT_TRUE(ShopLayer2::isProductOfFamily("gold.three", "inappgold"));
    EXPECT_TRUE(ShopLayer2::isProductOfFamily("gold.one", "inappgold"));
    EXPECT_FALSE(ShopLayer2::isProductOfFamily("gold.five", "inappgold"));   // behind the empty "inappgold4"
    EXPECT_FALSE(ShopLayer2::isProductOfFamily("pack.one", "inappgold"));
    EXPECT_TRUE(ShopLayer2::isProductOfFamily("pack.one", "inappcardpack"));
    // An empty id must not match the empty key that ends the list, or a missing id would belong to
    // every family.
    EXPECT_FALSE(ShopLayer2::isProductOfFamily("", "inappnothing"));
}

TEST_F(ShopPurchaseTest, ResultCodesGrantOrFail) {
    IntrusivePtr<ShopLayer2> shop = open();
    struct Case {
        int code;
        const char* id;
        int gold;
        int failed;
        bool told;
    } cases[] = {
        {inapp::PurchaseResult::Ok, "gold.two", 250, 0, true},
        {inapp::PurchaseResult::Restored, "gold.two", 250, 0, true},
        {inapp::PurchaseResult::Canceled, "gold.two", 0, 1, false},
        {inapp::PurchaseResult::Failed, "gold.two", 0, 1, false},
        {inapp::PurchaseResult::Ok, "gold.five", 0, 0, false},   // no family
        {7, "gold.two", 0, 1, false},
    };
    // Results are passed in directly on this thread, so each case can be checked at once. Restored
    // grants just like Ok, and an unknown code such as 7 counts as a failure. An Ok for a product
    // of no family grants nothing and reports no failure either.
    for (const Case& c : cases) {
        // Gold, records and the profile flag are reset for each case, since what an earlier grant
        // left would otherwise pass for this one's.
        ScoreCounter::shared().setScore(kScoreGold, 0);
        purchases.clear();
        failures = 0;
        UserData::shared().setBool("was_purchase", false);
        ShopLayer2::purchaseResultSafeThread(result(c.code, c.id));
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), c.gold) << c.code << " " << c.id;
        EXPECT_EQ(failures, c.failed) << c.code;
        EXPECT_EQ(!purchases.empty(), c.told) << c.code << " " << c.id;
        EXPECT_EQ(UserData::shared().getBool("was_purchase"), c.told) << c.code;
    }
}

TEST_F(ShopPurchaseTest, BonusItemsCostGold) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    shop->showTab(3);
    // One gold below the bomb's price of 50. The shop must refuse without adding the item, and
    // turn from tab 3 to tab 1.
    ScoreCounter::shared().setScore(kScoreGold, 49);
    shop->buyBonusItem("bomb");
    EXPECT_EQ(UserData::shared().getBonusItem(1), 0);
    EXPECT_EQ(text(shop.get(), "shown"), "1");   // no dialog without the property: tab 1 at once

    // Exactly the price is enough: the purchase leaves 0 gold and one bomb, and the open tile's
    // count is refreshed from "x0" to "x1".
    ScoreCounter::shared().setScore(kScoreGold, 50);
    shop->buyBonusItem("bomb");
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    EXPECT_EQ(UserData::shared().getBonusItem(1), 1);
    EXPECT_EQ(text(shop.get(), "tab1/bomb/count"), "x1");
    EXPECT_EQ(text(shop.get(), "bought"), "bomb");

    shop->buyBonusItem("nothing");   // no such item: nothing at all
    EXPECT_EQ(UserData::shared().getBonusItem(1), 1);
}

TEST_F(ShopPurchaseTest, WithTheDialogOnAShortageOffersGold) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    // With the dialog on, the same shortage leaves the shop on tab 3 and puts a separate
    // "shop_gold" layer into the scene.
    shop->setProperty("useDialog", "yes");
    shop->showTab(3);
    ScoreCounter::shared().setScore(kScoreGold, 49);
    shop->buyBonusItem("bomb");
    EXPECT_EQ(text(shop.get(), "shown"), "3");
    EXPECT_TRUE(scene->getChildByName("shop_gold"));
}

TEST_F(ShopPurchaseTest, GiftsPayTheirCatalogueValueAndCloseTheShop) {
    UserData::shared().setString("shopgift", "gift_fuel");
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    // The fuel held at the start is not fixed by the setup, so the gift's 5 is checked as a
    // difference.
    int fuel = ScoreCounter::shared().getScore(kScoreFuel);
    shop->getCallbackByDescription("gift:gift_fuel")(nullptr);
    harness.steps(2);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), fuel + 5);
    EXPECT_EQ(UserData::shared().getString("shopgift"), "");
    EXPECT_EQ(xmlLoader::macroses()["gift_fuel_actived"], "no");
    // The gift closes the shop, which has no parent any more; the local pointer keeps it alive for
    // this check.
    EXPECT_EQ(shop->getParent(), nullptr);
}

TEST_F(ShopPurchaseTest, RewardVideosPayOnceAndNeverAfterTheShopIsGone) {
    // The reward video needs a network that can play it, so one is registered before the shop
    // asks.
    AdsPlugin::shared().addNetwork(kAdsRewardVideo, kAdsVungle);
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    shop->getCallbackByDescription("video:gold")(nullptr);
    harness.steps(2, 1.0f);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10);   // value 0 pays 10

    // The handler went with its answer: a video played elsewhere pays nothing here.
    AdsPlugin::shared().showRewardVideo();
    harness.steps(2, 1.0f);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10);

    // A video still running when the shop goes pays nothing and touches nothing.
    shop->getCallbackByDescription("video:gold")(nullptr);
    // No frame has run since the video was asked for, so its answer is still to come when the shop
    // is removed and its last reference dropped.
    shop->removeFromParent();
    shop = nullptr;
    harness.steps(3, 1.0f);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10);
}

TEST_F(ShopPurchaseTest, FuelVideosStopAtTheTank) {
    int max = ScoreByTime::shared().getMaxFuel();
    // The free fuel is worth 4. From 0 it pays in full; from max - 2 it would reach max + 2 and is
    // cut to max. A tank at max stays there, and one already above, at max + 3, keeps its surplus
    // and is not cut down.
    struct Case {
        int held;
        int expected;
    } cases[] = {{0, 4}, {max - 2, max}, {max, max}, {max + 3, max + 3}};
    for (const Case& c : cases) {
        ScoreCounter::shared().setScore(kScoreFuel, c.held);
        platform::app::clearMessageBoxes();
        // Passing no shop is allowed: the reward is paid and the message shown without one.
        ShopLayer2::onRewardVideo(true, kScoreFuel, nullptr);
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), c.expected) << c.held;
        // A full tank says so, when the language has the text.
        bool full = c.expected == c.held;
        // A lookup that gives an empty text or just the key counts as no text, and then no message
        // box is expected even for a full tank.
        bool told = !Language::shared().string("fuel_not_incremented").empty() &&
                    Language::shared().string("fuel_not_incremented") != "fuel_not_incremented";
        EXPECT_EQ(platform::app::messageBoxes().size(), full && told ? 1u : 0u) << c.held;
    }
    ShopLayer2::onRewardVideo(false, kScoreGold, nullptr);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
}

// The cards of a pack bought for gold and the gold it cost reach the save file in one write: at
// the moment the gold is taken, the file still holds the profile from before the purchase, not
// the cards without their price.
TEST_F(ShopPurchaseTest, ACardPacksCardsAndItsPriceReachTheSaveFileTogether) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    ScoreCounter::shared().setScore(kScoreGold, 150);
    // Writes the 150 gold to the file first, so that "before" is the complete profile just ahead
    // of the purchase.
    UserData::shared().save();
    const std::string before = folder.read("xmlfile_pugi.xml");
    ASSERT_FALSE(before.empty());
    // The description must be open, because the purchase takes its drawn cards from there.
    shop->openDescription("cardpack1");
    harness.step();
    std::string atPayment;
    // The observer runs while the gold is being taken and reads the file at that very moment. Only
    // the first reading is kept, so a later change of gold cannot replace it.
    ScoreCounter::shared().getObserver(kScoreGold).add(987654, [&](int) {
        if (atPayment.empty()) atPayment = folder.read("xmlfile_pugi.xml");
    });
    shop->buyCardPack("cardpack_gems");
    // The lambda refers to local variables and has to be removed before they go out of scope.
    ScoreCounter::shared().getObserver(kScoreGold).remove(987654);
    ASSERT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    EXPECT_EQ(atPayment, before);
    EXPECT_NE(folder.read("xmlfile_pugi.xml"), before) << "the purchase is saved once it is whole";
}

TEST_F(ShopPurchaseTest, ACardPackForGoldGrantsTheDrawnCardsAndPaysItsPrice) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    shop->openDescription("cardpack1");
    harness.step();
    auto* description = dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer"));
    ASSERT_TRUE(description);
    std::vector<PackCard> cards = description->getCards();
    ASSERT_FALSE(cards.empty());

    // One gold short of the price of 150: nothing is paid, yet the description closes, so it has
    // to be opened again below.
    ScoreCounter::shared().setScore(kScoreGold, 149);
    shop->buyCardPack("cardpack_gems");
    EXPECT_EQ(scene->getChildByName("product_description_layer"), nullptr);   // closed all the same
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 149);

    shop->openDescription("cardpack1");
    // The new description has drawn its own cards, so the list read from the first one no longer
    // applies.
    cards = dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer"))->getCards();
    std::map<std::string, int> before;
    for (const PackCard& card : cards) before[card.name] = CardsController::shared().getCard(card.name)->levels[card.level];
    ScoreCounter::shared().setScore(kScoreGold, 150);
    shop->buyCardPack("cardpack_gems");
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
    std::map<std::string, int> expected = before;
    for (const PackCard& card : cards)
        if (card.count > 0) expected[card.name] += card.count;
    for (const PackCard& card : cards)
        EXPECT_EQ(CardsController::shared().getCard(card.name)->levels[card.level], expected[card.name]) << card.name;
    bool shown = false;
    // The purchase ends with a layer showing the cards; it is looked for by type among the scene's
    // children.
    for (Node* child : scene->getChildren()) shown = shown || dynamic_cast<ShowProductLayer*>(child);
    EXPECT_TRUE(shown);
}

TEST_F(ShopPurchaseTest, AStoreCardPackIsPaidByTheStoreOnly) {
    IntrusivePtr<ShopLayer2> shop = open();
    ASSERT_TRUE(shop);
    shop->openDescription("cardpack1");
    ASSERT_TRUE(scene->getChildByName("product_description_layer"));
    ScoreCounter::shared().setScore(kScoreGold, 500);
    // A plain number as price is what a payment in gold could use. If the store purchase took it
    // as well, 400 gold would be left instead of 500.
    ShopLayer2::Dispatcher::shared().get("pack.one").price = "100";
    ShopLayer2::purchaseResultSafeThread(result(inapp::PurchaseResult::Ok, "pack.one"));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 500);
    EXPECT_EQ(scene->getChildByName("product_description_layer"), nullptr);
    EXPECT_EQ(purchases, (std::vector<std::pair<int, int>>{{-1, 0}}));
}

// A store purchase grants what the player was shown when asking, once, however the screens
// change before the store answers.
class StorePurchaseGrantTest : public ShopPurchaseTest {
protected:
    // Counts the copies held at the card's own level, whereas the overload by name looks at level
    // 1 only.
    static int held(const PackCard& card) { return CardsController::shared().getCard(card.name)->levels[card.level]; }
    static int held(const std::string& name) { return CardsController::shared().getCard(name)->levels[1]; }
    bool packShown() const {
        for (Node* child : scene->getChildren())
            if (dynamic_cast<ShowProductLayer*>(child)) return true;
        return false;
    }
    // Takes the pointer by reference so that clearing it drops the caller's hold as well. The
    // assertion at the end leaves only this helper, and the calling test goes on.
    void closeShop(IntrusivePtr<ShopLayer2>& shop) {
        if (Node* description = scene->getChildByName("product_description_layer")) description->removeFromParent();
        shop->removeFromParent();
        shop = nullptr;
        harness.step();
        ASSERT_EQ(ShopLayer2::current(), nullptr);
    }
};

TEST_F(StorePurchaseGrantTest, AStoreCardPackGrantsTheCardsItsDescriptionShowed) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "shop closed before the answer" : "shop open");
        purchases.clear();
        IntrusivePtr<ShopLayer2> shop = open();
        ASSERT_TRUE(shop);
        shop->openDescription("cardpack1");
        auto* description = dynamic_cast<ProductDescriptionLayer*>(scene->getChildByName("product_description_layer"));
        ASSERT_TRUE(description);
        std::vector<PackCard> cards = description->getCards();
        ASSERT_FALSE(cards.empty());
        // Keyed by name and level, since one pack can hold the same card twice. The first loop
        // stores all the starting counts before the second adds to them: with 4 held and entries
        // of 2 and 3 copies the result is 9. In a single loop the second entry would reset the
        // first one's sum.
        std::map<std::pair<std::string, int>, int> expected;
        for (const PackCard& card : cards) expected[{card.name, card.level}] = held(card);
        for (const PackCard& card : cards) expected[{card.name, card.level}] += card.count;

        // The cards belong to the purchase from this call on; closing the description and the shop
        // afterwards must not change or lose them.
        shop->getCallbackByDescription("purchase:cardpack1")(nullptr);   // the description's buy button
        if (closed) closeShop(shop);
        settle();

        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // macro arguments.
        for (const PackCard& card : cards) EXPECT_EQ(held(card), (expected[{card.name, card.level}])) << card.name;
        EXPECT_EQ(purchases, (std::vector<std::pair<int, int>>{{-1, 0}}));
        EXPECT_TRUE(packShown());
        EXPECT_EQ(scene->getChildByName("product_description_layer"), nullptr);
        // Granted once: another frame adds nothing.
        harness.steps(3);
        for (const PackCard& card : cards) EXPECT_EQ(held(card), (expected[{card.name, card.level}])) << card.name;
        // Clears what this pass left, so that the next one cannot find an old product layer and
        // take it for its own.
        if (shop) shop->removeFromParent();
        while (scene->getChildren().size() > 1) scene->getChildren().back()->removeFromParent();
    }
}

TEST_F(StorePurchaseGrantTest, AStoreOfferGrantsTheOfferAskedForAfterTheOffersRotated) {
    UserData::shared().setBool("unlock_special_offer", true);
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "shop closed before the answer" : "shop open");
        // The start time and number are stored before the node is created, so that it comes up
        // with the store offer, as the assertion checks.
        UserData::shared().setInt64("SPECIAL_OFFER_START_TIME", apptest::GameRun::kNoon);
        UserData::shared().setInt("specialoffer_num", 1);   // the store offer: two "tower_b"
        IntrusivePtr<SpecialOfferNode> offer = makeIntrusive<SpecialOfferNode>();
        ASSERT_TRUE(offer->getOffer().inapp);
        IntrusivePtr<ShopLayer2> shop = open();
        ASSERT_TRUE(shop);
        // The next offer takes one gold and pays seven, so granting the wrong one would leave
        // something other than 100, for instance 106.
        ScoreCounter::shared().setScore(kScoreGold, 100);
        // Read anew in each pass, as the first pass has already added its two towers.
        int towers = held("tower_b");

        shop->getCallbackByDescription("specialoffer:")(nullptr);
        if (closed) closeShop(shop);
        // Rotates between the request and its answer: the grant must come from the offer
        // remembered at the request, not from the current one.
        offer->restart(true);   // the next offer sells for one gold and pays seven
        ASSERT_FALSE(offer->getOffer().inapp);
        settle();

        EXPECT_EQ(held("tower_b"), towers + 2);
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100);
        EXPECT_TRUE(packShown());
        // More frames must not grant the offer a second time.
        harness.steps(3);
        EXPECT_EQ(held("tower_b"), towers + 2);
        if (shop) shop->removeFromParent();
        while (scene->getChildren().size() > 1) scene->getChildren().back()->removeFromParent();
        offer = nullptr;
    }
}

} // namespace
