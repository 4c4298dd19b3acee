// The card upgrade: durations, the wall-clock timer and the merge of two copies into one of the
// next level, kept in the profile across restarts.
#include <gtest/gtest.h>

#include "CardsTestUtil.h"
#include "base/PlatformLog.h"
#include "profile/UserData.h"
#include "framework/services/Config.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

using CardUpgrade = CardsTest;

// Wall-clock second at which the tests expect a fresh run to stand: a 60 s upgrade started right
// after start() must be saved with the end kNoon + 60. Literal end times such as 1718020860 are
// this same kNoon + 60.
const int64_t kNoon = apptest::GameRun::kNoon;

TEST_F(CardUpgrade, DurationsComeFromTheTableAndAreInstantEarlyInTheCampaign) {
    start({{"level_passed", "2"}});
    Config::shared().set("instantUpgradeCardsBeforeLevel", "3");
    for (int level : {1, 3, 7}) EXPECT_EQ(cards().getUpgradeTime(level), 0.0f) << level;
    // The limit is 3 and the comparison is strict: with 2 levels passed every upgrade above took
    // no time, and with exactly 3 the table applies.
    UserData::shared().setInt("level_passed", 3);
    const std::pair<int, float> cases[] = {{1, 60}, {2, 300}, {3, 900}, {7, 900}};
    for (const auto& c : cases) EXPECT_EQ(cards().getUpgradeTime(c.first), c.second) << c.first;
    // Levels off the table take its nearest entry: level 0 gets the 60 s of level 1, as level 7
    // got the 900 s of level 3.
    EXPECT_EQ(cards().getUpgradeTime(0), 60.0f);
    // An empty table has no nearest entry to fall back on, and the answer is then 0 seconds.
    cards().upgradeTimes.clear();
    EXPECT_EQ(cards().getUpgradeTime(1), 0.0f);
}

TEST_F(CardUpgrade, StartingNeedsTwoCopiesAndSavesNameLevelAndEndSecond) {
    // One copy at level 1 and two at level 2, so the same call is refused for the first level and
    // accepted for the second.
    start({{"cards_collection", "tower_gun|no|1x1|2x2"}});
    cards().startUpgrade("tower_gun", 1, 60);
    EXPECT_FALSE(cards().upgradeInProgress);
    EXPECT_EQ(UserData::shared().getString("cards_to_upgrade"), "");
    cards().startUpgrade("tower_gun", 2, 60);
    EXPECT_TRUE(cards().upgradeInProgress);
    // The end is saved as an absolute second and not as the time left, which lets the wait run on
    // while the game is closed.
    EXPECT_EQ(UserData::shared().getString("cards_to_upgrade"), "tower_gun,2," + std::to_string(kNoon + 60));
    EXPECT_EQ(cards().getUpgradeCard(), std::make_pair(2, std::string("tower_gun")));
    // Written to the file at once.
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find("tower_gun,2,"), std::string::npos);
}

TEST_F(CardUpgrade, TimeLeftIsTruncatedToWholeSeconds) {
    // Four copies pay for two upgrades: the first is collected below and a second one is started
    // with the two that remain.
    start({{"cards_collection", "tower_gun|no|1x4"}});
    cards().startUpgrade("tower_gun", 1, 60);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 60);
    run->h().advanceClockMs(49100);   // 10.9 s left
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 10);
    // 49.1 s and 11.4 s make 60.5 s since the start. The result stops at 0, where rounding down
    // would give -1.
    run->h().advanceClockMs(11400);   // 0.5 s past
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 0);
    ASSERT_TRUE(cards().collectUpgrade());
    ASSERT_TRUE(cards().startUpgrade("tower_gun", 1, 60));
    // Finishing early only ends the wait. The upgrade stays in progress until collectUpgrade()
    // does the merge.
    cards().finishUpgradeNow();
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 0);
    EXPECT_TRUE(cards().upgradeInProgress);
}

TEST_F(CardUpgrade, CollectingMergesTwoCopiesIntoTheNextLevel) {
    struct Case {
        const char* collection;
        std::map<int, int> after;
    };
    // Two copies leave the level and one arrives at the next: 3 - 2 = 1 at level 2 with a new
    // level 3, then 2 - 2 = 0 with 4 + 1 = 5. A level that runs out stays in the map with a count
    // of 0.
    const Case cases[] = {
        {"tower_gun|no|2x3", {{2, 1}, {3, 1}}},
        {"tower_gun|no|2x2|3x4", {{2, 0}, {3, 5}}},
    };
    for (const Case& c : cases) {
        start({{"cards_collection", c.collection}});
        // With a duration of 0 the wait is over as soon as it starts, so it can be collected
        // without moving the clock.
        cards().startUpgrade("tower_gun", 2, 0);
        cards().collectUpgrade();
        EXPECT_EQ(cards().getCard("tower_gun")->levels, c.after) << c.collection;
        EXPECT_FALSE(cards().upgradeInProgress);
        // The merge also has to refresh the tower's level macro, whose highest level is 3 in both
        // cases.
        EXPECT_EQ(macro("tower_gun_lvl"), "3");
        // Ends this run before the next start(). Assigning a new run over a live one would build
        // the second while the first still exists.
        run.reset();
    }
}

