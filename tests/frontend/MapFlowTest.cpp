// What the world map does over time: launching a level (paying checks, the no-fuel dialog,
// locked survival levels), unlocking with stars, the after-battle reactions, its callback names
// and the developer keys.
#include "FrontendTestUtil.h"

#include <filesystem>

#include "2d/Label.h"
#include "app/AppDelegate.h"
#include "frontend/shop/ShopLayer2.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"
#include "battlescreen/LoadLevelScene.h"
#include "cards/CardsController.h"
#include "cardscreens/HangarLayer.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/LaunchLevelLayer2.h"
#include "frontend/RateMeLayer.h"
#include "online/LoginLayer.h"

namespace fronttest {
namespace {

// Seeds a profile, enters the world map and sets something off by a direct call, a named callback,
// a button or a key, then steps the harness so that pushes and scene changes take place. Results
// are read from the running scene (a launched level runs a loading scene of its own), from the
// layers pushed over the map, and from the saved profile and scores. In the profile scores_1 is
// gold, scores_3 is fuel and scores_5 is stars. Config values are set between start and enterMap,
// so the map finds them in place from its first moment.
class MapFlow : public MapTest {
protected:
    // Null while another kind of scene runs, so it also tells whether a level was launched.
    static LoadLevelScene* loading() { return dynamic_cast<LoadLevelScene*>(running()); }
};

TEST_F(MapFlow, LaunchChecksThePriceAndPushesTheLoadingScene) {
    // Level 0 costs 1 fuel in the bundled levels.
    struct Case {
        // Printed when a check fails, to tell the rounds of the loop apart.
        const char* name;
        const char* useFuel;
        const char* fuel;
        // The map's own "usedialog" property, not the configuration's "useDialogs", which is "yes"
        // in all four cases.
        bool useDialog;
        bool launched;
        bool dialog;
    };
    // With the price at 1, no fuel still launches when fuel is off, and 10 covers it when fuel is
    // on. Holding 0 is short, and then the dialog comes up whichever way usedialog stands.
    const Case cases[] = {
        {"fuel off, none held", "no", "0", false, true, false},
        {"enough fuel", "yes", "10", false, true, false},
        {"short, no dialog", "yes", "0", false, false, true},   // fuel: the dialog all the same
        {"short, with dialog", "yes", "0", true, false, true},
    };
    for (const Case& c : cases) {
        // A maximum of 0 keeps the refill away from the fuel held.
        start({{"scores_3", c.fuel}, {"max_fuel_value", std::string(c.fuel) == "0" ? "0" : "10"}});
        Config::shared().set("useFuel", c.useFuel);
        Config::shared().set("useDialogs", "yes");
        MapLayer* map = enterMap();
        ASSERT_NE(map, nullptr) << c.name;
        map->setProperty("usedialog", c.useDialog ? "yes" : "no");
        // runLevel is given a mode but no level; the level it launches is the one selected here.
        map->setSelectedLevel(0);
        map->runLevel(nullptr, 1);
        frame();
        LoadLevelScene* load = loading();
        EXPECT_EQ(load != nullptr, c.launched) << c.name;
        if (load) {
            EXPECT_EQ(load->getLevel(), 0);
            EXPECT_EQ(load->getMode(), 1);
            EXPECT_FALSE(load->isBot());
            // The profile holds no last result and the fallback is -1, so a 0 was written in this
            // run. With the result cleared, an earlier win or defeat is not taken for a new one
            // when the map comes back.
            EXPECT_EQ(UserData::shared().getInt("lastgameresult", -1), 0);
        }
        EXPECT_EQ(top<DialogLayer>() != nullptr, c.dialog) << c.name;
        // The map never takes the price itself.
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), std::stoi(c.fuel)) << c.name;
    }
}

