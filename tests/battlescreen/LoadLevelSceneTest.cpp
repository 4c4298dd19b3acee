// The loading scene: what it queues from the level file, the hero preview, the minimum time on
// screen, the way through cutscene, battle, the two seconds after it and back, the bot
// opponent's name and score, the atlases loaded on demand and those dropped at the end.
#include "PanelsTestUtil.h"

#include <climits>

#include "2d/Label.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LoadLevelScene.h"
#include "compat_crt.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/LayerLoader.h"
#include "frontend/Cutscene.h"
#include "online/OnlineConnector.h"
#include "renderer/Texture2D.h"

namespace panelstest {
namespace {

// Pushes a loading scene onto the director and steps the frames by hand, so loading, waiting and
// scene changes can be checked at chosen moments. After start(), launch() leaves the scene one
// frame old; tests then inspect its loader and units or use waitFor() until another kind of scene
// runs. Scenes are told apart by their type. The online data, the macros and the image manager are
// shared, so a test that launches repeatedly releases its scene after each round.
class LoadLevel : public PanelsTest {
protected:
    // The scene drops its atlases when it is destroyed, so it has to go while the base class's
    // setup still stands.
    void TearDown() override {
        loading.reset();
        PanelsTest::TearDown();
    }
    // The director switches scenes on its next step, so one frame has to pass before the scene
    // runs. The fixture keeps a reference, which lets tests look at the scene even after it has
    // been popped.
    LoadLevelScene* launch(int level, int mode, bool bot = false) {
        loading = LoadLevelScene::create(level, mode, bot);
        if (!loading) return nullptr;
        Director::getInstance()->pushScene(loading.get());
        frame();
        return loading.get();
    }
    static std::vector<std::string> queuedKeys(LoadLevelScene* scene) {
        std::vector<std::string> keys;
        for (const auto& entry : scene->getLoader()->getTextureQueue()) keys.push_back(entry.first);
        return keys;
    }
    // The cast gives null for the loading scene and the cutscene, so this stays false until the
    // battle itself is on top.
    static bool battleRuns() { return dynamic_cast<GameScene*>(running()) != nullptr; }
    // Steps frames until the condition holds or the seconds are over.
    template <class Condition>
    bool waitFor(Condition condition, float seconds) {
        // Counts game time in steps of a sixtieth, not real time: half a second is about 30
        // frames.
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (condition()) return true;
            frame();
        }
        // One more look, since the last frame may have been the one that fulfilled the condition.
        return condition();
    }

    IntrusivePtr<LoadLevelScene> loading;
};

TEST_F(LoadLevel, QueuesTheLevelsUnitGroupsInNameOrderOnceThenTheGameGroup) {
    struct Case {
        int mode;
        std::set<std::string> units;
        std::vector<std::string> queued;
    };
    // The sets are sorted, so the empty name comes first. Units without a group, such as creep_c
    // and tower_z, add nothing to the queue: five names in mode 1 give two unit groups, then
    // "game".
    const Case cases[] = {
        // Waves by "name", else "defaultname", lines of a wave too; the units section adds its
        // names, the empty one as well. creep_b's later group wins.
        {1, {"", "creep_a", "creep_b", "creep_c", "tower_z"}, {"creep_a", "creep_b", "game"}},
        {2, {"", "creep_a", "creep_hard", "tower_z"}, {"creep_a", "game"}},
        {3, {"creep_survivor"}, {"game"}},
    };
    for (const Case& c : cases) {
        start();
        LoadLevelScene* scene = launch(6, c.mode);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getUnitNames(), c.units) << "mode " << c.mode;
        EXPECT_EQ(queuedKeys(scene), c.queued) << "mode " << c.mode;
        // Whatever is queued must also be registered for unloading, or it would stay in memory
        // after the level.
        for (const std::string& alias : c.queued) EXPECT_EQ(ImageManager::shared().unloadable.count(alias), 1u) << alias;
        EXPECT_EQ(scene->getResourceGroups().at("creep_b").front().name, "creep_b");
        loading.reset();
    }
}

