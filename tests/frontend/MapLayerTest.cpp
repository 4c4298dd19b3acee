// The world map's picture of the player's progress: which flags stand and from which file, their
// appearance events, the dotted paths, the fog, scrolling with inertia, and the layout editor.
#include "FrontendTestUtil.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "profile/UserData.h"
#include "framework/services/MouseHoverScroll.h"
#include "renderer/RenderBackend.h"
#include "testing/RecordingRenderer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"

namespace fronttest {
namespace {

// The tests open the map from chosen profile values and check what it then shows: flags,
// appearance records, path dots, fog and scroll position. Most pass the values to openMap(), while
// those that must change a setting first call start(), set it and then call enterMap(). Calling
// rebuild() on an open map separates what is shown on first entry from what is shown afterwards.
// Touches, keys and the clock are driven by hand, so glides and double taps depend on the frames
// and milliseconds a test asks for. The last tests read and rewrite layout files directly through
// the map's static functions.
class Map : public MapTest {
protected:
    // Gives null both when the menu has no item of that name and when the item is of another type,
    // so a caller can test for a flag that should not be there.
    static znMenuItem* flag(MapLayer* map, const std::string& name) {
        return dynamic_cast<znMenuItem*>(map->getFlagsMenu()->getItemByName(name));
    }
    // The records of the campaign flags, in order.
    static std::vector<std::string> campaignRecords() {
        std::vector<std::string> out;
        // The prefix is 13 characters long. The colon in "flag:star0@flag0" already differs from
        // the underscore, so campaign records stay and only the survival ones are dropped.
        for (const std::string& r : records())
            if (r.compare(0, 13, "flag_survival") != 0) out.push_back(r);
        return out;
    }
    static std::string image(MapLayer* map, const std::string& name) {
        znMenuItem* item = flag(map, name);
        return item ? item->getImageNormal() : "<none>";
    }
};

// With n levels passed, flags below n show their stars, flag n is the new one and later flags do
// not exist. For n = 1 that is flag_0, flag_new and none. The images end in 0 because no stars are
// stored in these profiles.
TEST_F(Map, FlagsFollowTheLevelsPassed) {
    struct Case {
        const char* passed;
        const char* flag0;
        const char* flag1;
        const char* flag2;
    };
    const Case cases[] = {
        {"0", "images/map/flag_new.png", "<none>", "<none>"},
        {"1", "images/map/flag_0.png", "images/map/flag_new.png", "<none>"},
        {"2", "images/map/flag_0.png", "images/map/flag_0.png", "images/map/flag_new.png"},
        {"3", "images/map/flag_0.png", "images/map/flag_0.png", "images/map/flag_0.png"},
        {"7", "images/map/flag_0.png", "images/map/flag_0.png", "images/map/flag_0.png"},
    };
    for (const Case& c : cases) {
        MapLayer* map = openMap({{"level_passed", c.passed}});
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(image(map, "flag0"), c.flag0) << c.passed;
        EXPECT_EQ(image(map, "flag1"), c.flag1) << c.passed;
        EXPECT_EQ(image(map, "flag2"), c.flag2) << c.passed;
        // The survival flags always stand.
        for (const char* name : {"survival0", "survival1", "survival2"})
            EXPECT_EQ(image(map, name), "images/map/flag_survival.png") << c.passed << " " << name;
    }
}

// The number in levelstars_0 goes straight into the image name up to three, so 3 gives flag_3. At
// 4 the name changes to flag_hard instead of counting on.
TEST_F(Map, FlagImageNamesTheStarsAndHardAboveThree) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "images/map/flag_0.png"}, {"3", "images/map/flag_3.png"}, {"4", "images/map/flag_hard.png"}};
    for (const auto& c : cases) {
        MapLayer* map = openMap({{"level_passed", "1"}, {"levelstars_0", c.first}});
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(image(map, "flag0"), c.second) << c.first;
    }
}

