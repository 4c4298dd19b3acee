/*
 * Checks how levels map to leaderboard ids, how the best score of each level is kept and added
 * into a total, and when that total is stored and shown. Scores go in through submitScore and land
 * in the profile under a key made from the id, where recordOf reads them back. Board, display and
 * profile share those records, so whether a score is submitted before or after the sign-in decides
 * what is stored. The last test repeats the basics without a leaderboard file.
 */
#include "app/Leaderboard.h"

#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "app/PlayServices.h"
#include "app/UserData.h"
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
    // The sign-in finishes on a thread of its own: wait for that thread, then run one frame so the
    // main loop takes the result in.
    void signIn() {
        PlayServices::signIn();
        apptest::waitForServiceThreads();
        run.h().step();
    }
    // Declared before run, which is built from it, and so also destroyed after it.
    ProfileFolder folder;
    GameRun run{folder};
    Leaderboard& board = Leaderboard::shared();
};

TEST_F(LeaderboardRecords, IdsFallBackToLevelZeroWhoseEntryIsMadeEmpty) {
    EXPECT_EQ(board.getId(1), "first");
    EXPECT_EQ(board.getId(2), "second_again");
    EXPECT_EQ(board.getGlobalId(), "total");
    EXPECT_EQ(board.getId(7), "");
    board.submitScore(7, 50);   // no id: nothing stored
    EXPECT_EQ(recordOf(""), "");
    EXPECT_EQ(board.getTotalRecord(), 0);
}

TEST_F(LeaderboardRecords, TheBestScorePerLevelIsKeptAndTheTotalLeavesLevelZeroOut) {
    board.submitScore(1, 10);
    board.submitScore(2, 5);
    EXPECT_EQ(board.getTotalRecord(), 15);
    board.submitScore(1, 8);
    // 8 does not beat the stored 10, so the record stays.
    EXPECT_EQ(board.getRecord(1), 10);
    EXPECT_EQ(recordOf("total"), "");   // only raised while signed in
    signIn();
    board.submitScore(1, 8);            // still submits 10 and the total
    EXPECT_EQ(recordOf("total"), "15");
    // Puts a stored total above the real sum: 10 + 6 = 16 must not pull 40 down.
    UserData::shared().setInt("PlayServises_Leaderboard_recordtotal", 40);
    board.submitScore(2, 6);
    EXPECT_EQ(recordOf("second_again"), "6");
    EXPECT_EQ(recordOf("total"), "40");  // the larger of stored and submitted
}

TEST_F(LeaderboardRecords, TheTotalOfHugeRecordsStopsAtIntsEnd) {
    board.submitScore(1, 2147483647);
    board.submitScore(2, 2147483647);
    // The plain sum would overflow int, so the total is capped at the largest value.
    EXPECT_EQ(board.getTotalRecord(), 2147483647);
}

TEST_F(LeaderboardRecords, TheDisplayShowsTheStoredRecordOnlyWhenSignedIn) {
    UserData::shared().setValue("PlayServises_Leaderboard_recordfirst", "12");
    PlayServices::showLeaderboard("first");
    EXPECT_TRUE(platform::app::messageBoxes().empty());
    signIn();
    PlayServices::showLeaderboard("first");
    PlayServices::showLeaderboard("second");
    EXPECT_EQ(platform::app::messageBoxes(),
              (std::vector<std::string>{"first: Current record: 12", "second: Current record: 0"}));
}

TEST(LeaderboardWithoutFile, EveryLevelIsUnknown) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/nofuel");
    Leaderboard& board = Leaderboard::shared();
    EXPECT_EQ(board.getId(3), "unknown");
    board.submitScore(3, 9);
    EXPECT_EQ(recordOf("unknown"), "9");
    // The score was stored under the shared id "unknown", yet it adds nothing to the total.
    EXPECT_EQ(board.getTotalRecord(), 0);
}

} // namespace
