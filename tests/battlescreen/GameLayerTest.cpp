// The battle map layer: the map it builds (picture, decorations, places), the camera pan, the
// early-wave bonus, upgrade icons, music, the level end and its hand-off, the shake, and tower
// places that come back after a sale.
#include "BattleScreenTestUtil.h"

#include <cmath>
#include <set>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "battle/units/Unit.h"
#include "battlescreen/Decoration.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/WaveIcon.h"
#include "compat_crt.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/Highlighter.h"
#include "framework/widgets/Scroller.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "testing/RecordingAudio.h"

namespace battlescreentest {
namespace {

// Runs the battle layer inside a real scene over small fixture levels and reads the outcome from
// the node tree, the shared counters and user data, the recorded commands and the audio log. A
// test either opens a level with the deck selector still up, or calls play, which also starts the
// battle. Time moves only when the harness steps, so delays can be checked just before and just
// after they end. The scene is a single fixture member, so tests that loop over levels or modes
// pop and release it before opening the next.
class GameLayerTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        // The base TearDown clears all macros, so they have to be set again for each test, before
        // a level is opened.
        xmlLoader::setMacro("music_gamepeace", "audio/music/peace.wav");
        xmlLoader::setMacro("music_gamebattle", "audio/music/battle.wav");
        xmlLoader::setMacro("music_victory", "audio/music/victory.wav");
        xmlLoader::setMacro("music_defeat", "audio/music/defeat.wav");
    }
    // The battle of the level, running.
    void play(int level, int mode = 1) {
        // A failed assertion returns from this helper only; the calling test still runs on.
        ASSERT_TRUE(open(level, mode));
        startFromSelector();
    }
    // The names keep the order of the layer's list, so comparing them checks numbering and order
    // together.
    std::vector<std::string> placeNames() const {
        std::vector<std::string> names;
        for (const auto& place : layer()->getTowerPlaces()) names.push_back(place->getName());
        return names;
    }
    // Matches a fragment of the path, so a bare file name is enough. The search covers the calls
    // logged since the last clearCalls, which is why tests clear the log before the action they
    // check.
    static bool played(const std::string& path) {
        for (const auto& call : platform::audio::calls())
            if (call.op == "play2d" && call.path.find(path) != std::string::npos) return true;
        return false;
    }
    // The last layer of the last level is the one on top, where a newly opened panel is expected.
    Layer* top() const { return scene->getLevels().back().back(); }
};