// Level 2 is the newest open level here, and the profile has no stars to pay for it. Turning the
// switch off or storing level_unlocked2 as "yes" is each enough to show the ordinary new flag.
TEST_F(Map, ALevelIsLockedBehindStarsOnlyWithTheSwitchAndUntilUnlocked) {
    struct Case {
        const char* useStars;
        const char* unlocked;
        const char* expected;
    };
    const Case cases[] = {{"yes", "no", "images/map/flag_locked.png"},
                          {"no", "no", "images/map/flag_new.png"},
                          {"yes", "yes", "images/map/flag_new.png"}};
    for (const Case& c : cases) {
        start({{"level_passed", "2"}, {"level_unlocked2", c.unlocked}});
        // The switch has to be set between start() and enterMap(), because the flags are compared
        // as soon as the map has been entered and nothing rebuilds them afterwards.
        Config::shared().set("useStarsForUnlock", c.useStars);
        MapLayer* map = enterMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(image(map, "flag2"), c.expected) << c.useStars << c.unlocked;
        // Level 0 asks no stars: never locked.
        EXPECT_EQ(image(map, "flag0"), "images/map/flag_0.png");
    }
    // The locked flag stands at the lock position.
    start({{"level_passed", "2"}});
    Config::shared().set("useStarsForUnlock", "yes");
    MapLayer* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(flag(map, "flag2")->getPosition(), Vec2(1040, 280));
}

TEST_F(Map, FlagsAppearLaterRightAfterANewLevelOpens) {
    // First entry after level 1 was passed: the new path is drawn and the flags wait for it.
    MapLayer* map = openMap({{"level_passed", "1"}}, "map_records");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(campaignRecords(), (std::vector<std::string>{"flag:star0_show:4.00:flag_0@flag0", "flag2:star0_show:4.00:flag_0@flag1"}));
    // Emptied so that the next comparison sees only what the rebuild itself produces.
    records().clear();
    map->rebuild();
    // Level 0 has shown itself; the newest flag shows itself on every entry until it has stars.
    EXPECT_EQ(campaignRecords(), (std::vector<std::string>{"flag:star0@flag0", "flag2:star0_show:0.50:flag_0@flag1"}));
    // The survival flags come after the delay is gone: they appear at once.
    EXPECT_EQ(records().back(), "flag_survival:star0@flag14");
    // Nothing of the macros is left behind.
    EXPECT_EQ(xmlLoader::macroses().count("flag_delay_appearance"), 0u);
    // A macro that outlived the build would be substituted into whatever XML is loaded next, so
    // both must be gone once the flags are made.
    EXPECT_EQ(xmlLoader::macroses().count("flag_position"), 0u);
}

// An empty profile counts as no level passed, so flag 0 is the newest. No path leads to it, which
// is why it waits 0.50 seconds and not the 4.00 used when a new path is drawn first.
TEST_F(Map, AtTheStartTheOnlyFlagAppearsAfterHalfASecond) {
    MapLayer* map = openMap({}, "map_records");
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().front(), "flag2:star0_show:0.50:flag_0@flag0");
    EXPECT_TRUE(map->getPathDots().empty());
}

TEST_F(Map, StarEventsNameTheLevelsStars) {
    // The event takes its star count from level_0scores_, while the flag's image in the test above
    // follows levelstars_0. A change to one key does not cover the other.
    MapLayer* map = openMap({{"level_passed", "1"}, {"level_0scores_", "2"}}, "map_records");
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().front(), "flag:star2_show@flag0");
    records().clear();
    map->rebuild();
    EXPECT_EQ(records().front(), "flag:star2@flag0");
    // A star more is shown appearing once more.
    UserData::shared().setInt("level_0scores_", 3);
    records().clear();
    map->rebuild();
    EXPECT_EQ(records().front(), "flag:star3_show@flag0");
}

// The control points lie at the thirds of a straight line, so the curve runs evenly from 0 to 180.
// Dots fall at 18, 36 and so on up to 162, which makes nine. The tenth would land exactly on the
// end at 180, and rounding may keep or drop it, hence "at least nine" and the small margin on the
// last x.
TEST_F(Map, PathDotsStand18Apart) {
    const std::vector<Vec2> line = MapLayer::buildPathDots(Vec2(0, 0), Vec2(60, 0), Vec2(120, 0), Vec2(180, 0));
    ASSERT_GE(line.size(), 9u);
    // The first dot is one full step away from the start, so none is placed on the starting point
    // itself.
    EXPECT_NEAR(line.front().x, 18, 0.01);
    for (size_t k = 1; k < line.size(); ++k) EXPECT_NEAR(line[k].distance(line[k - 1]), 18, 0.01) << k;
    EXPECT_LE(line.back().x, 180.01f);

    // The ends are about 402 apart in a straight line, so a bent path with steps of 18 has well
    // over ten dots.
    const std::vector<Vec2> curve = MapLayer::buildPathDots(Vec2(260, 200), Vec2(400, 160), Vec2(520, 320), Vec2(640, 330));
    ASSERT_GT(curve.size(), 10u);
    for (size_t k = 1; k < curve.size(); ++k) {
        const float d = curve[k].distance(curve[k - 1]);
        // Along a bend two dots may stand closer than the way between them.
        EXPECT_LE(d, 18.01f) << k;
        EXPECT_GT(d, 9.0f) << k;
    }
    // Four equal points make a path of no length, which must give no dots and must not loop or
    // divide by zero.
    EXPECT_TRUE(MapLayer::buildPathDots(Vec2(5, 5), Vec2(5, 5), Vec2(5, 5), Vec2(5, 5)).empty());
}

