// The daily special offer: its start from the saved time under a fixed clock, the rotation
// through the list, the tick, the shop tile and buying it.
#include "frontend/shop/SpecialOfferNode.h"

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "profile/UserData.h"
#include "cards/CardsController.h"
#include "frontend/shop/NumberFormat.h"
#include "frontend/shop/ShopLayer2.h"
#include "frontend/shop/ShowProductLayer.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

// Checks the offer node by itself and through a shop opened on a smart scene, with the saved start
// time and index in the profile as their common state. A test sets profile, configuration and
// store prices first, then creates the node through start(), which reads them, and opens the shop
// last. Time moves only with the harness steps, so exact countdown texts can be expected. Results
// are read from the node, from the profile keys and from the labels of the shop tile.
constexpr int64_t kNow = apptest::GameRun::kNoon;
constexpr int64_t kHour = 3600;

class ShopSpecialOfferTest : public shoptest::ShopScene {
protected:
    // The base comes first, since it pins the wall clock to kNow and builds the scene. The flag is
    // then in the profile before a test creates its node; the test for the locked offer clears it
    // again ahead of start().
    void SetUp() override {
        ShopScene::SetUp();
        // A new profile starts with the offer locked; the map unlocks it.
        UserData::shared().setBool("unlock_special_offer", true);
    }
    // Shop and offer are released before the base waits for the service threads. Left to the
    // destructor, they would go only after that wait.
    void TearDown() override {
        shop = nullptr;
        offer = nullptr;
        ShopScene::TearDown();
    }
    // A negative argument leaves its key untouched, so start() alone gives the first run of a
    // profile with no saved offer. The keys are written before the node is made because its
    // constructor already acts on them.
    void start(int64_t savedStart = -1, int index = -1) {
        if (savedStart >= 0) UserData::shared().setInt64("SPECIAL_OFFER_START_TIME", savedStart);
        if (index >= 0) UserData::shared().setInt("specialoffer_num", index);
        offer = makeIntrusive<SpecialOfferNode>();
    }
    // Returns void because ASSERT_TRUE returns from the function it stands in. The zero step runs
    // a frame without moving the clock, so a following step of one second lands on kNow + 1.
    void openShop() {
        shop = ShopLayer2::create(1, 1);
        ASSERT_TRUE(shop);
        scene->pushLayer(shop, true);
        harness.step(0);
    }
    IntrusivePtr<SpecialOfferNode> offer;
    IntrusivePtr<ShopLayer2> shop;
};

TEST_F(ShopSpecialOfferTest, AFirstStartSavesNowAndRunsTheFirstOfferForADay) {
    start();
    EXPECT_EQ(UserData::shared().getInt64("SPECIAL_OFFER_START_TIME"), kNow);
    EXPECT_EQ(UserData::shared().getValue("SPECIAL_OFFER_IS_AVAILABLE"), "yes");
    EXPECT_EQ(offer->getOffer().index, 0);
    EXPECT_TRUE(offer->isActive());
    EXPECT_EQ(offer->getTimeText(true), "24:00:00");
    EXPECT_EQ(offer->getOffer().getName(), "Gold bundle");
    EXPECT_EQ(SpecialOfferNode::current(), offer.get());
}

TEST_F(ShopSpecialOfferTest, StartedTwentyThreeHoursAgoTheShopCountsDownTheLastHour) {
    // 23 of 24 hours are gone, which leaves 3600 seconds; the one-second step makes it 3599, shown
    // as 00:59:59. The short form drops the seconds and does not round up to 01:00.
    start(kNow - 23 * kHour);
    openShop();
    harness.step(1.0f);
    EXPECT_EQ(text(shop.get(), "tab1/specialoffer/timer"), "00:59:59");
    EXPECT_EQ(offer->getTimeText(false), "00:59");
}

