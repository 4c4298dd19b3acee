// What the world map holds of the card and shop screens: the "new" marks of its buttons, the
// ribbons, the special offer it keeps running, the daily reward panel, and the callbacks that
// open the card upgrader, the shop and reward videos.
#include "FrontendTestUtil.h"

#include <set>

#include "2d/Label.h"
#include "base/EventKeyboardCodes.h"
#include "base/PlatformLog.h"
#include "cards/CardsController.h"
#include "cardscreens/CardUpgrader.h"
#include "cardscreens/DailyRewardNotificationLayer.h"
#include "framework/loader/NodePath.h"
#include "framework/services/ImageManager.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/ScoreLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "frontend/shop/SpecialOfferNode.h"
#include "profile/AdsPlugin.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

// Enters the world map over a seeded profile and checks what it shows besides its levels: marks on
// the menu buttons, ribbons in the notifications column, the running special offer and the daily
// reward panel. Other tests fetch a callback by name, call it, step a frame and look at the layers
// pushed over the map. Where the map's departure matters, the order is leave, a frame, then
// scene.reset(), because the fixture's own reference keeps the map alive after its scene is
// popped.
class MapConnections : public MapTest {
protected:
    // Null when the map has no child of that name or the child is of another type.
    static NotificationsLayer* notifications(MapLayer* map) {
        return dynamic_cast<NotificationsLayer*>(map->getChildByName("notifications"));
    }
    // Null when the button carries no such node, so the tests assert on the badge before asking
    // whether it is visible.
    static Node* badge(MapLayer* map, const std::string& button) { return getNodeByPath(map, "menu/" + button + "/new"); }
    static std::string badgeCount(MapLayer* map, const std::string& button) {
        auto* label = getNodeByPath<Label>(map, "menu/" + button + "/new/count");
        return label ? label->getString() : "<none>";
    }
    // Takes the map's scene off the director's stack but does not destroy it; callers step a frame
    // and then drop the fixture's reference.
    static void leave() {
        Director::getInstance()->popScene();
    }
};

TEST_F(MapConnections, TheBundledMapAndItsRibbonsFindEveryFileAndNode) {
    start({{"new_cards", "tower_gun,"}, {"new_hangar_cards", "part_leg,"}, {"scores_1", "100000"}});
    // As the title screen leaves it.
    ImageManager::shared().loadPlist("images/other.plist", "other");
    // start and enterMap are called apart here so that the image sheet is loaded in between, after
    // the fresh run has begun and before the map asks for its pictures. The offer's ribbon needs
    // no entry in the profile above, as start adds unlock_special_offer as "yes".
    MapLayer* map = enterMap();
    ASSERT_NE(map, nullptr);
    frames(2);
    EXPECT_EQ(notifications(map)->getRibbons().size(), 4u);   // new cards, hangar cards, card pack, offer
    // One under the other, inside the column's clip.
    const Rect clip = notifications(map)->getScissorRect();
    // Two ribbons at the same height would fall together in the set, so a size of 4 proves that no
    // two share a row.
    std::set<float> rows;
    for (const IntrusivePtr<Node>& item : notifications(map)->getItems()) {
        EXPECT_TRUE(clip.containsPoint(item->getPosition())) << item->getPositionX() << "," << item->getPositionY();
        rows.insert(item->getPositionY());
    }
    EXPECT_EQ(rows.size(), 4u);
    // The log catches what the node checks above would miss: a file or node that was asked for and
    // not found. Each captured line is searched for four kinds of complaint.
    for (const std::string& line : platform::Log::captured()) {
        // The location lists are the map's own reading.
        if (line.find("will not reading") != std::string::npos && line.find("/maplayer/locations") != std::string::npos)
            continue;
        for (const char* complaint : {"not found", "cannot find", "will not reading", "unknown"})
            EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
}

TEST_F(MapConnections, SavedCardMarksShowOnTheButtonsAndAsRibbons) {
    // Saved names each end with a comma: "tower_gun,tower_ice," counts as 2 and "part_leg," as 1.
    MapLayer* map = openMap({{"new_cards", "tower_gun,tower_ice,"}, {"new_hangar_cards", "part_leg,"}});
    ASSERT_NE(map, nullptr);
    ASSERT_NE(notifications(map), nullptr);
    ASSERT_NE(badge(map, "cards_collection"), nullptr);
    EXPECT_TRUE(badge(map, "cards_collection")->isVisible());
    EXPECT_EQ(badgeCount(map, "cards_collection"), "2");
    EXPECT_TRUE(badge(map, "hangar")->isVisible());
    EXPECT_EQ(badgeCount(map, "hangar"), "1");
    // This badge follows the copies a player holds, not the saved marks of new cards.
    EXPECT_FALSE(badge(map, "cards_upgrade")->isVisible());
    EXPECT_NE(notifications(map)->getRibbon(NotificationNode::kNewCards), nullptr);
    EXPECT_NE(notifications(map)->getRibbon(NotificationNode::kNewHangarCards), nullptr);
}

TEST_F(MapConnections, WithoutMarksTheBadgesStayHidden) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    for (const char* button : {"cards_collection", "hangar", "cards_upgrade"}) {
        // The badge has to exist and be merely hidden, so that a later update has something to
        // show.
        ASSERT_NE(badge(map, button), nullptr) << button;
        EXPECT_FALSE(badge(map, button)->isVisible()) << button;
    }
}