TEST_F(GameLayerTest, LevelWithoutPictureAttributeShowsTheNumberedMap) {
    // Level indices start at 0 and the map pictures at 1, so level 0 shows map1.
    ASSERT_TRUE(open(0));
    Sprite* background = layer()->getBackground();
    ASSERT_TRUE(background);
    // images/maps/map1.jpg of the fixture is 8 by 8.
    EXPECT_EQ(background->getContentSize(), Size(8, 8));
    EXPECT_EQ(background->getParent(), layer()->getScroller());
    // The picture lies one step below the highlighter at -99998. Both are far under the map
    // objects, whose z comes from their height, such as -200 at y 200.
    EXPECT_EQ(background->getLocalZOrder(), -99999);
    // A zero anchor puts the picture's lower left corner at its position, so map points can be
    // read straight off the picture.
    EXPECT_EQ(background->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(layer()->getHighlighter()->getParent(), layer()->getScroller());
    EXPECT_EQ(layer()->getHighlighter()->getLocalZOrder(), -99998);
    EXPECT_EQ(layer()->getMaxScoreForStartWave(), 30);
    EXPECT_FLOAT_EQ(hud()->getWaveCooldown(), 12.0f);
}

TEST_F(GameLayerTest, BackgroundElementWinsOverThePictureAttribute) {
    ASSERT_TRUE(open(1));
    ASSERT_TRUE(layer()->getBackground());
    EXPECT_EQ(layer()->getBackground()->getContentSize(), Size(2000, 768));
    // The map takes its size from the picture that won, not from the one named by the attribute.
    EXPECT_EQ(layer()->getMapSize(), Size(2000, 768));
    // No "wave_cooldown": the icons wait 20 s.
    EXPECT_FLOAT_EQ(hud()->getWaveCooldown(), 20.0f);
}

TEST_F(GameLayerTest, MissingPictureLeavesTheMapWithoutItAndTheScaleFinite) {
    ASSERT_TRUE(open(3));
    EXPECT_FALSE(layer()->getBackground());
    const float scale = layer()->getScroller()->getScaleX();
    // A scale worked out from the size of a missing picture could become infinite or not a number,
    // and either would spoil every position under the scroller.
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_GT(scale, 0.0f);
    startFromSelector();
    // Three seconds outlast the camera pan, so the position it ends at is checked as well.
    harness.run(3.0f);
    EXPECT_TRUE(std::isfinite(layer()->getScroller()->getPosition().x));
    EXPECT_TRUE(std::isfinite(layer()->getScroller()->getPosition().y));
}

TEST_F(GameLayerTest, DecorationsTakeTheirOwnZOrTheirDepth) {
    ASSERT_TRUE(open(0));
    std::vector<Decoration*> rocks = layer()->getDecorations("rock");
    ASSERT_EQ(rocks.size(), 2u);
    EXPECT_EQ(rocks[0]->getPosition(), Vec2(100, 150));
    // Without a z of its own, a decoration gets its negated height: y 150 gives -150, so things
    // lower on the map are drawn in front.
    EXPECT_EQ(rocks[0]->getLocalZOrder(), -150);
    // Truncated toward zero: y -12.6 gives 12.
    EXPECT_EQ(rocks[1]->getLocalZOrder(), 12);
    EXPECT_EQ(rocks[1]->getHomePosition(), Vec2(500, -12.6f));

    std::vector<Decoration*> trees = layer()->getDecorations("tree");
    ASSERT_EQ(trees.size(), 1u);
    // This tree has its own z, and that wins over the depth.
    EXPECT_EQ(trees[0]->getLocalZOrder(), 7);
    EXPECT_EQ(trees[0]->getActionText(), "RepeatForever[RotateBy[2,360]]");
    EXPECT_TRUE(trees[0]->getAction());
    // Parsing the action is not enough: exactly one must be running on the node.
    EXPECT_EQ(trees[0]->getNumberOfRunningActions(), 1u);
    // A decoration without a description is left out.
    EXPECT_TRUE(layer()->getDecorations("missing").empty());
}

// A tower or a landing party shown with its fireworks takes no number from the battle's
// generator: the battle comes out the same shown or headless.
TEST_F(GameLayerTest, FireworksTakeNoNumberFromTheBattlesGenerator) {
    play(1);
    IntrusivePtr<Unit> tower = Unit::create();
    // The type is set by hand, because the unit is made bare and must count as a tower when the
    // layer is told of it.
    tower->setUnitType(Unit::kTypeTower);
    // Seeding twice with 77 rewinds the generator. If onUnitCreated drew even one number, the last
    // call would return the second value of the sequence and not the first.
    compat::srand(77);
    const int expected = compat::rand();
    compat::srand(77);
    layer()->onUnitCreated(tower.get());
    EXPECT_EQ(compat::rand(), expected);
}

TEST(GameLayerDepth, DepthIsTheNegatedHeightTruncatedAndKeptInRange) {
    // Truncation and rounding down differ here: -10.7 becomes -10, where rounding down would give
    // -11.
    EXPECT_EQ(GameLayer::depthZ(Vec2(0, 10.7f)), -10);
    EXPECT_EQ(GameLayer::depthZ(Vec2(0, -12.6f)), 12);
    // Beyond int's range, or not a number, it stays a valid z.
    EXPECT_EQ(GameLayer::depthZ(Vec2(0, 1e30f)), -1000000000);
    EXPECT_EQ(GameLayer::depthZ(Vec2(0, -1e30f)), 1000000000);
    // Comparisons with NaN are false, so limiting the range would not settle this case; it has a
    // fixed result of 0.
    EXPECT_EQ(GameLayer::depthZ(Vec2(0, std::nanf(""))), 0);
}

TEST_F(GameLayerTest, TowerPlacesAreNumberedRefusedWhenTooCloseAndLookByActivity) {
    ASSERT_TRUE(open(0));
    // The place 41 away from the first one is refused.
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"towerplace0", "towerplace1", "towerplace2", "towerplace3"}));
    IntrusivePtr<TowerPlace> first = layer()->getTowerPlaceByName("towerplace0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), layer()->getObjects());
    // The place stands at y 200, so its depth is -200, by the same rule as for decorations.
    EXPECT_EQ(first->getLocalZOrder(), -200);
    EXPECT_TRUE(first->getChildByName("image"));

    // "active" absent reads as no, as the board reads it.
    EXPECT_FALSE(layer()->getTowerPlaceByName("towerplace3")->isActive());
    IntrusivePtr<TowerPlace> inactive = layer()->getTowerPlaceByName("towerplace1");
    ASSERT_TRUE(inactive);
    EXPECT_FALSE(inactive->isActive());
    // An inactive place has no look at all; its image appears only with activate.
    EXPECT_EQ(inactive->getChildrenCount(), 0u);
    inactive->activate();
    EXPECT_TRUE(inactive->getChildByName("image"));
    EXPECT_EQ(layer()->getTowerPlaceByName("towerplace2")->getTowerAngles(), "45,135");

    TowerPlaceInfo opponent;
    opponent.position = Vec2(2000, 900);
    opponent.active = true;
    opponent.opponent = true;
    auto* other = dynamic_cast<TowerPlace*>(layer()->addTowerPlace(opponent));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->getChildByName("opponent_look"));
    // Adding the same place again puts it at distance 0 from the first, so it is refused with
    // null.
    EXPECT_FALSE(layer()->addTowerPlace(opponent));
}