TEST_F(LoadLevel, AMissingLevelFileStillQueuesTheGameGroup) {
    start();
    LoadLevelScene* scene = launch(42, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getUnitNames().empty());
    EXPECT_EQ(queuedKeys(scene), std::vector<std::string>{"game"});
    // A level without units must not hold the loading up: the battle still comes.
    EXPECT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
}

TEST_F(LoadLevel, TheHeroPreviewShowsItsUnitsStatsCutToWholeNumbers) {
    start();
    LoadLevelScene* scene = launch(6, 1);
    ASSERT_NE(scene, nullptr);
    Node* hero = scene->getHeroPreview();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getName(), "hero_x");
    EXPECT_TRUE(hero->isVisible());
    // Paths start at the preview node, not at the scene.
    auto text = [&](const char* path) { return getNodeByPath<Label>(hero, path)->getString(); };
    EXPECT_EQ(text("stats/atk/value"), "14");
    EXPECT_EQ(text("stats/arm/value"), "6");
    EXPECT_EQ(text("stats/vlc/value"), "82");
    EXPECT_EQ(text("stats/hlt/value"), "310");
}

TEST_F(LoadLevel, TheScreenStaysTheMinimumTimeWithTheBarFollowingTime) {
    start({}, "slow");
    LoadLevelScene* scene = launch(6, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->getLoader()->minimumTime, 3.0f);
    // Half of the three seconds, so the bar should stand near 50. The tolerance of two points is
    // 0.06 seconds, which covers the frame already spent in launch().
    harness->run(1.5f);
    // Everything arrived long ago; the bar shows the time.
    EXPECT_EQ(scene->getLoader()->getLoadedCount(), 3u);
    EXPECT_NEAR(scene->getLoader()->getPercentage(), 50.0f, 2.0f);
    // Now at about 2.8 seconds, just short of the minimum; the wait below reaches to about 3.3.
    harness->run(1.3f);
    EXPECT_EQ(running(), scene);
    EXPECT_TRUE(waitFor([] { return battleRuns(); }, 0.5f));
}

TEST_F(LoadLevel, ACutsceneThenTheBattleThenTwoSecondsThenBack) {
    start();
    // Remembered before the push, as this is the scene the whole journey has to return to.
    Scene* launcher = running();
    LoadLevelScene* scene = launch(5, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getCutsceneScene(), "cocoscenes/cutscenes/level1.csb");
    EXPECT_FALSE(scene->hasContinuation());
    ASSERT_TRUE(waitFor([] { return dynamic_cast<Cutscene*>(running()) != nullptr; }, 2.0f));
    // The loader is only hidden during the cutscene; it is detached later, once the battle is
    // over.
    EXPECT_FALSE(scene->getLoader()->isVisible());

    // The cutscene leaves: the battle follows.
    Director::getInstance()->popScene();
    ASSERT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
    auto* battleScene = static_cast<GameScene*>(running());
    EXPECT_EQ(battleScene->getLevel(), 5);
    EXPECT_EQ(battleScene->getMode(), 1);

    // The battle leaves: the loading screen stays two seconds without its loader, then goes.
    Director::getInstance()->popScene();
    frame();
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(scene->getLoader()->getParent(), nullptr);
    // 1.8 seconds lie within the two-second stay; the following half second carries the time past
    // its end.
    harness->run(1.8f);
    EXPECT_EQ(running(), scene);
    EXPECT_TRUE(waitFor([&] { return running() == launcher; }, 0.5f));
}

TEST_F(LoadLevel, WithoutACutsceneTheBattleFollowsLoadingDirectly) {
    start();
    LoadLevelScene* scene = launch(6, 2);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getCutsceneScene().empty());
    ASSERT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
    EXPECT_EQ(static_cast<GameScene*>(running())->getMode(), 2);
}