TEST_F(MapConnections, TheUpgradeButtonIsMarkedWhileTwoCopiesOfALevelBelowNineWait) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    CardData* card = CardsController::shared().getCard("tower_gun");
    ASSERT_NE(card, nullptr);
    struct Case {
        // Card level to the number of copies held at that level.
        std::map<int, int> levels;
        bool marked;
    };
    // {8, 2} is a pair below level nine, so the button is marked. {9, 2} is a pair at nine, which
    // is too high. {1, 1} and {2, 1} make two copies, but of different levels, so there is no
    // pair.
    const Case cases[] = {{{{8, 2}}, true}, {{{9, 2}}, false}, {{{1, 1}, {2, 1}}, false}};
    for (const Case& c : cases) {
        // Copies on the other cards are emptied first, since a pair there would mark the button
        // whatever this case holds.
        for (auto& entry : CardsController::shared().getCardsByType(15)) entry.second->levels.clear();
        card->levels = c.levels;
        // The levels were changed directly on the card, so the map is told to work out its badges
        // again.
        map->updateBadges();
        EXPECT_EQ(badge(map, "cards_upgrade")->isVisible(), c.marked) << c.levels.begin()->first;
    }
}

TEST_F(MapConnections, TheMapKeepsTheSpecialOfferRunningAndItsRibbonTimed) {
    // The harness clock stands at kNoon, so this offer began 23 hours ago.
    MapLayer* map = openMap({{"SPECIAL_OFFER_START_TIME", std::to_string(apptest::GameRun::kNoon - 23 * 3600)}});
    ASSERT_NE(map, nullptr);
    ASSERT_NE(SpecialOfferNode::current(), nullptr);
    NotificationNode* ribbon = notifications(map)->getSpecialOfferRibbon();
    ASSERT_NE(ribbon, nullptr);
    // A full second takes the time left below the whole hour. With a 24-hour offer, 1:00:00
    // becomes 0:59:59, which the timer writes in hours and minutes as 00:59.
    frame(1.0f);
    auto* timer = getNodeByPath<Label>(ribbon, "menu/timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getString(), "00:59");
    // The offer goes with the map.
    leave();
    frame();
    // Drops the reference that still holds the map after the pop, so the map and its offer are
    // destroyed and current() has to answer null.
    scene.reset();
    frame();
    EXPECT_EQ(SpecialOfferNode::current(), nullptr);
}

TEST_F(MapConnections, OnlyAYesUnlocksTheOfferOnTheMap) {
    // This "no" survives start, whose own "yes" is added with emplace and does not replace a key
    // already there.
    MapLayer* map = openMap({{"unlock_special_offer", "no"}});
    ASSERT_NE(map, nullptr);
    ASSERT_NE(SpecialOfferNode::current(), nullptr);
    EXPECT_FALSE(SpecialOfferNode::current()->isUnlocked());
    EXPECT_EQ(notifications(map)->getSpecialOfferRibbon(), nullptr);
    // The value counts, not the mere mention of the property: a "no" has to leave the offer
    // locked.
    map->setProperty("unlock_special_offer", "no");
    EXPECT_FALSE(SpecialOfferNode::current()->isUnlocked());
    EXPECT_EQ(notifications(map)->getSpecialOfferRibbon(), nullptr);
    // Takes effect without a frame in between: the offer opens, its ribbon appears and the flag is
    // saved in the profile.
    map->setProperty("unlock_special_offer", "yes");
    EXPECT_TRUE(SpecialOfferNode::current()->isUnlocked());
    EXPECT_NE(notifications(map)->getSpecialOfferRibbon(), nullptr);
    EXPECT_TRUE(UserData::shared().getBool("unlock_special_offer", false));
}

TEST_F(MapConnections, F10StartsTheNextOfferForDevelopersWhileOffersAreUnlocked) {
    MapLayer* map = openMap({{"specialoffer_num", "0"}});
    ASSERT_NE(map, nullptr);
    // A reference into the live offer, so index follows the key presses without being fetched
    // again. It ends with the map, which is why the second run below asks current() anew.
    SpecialOfferContainer& offer = SpecialOfferNode::current()->getOffer();
    // At least two offers are needed for index 0 to move on to 1.
    ASSERT_GE(offer.count, 2);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_F10);
    EXPECT_EQ(offer.index, 0);

    developer(true);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_F10);
    EXPECT_EQ(offer.index, 1);
    EXPECT_EQ(UserData::shared().getInt("specialoffer_num", -1), 1);
    // The old map is let go before start tears down the run it belongs to. The second run begins
    // at offer 1 with offers locked, and there F10 has to leave the index at 1 even for a
    // developer.
    scene.reset();
    start({{"specialoffer_num", "1"}, {"unlock_special_offer", "no"}});
    // Switched on before the map is entered, so that the developer menu read below gets made.
    developer(true);
    map = enterMap();
    ASSERT_NE(map, nullptr);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_F10);
    EXPECT_EQ(SpecialOfferNode::current()->getOffer().index, 1);
    // The developer menu's last row is the same key.
    Node* menu = map->getChildByName("developer");
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->getChildByName("Next Spec.reward"), nullptr);
    // Puts the shared developer state back, so it is not left on for what runs next.
    developer(false);
}