TEST_F(Map, PathDotsOfABrokenLayoutEnd) {
    // The values come close to the largest float, about 3.4e38, so sums and differences inside the
    // curve can overflow to infinity. The walk still has to end, with the number of dots bounded.
    const std::vector<Vec2> far = MapLayer::buildPathDots(Vec2(0, 0), Vec2(1e30f, 0), Vec2(-1e30f, 5), Vec2(3e38f, 1e20f));
    EXPECT_LE(far.size(), 20000u);
}

TEST_F(Map, TheNewPathPopsUpTwoSecondsAfterEntryAndIsDrawnAtOnceLater) {
    MapLayer* map = openMap({{"level_passed", "1"}});
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->getPathDots().empty());
    // On the first entry after a level is passed the dots already exist but are scaled to nothing,
    // so getPathDots() being filled does not mean that the path can be seen.
    for (Node* dot : map->getPathDots()) EXPECT_EQ(dot->getScale(), 0.0f);
    harness->run(1.9f);
    EXPECT_EQ(map->getPathDots().front()->getScale(), 0.0f);
    harness->run(2.5f);
    // By now 4.4 seconds have passed since entry and every dot has finished growing. The tolerance
    // allows for a scale reached by animation, while after the rebuild below it is compared
    // exactly because it is set at once.
    for (Node* dot : map->getPathDots()) EXPECT_NEAR(dot->getScale(), 1.0f, 0.001);
    map->rebuild();
    for (Node* dot : map->getPathDots()) EXPECT_EQ(dot->getScale(), 1.0f);
}

// The start is the largest x among the open flags, not the x of the newest one. One level passed
// opens flag 1 at 640. With 20 passed, more than the 12 bundled locations, the value is the same
// 2160 as with 9, so the count must not run past the list.
TEST_F(Map, FogStartsAtTheRightMostOpenFlagAndEndsAtTheMapsEdge) {
    const std::pair<const char*, float> cases[] = {{"0", 260}, {"1", 640}, {"2", 1040}, {"9", 2160}, {"20", 2160}};
    for (const auto& c : cases) {
        MapLayer* map = openMap({{"level_passed", c.first}});
        ASSERT_NE(map, nullptr);
        auto* fog = dynamic_cast<NodeExt*>(map->getMap()->getChildByName("fogOfWar"));
        ASSERT_NE(fog, nullptr) << c.first;
        // The fog receives its limits as text parameters, so they are turned back into numbers and
        // do not depend on how many decimals were written.
        EXPECT_FLOAT_EQ(std::stof(fog->getParamCollection().get("from")), c.second) << c.first;
        EXPECT_FLOAT_EQ(std::stof(fog->getParamCollection().get("to")), 2272) << c.first;
        // One fog, however often rebuilt.
        map->rebuild();
        int fogs = 0;
        // Each comparison adds 1 or 0, so a rebuild that added a fog without removing the old one
        // would give 2.
        for (Node* child : map->getMap()->getChildren()) fogs += child->getName() == "fogOfWar";
        EXPECT_EQ(fogs, 1);
    }
}

TEST_F(Map, LeaderboardTotalsAreGroupedByThousands) {
    // The pairs sit on both sides of each boundary: 999 gets no space, 1000 gets one, and 100000
    // must not begin with a space although its digits divide evenly into threes.
    const std::pair<int, const char*> cases[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {100000, "100 000"}};
    for (const auto& c : cases) EXPECT_EQ(MapLayer::groupDigits(c.first), c.second) << c.first;
}

