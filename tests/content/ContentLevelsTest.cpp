// Every level of the campaign, of survival and of the online duel loads in each of its modes
// through the battle model, stands on the world map, and every campaign level can be won in normal
// and hard mode by a plain plan: build the next tower as soon as the gears allow, on the places in
// their order, and call every wave at once.
#include <pugixml.hpp>

#include <cmath>

#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "base/Random.h"
#include "battle/GameBoard.h"
#include "battle/LevelParams.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitRoadMover.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/services/Config.h"
#include "frontend/MapLayer.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

struct LevelMode {
    int level;
    int mode;
    std::string file() const {
        const char* prefix = mode == 3 ? "survival_" : mode == 4 ? "online_" : "map";
        return "ini/maps/" + std::string(prefix) + std::to_string(level) + ".xml";
    }
    std::string describe() const { return file() + " (level " + std::to_string(level) + ", mode " + std::to_string(mode) + ")"; }
};

class ContentLevels : public ContentTest {
protected:
    // A board of the level in the mode, shown by the view, as the battle scene makes it.
    static IntrusivePtr<GameBoard> loadBoard(RecordingBattleView& view, int level, int mode) {
        auto board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        board->loadLevel(level, mode);
        return board;
    }

    // Every level of every mode the game offers: campaign and survival from the level table, the
    // online levels from their files.
    static std::vector<LevelMode> allLevels() {
        std::vector<LevelMode> out;
        LevelParams& params = LevelParams::shared();
        for (int i = 0; i < params.getLevelCount(1); ++i) {
            out.push_back({i, 1});
            out.push_back({i, 2});
        }
        for (int i = 0; i < params.getLevelCount(3); ++i) out.push_back({i, 3});
        for (int i = 0; FileUtils::getInstance()->isFileExist(LevelMode{i, 4}.file()); ++i) out.push_back({i, 4});
        return out;
    }

    struct Played {
        bool finished = false;
        FinishLevelParams result;
        int waves = 0;
        size_t built = 0;
        float seconds = 0;   // of game time
    };

    // The plain plan, played to the level's end.
    static Played play(const LevelMode& which) {
        static const char* const kPlan[] = {"tower_gun", "tower_gun", "tower_ice", "tower_gun", "tower_sniper", "tower_gun"};
        // The wave icon's time when the level names none ("defaultdelayonewave").
        const float kWaveIconSeconds = 20;
        compat::srand(7);
        RandomHelper::getEngine().seed(7);
        RecordingBattleView view;
        IntrusivePtr<GameBoard> board = loadBoard(view, which.level, which.mode);
        const std::vector<IntrusivePtr<Node>> places = view.places();
        Played played;
        played.waves = board->getWaveGenerator().getWavesCount();
        const float dt = 1.0f / 60;
        // The wave icon: the first wave is called once the first towers stand, every later one
        // comes when its icon's time has run out.
        float waiting = 0;
        bool first = true;
        for (int frame = 0; frame < 60 * 60 * 15 && !board->isFinished(); ++frame) {
            if (played.built < places.size()) {
                const char* tower = kPlan[played.built % 6];
                const CardData* card = CardsController::shared().getCard(tower);
                if (card && ScoreCounter::shared().getScore(kScoreGears) >= card->getParamInt("cost") &&
                    board->buildTower(tower, places[played.built].get()))
                    ++played.built;
            }
            WaveGenerator& waves = board->getWaveGenerator();
            if (!waves.running) {
                waiting += dt;
                if (first || waiting >= kWaveIconSeconds) {
                    waves.running = true;
                    first = false;
                    waiting = 0;
                }
            }
            board->update(dt);
            played.seconds += dt;
        }
        played.finished = board->isFinished();
        played.result = board->getResult();
        board->clear();
        return played;
    }
};

TEST_F(ContentLevels, EveryLevelLoadsInEachOfItsModesWithoutAFault) {
    const std::vector<LevelMode> levels = allLevels();
    ASSERT_GE(LevelParams::shared().getLevelCount(1), 12);
    ASSERT_GE(LevelParams::shared().getLevelCount(3), 1);
    for (const LevelMode& which : levels) {
        SCOPED_TRACE(which.describe());
        // The mode's own elements: a hard mode without its own would silently be the normal one.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((resourcesRoot() + "/" + which.file()).c_str())) << which.describe();
        pugi::xml_node root = doc.document_element();
        const char* levelElement = which.mode == 2 ? "hard" : which.mode == 3 ? "survival" : "normal";
        const char* wavesElement = which.mode == 2 ? "waves_hard" : which.mode == 3 ? "waves_survival" : "waves";
        pugi::xml_node params = root.child(levelElement);
        EXPECT_TRUE(params) << which.describe() << ": no element \"" << levelElement << "\"";
        EXPECT_TRUE(root.child(wavesElement)) << which.describe() << ": no element \"" << wavesElement << "\"";
        const int health = params.attribute("healths").as_int();
        EXPECT_GT(health, 0) << which.describe();
        EXPECT_GT(params.attribute("startscore").as_int(), 0) << which.describe();
        if (which.mode != 4) {
            const int star1 = params.attribute("star1").as_int();
            const int star2 = params.attribute("star2").as_int();
            const int star3 = params.attribute("star3").as_int();
            EXPECT_TRUE(1 <= star1 && star1 <= star2 && star2 <= star3 && star3 <= health)
                << which.describe() << ": star thresholds " << star1 << ", " << star2 << ", " << star3 << " for health " << health;
        }

        platform::Log::clear();
        RecordingBattleView view;
        IntrusivePtr<GameBoard> board = loadBoard(view, which.level, which.mode);
        EXPECT_FALSE(board->getRoutes().empty()) << which.describe();
        EXPECT_FALSE(view.places().empty()) << which.describe();
        EXPECT_GT(board->getWaveGenerator().getWavesCount(), 0) << which.describe();
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreHealth), health) << which.describe();
        // The first waves come on.
        for (int frame = 0; frame < 600; ++frame) {
            board->getWaveGenerator().running = true;
            board->update(0.05f);
        }
        EXPECT_GT(board->getResult().creepsKilled + static_cast<int>(board->getUnits().size()), 0) << which.describe();
        const std::vector<std::string> faults = faultLines(platform::Log::captured());
        EXPECT_TRUE(faults.empty()) << which.describe() << joinLines(faults);
        board->clear();
    }
}