TEST_F(MapConnections, TheCardUpgraderOpensOverTheMap) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    std::function<void(Ref*)> open = map->getCallbackByDescription("card_upgrader");
    // An unknown name gives an empty function, and calling that would throw, so it is checked
    // first.
    ASSERT_TRUE(open);
    open(nullptr);
    frame();
    EXPECT_NE(top<CardUpgrader>(), nullptr);
}

TEST_F(MapConnections, ShopNamesOpenTheShopFromTheMapAndFromItsBar) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    // The bar hangs on the scene beside the map, not under the map.
    auto* bar = dynamic_cast<ScoreLayer*>(scene->getChildByName("scorelayer"));
    ASSERT_NE(bar, nullptr);
    // Both owners have to refuse the same two names: shop:3 is well formed but not accepted, and
    // xshop:2 shows that the name must begin with "shop:" and not merely contain it.
    for (NodeExt* owner : std::initializer_list<NodeExt*>{map, bar}) {
        EXPECT_FALSE(owner->getCallbackByDescription("shop:3,index:1,tab:1"));
        EXPECT_FALSE(owner->getCallbackByDescription("xshop:2,index:1,tab:1"));
    }
    // The map answers "back"; its bar does not.
    EXPECT_FALSE(bar->getCallbackByDescription("back"));

    map->getCallbackByDescription("shop:2,index:1,tab:3")(nullptr);
    frame();
    ShopLayer2* shop = top<ShopLayer2>();
    ASSERT_NE(shop, nullptr);
    // The first shop has to be gone before the bar's turn, so that a shop found afterwards can
    // only have come from the bar.
    shop->removeFromParent();
    frame();
    ASSERT_EQ(top<ShopLayer2>(), nullptr);
    bar->getCallbackByDescription("shop:2,index:1,tab:1")(nullptr);
    frame();
    EXPECT_NE(top<ShopLayer2>(), nullptr);
}

TEST_F(MapConnections, AVideoFromTheMapPaysAndTakesTheMapsIndicatorDownWithTheAnswer) {
    MapLayer* map = openMap({{"scores_1", "0"}});
    ASSERT_NE(map, nullptr);
    // start adds no ad network itself, so the test names one for reward videos.
    AdsPlugin::shared().addNetwork(kAdsRewardVideo, kAdsVungle);
    std::function<void(Ref*)> video = map->getCallbackByDescription("video:gold");
    ASSERT_TRUE(video);
    video(nullptr);
    frame();
    EXPECT_FALSE(pushed().empty());   // the indicator
    harness->steps(2, 1.0f);
    // The gold started at 0, so the whole balance is the one reward of 10.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10);
    // Long before its ten seconds.
    EXPECT_TRUE(pushed().empty());
}

