// The end of a level: stars by the health left, defeats, progress and the once-per-level
// achievements, the leaderboard's score, the order in which the view and the scene hear of
// it, and the rewards a finished level earns.
#include "profile/Achievements.h"
#include "profile/Leaderboard.h"
#include "profile/SteamAchievements.h"
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

class LevelEndTest : public OpsTest {
protected:
    // A fresh board on the fixture map in the mode, ended with the health left.
    IntrusivePtr<GameBoard> finishWith(int health, int mode = 1) {
        if (board) board->clear();
        view.clear();
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        board->loadLevel(0, mode);
        setScore(kScoreHealth, health);
        observed.clear();
        board->levelEndObserver.add(1, [this](bool stars) { observed.push_back(stars); });
        board->finishLevel();
        return board;
    }
    // Progress of the fixture's achievement bound to the event (only store names are read).
    static int progress(const std::string& key) {
        static const std::map<std::string, std::string> names = {
            {"FAILED", "ACHIEVEMENT_1_2"},       {"WON", "ACHIEVEMENT_1_3"},
            {"WON_HARD", "ACHIEVEMENT_1_4"},     {"STAR3_NORMAL", "ACHIEVEMENT_1_5"},
            {"STAR3_HARD", "ACHIEVEMENT_1_6"},   {"STAR3", "ACHIEVEMENT_1_7"}};
        return Achievements::shared().getRecords().at(names.at(key)).progress;
    }

    std::vector<bool> observed;
};

TEST_F(LevelEndTest, StarsFollowTheThresholds) {
    struct Case {
        int health;
        int stars;
    };
    // Thresholds 5, 10 and 15: each reached at exactly its health, not one below it.
    for (const Case& row : {Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{10, 2}, Case{14, 2}, Case{15, 3}, Case{20, 3}}) {
        finishWith(row.health);
        EXPECT_EQ(board->getResult().stars, row.stars) << row.health;
        EXPECT_EQ(board->getResult().healths, row.health);
        EXPECT_TRUE(view.contains("level_finished stars " + toStr(row.stars) + " healths " + toStr(row.health)));
        EXPECT_EQ(observed, (std::vector<bool>{row.stars > 0})) << row.health;
    }
    // Health 4 earned nothing but still completed the level.
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 1);
    EXPECT_EQ(UserData::shared().getLevelScore(0), 3);
}

TEST_F(LevelEndTest, ADefeatEarnsNoStarsEvenWithoutThresholds) {
    // The survival level gives no thresholds (all 0).
    finishWith(0, 3);
    EXPECT_EQ(board->getResult().stars, 0);
    EXPECT_EQ(observed, (std::vector<bool>{false}));
    EXPECT_EQ(progress("FAILED"), 1);
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 0);
    // Failures count every time.
    finishWith(-2, 1);
    EXPECT_EQ(board->getResult().stars, 0);
    EXPECT_EQ(progress("FAILED"), 2);
    EXPECT_EQ(progress("WON"), 0);
}

TEST_F(LevelEndTest, RewardsArePreparedBeforeTheViewShowsTheResult) {
    finishWith(12);
    const auto& lines = view.lines();
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("stop_all_effects"), 0);
    EXPECT_LT(at("stop_all_effects"), at("prepare_rewards"));
    EXPECT_LT(at("prepare_rewards"), at("level_finished"));
    ASSERT_EQ(view.rewardResults().size(), 1u);
    EXPECT_EQ(view.rewardResults()[0].stars, 2);
    // The level ends once.
    board->finishLevel();
    board->update(0.1f);
    EXPECT_EQ(view.rewardResults().size(), 1u);
}

TEST_F(LevelEndTest, VictoryAchievementsCountOncePerLevel) {
    finishWith(20);
    EXPECT_EQ(progress("WON"), 1);
    EXPECT_EQ(progress("STAR3_NORMAL"), 1);
    EXPECT_EQ(progress("STAR3"), 1);
    EXPECT_TRUE(UserData::shared().getBool("level_successfull0", false));
    EXPECT_TRUE(UserData::shared().getBool("level_star3normal0", false));
    EXPECT_TRUE(UserData::shared().getBool("level_3star0", false));
    // A repeated victory records the score again (the better stays) but counts nothing again.
    finishWith(20);
    finishWith(6);
    EXPECT_EQ(progress("WON"), 1);
    EXPECT_EQ(progress("STAR3_NORMAL"), 1);
    EXPECT_EQ(progress("STAR3"), 1);
    EXPECT_EQ(UserData::shared().getLevelScore(0), 3);
    // Other modes use the hard names, with flags of their own.
    finishWith(20, 2);
    EXPECT_EQ(progress("WON_HARD"), 1);
    EXPECT_EQ(progress("STAR3_HARD"), 1);
    EXPECT_EQ(progress("STAR3"), 1);
}

