// Level parameters: the table read from "ini/maps/levels.xml" and the map files, prices by
// mode, charging in fuel or gold, rewards given once (in survival per five waves, every game).
#include "tests/battle/OpsTestUtil.h"

using namespace battletest;

namespace {

class LevelParamsTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        Config::shared().set("useFuel", "yes");
    }
    static LevelParams& params() { return LevelParams::shared(); }
};

TEST_F(LevelParamsTest, TheTableOfLevelsModesAndBets) {
    // levels 1, 2 and 4: the list ends at the missing 3.
    EXPECT_EQ(params().getLevelCount(1), 2);
    EXPECT_EQ(params().getLevelCount(3), 1);
    EXPECT_EQ(params().getLevelCount(2), 0);
    const LevelParams::LevelInfo& first = params().getLevelInfos().at(1)[0];
    EXPECT_EQ(first.wavesCount, 2);
    EXPECT_EQ(first.healths, 20);
    EXPECT_EQ(first.startScore, 200);
    // No map file for level 1: zeros, and the level still counts.
    EXPECT_EQ(params().getLevelInfos().at(1)[1].wavesCount, 0);
    const LevelParams::LevelInfo& survival = params().getLevelInfos().at(3)[0];
    EXPECT_EQ(survival.wavesCount, 3);
    EXPECT_EQ(survival.healths, 7);
    EXPECT_EQ(survival.startScore, 50);
    ASSERT_EQ(params().getBets().size(), 3u);
    EXPECT_EQ(params().getBets()[0].scoreType, kScoreGold);
    EXPECT_EQ(params().getBets()[0].cost, 10);
    EXPECT_EQ(params().getBets()[0].reward, 18);
    EXPECT_EQ(params().getBets()[1].scoreType, kScoreTickets);
    EXPECT_EQ(params().getBets()[2].scoreType, kScoreFuel);
    EXPECT_EQ(params().getBets()[2].cost, 0);
    EXPECT_EQ(params().getRewardEveryWaves(), 5);
}

TEST_F(LevelParamsTest, PricesByMode) {
    struct Case {
        int level;
        int mode;
        int type;
        int amount;
    };
    // Level 1 names an unknown currency: gold, never the battle's gears.
    const Case cases[] = {
        {0, 1, kScoreFuel, 3}, {1, 1, kScoreGold, 4}, {0, 3, kScoreFuel, 2},
        {0, 2, 0, 0},          {0, 4, 0, 0},          {2, 1, 0, 0}, {-1, 1, 0, 0},
    };
    for (const Case& row : cases) {
        const LevelParams::LevelPay pay = params().getLevelPay(row.level, row.mode);
        EXPECT_EQ(pay.scoreType, row.type) << row.level << " " << row.mode;
        EXPECT_EQ(pay.amount, row.amount) << row.level << " " << row.mode;
    }
}

TEST_F(LevelParamsTest, WithoutFuelEveryLevelIsFree) {
    Config::shared().set("useFuel", "no");
    EXPECT_EQ(params().getLevelPay(0, 1).amount, 0);
    setScore(kScoreFuel, 10);
    setScore(kScoreGold, 10);
    params().payForLevel(0, 1);
    EXPECT_EQ(score(kScoreFuel), 10);
    EXPECT_EQ(score(kScoreGold), 10);
}

TEST_F(LevelParamsTest, ChargingInItsCurrencyThenGoldThenNothing) {
    struct Case {
        int fuel;
        int gold;
        int fuelAfter;
        int goldAfter;
    };
    // Level 0 costs 3 fuel.
    const Case cases[] = {
        {5, 1, 2, 1},   // fuel covers it
        {2, 10, 2, 7},  // fuel short: gold pays
        {2, 2, 2, 2},   // neither covers it: nothing is charged
    };
    for (const Case& row : cases) {
        setScore(kScoreFuel, row.fuel);
        setScore(kScoreGold, row.gold);
        params().payForLevel(0, 1);
        EXPECT_EQ(score(kScoreFuel), row.fuelAfter) << row.fuel << " " << row.gold;
        EXPECT_EQ(score(kScoreGold), row.goldAfter) << row.fuel << " " << row.gold;
    }
}

TEST_F(LevelParamsTest, TheFirstWaveChargesThePrice) {
    setScore(kScoreFuel, 5);
    loadMap();
    board->getWaveGenerator().running = true;
    for (int i = 0; i < 30; ++i) {
        board->getWaveGenerator().running = true;
        board->update(0.5f);
    }
    EXPECT_EQ(score(kScoreFuel), 2);
}

TEST_F(LevelParamsTest, RewardsAreGivenOnceInNormalMode) {
    UserData::shared().setBool("levelreward_obtained0_1_0", true);
    const int gold = score(kScoreGold);
    LevelParams::RewardList given = params().obtainLevelRewards(0, 2, 1);
    ASSERT_EQ(given.size(), 3u);
    EXPECT_FALSE(given[0]);
    EXPECT_TRUE(given[1]);
    EXPECT_FALSE(given[2]);
    EXPECT_EQ(score(kScoreGold), gold + 20);
    EXPECT_TRUE(UserData::shared().getBool("levelreward_obtained0_1_1", false));
    EXPECT_FALSE(UserData::shared().getBool("levelreward_obtained0_1_2", false));
    // The same stars again give nothing; a third star gives the third.
    given = params().obtainLevelRewards(0, 2, 1);
    EXPECT_FALSE(given[1]);
    given = params().obtainLevelRewards(0, 3, 1);
    EXPECT_TRUE(given[2]);
    EXPECT_EQ(score(kScoreGold), gold + 20 + 40);
    // The list as the launch panel shows it.
    EXPECT_EQ(params().getLevelRewards(0, 1, false).size(), 3u);
    for (const auto& place : params().getLevelRewards(0, 1, true)) EXPECT_FALSE(place);
    // Modes and levels without rewards give empty lists.
    EXPECT_TRUE(params().obtainLevelRewards(0, 3, 2).empty());
    EXPECT_TRUE(params().obtainLevelRewards(7, 3, 1).empty());
}

TEST_F(LevelParamsTest, SurvivalGivesARewardPerFiveWavesInEveryGame) {
    const int gold = score(kScoreGold);
    for (int game = 1; game <= 2; ++game) {
        LevelParams::RewardList given = params().obtainLevelRewards(0, 12, 3);
        ASSERT_EQ(given.size(), 3u);
        EXPECT_TRUE(given[0]);
        EXPECT_TRUE(given[1]);
        EXPECT_FALSE(given[2]);
        EXPECT_EQ(score(kScoreGold), gold + game * (1 + 2));
    }
    EXPECT_EQ(params().obtainLevelRewards(0, 4, 3)[0], nullptr);
}

} // namespace