TEST_F(ShopSpecialOfferTest, AnOfferThatRanOutIsReplacedAtTheFirstTick) {
    // 25 hours exceed the day, yet creating the node only makes the offer inactive: index 0 stays
    // until time passes. The replacement takes the time of the frame it happens in, hence kNow + 1
    // and a full 24:00:00 instead of 23:59:59.
    start(kNow - 25 * kHour, 0);
    EXPECT_FALSE(offer->isActive());
    EXPECT_EQ(offer->getOffer().index, 0);
    openShop();
    Node* tile = getNodeByPath(shop.get(), "tab1/specialoffer");
    harness.step(1.0f);
    EXPECT_TRUE(offer->isActive());
    EXPECT_EQ(offer->getOffer().index, 1);
    EXPECT_EQ(UserData::shared().getInt("specialoffer_num"), 1);
    EXPECT_EQ(UserData::shared().getInt64("SPECIAL_OFFER_START_TIME"), kNow + 1);   // the frame's second
    EXPECT_EQ(offer->getTimeText(true), "24:00:00");
    ASSERT_TRUE(tile);
}

TEST_F(ShopSpecialOfferTest, WithTheSwitchOffARunOutOfferRestartsUnseen) {
    // Must be set before start(), because with the switch off the expired offer is replaced during
    // creation, without a tick. That is why the saved start is kNow here and not kNow + 1.
    Config::shared().set("useSpecialOffer", "no");
    start(kNow - 25 * kHour, 2);
    EXPECT_EQ(offer->getOffer().index, 0);   // after the last, the first
    EXPECT_EQ(UserData::shared().getInt64("SPECIAL_OFFER_START_TIME"), kNow);
    EXPECT_FALSE(offer->isActive());
}

TEST_F(ShopSpecialOfferTest, ASavedIndexPastTheListReadsAsTheLastOffer) {
    // 7 is clamped to the last index, 2 of 3 offers; a modulo would have given 1. The restart then
    // steps on from 2 and wraps to 0.
    start(kNow, 7);
    EXPECT_EQ(offer->getOffer().count, 3);
    EXPECT_EQ(offer->getOffer().index, 2);
    offer->restart(true);
    EXPECT_EQ(offer->getOffer().index, 0);
}

TEST_F(ShopSpecialOfferTest, ALockedOfferNeitherCountsNorShows) {
    UserData::shared().setBool("unlock_special_offer", false);
    start(kNow);
    EXPECT_FALSE(offer->isActive());
    openShop();
    // Three seconds pass and the countdown still holds the whole day, 86400: a locked offer loses
    // none of its time before unlock().
    harness.steps(3, 1.0f);
    EXPECT_EQ(offer->getSecondsLeft(), 86400);
    EXPECT_FALSE(getNodeByPath(shop.get(), "tab2/specialoffer")->isVisible());
    offer->unlock();
    EXPECT_TRUE(offer->isActive());
}

TEST_F(ShopSpecialOfferTest, TheTileShowsTheEntries) {
    start(kNow);
    openShop();
    harness.steps(2);
    Node* tile = getNodeByPath(shop.get(), "tab1/specialoffer");
    EXPECT_EQ(text(tile, "name"), "Gold bundle");
    EXPECT_EQ(text(tile, "cost"), "100");
    EXPECT_TRUE(getNodeByPath(tile, "crystal")->isVisible());
    EXPECT_EQ(text(tile, "desc1"), "tower_a_name");
    EXPECT_EQ(text(tile, "count1"), "3");
    // The third entry is text only: its description is filled in, while its count and background
    // stay hidden. The first two entries carry counts.
    EXPECT_EQ(text(tile, "desc3"), "500 gems");
    EXPECT_TRUE(getNodeByPath(tile, "count2")->isVisible());
    EXPECT_FALSE(getNodeByPath(tile, "count3")->isVisible());
    EXPECT_FALSE(getNodeByPath(tile, "back3")->isVisible());
    EXPECT_TRUE(getNodeByPath(tile, "back1")->isVisible());
}