// With the bundled "useLeaderboards" off nothing signs in before the online lobby; the map's
// Records callbacks once did nothing until then.
TEST_F(Map, RecordsShowWithoutTheOnlineLobby) {
    MapLayer* map = openMap({{"PlayServises_Leaderboard_recordleaderboard_total", "1500"}});
    ASSERT_NE(map, nullptr);
    // Fails early if the bundled setting changes, since the test would otherwise no longer cover
    // the case it is meant for.
    ASSERT_FALSE(Config::shared().getBool("useLeaderboards"));
    platform::app::clearMessageBoxes();
    map->getCallbackByDescription("leaderboard")(nullptr);
    // The message box is read only after the service threads are done and two more frames have
    // run, so an answer that arrives later than the callback's return is still seen.
    apptest::waitForServiceThreads();
    frames(2);
    // The total is shown as stored, 1500, and not in the grouped form "1 500" that groupDigits()
    // would give.
    EXPECT_EQ(platform::app::messageBoxes(), (std::vector<std::string>{"leaderboard_total: Current record: 1500"}));
}

// The second campaign location has no attributes at all, so it shows the defaults: position 0x0,
// no survival, and -1 for afterlevel, which cannot be mistaken for level 0. The capital in "Yes"
// must still read as true.
TEST_F(Map, LocationsReadWithTheirDefaults) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<m><locations><location pos=\"1x2\" stars=\"3\" survival=\"Yes\"/><location/></locations>"
        "<locations_survival><location pos=\"5x6\" afterlevel=\"2\" unlocktext=\"t\"/></locations_survival></m>"));
    std::vector<MapLayer::Location> campaign, survival;
    MapLayer::readLocations(doc.first_child(), campaign, survival);
    ASSERT_EQ(campaign.size(), 2u);
    ASSERT_EQ(survival.size(), 1u);
    EXPECT_EQ(campaign[0].pos, Vec2(1, 2));
    EXPECT_EQ(campaign[0].stars, 3);
    EXPECT_TRUE(campaign[0].survival);
    EXPECT_EQ(campaign[1].pos, Vec2(0, 0));
    EXPECT_EQ(campaign[1].afterlevel, -1);
    EXPECT_FALSE(campaign[1].survival);
    EXPECT_EQ(survival[0].afterlevel, 2);
    EXPECT_EQ(survival[0].unlocktext, "t");
}

TEST_F(Map, TheLocationCountIsKept) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLocations().size(), 12u);
    // Opening the map also stores the number of campaign locations in the profile. The fallback of
    // 0 makes a missing value fail the comparison.
    EXPECT_EQ(UserData::shared().getInt("locations_count", 0), 12);
}

// A fling glides as far in the same time whatever the frame rate (once it went four times as far
// in half a second at 120 frames a second as at 30).
TEST_F(Map, AFlingGlidesAlikeAtEveryFrameRate) {
    std::vector<float> travelled;
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        MapLayer* map = openMap();
        ASSERT_NE(map, nullptr);
        Node* picture = map->getMap();
        platform::input::touchBegan(1, Vec2(800, 400));
        frame(1.0f / fps);
        platform::input::touchMoved(1, Vec2(790, 400));
        platform::input::touchEnded(1, Vec2(790, 400));
        // Taken after the finger is lifted, so the ten pixels of the drag itself are not counted
        // as gliding.
        const float released = picture->getPosition().x;
        // Half a second at each rate: 15 frames at 30, 30 at 60 and 60 at 120.
        for (int i = 0; i < static_cast<int>(fps / 2); ++i) frame(1.0f / fps);
        travelled.push_back(released - picture->getPosition().x);
    }
    // Without a real glide the 3 percent tolerance below would compare zero with zero and pass.
    ASSERT_GT(travelled[1], 10.0f);
    EXPECT_NEAR(travelled[0], travelled[1], travelled[1] * 0.03f);
    EXPECT_NEAR(travelled[2], travelled[1], travelled[1] * 0.03f);
}