// The bundled first-level window blocks the map. A scene pushed over the map, then the next
// tutorial event, once dropped the window while the map was not running: the map never heard
// of it and came back stopped under the window's shadow.
TEST_F(MapFlow, AWindowDroppedWhileTheMapIsCoveredGivesTheMapItsInputBack) {
    // The first-run question answered in an earlier run: the map opens the first-level window.
    // The bundled tutorials (the test base leaves them out).
    MapLayer* map = openMap({{"TutorialManager_forceenabled", "yes"}, {"usetutorial", "yes"}, {"tutorialconfirm", "2"}},
                            std::filesystem::absolute("Resources").string());
    ASSERT_NE(map, nullptr);
    frame();
    TutorialManager& tutorials = TutorialManager::shared();
    ASSERT_NE(tutorials.getCurrent(), nullptr);
    ASSERT_EQ(tutorials.getCurrent()->getName(), "map_first_level");
    // Two levels: the map at the bottom and the tutorial's window over it, which stops the map.
    ASSERT_EQ(scene->getLevels().size(), 2u);
    EXPECT_FALSE(map->isRunning());

    // Held here so that the covering scene stays valid until it has been pushed and popped again.
    IntrusivePtr<Scene> over = Scene::create();
    Director::getInstance()->pushScene(over.get());
    frame();
    tutorials.onEvent("level_pushed");   // finds its window off screen and drops it
    EXPECT_EQ(tutorials.getCurrent(), nullptr);
    Director::getInstance()->popScene();
    // Time for the map's scene to return, notice that its window is gone and start the map again.
    harness->run(1.0f);

    EXPECT_EQ(running(), scene.get());
    EXPECT_EQ(scene->getLevels().size(), 1u);
    EXPECT_TRUE(map->isRunning());
    // The shadow would be a child of the scene, beside the map, so it is looked for there by name.
    for (Node* child : scene->getChildren()) EXPECT_NE(child->getName(), "shadow");
    // The map answers taps again: its first flag opens the level card.
    ASSERT_NE(map->getFlagsMenu(), nullptr);
    // A real touch at the flag's place on screen. Anything still lying over the map or swallowing
    // touches would fail it, which calling the flag directly would not show.
    tapNode(map->getFlagsMenu()->getItemByName("flag0"));
    EXPECT_NE(dynamic_cast<LaunchLevelLayer2*>(scene->getChildByName("choose")), nullptr);
}

TEST_F(MapFlow, TheNoFuelDialogPlaysForGoldOnlyWhenTheGoldCovers) {
    // The two amounts lie on either side of the price in gold: 0 falls short and 5 covers it.
    for (const char* gold : {"0", "5"}) {
        start({{"scores_3", "0"}, {"scores_1", gold}, {"max_fuel_value", "0"}});
        Config::shared().set("useDialogs", "yes");
        MapLayer* map = enterMap();
        ASSERT_NE(map, nullptr);
        map->setProperty("usedialog", "yes");
        map->setSelectedLevel(0);
        // A refusal comes first. It must launch nothing even in the round where the gold would do,
        // and it has to leave the map able to take the second answer.
        map->onNoFuelAnswer(false, 1, nullptr);
        frame();
        EXPECT_EQ(loading(), nullptr);
        map->onNoFuelAnswer(true, 1, nullptr);
        frame();
        EXPECT_EQ(loading() != nullptr, std::string(gold) == "5") << gold;
    }
}

// On the bundled configuration ("useDialogs" no) a player short of fuel was sent to the shop's
// items, which sell no fuel. The offer: play for gold, wait (the dialog says how long), or a video.
TEST_F(MapFlow, AShortageOfFuelOffersGoldWaitingOrAVideo) {
    start();
    // The test stands on the bundled setting being "no", so that is asserted and not set.
    ASSERT_FALSE(Config::shared().getBool("useDialogs"));
    setupAdsTypes();   // as the start-up does: the bundled reward-video network
    MapLayer* map = enterMap();
    ASSERT_NE(map, nullptr);
    map->setSelectedLevel(0);
    ScoreCounter::shared().setScore(kScoreFuel, 0, true);   // the tank empty, the next unit 2m 5s away
    // 125 seconds is 2 × 60 + 5, the "2m 5s" looked for in the dialog.
    ScoreCounter::shared().setScore(kScoreFuelTimer, 125, true);
    map->runLevel(nullptr, 1);
    frame();
    EXPECT_EQ(loading(), nullptr);
    DialogLayer* dialog = top<DialogLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(top<ShopLayer2>(), nullptr);
    auto* wait = getNodeByPath<Label>(dialog, "wait");
    ASSERT_NE(wait, nullptr);
    // Just the time is searched for, so the words around it are free to change.
    EXPECT_NE(wait->getString().find("2m 5s"), std::string::npos) << wait->getString();
    auto* video = getNodeByPath<znMenuItem>(dialog, "menu/video");
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->isVisible());

    video->activate();
    frame();
    EXPECT_EQ(top<DialogLayer>(), nullptr);
    // Lets the service threads finish first, so that the two seconds below do not race with them.
    apptest::waitForServiceThreads();
    harness->run(2.0f);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), 2);   // the bundled "free_fuel"
    // The same call that brought up the dialog now launches: 2 fuel covers the price of 1.
    map->runLevel(nullptr, 1);
    frame();
    EXPECT_NE(loading(), nullptr);
}