TEST_F(ShopSpecialOfferTest, AStoreOfferShowsTheStorePriceAndNoGoldIcon) {
    // Only offer.one gets a price, so the text on the tile can have come from nowhere but the
    // store details of the offer at index 1.
    inapp::setDetailsProvider([](const std::string& id) {
        inapp::SkuDetails details;
        details.result = 0;
        details.productId = id;
        details.priceText = id == "offer.one" ? "$3.49" : "";
        return details;
    });
    start(kNow, 1);
    EXPECT_EQ(offer->getOffer().getCost(), "$3.49");
    openShop();
    harness.steps(2);
    Node* tile = getNodeByPath(shop.get(), "tab1/specialoffer");
    EXPECT_EQ(text(tile, "cost"), "$3.49");
    EXPECT_FALSE(getNodeByPath(tile, "crystal")->isVisible());
}

// A format is accepted with exactly one %d; %% is allowed beside it and prints a single percent
// sign. A different conversion, a second number, no number or a lone % gives an empty string,
// never a partly filled text.
TEST_F(ShopSpecialOfferTest, NumberFormatsFromDataTakeExactlyOneNumber) {
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"%d gems", "500 gems"}, {"100%% and %d", "100% and 500"}, {"%s gems %d", ""},
        {"no number", ""},       {"%d and %d", ""},                {"%", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formatWithNumber(c.format, 500), c.text) << c.format;
    // 80 letters and one digit would make 81 characters; the result is cut to 63.
    EXPECT_EQ(formatWithNumber(std::string(80, 'x') + "%d", 1).size(), 63u);
    start(kNow, 2);
    // The entries remain in the list even though their text is empty, so at() still finds both.
    EXPECT_EQ(offer->getOffer().entries.at(0).text, "");
    EXPECT_EQ(offer->getOffer().entries.at(1).text, "");
}

TEST_F(ShopSpecialOfferTest, TheShopsCallbacksLeaveWithIt) {
    start(kNow - 25 * kHour);
    openShop();
    // Leaving the scene and dropping the test's own reference are both needed before the shop can
    // go; the zero step gives the scene a frame to finish the removal.
    shop->removeFromParent();
    shop = nullptr;
    harness.step(0);
    // The restart tells availability: it must not reach the shop that is gone.
    offer->restart(true);
    SpecialOfferNode::tick(1.0f);
    EXPECT_TRUE(offer->isActive());
}

TEST_F(ShopSpecialOfferTest, AGoldOfferPaysItsCostAddsItsGoldAndShowsItsCards) {
    start(kNow);
    openShop();
    ScoreCounter::shared().setScore(kScoreGold, 99);
    // With 99 gold against a cost of 100 nothing happens. A purchase let through would leave 499:
    // 99 - 100 + 500.
    shop->getCallbackByDescription("specialoffer:x")(nullptr);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 99);
    ScoreCounter::shared().setScore(kScoreGold, 100);
    // Read before buying, so the check is on the three cards added and not on what the profile
    // held. The gold works out as 100 - 100 + 500 = 500.
    int towers = CardsController::shared().getCard("tower_a")->levels[1];
    shop->getCallbackByDescription("specialoffer:")(nullptr);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 500);
    EXPECT_EQ(CardsController::shared().getCard("tower_a")->levels[1], towers + 3);
    // The product display is pushed on top of the shop, which makes it the scene's last child. It
    // opens two cards: the gold entry is paid out without one.
    auto* display = dynamic_cast<ShowProductLayer*>(scene->getChildren().back());
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->getOpening());
    EXPECT_EQ(display->getOpening()->getCards().size(), 2u);
}

TEST_F(ShopSpecialOfferTest, AStoreOfferIsGrantedByTheStoreEvenWithTheShopClosed) {
    start(kNow, 1);
    ScoreCounter::shared().setScore(kScoreGold, 0);
    int towers = CardsController::shared().getCard("tower_b")->levels[1];
    inapp::PurchaseResult result;
    result.result = inapp::PurchaseResult::Ok;
    result.productId = "offer.one";
    // A static call, so the grant needs no shop layer; openShop() is left out on purpose. Gold
    // stays at 0 because the store has already taken the payment.
    ShopLayer2::purchaseResultSafeThread(result);
    EXPECT_EQ(CardsController::shared().getCard("tower_b")->levels[1], towers + 2);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
}

} // namespace