TEST_F(MapConnections, AVideoStillPlayingWhenTheMapGoesNeverReachesIt) {
    MapLayer* map = openMap({{"scores_1", "0"}});
    ASSERT_NE(map, nullptr);
    AdsPlugin::shared().addNetwork(kAdsRewardVideo, kAdsVungle);
    map->getCallbackByDescription("video:gold")(nullptr);
    leave();
    frame();
    // Destroys the map while the video is still under way: an answer that kept a bare pointer to
    // it would touch freed memory in the steps below.
    scene.reset();
    // Three seconds, one more than the paying test above needs, so the answer has had its time.
    // Had it reached the map, the gold would be 10.
    harness->steps(3, 1.0f);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 0);
}

TEST_F(MapConnections, TheDailyRewardPanelStandsOnTheMapWhenActive) {
    for (const char* active : {"yes", "no"}) {
        MapLayer* map = openMap({{"DailyRewardNotificationLayerActive", active}});
        ASSERT_NE(map, nullptr);
        auto* panel = dynamic_cast<DailyRewardNotificationLayer*>(map->getChildByName("daily_reward"));
        ASSERT_NE(panel, nullptr) << active;
        // The panel is made in both rounds; just its visibility follows the saved flag.
        EXPECT_EQ(panel->isVisible(), std::string(active) == "yes") << active;
        // Lets this round's scene go before the next openMap resets the harness under it.
        scene.reset();
    }
}

TEST_F(MapConnections, ANewPlayersFirstWinOpensTheFeaturesEvenWithoutTheGuide) {
    // A new profile starts with every feature flag off and the question already answered "no".
    std::map<std::string, std::string> profile = {
        {"TutorialManager_forceenabled", "yes"}, {"TutorialManager_checkenabled_v16", "yes"}, {"usetutorial", "no"},
        {"tutorialconfirm", "2"}, {"DailyRewardNotificationLayerActive", "no"}, {"lastgameresult", "2"},
        {"level_passed", "1"}, {"gamewincounter", "1"}};
    // Assigned with [] so that unlock_special_offer is already "no" when start tries to add its
    // "yes".
    for (const char* flag : {"unlock_shop", "unlock_hangar", "unlock_allcards", "unlock_cardupgrader",
                             "unlock_notifications", "unlock_restart", "unlock_rateus", "unlock_special_offer"})
        profile[flag] = "no";
    // The bundled tutorials over the test's empty list.
    MapLayer* map = openMap(profile, platform::test::sourceRoot() + "/Resources");
    ASSERT_NE(map, nullptr);
    auto* panel = dynamic_cast<DailyRewardNotificationLayer*>(map->getChildByName("daily_reward"));
    ASSERT_NE(panel, nullptr);
    // Straight after entering, the features are still shut; three frames later they have to be
    // open. Checking on both sides shows that the map opened them, not the profile.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(SpecialOfferNode::current()->isUnlocked());
    frames(3);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(SpecialOfferNode::current()->isUnlocked());
    // The fallback is false, so a flag that was never saved fails here too.
    for (const char* flag : {"unlock_shop", "unlock_hangar", "unlock_allcards", "unlock_cardupgrader",
                             "unlock_notifications", "unlock_restart", "unlock_rateus", "unlock_special_offer"})
        EXPECT_TRUE(UserData::shared().getBool(flag, false)) << flag;
}

TEST_F(MapConnections, BundledRibbonButtonsReachTheMapsCallbacks) {
    MapLayer* map = openMap({{"new_cards", "tower_gun,"}});
    ASSERT_NE(map, nullptr);
    NotificationNode* ribbon = notifications(map)->getRibbon(NotificationNode::kNewCards);
    ASSERT_NE(ribbon, nullptr);
    auto* button = getNodeByPath<MenuItem>(ribbon, "menu/notis");
    ASSERT_NE(button, nullptr);
    // Runs the button's own callback. The button sits in a ribbon, yet its name has to resolve to
    // a callback of the map, which pushes the layer named "allcards".
    button->activate();
    frame();
    ASSERT_FALSE(pushed().empty());
    EXPECT_EQ(pushed().back()->getName(), "allcards");
}

} // namespace
} // namespace fronttest