TEST_F(Map, ScrollingSlowsDownFrameByFrameAndStaysInsideTheMap) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    Node* picture = map->getMap();
    const Vec2 start = picture->getPosition();
    platform::input::touchBegan(1, Vec2(800, 400));
    frame();
    platform::input::touchMoved(1, Vec2(760, 400));
    frame();
    // This last move and the release come with no frame between them, so the speed must be there
    // straight after touchEnded().
    platform::input::touchMoved(1, Vec2(700, 400));
    platform::input::touchEnded(1, Vec2(700, 400));
    EXPECT_LT(picture->getPosition().x, start.x);
    const float v0 = map->getVelocity().x;
    ASSERT_LT(v0, 0);
    frame();
    // One default frame keeps 95 percent of the speed, so a speed of -20 would become -19.
    EXPECT_NEAR(map->getVelocity().x, v0 * 0.95f, 0.001);
    const float x1 = picture->getPosition().x;
    frame();
    EXPECT_LT(picture->getPosition().x, x1);   // still gliding
    harness->run(5.0f);
    EXPECT_LT(std::fabs(map->getVelocity().x), 0.01f);

    // Dragged far to the right the map stops at its left edge; far left, at its right edge.
    const float minX = 1366 - 2272 * picture->getScale();
    platform::input::touchBegan(2, Vec2(100, 400));
    platform::input::touchMoved(2, Vec2(1300, 400));
    platform::input::touchEnded(2, Vec2(1300, 400));
    harness->run(2.0f);
    EXPECT_NEAR(picture->getPosition().x, 0, 0.01);
    // Each drag asks for 1200 to the left. Repeating it goes well beyond the limit, so the result
    // shows the clamp and not merely where a single drag ended.
    for (int i = 0; i < 4; ++i) {
        platform::input::touchBegan(3, Vec2(1300, 400));
        platform::input::touchMoved(3, Vec2(100, 400));
        platform::input::touchEnded(3, Vec2(100, 400));
    }
    harness->run(2.0f);
    EXPECT_NEAR(picture->getPosition().x, minX, 0.5);
}

TEST_F(Map, TheLayoutEditorAnswersOnlyDevelopers) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    // The key stays down until the end of the test. The same held key therefore does nothing for a
    // player and starts editing once developer mode is on.
    platform::input::keyPress(EventKeyboard::KeyCode::KEY_SPACE);
    platform::input::touchBegan(1, Vec2(800, 400));
    platform::input::touchMoved(1, Vec2(700, 400));
    EXPECT_FALSE(map->isEditing());
    EXPECT_NE(map->getMap()->getPosition().x, 0);   // a player's touch scrolls
    platform::input::touchEnded(1, Vec2(700, 400));
    frame();

    developer(true);
    // No frame runs between this reading and the comparison, so any glide left from the first
    // touch cannot move the map in between.
    const Vec2 before = map->getMap()->getPosition();
    const std::vector<MapLayer::Location> locations = map->getLocations();
    platform::input::touchBegan(2, Vec2(800, 400));
    EXPECT_TRUE(map->isEditing());
    platform::input::touchMoved(2, Vec2(700, 400));
    EXPECT_EQ(map->getMap()->getPosition(), before);
    // The key is let go while developer mode is still on, so neither the held key nor the mode is
    // left for the next test.
    platform::input::keyRelease(EventKeyboard::KeyCode::KEY_SPACE);
    developer(false);
}

// While a developer holds the editor's key the map draws its layout: a circle at every location
// and control point, an open line through each campaign location's points.
TEST_F(Map, TheEditorsKeyDrawsTheLayoutForDevelopersOnly) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    auto drawn = [this](platform::render::PrimitiveKind kind) {
        // Only records made after this mark are counted. Each call draws one frame of its own, so
        // circles and lines are counted in separate frames.
        const size_t mark = platform::render::marker();
        frame();
        int count = 0;
        for (const auto& record : platform::render::since(mark))
            count += record.kind == platform::render::DrawRecord::Kind::Primitive && record.primitive == kind;
        return count;
    };
    const int campaign = static_cast<int>(map->getLocations().size());
    const int survival = static_cast<int>(map->getSurvivalLocations().size());
    ASSERT_GT(campaign, 0);
    struct Case {
        bool developer;
        bool key;
        // Each campaign location has its position and two control points, each survival location
        // only a position. With the bundled 12 and 3 that makes 3 * 12 + 3 = 39 circles and 12
        // lines.
        int circles;
        int lines;
    } cases[] = {
        {false, true, 0, 0},
        {true, false, 0, 0},
        {true, true, 3 * campaign + survival, campaign},
    };
    for (const Case& c : cases) {
        developer(c.developer);
        if (c.key) platform::input::keyPress(EventKeyboard::KeyCode::KEY_SPACE);
        EXPECT_EQ(drawn(platform::render::PRIMITIVE_CIRCLE), c.circles) << c.developer << c.key;
        EXPECT_EQ(drawn(platform::render::PRIMITIVE_POLY), c.lines) << c.developer << c.key;
        // Released inside the loop because the second case needs the key to be up.
        if (c.key) platform::input::keyRelease(EventKeyboard::KeyCode::KEY_SPACE);
    }
    developer(false);
}