TEST_F(GameLayerTest, PlaceLookupTakesTheNearestAndTheEarlierOnATie) {
    ASSERT_TRUE(open(1));
    TowerPlaceInfo info;
    info.active = true;
    info.position = Vec2(2000, 0);
    Node* a = layer()->addTowerPlace(info);
    info.position = Vec2(2100, 0);
    Node* b = layer()->addTowerPlace(info);
    ASSERT_TRUE(a && b);
    // At x 2050 both places are 50 away, and the one added first wins. At 2060 the distances are
    // 60 and 40, so the second does. At 2200 the nearer one is 100 away, which is out of reach.
    EXPECT_EQ(layer()->getTowerPlaceAt(Vec2(2050, 0)).get(), a);
    EXPECT_EQ(layer()->getTowerPlaceAt(Vec2(2060, 0)).get(), b);
    EXPECT_FALSE(layer()->getTowerPlaceAt(Vec2(2200, 0)));
}

TEST_F(GameLayerTest, SoldTowerGivesItsPlaceBackUnderItsOldIndexAndName) {
    play(0);
    // Enough gears to pay for the tower; without them buildTower would have nothing to return for
    // the assertion.
    ScoreCounter::shared().setScore(kScoreGears, 100);
    IntrusivePtr<TowerPlace> place = layer()->getTowerPlaceByName("towerplace0");
    IntrusivePtr<Unit> tower = board()->buildTower("tower", place);
    ASSERT_TRUE(tower);
    EXPECT_FALSE(layer()->getTowerPlaceByName("towerplace0"));
    // The place has left both the list and the node tree. The test's own pointer keeps it alive
    // for this check.
    EXPECT_FALSE(place->getParent());
    // A build shows fireworks above everything.
    Node* fireworks = layer()->getObjects()->getChildByName("fireworks");
    ASSERT_TRUE(fireworks);
    EXPECT_EQ(fireworks->getLocalZOrder(), 99999);
    EXPECT_TRUE(recorded("tutorial@level_create_tower"));

    board()->sellTower(false, tower);
    // Looked up again by name, because the test is about what the layer's list holds after the
    // sale, not about the old pointer.
    IntrusivePtr<TowerPlace> back = layer()->getTowerPlaceByName("towerplace0");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getIndex(), 0);
    EXPECT_EQ(back->getPosition(), Vec2(300, 200));
    const std::vector<std::string> names = placeNames();
    // A set drops duplicates, so equal sizes mean no two places share a name after the return.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    // A place that was never there gets a fresh number.
    TowerPlaceInfo info;
    info.active = true;
    info.position = Vec2(1300, 700);
    auto* fresh = dynamic_cast<TowerPlace*>(layer()->addTowerPlace(info));
    ASSERT_TRUE(fresh);
    // Numbers 0 to 3 are in use, the returned place having taken back 0, so the next one is 4.
    EXPECT_EQ(fresh->getName(), "towerplace4");
}

