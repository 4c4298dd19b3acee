// The map's ribbons: when each kind shows, their order, the hold that opens a description, the
// finished upgrade appearing while the map is shown, and the special offer's ribbon timer.
#include "frontend/NotificationsLayer.h"

#include <gtest/gtest.h>

#include "profile/UserData.h"
#include "cards/CardsController.h"
#include "cards/NewCardsCollection.h"
#include "framework/factory/Factory.h"
#include "frontend/MapBadges.h"
#include "frontend/shop/ShopLayer2Dispatcher.h"
#include "frontend/shop/SpecialOfferLayer.h"
#include "frontend/shop/SpecialOfferNode.h"
#include "ShopTestUtil.h"

using namespace cocos2d;

namespace {

// The ribbons are tested on a plain layer that takes the map's place and counts how often its
// badges are refreshed. Each test sets up cards, gold, new-card lists or the offer, puts the layer
// into the scene and reads the kinds of the ribbons in order. Ribbons are brought up to date when
// the layer enters, so a changed state normally needs another enter(). A finishing upgrade and an
// unlocked offer are the exceptions and must show while the layer stays in place.
class BadgeMap : public LayerExt, public MapBadges {
public:
    void updateBadges() override { ++badgeUpdates; }
    int badgeUpdates = 0;
};

class NotificationsTest : public shoptest::ShopScene {
protected:
    void SetUp() override {
        ShopScene::SetUp();
        UserData::shared().setBool("unlock_special_offer", true);
        ShopLayer2::Dispatcher::shared().get("cardpack1").price = "150";
        // No gold means that the card pack, priced at 150 above, adds no ribbon of its own to the
        // lists the other tests compare.
        ScoreCounter::shared().setScore(kScoreGold, 0);
        map = make<BadgeMap>();
        map->setName("maplayer");
        notifications = Factory::shared().build<NotificationsLayer>("notificationslayer");
        ASSERT_TRUE(notifications);
        notifications->setName("notifications");
        map->addChild(notifications);
    }
    void TearDown() override {
        if (map->getParent()) map->removeFromParent();
        offer = nullptr;
        ShopScene::TearDown();
    }
    // Taking the map out first makes every call a fresh entry, even when it is already shown. The
    // pointer held by the test keeps the map alive in between, and the step of zero runs a frame
    // without letting time pass.
    void enter() {
        if (map->getParent()) map->removeFromParent();
        scene->addChild(map);
        harness.step(0);
    }
    // In these tests 0 is an available upgrade, 1 a finished one, 2 new cards, 3 new hangar cards,
    // 4 an affordable card pack and 5 the special offer.
    std::vector<int> kinds() const {
        std::vector<int> order;
        for (const IntrusivePtr<Node>& item : notifications->getItems())
            order.push_back(dynamic_cast<NotificationNode*>(item.get())->getKind());
        return order;
    }
    IntrusivePtr<BadgeMap> map;
    IntrusivePtr<NotificationsLayer> notifications;
    IntrusivePtr<SpecialOfferNode> offer;
};

TEST_F(NotificationsTest, UpgradeAvailableNeedsTwoCopiesOfALevelBelowNine) {
    CardData* card = CardsController::shared().getCard("tower_a");
    struct Case {
        // Maps a level to the number of copies held. Single copies of levels 1, 2 and 3 do not add
        // up, three copies of level 1 are enough, and two of level 9 are not because it goes no
        // higher.
        std::map<int, int> levels;
        bool shown;
    } cases[] = {
        {{{8, 2}}, true}, {{{9, 2}}, false}, {{{1, 1}, {2, 1}, {3, 1}}, false}, {{{1, 3}}, true},
    };
    for (const Case& c : cases) {
        card->levels = c.levels;
        EXPECT_EQ(isCardUpgradeAvailable(), c.shown) << c.levels.begin()->first;
    }
    card->levels = {{8, 2}};
    enter();
    EXPECT_EQ(kinds(), std::vector<int>{0});
    // Once the upgrade is running, the pair that made it possible no longer counts as available,
    // so the ribbon is gone on the next entry.
    CardsController::shared().startUpgrade("tower_a", 8, 600);
    enter();
    EXPECT_EQ(kinds(), std::vector<int>{});
}

TEST_F(NotificationsTest, ACardPackRibbonWhenTheGoldPaysItsPrice) {
    // One coin short and then the exact price, so the comparison has to include equality.
    ScoreCounter::shared().setScore(kScoreGold, 149);
    EXPECT_FALSE(isCardPackPurchaseAvailable());
    ScoreCounter::shared().setScore(kScoreGold, 150);
    EXPECT_TRUE(isCardPackPurchaseAvailable());
    enter();
    EXPECT_EQ(kinds(), std::vector<int>{4});
}

TEST_F(NotificationsTest, RibbonsKeepTheirPlaceAndNewOnesGoLast) {
    offer = makeIntrusive<SpecialOfferNode>();
    NewCardsCollection::shared().newCards.insert("tower_a");
    enter();
    EXPECT_EQ(kinds(), (std::vector<int>{2, 5}));
    NewCardsCollection::shared().newCards.clear();
    NewCardsCollection::shared().newHangarCards.insert("part");
    enter();
    // Ribbon 2 leaves, 5 keeps its place and 3 joins behind it. Sorting by kind would give 3
    // before 5.
    EXPECT_EQ(kinds(), (std::vector<int>{5, 3}));
    // Adding a kind that is already shown neither doubles it nor moves it to the end.
    notifications->addRibbon(5);
    EXPECT_EQ(kinds(), (std::vector<int>{5, 3}));
    notifications->removeRibbon(1);   // absent: nothing
    EXPECT_EQ(kinds(), (std::vector<int>{5, 3}));
}

TEST_F(NotificationsTest, HoldingOpensTheDescriptionAndReleasingClosesIt) {
    NewCardsCollection::shared().newCards.insert("tower_a");
    enter();
    NotificationNode* ribbon = notifications->getRibbon(2);
    ASSERT_TRUE(ribbon);
    znMenuItem* button = ribbon->getButton();
    ASSERT_TRUE(button);
    button->observerSelected.pushevent();
    // 0.6 seconds of holding is enough to open the description, while the 0.2 seconds further down
    // is not.
    harness.steps(6, 0.1f);
    EXPECT_TRUE(ribbon->isDescriptionOpen());
    EXPECT_EQ(text(ribbon, "state"), "open");
    EXPECT_FALSE(button->isEnabled());
    button->observerUnselected.pushevent();
    EXPECT_EQ(text(ribbon, "state"), "closed");
    // The button stays disabled for a short while after the release, still at 0.06 seconds and no
    // longer at 0.30, so letting go of a hold is kept apart from a tap.
    EXPECT_FALSE(button->isEnabled());
    harness.step(0.06f);
    EXPECT_FALSE(button->isEnabled());
    harness.steps(4, 0.06f);
    EXPECT_TRUE(button->isEnabled());

    // A short tap stays a tap.
    button->observerSelected.pushevent();
    harness.steps(2, 0.1f);
    button->observerUnselected.pushevent();
    EXPECT_FALSE(ribbon->isDescriptionOpen());
    ribbon->getCallbackByDescription("open_ribbon")(nullptr);
    EXPECT_EQ(text(ribbon, "state"), "tapped");
    // An unknown description gives an empty callback, which can be tested but not called.
    EXPECT_FALSE(ribbon->getCallbackByDescription("other"));
}

TEST_F(NotificationsTest, AnUpgradeFinishingOnTheMapShowsItsRibbonAndRefreshesBadgesOnce) {
    CardsController::shared().getCard("tower_a")->levels = {{1, 2}};
    CardsController::shared().startUpgrade("tower_a", 1, 2);
    enter();
    EXPECT_EQ(kinds(), std::vector<int>{});
    // The upgrade takes two seconds and the map is not entered again, so the ribbon has to come
    // from the map's own updates.
    harness.steps(3, 1.0f);
    EXPECT_EQ(kinds(), std::vector<int>{1});
    // Three more seconds show that the finished upgrade is reported once and not again on every
    // update.
    harness.steps(3, 1.0f);
    EXPECT_EQ(map->badgeUpdates, 1);
}

TEST_F(NotificationsTest, TheMapsOfferLayerWritesTheRibbonTimer) {
    // The offer began 23 hours ago, which leaves one hour of its 24. After the step of one second
    // 59 minutes and 59 seconds remain, shown in hours and minutes as 00:59.
    UserData::shared().setInt64("SPECIAL_OFFER_START_TIME", apptest::GameRun::kNoon - 23 * 3600);
    offer = makeIntrusive<SpecialOfferNode>();
    enter();
    map->addChild(SpecialOfferLayer::create());
    harness.step(1.0f);
    ASSERT_TRUE(notifications->getSpecialOfferRibbon());
    EXPECT_EQ(text(notifications->getSpecialOfferRibbon(), "menu/timer"), "00:59");
}

TEST_F(NotificationsTest, UnlockingTheOfferOnTheMapAddsItsRibbon) {
    UserData::shared().setBool("unlock_special_offer", false);
    offer = makeIntrusive<SpecialOfferNode>();
    scene->addChild(map);
    harness.step(0);
    Director::getInstance()->replaceScene(scene);
    EXPECT_EQ(notifications->getSpecialOfferRibbon(), nullptr);
    // No enter() follows, so unlocking has to add the ribbon to the shown map by itself.
    offer->unlock();
    EXPECT_TRUE(notifications->getSpecialOfferRibbon());
}

} // namespace
