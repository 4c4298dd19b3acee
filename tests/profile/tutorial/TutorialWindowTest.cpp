// The tutorial window's own properties: placing, attaching, closing by taps, the profile rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "TutorialTestUtil.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Input.h"
#include "framework/loader/NodeProperties.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "2d/Menu.h"

using namespace cocos2d;
using tutorialtest::World;
using tutorialtest::WorldOptions;

namespace {

// Each test gets its own fixture object, and with it a new world that lives until the test ends.
// ScoreCounter and UserData are reached through shared() instead, so a test that reads them first
// sets the value it starts from.
class TutorialWindow : public ::testing::Test {
protected:
    void SetUp() override { world.manager(); }   // registers the window properties

    // Gives a window on which the test sets properties itself, one at a time and in the order it
    // wants to examine.
    IntrusivePtr<Tutorial> emptyWindow() { return make<Tutorial>(std::string()); }
    // A window the manager opens and tracks.
    Tutorial* openListed(const char* name, const char* file) {
        // The name serves as both the tag and the group: "w" gives <w group="w" filename="..."/>.
        // Nothing is escaped, so it has to be a valid XML tag name.
        std::string list = std::string("<t><list><") + name + " group=\"" + name + "\" filename=\"" + file + "\"/></list></t>";
        world.loadList(list.c_str());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a pointer. Callers therefore check the result for null
        // themselves.
        EXPECT_TRUE(world.manager().open(name, true));
        return world.manager().getCurrent();
    }

    World world;
};

TEST_F(TutorialWindow, PosIsAddedToWhereAutoposPlacedTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> properties;
        Vec2 expected;
    };
    // "0x100" is an offset of x 0 and y 100. The panel case comes from (200, 300) and the centre
    // from (683, 384). The last case expects the same sum in reverse order, so autopos has to keep
    // an offset that is already set.
    const Case cases[] = {
        {"found, then pos", {{"autopos", "main/panel"}, {"pos", "0x100"}}, Vec2(200, 400)},
        {"not found: the centre", {{"autopos", "main/nothing"}, {"pos", "0x100"}}, Vec2(683, 484)},
        {"pos first, then found", {{"pos", "0x100"}, {"autopos", "main/panel"}}, Vec2(200, 400)},
    };
    for (const Case& c : cases) {
        // A new window for each case, since the offsets add up on the window.
        IntrusivePtr<Tutorial> window = emptyWindow();
        for (const auto& p : c.properties) EXPECT_TRUE(xmlLoader::setProperty(window, p.first, p.second)) << c.name;
        EXPECT_EQ(window->getPosition(), c.expected) << c.name;
    }
}

TEST_F(TutorialWindow, ParentAttachesToTheNodeFoundFromTheRunningScene) {
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string("ini/tutorial/in_panel.xml"));
    EXPECT_EQ(window->getParent(), world.panel);
    // This position is relative to the panel, the window's parent, and not to the scene.
    EXPECT_EQ(window->getPosition(), Vec2(0, 100));

    // Moving on takes it away first; a path that finds nothing leaves it without a parent.
    EXPECT_TRUE(xmlLoader::setProperty(window, "parent", "main"));
    EXPECT_EQ(window->getParent(), world.scene->getMainLayer());
    // True means only that the property was handled; the path itself finds no node here.
    EXPECT_TRUE(xmlLoader::setProperty(window, "parent", "main/nothing"));
    EXPECT_EQ(window->getParent(), nullptr);
}

TEST_F(TutorialWindow, AsBlockingLayerPushesOntoASmartSceneOnly) {
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string("ini/tutorial/blocking.xml"));
    EXPECT_TRUE(world.onTop(window));
    EXPECT_EQ(world.scene->getLevels().size(), 2u);

    IntrusivePtr<Tutorial> no = emptyWindow();
    // "no" is accepted as a value, yet leaves the window unattached.
    EXPECT_TRUE(xmlLoader::setProperty(no, "asblockinglayer", "no"));
    EXPECT_EQ(no->getParent(), nullptr);
}

// A plain TEST, since the world needs its options at construction and the fixture builds a default
// one. It has its own suite name because googletest does not let TEST and TEST_F share a suite,
// and it calls manager() itself as SetUp would.
TEST(TutorialWindowPlainScene, AsBlockingLayerDoesNothingOnAPlainScene) {
    WorldOptions options;
    options.smartScene = false;
    World world(options);
    world.manager();
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string("ini/tutorial/blocking.xml"));
    EXPECT_EQ(window->getParent(), nullptr);
}

// Each listener counts every tap: "closebytap" beside "counttapforclose" 3 closes on the second.
TEST_F(TutorialWindow, TheWindowClosesOnTheTapThatBringsItsCounterToZero) {
    // With two listeners the first tap takes 3 down to 1, so the second tap reaches zero.
    const std::pair<const char*, int> cases[] = {{"three_taps", 3}, {"three_taps_and_tap", 2}};
    for (const auto& c : cases) {
        Tutorial* window = openListed(c.first, (std::string("ini/tutorial/") + c.first + ".xml").c_str());
        ASSERT_NE(window, nullptr) << c.first;
        // Drops what opening the window recorded, so that the exact comparison below sees the
        // closing alone.
        world.records().clear();
        // Starts at 1 to stop one tap short of closing: two taps for "three_taps", one for the
        // other.
        for (int tap = 1; tap < c.second; ++tap) platform::input::tap(Vec2(10, 10));
        EXPECT_EQ(world.manager().getCurrent(), window) << c.first;
        platform::input::tap(Vec2(10, 10));
        world.harness->step();
        EXPECT_EQ(world.manager().getCurrent(), nullptr) << c.first;
        EXPECT_EQ(world.records(), (std::vector<std::string>{std::string("exit@") + c.first}));
        // One opening and one closing leave the count at 2, so it is not a plain number of
        // openings.
        EXPECT_EQ(world.manager().shownCount(c.first), 2) << c.first;
    }
}