TEST_F(CardUpgrade, CollectingWritesBothKeysAndTheResultSurvivesARestart) {
    start({{"cards_collection", "hero_knight|yes|1x2"}});
    cards().startUpgrade("hero_knight", 1, 300);
    restart();
    cards().loadUpgradeState();
    EXPECT_TRUE(cards().upgradeInProgress);
    // The saved end is kNoon + 300, so the clock is put one second past it.
    run->h().clock().setWallSeconds(kNoon + 301);   // the game was closed meanwhile
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 0);
    cards().collectUpgrade();
    restart();
    cards().loadUpgradeState();
    EXPECT_FALSE(cards().upgradeInProgress);
    EXPECT_EQ(UserData::shared().getString("cards_to_upgrade"), "");
    // The merge touches two keys, the collection and the running upgrade. Were only one of them to
    // reach the file, the restart would show either the old copies or an upgrade still waiting to
    // be collected.
    EXPECT_EQ(cards().getCard("hero_knight")->levels, (std::map<int, int>{{1, 0}, {2, 1}}));
}

TEST_F(CardUpgrade, OnlyExactlyThreeFieldsReadAsRunning) {
    start();
    const std::pair<const char*, bool> cases[] = {
        {"tower_gun,2,1718020860", true},
        {"tower_gun,2", false},
        {"tower_gun,2,1718020860,9", false},
        {"", false},
        {"tower_gun,2,", false},
    };
    // The cases run on one controller, the valid text first. The false results after it therefore
    // also show that loading clears a flag left by an earlier load.
    for (const auto& c : cases) {
        UserData::shared().setString("cards_to_upgrade", c.first);
        cards().loadUpgradeState();
        EXPECT_EQ(cards().upgradeInProgress, c.second) << c.first;
    }
    UserData::shared().setString("cards_to_upgrade", "tower_gun,2,1718020860");
    cards().loadUpgradeState();
    EXPECT_EQ(cards().upgradeLevel, 2);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 60);
}

TEST_F(CardUpgrade, EndTimesAfter2038ReadBackWhole) {
    start({{"cards_collection", "tower_gun|no|3x2"}});
    // Past 2147483647, the largest signed 32-bit second, so the end has to stay 64-bit both when
    // written and when read.
    const int64_t later = 4102444800;   // 2100-01-01
    run->h().clock().setWallSeconds(later);
    cards().startUpgrade("tower_gun", 3, 900);
    EXPECT_EQ(UserData::shared().getString("cards_to_upgrade"), "tower_gun,3," + std::to_string(later + 900));
    restart();
    // The restart makes a new run, so the clock is set again, and before loading, because loading
    // compares the saved end with the current time.
    run->h().clock().setWallSeconds(later);
    cards().loadUpgradeState();
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 900);
}

// Each step where it means nothing is refused with a log line and changes nothing: no restart of
// a running or finished wait, no merge before its end or without an upgrade, no fast finish of a
// wait that is over.
TEST_F(CardUpgrade, StepsThatMeanNothingAreRefused) {
    start({{"cards_collection", "tower_gun|no|1x4"}});
    using Levels = std::map<int, int>;
    EXPECT_FALSE(cards().collectUpgrade());
    EXPECT_FALSE(cards().finishUpgradeNow());
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (Levels{{1, 4}}));

    ASSERT_TRUE(cards().startUpgrade("tower_gun", 1, 60));
    run->h().advanceClockMs(10000);
    EXPECT_FALSE(cards().startUpgrade("tower_gun", 1, 60));
    // 60 - 10 = 50: the refused start did not begin the wait again.
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 50);
    EXPECT_FALSE(cards().collectUpgrade());
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (Levels{{1, 4}}));

    EXPECT_TRUE(cards().finishUpgradeNow());
    EXPECT_FALSE(cards().finishUpgradeNow());
    // A finished wait still occupies the upgrade until it is collected, so a new start is refused
    // even though the time left is 0.
    EXPECT_FALSE(cards().startUpgrade("tower_gun", 1, 60));
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 0);
    EXPECT_TRUE(cards().collectUpgrade());
    EXPECT_FALSE(cards().collectUpgrade());
    // Of all the calls above one merge went through: 4 - 2 = 2 copies at level 1 and one at level
    // 2.
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (Levels{{1, 2}, {2, 1}}));
    int refusals = 0;
    for (const std::string& line : platform::Log::captured()) refusals += line.find("card upgrade:") != std::string::npos;
    // Two refusals before any upgrade, two while it runs (start and collect), and three after the
    // early finish (finish, start and the second collect).
    EXPECT_EQ(refusals, 7);
}

// A clock that was a year ahead when the upgrade started: back on time, the wait is the level's
// own (60 s), and the gold price of finishing it stays small.
TEST_F(CardUpgrade, AnEndSavedUnderAClockAheadWaitsNoLongerThanItsLevel) {
    const int64_t yearAhead = kNoon + 365LL * 86400;
    // The saved end lies a year and 60 s after the current clock. Loading cuts it to now plus the
    // level's own duration, here 60 s.
    start({{"cards_collection", "tower_gun|no|1x2"}, {"cards_to_upgrade", "tower_gun,1," + std::to_string(yearAhead + 60)}});
    cards().loadUpgradeState();
    EXPECT_TRUE(cards().upgradeInProgress);
    EXPECT_EQ(cards().getUpgradeTimeLeft(), 60);
    // The shortened end is written back to the profile, so a later load begins from it and not
    // from the far one.
    EXPECT_EQ(UserData::shared().getString("cards_to_upgrade"), "tower_gun,1," + std::to_string(kNoon + 60));
    run->h().advanceClockMs(61000);
    EXPECT_TRUE(cards().collectUpgrade());
    EXPECT_EQ(cards().getCard("tower_gun")->levels, (std::map<int, int>{{1, 0}, {2, 1}}));
}

} // namespace
