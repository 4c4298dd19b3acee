// The developer's automatic player plays the campaign headless from the world map, with the
// developer switch on and every generator seeded: what each level ends with (victory, stars,
// health left) must match the stored table, so a change to the content, the balance or the
// battle shows here and is taken over only on purpose.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Director.h"
#include "base/Random.h"
#include "base/Scheduler.h"
#include "battle/AutoPlayer.h"
#include "battle/GameBoard.h"
#include "battle/LevelParams.h"
#include "battlescreen/GameLayer.h"
#include "compat_crt.h"
#include "framework/services/DebugIDs.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/AutoPlayerSceneStage.h"
#include "frontend/MapLayer.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

// The developer key whose row plays from the map's level (the first one on a new profile) to the
// campaign's end in normal mode without topping up the base's health: the rows of keys 3 to 6
// do, which would hide every defeat.
const int kDeveloperKey = 2;
const unsigned int kSeed = 7;
const int64_t kWallSeconds = 1718020800;
const float kFrame = 1.0f / 60;
// Frames of the harness (at the key's time scale) before the run counts as stuck.
const int kFrameCap = 60 * 60 * 60;

struct LevelResult {
    int level = 0;
    int mode = 0;
    bool victory = false;
    int stars = 0;
    int health = 0;
    int savedStars = 0;   // the profile's score of the level after it
};

std::string tableOf(const std::vector<LevelResult>& results) {
    std::ostringstream out;
    out << "# level mode victory stars health\n";
    for (const LevelResult& r : results)
        out << r.level << " " << r.mode << " " << (r.victory ? "won" : "lost") << " " << r.stars << " " << r.health << "\n";
    return out.str();
}

std::string withoutComments(const std::string& table) {
    std::istringstream in(table);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out << line << "\n";
    return out.str();
}

// The stored table without its comment lines.
std::string storedTable(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return withoutComments(text.str());
}

GameLayer* runningBattle() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<GameLayer*>(scene->getChildByName("gamelayer")) : nullptr;
}

class CampaignRegression : public ContentTest {};

TEST_F(CampaignRegression, TheAutomaticPlayerPlaysTheCampaignAsTheStoredTableSays) {
    harness->clock().setWallSeconds(kWallSeconds);
    compat::srand(kSeed);
    RandomHelper::getEngine().seed(kSeed);
    DebugIDs& debug = DebugIDs::shared();
    debug.ids.insert(debug.getCurrentId());
    ASSERT_TRUE(debug.isDebug());

    IntrusivePtr<SmartScene> map = MapLayer::scene();
    ASSERT_NE(map, nullptr);
    Director::getInstance()->runWithScene(map.get());
    harness->step();
    AutoPlayer::Settings settings;
    ASSERT_TRUE(AutoPlayer::settingsForKey(kDeveloperKey, settings));
    ASSERT_FALSE(settings.immortal);
    ASSERT_TRUE(AutoPlayerSceneStage::startForKey(kDeveloperKey));
    ASSERT_NE(AutoPlayer::getRunning(), nullptr);

    const int levels = LevelParams::shared().getLevelCount(1);
    std::vector<LevelResult> results;
    const GameBoard* recorded = nullptr;
    double gameSeconds = 0;
    double battleSeconds = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    const float timeScaleBefore = Director::getInstance()->getScheduler()->getTimeScale();
    int maxGears = 0;
    int frame = 0;
    for (; frame < kFrameCap && AutoPlayer::getRunning(); ++frame) {
        // Ends a run that would replay a lost level for ever.
        if (!results.empty() && !results.back().victory) break;
        const float scale = Director::getInstance()->getScheduler()->getTimeScale();
        gameSeconds += kFrame * scale;
        GameLayer* battle = runningBattle();
        GameBoard* board = battle ? battle->getBoard() : nullptr;
        if (board && !board->isFinished()) battleSeconds += kFrame * scale;
        // Nothing is pressed here: the player clicks through the story scenes and starts each
        // battle from its deck screen by itself.
        harness->step(kFrame);
        maxGears = std::max(maxGears, ScoreCounter::shared().getScore(kScoreGears));
        battle = runningBattle();
        board = battle ? battle->getBoard() : nullptr;
        if (board && board->isFinished() && board != recorded) {
            recorded = board;
            LevelResult r;
            r.level = board->getLevel();
            r.mode = board->getMode();
            r.victory = UserData::shared().getInt("lastgameresult", 0) == 2;
            r.stars = board->getResult().stars;
            r.health = board->getResult().healths;
            r.savedStars = UserData::shared().getLevelScore(r.level);
            results.push_back(r);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Past the campaign's last level the map ends the run by itself.
    const bool ended = AutoPlayer::getRunning() == nullptr;
    AutoPlayer::stopRunning();
    // The run leaves the game at its own speed, and no level made its gears run away.
    EXPECT_EQ(Director::getInstance()->getScheduler()->getTimeScale(), timeScaleBefore);
    EXPECT_LT(maxGears, 1000000) << "gears ran away";

    const std::string table = tableOf(results);
    std::printf("campaign: %zu levels played, %.0f s of game time (%.0f s in battle), %.1f s of real time, %d frames\n",
                results.size(), gameSeconds, battleSeconds, wall, frame);

    // What the board says agrees with what the profile keeps.
    for (const LevelResult& r : results) {
        EXPECT_EQ(r.victory, r.health > 0) << "level " << r.level;
        if (r.victory) {
            EXPECT_EQ(r.savedStars, r.stars) << "level " << r.level << ": the profile's score";
        }
    }
    // The automatic player wins every normal level, in order.
    EXPECT_TRUE(ended || (!results.empty() && !results.back().victory)) << "still running after " << frame << " frames:\n" << table;
    ASSERT_EQ(static_cast<int>(results.size()), levels) << "the run ended early:\n" << table;
    for (int i = 0; i < levels; ++i) {
        EXPECT_EQ(results[i].level, i);
        EXPECT_EQ(results[i].mode, 1);
        EXPECT_TRUE(results[i].victory) << "level " << i << " lost";
    }

    const std::string path = platform::test::sourceRoot() + "/tests/fixtures/content/campaign_results.txt";
    EXPECT_EQ(storedTable(path), withoutComments(table))
        << "The campaign's results changed. If the change is meant, this is the new " << path << ":\n"
        << table;
}

} // namespace
} // namespace contentcheck