TEST_F(Map, TheEdgeScrollerWorksOnTheMapOnlyWhileTheMapIsShown) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    MouseHoverScroll& hover = MouseHoverScroll::shared();
    EXPECT_TRUE(hover.isActive());
    EXPECT_EQ(hover.getNode().get(), map->getMap());
    IntrusivePtr<Scene> other = Scene::create();
    Director::getInstance()->pushScene(other.get());
    // The director changes scenes at a frame, not inside pushScene() or popScene(), so each change
    // needs one before the scroller's state is read.
    frame();
    EXPECT_FALSE(hover.isActive());
    Director::getInstance()->popScene();
    frame();
    EXPECT_TRUE(hover.isActive());
}

TEST_F(Map, TheEditorsDoubleTapAddsALocationOrRemovesTheLastOne) {
    // The editor writes the layout it was loaded from: a copy of the bundled one here.
    apptest::ProfileFolder layout;
    std::filesystem::create_directories(layout.path() + "ini/map");
    std::filesystem::copy_file(platform::test::sourceRoot() + "/Resources/ini/map/maplayer.xml", layout.file("ini/map/maplayer.xml"));
    MapLayer* map = openMap({}, layout.path());
    ASSERT_NE(map, nullptr);
    developer(true);
    platform::input::keyPress(EventKeyboard::KeyCode::KEY_SPACE);
    // Turns a point of the map into a point of the screen by scaling it and then adding the
    // picture's offset, the reverse of what the editor has to do with a touch.
    auto screenOf = [map](const Vec2& point) { return map->getMap()->getPosition() + point * map->getMap()->getScale(); };
    auto tapAt = [this](const Vec2& at) {
        platform::input::touchBegan(7, at);
        platform::input::touchEnded(7, at);
    };
    // A double tap far from the last location adds one there.
    const Vec2 far = screenOf(Vec2(1500, 300));
    tapAt(far);
    // The clock moves only by hand. 100 ms lies within the third of a second that makes two taps a
    // double tap, while the 400 ms used further down does not.
    harness->advanceClockMs(100);
    tapAt(far);
    ASSERT_EQ(map->getLocations().size(), 13u);
    EXPECT_NEAR(map->getLocations().back().pos.x, 1500, 0.5);
    EXPECT_EQ(UserData::shared().getInt("locations_count", 0), 13);
    // Taps further apart than a third of a second are no double tap.
    harness->advanceClockMs(400);
    tapAt(screenOf(Vec2(1700, 300)));
    harness->advanceClockMs(400);
    tapAt(screenOf(Vec2(1700, 300)));
    EXPECT_EQ(map->getLocations().size(), 13u);
    // A double tap on the last location removes it.
    harness->advanceClockMs(400);
    // The location added above is now the last one and lies exactly here, so the same gesture that
    // added it takes it away.
    tapAt(far);
    harness->advanceClockMs(100);
    tapAt(far);
    EXPECT_EQ(map->getLocations().size(), 12u);
    platform::input::keyRelease(EventKeyboard::KeyCode::KEY_SPACE);
    developer(false);
    // What was written is the layout as edited, the other attributes kept.
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(layout.file("ini/map/maplayer.xml").c_str()));
    std::vector<MapLayer::Location> campaign, survival;
    MapLayer::readLocations(written.first_child(), campaign, survival);
    ASSERT_EQ(campaign.size(), 12u);
    // The third location's stars are not touched by the editing, so finding 4 shows that saving
    // kept them.
    EXPECT_EQ(campaign[2].stars, 4);
    EXPECT_EQ(survival.size(), 3u);
    // The bundled file itself is untouched.
    pugi::xml_document bundled;
    ASSERT_TRUE(bundled.load_file((platform::test::sourceRoot() + "/Resources/ini/map/maplayer.xml").c_str()));
    // The writer puts two decimals into positions, so a rewritten file would read 260.00x200.00
    // here even if no location had moved.
    EXPECT_STREQ(bundled.first_child().child("locations").child("location").attribute("pos").as_string(), "260x200");
}