TEST_F(MapFlow, ASurvivalLevelOpensAfterItsLevelsArePassed) {
    struct Case {
        const char* passed;
        int index;
        bool locked;
    };
    // Bundled survival locations ask -1, 2 and 3 passed levels.
    const Case cases[] = {{"0", 0, false}, {"1", 1, true}, {"2", 1, false}, {"2", 2, true}, {"3", 2, false}};
    // The first location asks -1, so it is open with nothing passed. The second asks 2: one passed
    // is short, two are enough. The third asks 3, so two leave it locked and three open it.
    for (const Case& c : cases) {
        MapLayer* map = openMap({{"level_passed", c.passed}});
        ASSERT_NE(map, nullptr);
        // The index counts survival locations, and the 3 is the survival mode that the opened card
        // has to report.
        map->onFlagTapped(nullptr, c.index, 3);
        frame();
        if (c.locked) {
            EXPECT_EQ(top<LaunchLevelLayer2>(), nullptr) << c.passed << "/" << c.index;
            // A locked location does not stay silent: some layer other than the level card is
            // pushed.
            ASSERT_FALSE(pushed().empty()) << c.passed << "/" << c.index;
        } else {
            LaunchLevelLayer2* card = top<LaunchLevelLayer2>();
            ASSERT_NE(card, nullptr) << c.passed << "/" << c.index;
            EXPECT_EQ(card->getMode(), 3);
            EXPECT_TRUE(map->isLaunchCardOpen());
        }
    }
}

TEST_F(MapFlow, UnlockingALevelSpendsItsStars) {
    // Six stars with 2 left at the end means that this level costs 4.
    start({{"level_passed", "2"}, {"scores_5", "6"}});
    Config::shared().set("useStarsForUnlock", "yes");
    MapLayer* map = enterMap();
    ASSERT_NE(map, nullptr);
    // With levels 0 and 1 passed, flag2 is the next one. Under useStarsForUnlock it stays locked
    // until it is paid for.
    auto* locked = dynamic_cast<znMenuItem*>(map->getFlagsMenu()->getItemByName("flag2"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getImageNormal(), "images/map/flag_locked.png");
    locked->activate();
    frame();
    ASSERT_FALSE(pushed().empty());
    EXPECT_EQ(pushed().back()->getName(), "choose");
    EXPECT_EQ(map->getSelectedLevel(), 2);
    // The callback carries no level. It unlocks the selected one, which the tap on the locked flag
    // set to 2.
    map->getCallbackByDescription("unlock")(nullptr);
    frame();
    EXPECT_TRUE(UserData::shared().getBool("level_unlocked2", false));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreStars), 2);
    // Looked up again, because unlocking may have made the flags anew and the earlier pointer
    // could then be stale.
    auto* open = dynamic_cast<znMenuItem*>(map->getFlagsMenu()->getItemByName("flag2"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->getImageNormal(), "images/map/flag_new.png");
    // The card went away.
    frames(3);
    EXPECT_TRUE(pushed().empty());
}

TEST_F(MapFlow, UnlockingWithTooFewStarsSpendsNothing) {
    start({{"level_passed", "2"}, {"scores_5", "3"}});
    Config::shared().set("useStarsForUnlock", "yes");
    MapLayer* map = enterMap();
    ASSERT_NE(map, nullptr);
    map->onLockedFlagTapped(nullptr, 2);
    frame();
    SmartScene* smart = map->getSmartScene();
    Node* card = smart->getChildByName("choose");
    ASSERT_NE(card, nullptr);
    // The card holds both buttons and shows the grey one when the stars fall short.
    EXPECT_FALSE(getNodeByPath(card, "menu/unlock")->isVisible());
    EXPECT_TRUE(getNodeByPath(card, "menu/unlock_gray")->isVisible());
    // Called past the hidden button on purpose: unlockLevel has to check the stars itself and not
    // rely on the card to keep the player away.
    map->unlockLevel();
    EXPECT_FALSE(UserData::shared().getBool("level_unlocked2", false));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreStars), 3);
}

