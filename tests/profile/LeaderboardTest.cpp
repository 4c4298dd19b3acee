#include "profile/Leaderboard.h"

#include <gtest/gtest.h>

#include <set>

#include "AppTestUtil.h"
#include "profile/PlayServices.h"
#include "profile/UserData.h"
#include "base/Application.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

std::string recordOf(const std::string& id) { return UserData::shared().getValue("PlayServises_Leaderboard_record" + id); }

// The fixture lists level 1 as "first" and level 2 twice, the later "second_again" winning;
// the global id is "total". Level 0 is not listed.
class LeaderboardRecords : public ::testing::Test {
protected:
    void signIn() {
        PlayServices::signIn();
        apptest::waitForServiceThreads();
        run.h().step();
    }
    ProfileFolder folder;
    GameRun run{folder};
    Leaderboard& board = Leaderboard::shared();
};

TEST_F(LeaderboardRecords, EveryLevelModeHasABoardOfItsOwn) {
    struct Case {
        int level;
        int mode;
        const char* id;
    } cases[] = {
        {1, 1, "first"},      {1, 2, "first"},          // normal and hard share the level's board
        {2, 1, "second_again"},                         // a later entry replaces an earlier one
        {7, 1, "level7"},     {0, 1, "level0"},         // unlisted: never another level's board
        {1, 3, "survival1"},  {0, 4, "online"},
    };
    for (const Case& c : cases) EXPECT_EQ(board.getId(c.level, c.mode), c.id) << c.level << "/" << c.mode;
    EXPECT_EQ(board.getGlobalId(), "total");
    board.submitScore(7, 1, 50);
    EXPECT_EQ(recordOf("level7"), "50");
    EXPECT_EQ(board.getRecord(1), 0);
}

TEST_F(LeaderboardRecords, TheBestScorePerLevelIsKeptAndTheTotalCountsCampaignLevels) {
    board.submitScore(1, 1, 10);
    board.submitScore(2, 2, 5);
    board.submitScore(1, 3, 70);   // survival and the duel keep their own records
    board.submitScore(0, 4, 90);
    EXPECT_EQ(board.getTotalRecord(), 15);
    board.submitScore(1, 1, 8);
    EXPECT_EQ(board.getRecord(1), 10);
    EXPECT_EQ(board.getRecord(1, 3), 70);
    EXPECT_EQ(recordOf("total"), "");   // only raised while signed in
    signIn();
    board.submitScore(1, 1, 8);         // still submits 10 and the total
    EXPECT_EQ(recordOf("total"), "15");
    UserData::shared().setInt("PlayServises_Leaderboard_recordtotal", 40);
    board.submitScore(2, 1, 6);
    EXPECT_EQ(recordOf("second_again"), "6");
    EXPECT_EQ(recordOf("total"), "40");  // the larger of stored and submitted
}

TEST_F(LeaderboardRecords, TheTotalOfHugeRecordsStopsAtIntsEnd) {
    board.submitScore(1, 1, 2147483647);
    board.submitScore(2, 1, 2147483647);
    EXPECT_EQ(board.getTotalRecord(), 2147483647);
}

TEST_F(LeaderboardRecords, TheDisplaySignsInFirstWhenNothingElseHas) {
    UserData::shared().setValue("PlayServises_Leaderboard_recordfirst", "12");
    PlayServices::showLeaderboard("first");
    EXPECT_TRUE(platform::app::messageBoxes().empty());   // the sign-in answers a frame later
    apptest::waitForServiceThreads();
    run.h().step();
    EXPECT_TRUE(PlayServices::isConnected());
    PlayServices::showLeaderboard("second");
    EXPECT_EQ(platform::app::messageBoxes(),
              (std::vector<std::string>{"first: Current record: 12", "second: Current record: 0"}));
}

// The bundled boards: once twelve campaign levels shared eight ids, levels past the eighth wrote
// over the first level's record, and the first level was left out of the total.
TEST(LeaderboardBundled, EveryBundledLevelHasItsOwnRecordAndCountsInTheTotal) {
    ProfileFolder folder;
    GameRun run(folder, "Resources");
    Leaderboard& board = Leaderboard::shared();
    std::set<std::string> ids;
    for (int level = 0; level < 12; ++level) ids.insert(board.getId(level, 1));
    for (int level = 0; level < 3; ++level) ids.insert(board.getId(level, 3));
    ids.insert(board.getId(0, 4));
    ids.insert(board.getGlobalId());
    EXPECT_EQ(ids.size(), 12u + 3u + 1u + 1u);
    for (const std::string& id : ids) EXPECT_EQ(id.rfind("leaderboard_", 0), 0u) << id;

    board.submitScore(0, 1, 100);
    board.submitScore(9, 1, 500);
    board.submitScore(0, 3, 700);
    EXPECT_EQ(board.getRecord(0), 100);
    EXPECT_EQ(board.getRecord(9), 500);
    EXPECT_EQ(board.getTotalRecord(), 600);
}

TEST(LeaderboardWithoutFile, EveryLevelKeepsItsOwnRecord) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/nofuel");
    Leaderboard& board = Leaderboard::shared();
    EXPECT_EQ(board.getId(3), "level3");
    board.submitScore(3, 1, 9);
    board.submitScore(4, 1, 2);
    EXPECT_EQ(recordOf("level3"), "9");
    EXPECT_EQ(board.getRecord(4), 2);
    EXPECT_EQ(board.getTotalRecord(), 0);
}

} // namespace