TEST_F(GameLayerTest, CameraPansAlongTheLongSideOfTheMap) {
    struct Case {
        int level;
        Vec2 start;
        Vec2 target;
    };
    // map2: a tall picture with its road starting at the top; map1: a wide one starting right.
    const Case cases[] = {{2, Vec2(0, 0), Vec2(0, 768 - 1600)}, {1, Vec2(0, 0), Vec2(1366 - 2000, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        play(c.level);
        Scroller* scroller = layer()->getScroller();
        // The map's own scale holds from the first frame on.
        EXPECT_FLOAT_EQ(scroller->getScaleX(), 1.0f);
        harness.step(1.0f / 60);
        EXPECT_EQ(scroller->getPosition(), c.start);
        // About 0.92 s in, the camera still rests at its start. The next 1.8 s bring the total to
        // about 2.7 s, by which time the pan must have arrived.
        harness.run(0.9f);
        EXPECT_EQ(scroller->getPosition(), c.start);
        harness.run(1.8f);
        EXPECT_NEAR(scroller->getPosition().x, c.target.x, 0.01f);
        EXPECT_NEAR(scroller->getPosition().y, c.target.y, 0.01f);
        EXPECT_FLOAT_EQ(scroller->getScaleX(), 1.0f);
        // TearDown pops only the scene held last, so each case has to take its own off the stack
        // before the next level opens.
        Director::getInstance()->popScene();
        harness.step(0);
        scene.reset();
    }
}

TEST_F(GameLayerTest, StartingAWaveEarlyPaysTheUnspentShareOfTheBonus) {
    play(0);
    // The icon is made of the wave images of the game-scene folder.
    Config::shared().set("resourceGameSceneFolder", "images/gamescene/");
    IntrusivePtr<WaveIcon> icon = WaveIcon::create(layer(), Vec2::ZERO, 20, nullptr, 1, 40);
    ASSERT_TRUE(icon);
    struct Case {
        float elapsed;
        float duration;
        int bonus;
    };
    // The bonus is 30 times the unspent share of the wait, truncated: 10 of 40 s leaves 22.5, paid
    // as 22. A negative time counts as none spent and pays the full 30, a time at or past the end
    // pays 0, and so does a duration close to zero.
    const Case cases[] = {{0, 40, 30}, {10, 40, 22}, {-5, 40, 30}, {40, 40, 0}, {50, 40, 0}, {0, 0.001f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        ScoreCounter::shared().setScore(kScoreGears, 100);
        // Reset for each case; otherwise the check that the wave runs could pass on the state left
        // by the previous one.
        board()->getWaveGenerator().running = false;
        layer()->onWaveIconActivated(icon, c.elapsed, c.duration);
        EXPECT_EQ(gears(), 100 + c.bonus);
        EXPECT_TRUE(board()->getWaveGenerator().running);
    }
    // The bonus shows over the HUD; without an icon nothing is paid.
    EXPECT_TRUE(hud()->getChildByName("gearforwave"));
    ScoreCounter::shared().setScore(kScoreGears, 100);
    // A wave started without an icon would have earned the full 30 at elapsed 0, so the unchanged
    // 100 shows that the icon decides the payment.
    layer()->onWaveIconActivated(nullptr, 0, 40);
    EXPECT_EQ(gears(), 100);
}

TEST_F(GameLayerTest, UpgradeIconsGreyOutWhenTheGearsFallShort) {
    play(0);
    ScoreCounter::shared().setScore(kScoreGears, 100);
    IntrusivePtr<Unit> tower = board()->buildTower("tower", layer()->getTowerPlaceByName("towerplace0"));
    ASSERT_TRUE(tower);
    Node* damage = tower->getChildByName("upgrade0_icon");
    Node* speed = tower->getChildByName("upgrade1_icon");
    ASSERT_TRUE(damage && speed);
    // Compared by pointer: the cache hands out one shared program for the name, so the same
    // address means the icon is grey.
    GLProgram* grey = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    // The next damage level costs "cost_upgrade00" = 40; speed has no next level.
    ScoreCounter::shared().setScore(kScoreGears, 39);
    // No frame is stepped between setting the gears and this check, so the icon has to follow the
    // score change itself. At 39 it is one gear short; at 40 it is affordable.
    EXPECT_EQ(damage->getGLProgram(), grey);
    EXPECT_FALSE(speed->isVisible());
    ScoreCounter::shared().setScore(kScoreGears, 40);
    EXPECT_NE(damage->getGLProgram(), grey);
    ASSERT_TRUE(tower->setUpgradeLevel(0, 1));
    // At level 1 the next step costs more than before: 59 gears, well above the first price of 40,
    // are still too few.
    ScoreCounter::shared().setScore(kScoreGears, 59);
    EXPECT_EQ(damage->getGLProgram(), grey);
    ASSERT_TRUE(tower->setUpgradeLevel(0, 2));
    ScoreCounter::shared().setScore(kScoreGears, 60);
    // Level 2 is the last one, so the icon is hidden however many gears there are.
    EXPECT_FALSE(damage->isVisible());
    EXPECT_TRUE(recorded("tutorial@level_collect_gear_50"));
}

TEST_F(GameLayerTest, MusicFollowsWhetherTheWaveHasStarted) {
    // Cleared before the level opens, so that the peace music played on the way in is still in the
    // log.
    platform::audio::clearCalls();
    play(0);
    EXPECT_TRUE(played("audio/music/peace.wav"));
    EXPECT_FALSE(played("audio/music/battle.wav"));
    layer()->startWaveAfterDelay(0.5f, 0);
    EXPECT_TRUE(recorded("deferred_starwave@gamelayer"));
    // 0.6 s passes the delay of 0.5 s, and the battle music starts with it.
    harness.run(0.6f);
    EXPECT_TRUE(played("audio/music/battle.wav"));

    // Back from a panel, the running wave's music plays.
    harness.run(2.0f);
    ASSERT_TRUE(board()->isWaveStarted());
    // The music is stopped and the log cleared, so a later entry for the battle track must come
    // from the pause panel's opening or closing.
    AudioEngine::shared().stopMusic();
    platform::audio::clearCalls();
    scene->openPause();
    harness.step(0);
    scene->pauseLayer->removeFromParent();
    harness.step(0);
    EXPECT_TRUE(played("audio/music/battle.wav"));
}

TEST_F(GameLayerTest, ResultIsHandedOverAfterOneAndAHalfSeconds) {
    struct Case {
        int mode;
        int healths;
        int type;
        const char* saved;
        int wins;
        const char* music;
    };
    // The third case is the odd one: mode 3 with healths left is saved as a win, yet gets result
    // type 2 and the defeat music.
    const Case cases[] = {{1, 3, 1, "2", 1, "victory"}, {1, 0, 0, "1", 0, "defeat"}, {3, 2, 2, "2", 1, "defeat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.healths);
        // The counter lives in shared user data, so it is set back for each case; otherwise wins
        // from earlier cases would add up.
        UserData::shared().setInt("gamewincounter", 0);
        platform::audio::clearCalls();
        play(0, c.mode);
        FinishLevelParams params;
        params.healths = c.healths;
        params.stars = c.healths > 0 ? 2 : 0;
        layer()->onLevelFinished(params);
        // The HUD is locked and the result saved at once, while the statistics screen is still to
        // come.
        EXPECT_FALSE(hud()->isEnabled());
        EXPECT_EQ(UserData::shared().getValue("lastgameresult"), c.saved);
        EXPECT_EQ(UserData::shared().getInt("gamewincounter"), c.wins);
        EXPECT_TRUE(played(c.healths > 0 ? "game_win.mp3" : "game_fail.mp3"));
        // 1.4 s is short of the delay and the further 0.2 s passes it, which pins the hand-over
        // between 1.4 and 1.6 s.
        harness.run(1.4f);
        EXPECT_FALSE(scene->statisticsLayer);
        harness.run(0.2f);
        ASSERT_TRUE(scene->statisticsLayer);
        EXPECT_EQ(top(), scene->statisticsLayer.get());
        EXPECT_EQ(scene->statisticsLayer->result, c.type);
        EXPECT_FALSE(layer()->isRunning());
        EXPECT_EQ(AudioEngine::shared().getMusicId(), -1);
        EXPECT_TRUE(played(std::string("audio/music/") + c.music + ".wav"));
        Director::getInstance()->popScene();
        harness.step(0);
        scene.reset();
    }
}

TEST_F(GameLayerTest, ShakeReturnsTheLayerToItsPlace) {
    play(0);
    const Vec2 origin = layer()->getPosition();
    // The shake is started through a property, the way an XML file or a command would set it.
    layer()->setProperty("shake", "2");
    harness.run(0.25f);
    EXPECT_NE(layer()->getPosition(), origin);
    // 15 moves of 0.1 s each.
    harness.run(1.4f);
    // 0.25 s and 1.4 s make 1.65 s, past the 1.5 s of the whole shake. The comparison allows a
    // small error because the moves add up in floats.
    EXPECT_NEAR(layer()->getPosition().x, origin.x, 0.001f);
    EXPECT_NEAR(layer()->getPosition().y, origin.y, 0.001f);
}

TEST_F(GameLayerTest, SurvivalCreepsLeaveTheirScoreFlying) {
    play(0, 3);
    IntrusivePtr<Unit> creep = board()->createCreep("creep", 0, 0);
    ASSERT_TRUE(creep);
    // The death is reported straight to the layer, so no tower or damage is needed to bring it
    // about.
    layer()->onUnitDied(creep);
    Node* fly = layer()->getObjects()->getChildByName("scorefly");
    ASSERT_TRUE(fly);
    // The score is drawn 100 above the creep's own depth, at the place where the creep stood.
    EXPECT_EQ(fly->getLocalZOrder(), creep->getLocalZOrder() + 100);
    EXPECT_EQ(fly->getPosition(), creep->getPosition());
    EXPECT_TRUE(recorded("scorefly_run@scorefly"));
    EXPECT_EQ(xmlLoader::macroses()["score"], toStr(board()->getUnitScore(creep)));
}

TEST_F(GameLayerTest, SurvivalWaveStartShowsItsNumber) {
    play(0, 3);
    layer()->onWaveStarted(4);
    Node* alert = layer()->getChildByName("new_wave_alert");
    ASSERT_TRUE(alert);
    // The number is a macro only while the alert is built. Left behind, it would leak into
    // whatever XML is loaded next.
    EXPECT_EQ(xmlLoader::macroses().count("wave_number"), 0u);
    EXPECT_TRUE(recorded("tutorial@level_startwave"));
}

} // namespace
} // namespace battlescreentest