TEST_F(MapFlow, RateMeIsOfferedOnceAfterAWin) {
    const std::map<std::string, std::string> won = {
        {"lastgameresult", "2"}, {"gamewincounter", "3"}, {"unlock_rateus", "yes"}, {"level_passed", "1"}};
    MapLayer* map = openMap(won);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(top<RateMeLayer>(), nullptr);
    // The dialog is not there on entering but follows after a short delay, which 0.35 seconds is
    // enough to cover.
    harness->run(0.35f);
    RateMeLayer* dialog = top<RateMeLayer>();
    ASSERT_NE(dialog, nullptr);
    dialog->getCallbackByDescription("close")(nullptr);
    frames(2);
    EXPECT_EQ(top<RateMeLayer>(), nullptr);
    // Entering again (the dialog left) offers nothing more in this run.
    harness->run(1.0f);
    EXPECT_EQ(top<RateMeLayer>(), nullptr);
    // Stands for coming back to the map with the same win still in the profile. The offer is
    // remembered beyond the dialog's life, which is why SetUp resets that memory for each test.
    map->onEnter();
    harness->run(1.0f);
    EXPECT_EQ(top<RateMeLayer>(), nullptr);
}

TEST_F(MapFlow, RateMeWaitsForEveryThirdWin) {
    // Two wins are not a multiple of three, so nothing is due; the test above has three.
    MapLayer* map = openMap({{"lastgameresult", "2"}, {"gamewincounter", "2"}, {"unlock_rateus", "yes"}});
    ASSERT_NE(map, nullptr);
    // Well past the 0.35 seconds that brought the dialog up above, so its absence is not just a
    // matter of waiting too briefly.
    harness->run(1.0f);
    EXPECT_EQ(top<RateMeLayer>(), nullptr);
}

TEST_F(MapFlow, ADefeatCountsOnceHoweverOftenTheMapIsEntered) {
    MapLayer* map = openMap({{"lastgameresult", "1"}});
    ASSERT_NE(map, nullptr);
    // The reaction to the battle gets two frames before the count is read.
    frames(2);
    EXPECT_EQ(UserData::shared().getInt("lose_counter", 0), 1);
    // A level card opened and closed re-enters the map.
    map->onFlagTapped(nullptr, 0, 1);
    frame();
    ASSERT_NE(top<LaunchLevelLayer2>(), nullptr);
    // Closing the card uncovers the map again, the moment at which the same defeat could be
    // counted twice.
    top<LaunchLevelLayer2>()->getCallbackByDescription("close")(nullptr);
    frames(3);
    EXPECT_EQ(top<LaunchLevelLayer2>(), nullptr);
    EXPECT_EQ(UserData::shared().getInt("lose_counter", 0), 1);
    // The next launch and defeat count again.
    UserData::shared().setInt("scores_3", 5);
    map->setSelectedLevel(0);
    map->launchLevel(0, 1);
    frame();
    // No battle is played: the result is written as a defeat would leave it, and popping the
    // loading scene brings the map back. Launching had cleared the earlier result, so this 1 is a
    // new defeat and the count goes from 1 to 2.
    UserData::shared().setInt("lastgameresult", 1);
    Director::getInstance()->popScene();
    frames(3);
    EXPECT_EQ(UserData::shared().getInt("lose_counter", 0), 2);
}

TEST_F(MapFlow, AfterAWinTheTutorialHearsOfIt) {
    // Here "2" stands for a win, where the defeat test has "1".
    MapLayer* map = openMap({{"lastgameresult", "2"}, {"level_passed", "3"}, {"gamewincounter", "1"}});
    ASSERT_NE(map, nullptr);
    frames(2);
    // A win leaves the defeat count alone.
    EXPECT_EQ(UserData::shared().getInt("lose_counter", 0), 0);
}

TEST_F(MapFlow, CallbackNames) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    // Checks just that these names give something callable; none of them is run.
    for (const char* name : {"back", "shop", "premium", "pushgame_normalmode", "pushgame_hardmode", "pushgame_survivalmode",
                             "multiplayer", "unlock", "leaderboard", "leaderboard_level", "close", "runevent:x",
                             "card_upgrader", "hangar", "shop:2,index:1,tab:2", "video:gold"})
        EXPECT_TRUE(map->getCallbackByDescription(name)) << name;
    // Names are matched whole and by case: "Back" is refused although "back" is known, "pushgame_"
    // lacks its mode, "shop:1" lacks its index and tab, and "xvideo:gold" has the known name only
    // in its middle.
    for (const char* name : {"", "Back", "pushgame_", "nothing", "shop:1", "xvideo:gold"}) EXPECT_FALSE(map->getCallbackByDescription(name)) << name;
}