TEST_F(LoadLevel, TheBotsScoreLiesWithinTheScatterAroundThePlayersScore) {
    start();
    OnlineConnector& online = OnlineConnector::shared();
    online.player.nickname = "Me";
    online.player.score = 1000;
    // A marker value: making a bot opponent replaces name and score, but must leave this id alone.
    online.opponent.id = 77;
    LoadLevelScene* scene = launch(0, 4, true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(macro("opponent_name"), online.opponent.nickname);
    EXPECT_EQ(macro("player_name"), "Me");
    EXPECT_EQ(macro("bet"), "50");
    EXPECT_EQ(macro("reward"), "90");
    // Both start at the player's own score, so only actual draws can move them outwards.
    int lowest = 1000;
    int highest = 1000;
    // The allowed range is a fifth of the score either way, 1000 ± 200. The draws must also come
    // near both ends, below 850 and above 1150; with an even spread about one in eight falls into
    // each of these margins, so 300 draws are plenty.
    for (int i = 0; i < 300; ++i) {
        scene->makeBotOpponent();
        EXPECT_TRUE(online.opponent.nickname == "Ann Stone" || online.opponent.nickname == "Bob Stone")
            << online.opponent.nickname;
        ASSERT_GE(online.opponent.score, 800);
        ASSERT_LE(online.opponent.score, 1200);
        lowest = std::min(lowest, online.opponent.score);
        highest = std::max(highest, online.opponent.score);
    }
    EXPECT_LT(lowest, 850);
    EXPECT_GT(highest, 1150);
    EXPECT_EQ(online.opponent.id, 77);
}

TEST_F(LoadLevel, ABotsFileWithoutFirstNamesStillNamesTheBot) {
    start({}, "nobots");
    OnlineConnector::shared().player.score = 500;
    LoadLevelScene* scene = launch(0, 4, true);
    ASSERT_NE(scene, nullptr);
    // Only the last name remains, with no space left in front of it. The score still scatters by a
    // fifth: 500 gives 400 to 600.
    EXPECT_EQ(OnlineConnector::shared().opponent.nickname, "Stone");
    EXPECT_GE(OnlineConnector::shared().opponent.score, 400);
    EXPECT_LE(OnlineConnector::shared().opponent.score, 600);
}

TEST_F(LoadLevel, OnlyAnOnlineMatchAgainstAPersonReportsItsLoading) {
    struct Case {
        int mode;
        bool bot;
        size_t reports;
    };
    // Without a player id yet the report waits for the login: one waiting report shows it was sent.
    for (const Case c : {Case{4, false, 1}, Case{4, true, 0}, Case{1, false, 0}}) {
        start({}, "slow");
        LoadLevelScene* scene = launch(0, c.mode, c.bot);
        ASSERT_NE(scene, nullptr);
        harness->run(0.7f);
        // One report waits for a match against a person; the same mode with a bot, and mode 1,
        // leave none.
        EXPECT_EQ(OnlineConnector::shared().getWaitingForIdCount(), c.reports) << c.mode << " " << c.bot;
        loading.reset();
    }
}

TEST_F(LoadLevel, AnOutlandishScatterStillGivesAScoreInRange) {
    start({}, "hugescatter");
    OnlineConnector& online = OnlineConnector::shared();
    online.player.score = 1000;
    LoadLevelScene* scene = launch(0, 4, true);
    ASSERT_NE(scene, nullptr);
    bool above = false;
    bool below = false;
    // Converting a floating-point number outside the range of int is undefined in C++, so such
    // scores have to be limited first. Each draw must land exactly on one of the two limits; if
    // both sides are equally likely, twenty draws miss one of them about once in half a million
    // runs.
    for (int i = 0; i < 20; ++i) {
        scene->makeBotOpponent();
        above = above || online.opponent.score == INT_MAX;
        below = below || online.opponent.score == INT_MIN;
        EXPECT_TRUE(online.opponent.score == INT_MAX || online.opponent.score == INT_MIN) << online.opponent.score;
    }
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
}

TEST_F(LoadLevel, AnAtlasPreloadedIsNotLoadedAgainAndALateOneLoadsAsSixteenBit) {
    start();
    LoadLevelScene* scene = launch(6, 1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
    // The loading scene stays the current one while the battle runs above it, which is how atlases
    // can still be loaded on demand.
    ASSERT_EQ(LoadLevelScene::current(), scene);
    ImageManager& images = ImageManager::shared();
    SpriteFrame* preloaded = images.getSpriteFrame("creep_a::creep_a.png");
    ASSERT_NE(preloaded, nullptr);
    EXPECT_EQ(preloaded->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    // The baseline for the counts below. The local name hides the frames() helper for the rest of
    // this test.
    const size_t frames = images.frameCount();

    LoadLevelScene::current()->loadUnitTextures("creep_a");
    EXPECT_EQ(images.frameCount(), frames);
    // The same pointer shows that the frame was kept, not replaced by an equal one from a second
    // load.
    EXPECT_EQ(images.getSpriteFrame("creep_a::creep_a.png"), preloaded);
    EXPECT_EQ(preloaded->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);

    LoadLevelScene::current()->loadUnitTextures("late_unit");
    SpriteFrame* late = images.getSpriteFrame("late::late.png");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    // The smaller format may apply to the late atlas only. If the default were not put back, every
    // texture loaded afterwards without a format of its own would lose colour depth.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(images.unloadable.count("late"), 1u);
    // A unit without a group loads nothing.
    LoadLevelScene::current()->loadUnitTextures("no_such_unit");
    // The one extra frame is late.png; the unknown unit added none.
    EXPECT_EQ(images.frameCount(), frames + 1);
}

TEST_F(LoadLevel, UnitsTheBattleBuildsLaterBringTheirAtlases) {
    start();
    ASSERT_NE(launch(6, 1), nullptr);
    ASSERT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
    auto* battle = dynamic_cast<GameScene*>(running());
    ASSERT_FALSE(battle->getBoards().empty());
    ImageManager& images = ImageManager::shared();
    // Makes sure the atlas is absent beforehand, so finding it later proves that the board's call
    // loaded it.
    ASSERT_EQ(images.getSpriteFrame("late::late.png"), nullptr);
    // The unit has no file of its own: its atlases still come first, and nothing is built.
    EXPECT_FALSE(battle->getBoards().front()->loadNamedUnit("late_unit"));
    SpriteFrame* late = images.getSpriteFrame("late::late.png");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getTexture()->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
}

TEST_F(LoadLevel, TheLevelsAtlasesGoWithTheScene) {
    start();
    LoadLevelScene* scene = launch(6, 1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitFor([] { return battleRuns(); }, 1.0f));
    // Adds an atlas loaded on demand, so the checks at the end cover it as well as the preloaded
    // ones.
    scene->loadUnitTextures("late_unit");
    ASSERT_NE(ImageManager::shared().getSpriteFrame("creep_b::creep_b.png"), nullptr);
    Director::getInstance()->popScene();
    frame();
    // Outlasts the two seconds the loading screen stays after the battle, so the scene has left
    // the director by itself.
    harness->run(2.2f);
    ASSERT_NE(running(), scene);
    // The fixture holds the last reference. Only now is the scene destroyed, and its atlases and
    // its place as the current scene go with it.
    loading.reset();
    frame();
    EXPECT_EQ(LoadLevelScene::current(), nullptr);
    ImageManager& images = ImageManager::shared();
    EXPECT_EQ(images.getSpriteFrame("creep_a::creep_a.png"), nullptr);
    EXPECT_EQ(images.getSpriteFrame("creep_b::creep_b.png"), nullptr);
    EXPECT_EQ(images.getSpriteFrame("game::game.png"), nullptr);
    EXPECT_EQ(images.getSpriteFrame("late::late.png"), nullptr);
    EXPECT_TRUE(images.unloadable.empty());
}

} // namespace
} // namespace panelstest
