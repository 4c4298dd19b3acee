#include "profile/Achievements.h"

#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "profile/SteamAchievements.h"
#include "profile/UserData.h"
#include "base/PlatformLog.h"
#include "steam/steam_api.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

// The flag starts as false, so a name the client does not know reads as not achieved.
bool achievedOnTheClient(const char* name) {
    bool achieved = false;
    SteamUserStats()->GetAchievement(name, &achieved);
    return achieved;
}

// The fixture's table: ACHIEVEMENT_1_2 needs 3 "kill_enemies", ACHIEVEMENT_1_3 one
// "level_successfull", ACHIEVEMENT_1_4 has no goal; three rows with names outside the table.
class AchievementsWithClient : public ::testing::Test {
protected:
    void SetUp() override {
        achievements.unlockHandler = [this](const std::string& name) { unlocked.push_back(name); };
        run.second();
        run.second();   // the one-second pump delivers the statistics
        ASSERT_TRUE(achievements.getBridge());
        ASSERT_TRUE(achievements.getBridge()->isInitialized());
    }
    // Members are built in the order they are declared, and this order is needed: the run uses the
    // folder, and the service has to find a started client. Destruction goes the other way, so the
    // folder outlives the run.
    ProfileFolder folder;
    GameRun run{folder};
    bool clientStarted = SteamAPI_Init();   // before the service, as the application does
    Achievements& achievements = Achievements::shared();
    std::vector<std::string> unlocked;
};

TEST_F(AchievementsWithClient, OnlyNamesOfTheTableAreRead) {
    std::vector<std::string> names;
    for (const auto& entry : achievements.getRecords()) names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"ACHIEVEMENT_1_2", "ACHIEVEMENT_1_3", "ACHIEVEMENT_1_4"}));
    EXPECT_EQ(achievements.getRecords().at("ACHIEVEMENT_1_4").goal, 0);
    EXPECT_TRUE(platform::Log::contains("[debug] Received stats and achievements from Steam"));
}

TEST_F(AchievementsWithClient, StepsAdvanceToTheGoalAndReportOnce) {
    // The goal is 3, so the client must still say no at 1 and 2. This catches a report that comes
    // one step early.
    for (int expected = 1; expected <= 3; ++expected) {
        achievements.onEvent("kill_enemies", 1);
        EXPECT_EQ(UserData::shared().getInt("ACHIEVEMENT_1_2"), expected);
        EXPECT_EQ(achievedOnTheClient("ACHIEVEMENT_1_2"), expected == 3);
    }
    EXPECT_EQ(unlocked, (std::vector<std::string>{"ACHIEVEMENT_1_2"}));
    // One event past the goal: the stored count stays at 3 and the handler is not called again.
    achievements.onEvent("kill_enemies", 1);
    EXPECT_EQ(UserData::shared().getInt("ACHIEVEMENT_1_2"), 3);
    EXPECT_EQ(unlocked.size(), 1u);
    achievements.onEvent("build_tower", 10);   // no goal: never advances
    // Read as text, because an empty value shows that no count was stored, not even a 0.
    EXPECT_EQ(UserData::shared().getValue("ACHIEVEMENT_1_4"), "");
    run.second();
    EXPECT_TRUE(platform::Log::contains("[debug] Stored Achievement for Steam"));
}

TEST_F(AchievementsWithClient, ACountMayPassTheGoal) {
    // The goal is a threshold, not a cap: 1 + 5 is stored as 6, and passing 3 without landing on
    // it still unlocks.
    achievements.onEvent("kill_enemies", 1);
    achievements.onEvent("kill_enemies", 5);
    EXPECT_EQ(UserData::shared().getInt("ACHIEVEMENT_1_2"), 6);
    EXPECT_TRUE(achievedOnTheClient("ACHIEVEMENT_1_2"));
}

TEST_F(AchievementsWithClient, AHugeCountStopsAtIntsEndInsteadOfWrapping) {
    achievements.onEvent("kill_enemies", 2);
    // 2 + 2147483647 does not fit an int. A wrapped sum would be negative and fall below the goal,
    // losing the unlock.
    achievements.onEvent("kill_enemies", 2147483647);
    EXPECT_EQ(UserData::shared().getInt("ACHIEVEMENT_1_2"), 2147483647);
    EXPECT_TRUE(achievedOnTheClient("ACHIEVEMENT_1_2"));
}

TEST(AchievementsBeforeStatistics, AGoalReachedBeforeTheStatisticsIsReportedWhenTheyArrive) {
    ProfileFolder folder;
    GameRun run(folder);
    SteamAPI_Init();
    Achievements& achievements = Achievements::shared();
    std::vector<std::string> unlocked;
    achievements.unlockHandler = [&](const std::string& name) { unlocked.push_back(name); };
    achievements.onEvent("level_successfull", 1);   // the statistics are still on their way
    EXPECT_FALSE(achievements.getBridge()->isInitialized());
    // The handler hears of the goal at once, while the client has to wait. The later report must
    // not call the handler a second time, which the last check confirms.
    EXPECT_EQ(unlocked, (std::vector<std::string>{"ACHIEVEMENT_1_3"}));
    run.seconds(2);
    ASSERT_TRUE(achievements.getBridge()->isInitialized());
    EXPECT_TRUE(achievedOnTheClient("ACHIEVEMENT_1_3"));
    EXPECT_EQ(unlocked.size(), 1u);
}

TEST(AchievementsBeforeStatistics, AGoalReachedWithoutTheClientIsReportedInALaterRun) {
    ProfileFolder folder;
    {
        GameRun run(folder);
        // Set before the service is first used, since that is when it decides whether there is a
        // bridge.
        steam_standin::config().clientPresent = false;
        Achievements& achievements = Achievements::shared();
        std::vector<std::string> unlocked;
        achievements.unlockHandler = [&](const std::string& name) { unlocked.push_back(name); };
        EXPECT_EQ(achievements.getBridge(), nullptr);
        achievements.onEvent("kill_enemies", 3);
        EXPECT_EQ(unlocked, (std::vector<std::string>{"ACHIEVEMENT_1_2"}));
        // Ending a run writes nothing by itself, so without this the second run would start from
        // an empty count.
        UserData::shared().save();
    }
    GameRun run(folder);
    SteamAPI_Init();
    Achievements& achievements = Achievements::shared();
    // The count comes back from the saved profile. No event follows in this run, so the report
    // below can only come from comparing loaded counts with their goals.
    EXPECT_EQ(achievements.getRecords().at("ACHIEVEMENT_1_2").progress, 3);
    run.seconds(2);
    EXPECT_TRUE(achievedOnTheClient("ACHIEVEMENT_1_2"));
    EXPECT_FALSE(achievedOnTheClient("ACHIEVEMENT_1_3"));
}

TEST(AchievementsBeforeStatistics, AFailedStatisticsRequestIsOnlyLogged) {
    ProfileFolder folder;
    GameRun run(folder);
    steam_standin::config().statsResult = k_EResultFail;
    SteamAPI_Init();
    Achievements& achievements = Achievements::shared();
    run.seconds(2);
    EXPECT_FALSE(achievements.getBridge()->isInitialized());
    // The 2 is the numeric value of k_EResultFail.
    EXPECT_TRUE(platform::Log::contains("[debug] RequestStats - failed, 2"));
    // Counting goes on without statistics, so progress is kept even though nothing can be
    // reported.
    achievements.onEvent("level_successfull", 1);
    EXPECT_EQ(UserData::shared().getInt("ACHIEVEMENT_1_3"), 1);
}

} // namespace