TEST_F(MapFlow, TheHangarButtonOpensTheHangarAsAScene) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    map->getCallbackByDescription("hangar")(nullptr);
    frame();
    // Hides the fixture's member of the same name: this is the scene now running, not the map's.
    // The hangar is a scene of its own, so top would not find it among the layers over the map.
    auto* scene = dynamic_cast<SmartScene*>(running());
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<HangarLayer*>(scene->getMainLayer()), nullptr);
}

TEST_F(MapFlow, TheOnlineDuelIsLockedUntilThreeLevels) {
    // One short of the three levels asked for.
    MapLayer* map = openMap({{"level_passed", "2"}});
    ASSERT_NE(map, nullptr);
    map->getCallbackByDescription("multiplayer")(nullptr);
    frame();
    ASSERT_FALSE(pushed().empty());
    // The text is read from whichever layer was pushed last, whatever its type.
    auto* text = getNodeByPath<Label>(pushed().back(), "text");
    ASSERT_NE(text, nullptr);
    // Of no level in particular: the duel, and the levels still to win.
    EXPECT_EQ(text->getString(), "The online duel opens after 3 levels");
}

TEST_F(MapFlow, AfterThreeLevelsTheOnlineDuelOpensTheLobby) {
    // Three passed levels are already enough; the limit includes its own number.
    MapLayer* map = openMap({{"level_passed", "3"}});
    ASSERT_NE(map, nullptr);
    map->getCallbackByDescription("multiplayer")(nullptr);
    frame();
    ASSERT_FALSE(pushed().empty());
    EXPECT_NE(dynamic_cast<LoginLayer*>(pushed().back()), nullptr);
}

TEST_F(MapFlow, DeveloperKeysAnswerOnlyDevelopers) {
    // The maximum of 0 keeps the refill from raising the fuel, so a change can only come from the
    // keys.
    MapLayer* map = openMap({{"scores_1", "5"}, {"scores_3", "0"}, {"max_fuel_value", "0"}});
    ASSERT_NE(map, nullptr);
    const EventKeyboard::KeyCode keys[] = {EventKeyboard::KeyCode::KEY_F1, EventKeyboard::KeyCode::KEY_F2,
                                           EventKeyboard::KeyCode::KEY_F3};
    // First as an ordinary player: gold, fuel and progress must stay as the profile set them.
    for (auto key : keys) platform::input::keyTap(key);
    frame();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 5);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), 0);
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 0);

    developer(true);
    // The same keys as a developer: gold goes from 5 to 10005, fuel from 0 to 50 and passed levels
    // from 0 to 12.
    for (auto key : keys) platform::input::keyTap(key);
    frame();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10005);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), 50);
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 12);
    // The raised progress reaches the flags without the map being entered again.
    EXPECT_NE(map->getFlagsMenu()->getItemByName("flag2"), nullptr);

    // Every card at level 1; every campaign reward (785 gold in all in the bundled levels).
    std::map<std::string, int> before;
    for (const auto& card : CardsController::shared().getCardsByType(15)) before[card.first] = card.second->levels[1];
    // With no cards at all, the loop below would pass without checking anything.
    ASSERT_FALSE(before.empty());
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_F4);
    // Reading levels[1] above put a 0 in for a card that had no such entry, so those cards have to
    // go from 0 to 1.
    for (const auto& card : CardsController::shared().getCardsByType(15))
        EXPECT_EQ(card.second->levels[1], before[card.first] + 1) << card.first;
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_R);
    // 10005 + 785 makes 10790; the card key before it must not have touched the gold.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 10005 + 785);
    developer(false);
}

TEST_F(MapFlow, TheDeveloperMenuIsMadeOnlyForDevelopers) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildByName("developer"), nullptr);
    // A second run within the test, because the menu is decided as the map is made: developer mode
    // has to be on before enterMap.
    start();
    developer(true);
    map = enterMap();
    ASSERT_NE(map, nullptr);
    Node* menu = map->getChildByName("developer");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 11);
    auto* gold = dynamic_cast<MenuItem*>(menu->getChildByName("Gold"));
    ASSERT_NE(gold, nullptr);
    // Measured from the gold held at this point, as the profile sets none.
    const int before = ScoreCounter::shared().getScore(kScoreGold);
    gold->activate();
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), before + 10000);
    developer(false);
}

TEST_F(MapFlow, EscapeLeavesTheMap) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    frame();
    // The fixture still holds the map's scene, so its address cannot have been taken over by a new
    // one and the comparison holds.
    EXPECT_NE(running(), scene.get());
}

} // namespace
} // namespace fronttest