// Gives each test a small layout file of its own, holding both what the editor rewrites and
// attributes it must leave alone. The process id in the name keeps test runs going on at the same
// time from sharing a file.
class LayoutFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() / ("maplayout-" + std::to_string(::getpid()) + ".xml")).string();
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written out and closed before a test opens it.
        std::ofstream(path) << "<maplayer dispatchbackbutton=\"yes\"><children><node name=\"map\"/></children>"
                               "<locations><location pos=\"1x1\" poslock=\"2x2\" stars=\"4\" unlockframe=\"f.png\" unlocktext=\"t\"/>"
                               "<location pos=\"3x3\"/></locations>"
                               "<locations_survival><location pos=\"9x9\" survival=\"yes\" afterlevel=\"2\"/></locations_survival>"
                               "</maplayer>";
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::string path;
};

// Two positions and a control point are changed and one location is added, then the file is
// checked both as raw XML and through readLocations(). The raw check matters because a lost
// attribute could read back as a default.
TEST_F(LayoutFile, TheEditorRewritesPositionsAndKeepsEveryOtherAttribute) {
    pugi::xml_document before;
    ASSERT_TRUE(before.load_file(path.c_str()));
    std::vector<MapLayer::Location> campaign, survival;
    MapLayer::readLocations(before.first_child(), campaign, survival);
    campaign[0].pos = Vec2(10, 20);
    campaign[0].controlA = Vec2(11, 21);
    survival[0].pos = Vec2(30, 40);
    MapLayer::Location added;
    added.pos = Vec2(50, 60);
    campaign.push_back(added);
    ASSERT_TRUE(MapLayer::writeLayout(path, campaign, survival));

    pugi::xml_document after;
    ASSERT_TRUE(after.load_file(path.c_str()));
    pugi::xml_node root = after.first_child();
    EXPECT_STREQ(root.attribute("dispatchbackbutton").as_string(), "yes");
    EXPECT_TRUE(root.child("children").child("node"));
    pugi::xml_node first = root.child("locations").child("location");
    // Positions are written with two decimals, so 10 and 20 become 10.00x20.00. The untouched
    // poslock keeps its original text, 2x2.
    EXPECT_STREQ(first.attribute("pos").as_string(), "10.00x20.00");
    EXPECT_STREQ(first.attribute("controlA").as_string(), "11.00x21.00");
    EXPECT_STREQ(first.attribute("poslock").as_string(), "2x2");
    EXPECT_STREQ(first.attribute("stars").as_string(), "4");
    EXPECT_STREQ(first.attribute("unlockframe").as_string(), "f.png");
    EXPECT_STREQ(first.attribute("unlocktext").as_string(), "t");
    // The file had two campaign locations and one was added, so the writer must append an element
    // when the list is longer than the file.
    EXPECT_EQ(std::distance(root.child("locations").children("location").begin(),
                            root.child("locations").children("location").end()), 3);
    pugi::xml_node surv = root.child("locations_survival").child("location");
    EXPECT_STREQ(surv.attribute("pos").as_string(), "30.00x40.00");
    EXPECT_STREQ(surv.attribute("survival").as_string(), "yes");
    EXPECT_STREQ(surv.attribute("afterlevel").as_string(), "2");
    // Read back, the layout is what was written.
    std::vector<MapLayer::Location> c2, s2;
    MapLayer::readLocations(root, c2, s2);
    ASSERT_EQ(c2.size(), 3u);
    EXPECT_EQ(c2[2].pos, Vec2(50, 60));
    EXPECT_EQ(c2[0].stars, 4);
    // No scratch file is left beside it.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(LayoutFile, AWriteThatCannotHappenLeavesTheFileAsItWas) {
    std::vector<MapLayer::Location> campaign(1), survival;
    // A layout is only rewritten, never created: with no file at the path the call fails and
    // leaves nothing behind.
    EXPECT_FALSE(MapLayer::writeLayout(path + ".missing", campaign, survival));
    EXPECT_FALSE(std::filesystem::exists(path + ".missing"));
    // Ordinary files and folders cannot be created under /proc, even by the superuser, so this
    // path fails whatever rights the test runs with.
    const std::string unwritable = "/proc/maplayout-cannot-be-here/x.xml";
    EXPECT_FALSE(MapLayer::writeLayout(unwritable, campaign, survival));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("poslock=\"2x2\""), std::string::npos);
}

} // namespace
} // namespace fronttest