TEST_F(TutorialWindow, CloseByTapNoRemovesEveryListenerOfTheWindow) {
    Tutorial* window = openListed("w", "ini/tutorial/taps_off.xml");
    ASSERT_NE(window, nullptr);
    // Five taps are more than the counter's 3, so even one remaining listener would have closed
    // the window.
    for (int i = 0; i < 5; ++i) platform::input::tap(Vec2(10, 10));
    EXPECT_EQ(world.manager().getCurrent(), window);
    EXPECT_EQ(window->getTapCounter(), 3);
}

TEST_F(TutorialWindow, TheProfileRowsSetTheGiftTheHeroAndTheGears) {
    ScoreCounter::shared().setScore(kScoreGears, 5);
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string("ini/tutorial/profile.xml"));
    EXPECT_EQ(UserData::shared().getValue("shopgift"), "gift_pack");
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 40);   // "setmingears" 25 is below it
    // Kept in a variable so that begin() and end() belong to the same vector.
    std::vector<int> heroes = UserData::shared().getSelectedHeroes();
    EXPECT_NE(std::find(heroes.begin(), heroes.end(), 3), heroes.end());
    EXPECT_EQ(UserData::shared().getValue("scores_0"), "");   // the gears are not persisted
}

TEST_F(TutorialWindow, SetMinGearsRaisesTheGearsToTheGivenValueOnly) {
    struct Case {
        int current;
        const char* value;
        int expected;
    };
    const Case cases[] = {{10, "25", 25}, {30, "25", 30}, {10, "", 10}};
    for (const Case& c : cases) {
        // The counter is shared, so each case sets its own start and does not inherit the previous
        // result.
        ScoreCounter::shared().setScore(kScoreGears, c.current);
        IntrusivePtr<Tutorial> window = emptyWindow();
        EXPECT_TRUE(xmlLoader::setProperty(window, "setmingears", c.value));
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), c.expected) << c.current << " " << c.value;
    }
    IntrusivePtr<Tutorial> window = emptyWindow();
    // The last case leaves 10, so ending at 7 shows that this property overwrites the gears, where
    // "setmingears" would have kept the larger value.
    EXPECT_TRUE(xmlLoader::setProperty(window, "setlevelsscore", "7"));
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGears), 7);
}

TEST_F(TutorialWindow, TheNamesRegisteredWithoutARowReachTheUndispatchedReport) {
    EXPECT_EQ(xmlLoader::getPropertyId("resetheroskills"), 95);
    EXPECT_EQ(xmlLoader::getPropertyId("herominlevel"), 96);
    IntrusivePtr<Tutorial> window = emptyWindow();
    // The report quotes the node's name, so the window needs one for the text expected below.
    window->setName("w");
    EXPECT_FALSE(xmlLoader::setProperty(window, "herominlevel", "2"));
    EXPECT_TRUE(loadertest::logged("property with name[herominlevel] not dispathed node by class[cocos2d::Tutorial] (first on node [w])"));
}

} // namespace

namespace {

// A window nobody holds but its parent, as the unit information icon leaves it: its own tap
// closes it in the middle of the touch dispatch.
TEST_F(TutorialWindow, AWindowHeldOnlyByItsParentSurvivesItsOwnClosingTap) {
    // The returned pointer is dropped at the end of this statement; from then on only the scene's
    // level keeps the window alive.
    make<Tutorial>(std::string("ini/tutorial/three_taps_and_tap.xml"));
    ASSERT_EQ(world.scene->getLevels().size(), 2u);
    platform::input::tap(Vec2(10, 10));
    platform::input::tap(Vec2(10, 10));
    world.harness->step();
    EXPECT_EQ(world.scene->getLevels().size(), 1u);
    // Nothing follows the "@" because this window was not opened through the manager under a list
    // name.
    EXPECT_EQ(world.records(), (std::vector<std::string>{"exit@"}));
}

// Its menu's "close" item takes it away from inside the item's own callback.
TEST_F(TutorialWindow, AWindowHeldOnlyByItsParentSurvivesItsOwnCloseItem) {
    // The raw pointer stays valid only while the parent holds the window, so it must not be used
    // after the tap below.
    Tutorial* window = make<Tutorial>(std::string("ini/tutorial/blocking.xml")).get();
    ASSERT_NE(window->getParent(), nullptr);
    Menu* menu = Menu::create();
    // A new menu does not start at the origin. Moving it there lets the item's box, which is in
    // the menu's space, be used as tap coordinates.
    menu->setPosition(Vec2::ZERO);
    MenuItemTextBG* item =
        MenuItemTextBG::create("close", window->getCallbackByDescription("close"), Color3B::BLACK, Color4F::GRAY);
    item->setPosition(100, 100);
    menu->addChild(item);
    window->addChild(menu);
    // Copied before the tap, since closing the window can take the item with it.
    const Rect box = item->getBoundingBox();
    platform::input::tap(Vec2(box.getMidX(), box.getMidY()));
    world.harness->step();
    EXPECT_EQ(world.scene->getLevels().size(), 1u);
    EXPECT_EQ(world.records(), (std::vector<std::string>{"exit@"}));
}

} // namespace