TEST_F(ContentLevels, TheConfigurationGivesTheMapItsIsometricFactor) {
    // Without it every range test ignores vertical distances and the range ellipses divide by 0.
    const float factor = Config::shared().get<float>("isometricValue");
    EXPECT_TRUE(factor > 0 && std::isfinite(factor)) << "ini/config.xml: isometricValue [" << Config::shared().get("isometricValue") << "]";
}

TEST_F(ContentLevels, EveryLevelStandsOnTheWorldMap) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((resourcesRoot() + "/ini/map/maplayer.xml").c_str()));
    std::vector<MapLayer::Location> campaign, survival;
    MapLayer::readLocations(doc.document_element(), campaign, survival);
    EXPECT_EQ(static_cast<int>(campaign.size()), LevelParams::shared().getLevelCount(1))
        << "ini/map/maplayer.xml: one location per campaign level of ini/maps/levels.xml";
    EXPECT_EQ(static_cast<int>(survival.size()), LevelParams::shared().getLevelCount(3))
        << "ini/map/maplayer.xml: one survival location per survival level of ini/maps/levels.xml";
    for (int i = 0; i < LevelParams::shared().getLevelCount(1); ++i)
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(LevelMode{i, 1}.file())) << "campaign level " << i << ": no map file";
    for (int i = 0; i < LevelParams::shared().getLevelCount(3); ++i)
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(LevelMode{i, 3}.file())) << "survival level " << i << ": no map file";
    // Each level pays and rewards.
    for (int i = 0; i < LevelParams::shared().getLevelCount(1); ++i) {
        EXPECT_GT(LevelParams::shared().getLevelPay(i, 1).amount, 0) << "campaign level " << i;
        EXPECT_EQ(LevelParams::shared().getLevelRewards(i, 1, false).size(), 3u) << "campaign level " << i;
    }
}

TEST_F(ContentLevels, EveryAbilityCardDroppedOnACreepHurtsIt) {
    CardsController& cards = CardsController::shared();
    const CardsMap abilities = cards.getCardsByType(kCardAbility);
    ASSERT_FALSE(abilities.empty());
    for (const auto& entry : abilities) {
        const std::string& name = entry.first;
        cards.addCard(name, 1);
        RecordingBattleView view;
        IntrusivePtr<GameBoard> board = loadBoard(view, 0, 1);
        IntrusivePtr<Unit> creep = board->createCreep("creep_tank", 0, 0);
        ASSERT_NE(creep, nullptr);
        for (int frame = 0; frame < 300; ++frame) board->update(1.0f / 60);
        const float before = creep->getHealth();
        ScoreCounter::shared().setScore(kScoreGears, 1000, false);
        IntrusivePtr<Unit> made = board->createUnits(name, creep->getPosition(), 999, 0);
        EXPECT_NE(made, nullptr) << name << ": nothing made on the road";
        if (auto* mover = dynamic_cast<UnitRoadMover*>(made.get())) {
            // A road mover waits for the path the player draws from where it was dropped: here
            // one along the creep's road, and a second for it to ram or bomb on the way.
            const Vec2 from = creep->getPosition();
            mover->setRoute({from, from + Vec2(mover->getAvailableDistance() / 2, 0)});
            for (int frame = 0; frame < 60 && creep->getHealth() >= before; ++frame) board->update(1.0f / 60);
        } else {
            board->update(1.0f / 60);
        }
        EXPECT_LT(creep->getHealth(), before) << name << ": the creep under it was not hurt";
        board->clear();
    }
}

TEST_F(ContentLevels, EveryCampaignLevelIsWonInBothModesByThePlainPlan) {
    const int count = LevelParams::shared().getLevelCount(1);
    ASSERT_GT(count, 0);
    for (int level = 0; level < count; ++level) {
        for (int mode : {1, 2}) {
            const LevelMode which{level, mode};
            const Played played = play(which);
            ASSERT_TRUE(played.finished) << which.describe() << ": still running after fifteen minutes";
            EXPECT_GT(played.result.healths, 0) << which.describe() << ": lost, " << played.result.wavesDone << " of "
                                                << played.waves << " waves, " << played.built << " towers";
            EXPECT_EQ(played.result.wavesDone, played.waves) << which.describe();
            // The map's flag of the level shows the result: its stars, or the hard mode's flag.
            EXPECT_EQ(UserData::shared().getInt("levelstars_" + std::to_string(level), 0),
                      mode == 2 ? 4 : played.result.stars)
                << which.describe();
            // Normal mode leaves room for a careless player.
            if (mode == 1) {
                EXPECT_GE(played.result.stars, 2) << which.describe() << ": health left " << played.result.healths;
            }
            std::printf("%s: health %d of %d, stars %d, towers %zu, %.0f s of play\n", which.describe().c_str(),
                        played.result.healths, played.result.startHealths, played.result.stars, played.built, played.seconds);
        }
    }
}

} // namespace
} // namespace contentcheck