TEST_F(LevelEndTest, TheDuelRecordsNoProgressButCountsAchievements) {
    // Mode 4 has no map in the fixtures: the health is set by hand.
    finishWith(3, 4);
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 0);
    EXPECT_EQ(UserData::shared().getLevelScore(0), 0);
    EXPECT_EQ(progress("WON_HARD"), 1);
}

TEST_F(LevelEndTest, TheLeaderboardGetsTheScoreTimesHealthOrInSurvivalTheScoreAlone) {
    struct Case {
        int mode;
        int health;
        int record;
    };
    for (const Case& row : {Case{3, 0, 30}, Case{1, 4, 120}}) {
        UserData::shared().setValue(std::string(Leaderboard::kRecordKey) + Leaderboard::shared().getId(0, row.mode), "");
        if (board) board->clear();
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        board->loadLevel(0, row.mode);
        // A creep of full health 30 dies and is removed: it scores 30.
        IntrusivePtr<Unit> creep = plainUnit("c", Unit::kTypeCreep, Vec2(0, 0));
        creep->setFullHealth(30);
        creep->setBoard(board.get());
        board->addUnit(creep.get());
        creep->setHealth(0);
        board->removeDeadUnits();
        board->removeUnit(creep.get());
        ASSERT_EQ(board->getResult().score, 30);
        setScore(kScoreHealth, row.health);
        board->finishLevel();
        EXPECT_EQ(Leaderboard::shared().getRecord(0, row.mode), row.record) << row.mode;
    }
}

TEST_F(LevelEndTest, TheFirstFinishIsRememberedPerModeClass) {
    finishWith(8, 1);
    EXPECT_TRUE(UserData::shared().getBool("GameBoard_event_levelFinished_flurry0_mode_1", false));
    EXPECT_FALSE(UserData::shared().getBool("GameBoard_event_levelFinished_flurry0_mode_2", false));
    finishWith(8, 3);
    EXPECT_TRUE(UserData::shared().getBool("GameBoard_event_levelFinished_flurry0_mode_2", false));
}

TEST_F(LevelEndTest, ASurvivalDefeatIsStillRewardedForItsWaves) {
    if (board) board->clear();
    board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.setBoard(board.get());
    board->loadLevel(0, 3);
    for (int i = 0; i < 12; ++i) board->onWaveFinished();
    setScore(kScoreHealth, 0);
    board->finishLevel();
    ASSERT_EQ(view.rewardResults().size(), 1u);
    const FinishLevelParams& result = view.rewardResults()[0];
    EXPECT_EQ(result.stars, 0);
    EXPECT_EQ(result.wavesDone, 12);
    // What the scene then gives: one survival reward per five waves.
    const int gold = score(kScoreGold);
    LevelParams::RewardList given = LevelParams::shared().obtainLevelRewards(0, LevelParams::rewardCount(result, 3), 3);
    ASSERT_EQ(given.size(), 3u);
    EXPECT_TRUE(given[0]);
    EXPECT_TRUE(given[1]);
    EXPECT_FALSE(given[2]);
    EXPECT_EQ(score(kScoreGold), gold + 1 + 2);
    // A lost normal level earns no star rewards.
    finishWith(0, 1);
    EXPECT_EQ(LevelParams::rewardCount(view.rewardResults().back(), 1), 0);
}

TEST_F(LevelEndTest, AWalkingCreepKeepsTheLevelOpenADyingOneDoesNot) {
    loadMap();
    setScore(kScoreHealth, 10);
    board->onAllWavesFinished();
    IntrusivePtr<Unit> creep = plainUnit("c", Unit::kTypeCreep, Vec2(0, 0));
    creep->setHealth(5);
    board->addUnit(creep.get());
    EXPECT_FALSE(board->checkLevelFinished());
    creep->setHealth(0);
    board->removeDeadUnits();
    EXPECT_TRUE(board->checkLevelFinished());
    EXPECT_TRUE(board->isFinished());
}

} // namespace
