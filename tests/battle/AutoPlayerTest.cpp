// The automatic player on a recording map and battle: the key table, the developer switch, one
// level and stop, a lost level launched again, the next level after a win, gears and the
// unbeatable base before the first wave, early waves, towers on free places (near a base point
// when the map has one), the time scale on every step, and the campaign's end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "battle/AutoPlayer.h"
#include "battle/AutoPlayerStage.h"
#include "framework/services/DebugIDs.h"
#include "OpsTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// A board whose level end and wave start the test decides.
class ScriptedBoard : public GameBoard {
public:
    // The flag stays set until a test clears it, so a test that launches several levels must reset
    // it at each launch or the next battle ends at once.
    bool checkLevelFinished() override { return finished; }
    bool isWaveStarted() const override { return waveStarted; }
    bool finished = false;
    bool waveStarted = false;
};

// The fixture owns this and the stage refers to it, so a test can change the situation while the
// player runs and can still read the calls after the player and its stage are gone.
struct StageState {
    bool map = true;
    bool battle = false;
    // With -1 the map has no current level, and the player then begins at level 0.
    int mapLevel = -1;
    bool waveIcon = false;
    // These two are compared once a wave runs: the icon is used early when elapsed is above
    // duration / 2.5, which is 4 for a duration of 10.
    float elapsed = 0;
    float duration = 10;
    std::vector<Vec2> bases;
    // Clicks the level's story scene takes before the battle shows.
    int cutsceneClicks = 0;
    bool deckScreen = false;
    // The calls that act on the game, in order, such as "launch 2 1" for level 2 in mode 1. Plain
    // queries leave no line.
    std::vector<std::string> lines;
    // Instead of opening the battle, when set.
    std::function<void(int)> onLaunch;
    // Both pointers are borrowed. A test that swaps the board or view must redirect them here, as
    // the player reaches both through the stage.
    GameBoard* board = nullptr;
    RecordingBattleView* view = nullptr;
};

class RecordingStage : public AutoPlayerStage {
public:
    explicit RecordingStage(StageState& state) : s(state) {}
    bool hasMap() override { return s.map; }
    int getMapLevel() override { return s.mapLevel; }
    // The line is written before the callback, so a launch is on record even when the callback
    // stops the player. After the callback the method returns without touching its members, since
    // stopping the player may take the stage with it.
    void launchLevel(int index, int mode) override {
        s.lines.push_back("launch " + std::to_string(index) + " " + std::to_string(mode));
        if (s.onLaunch) {
            s.onLaunch(index);
            return;
        }
        s.map = false;
        s.battle = true;
    }
    // Each call uses up one click. With 3 clicks, three calls return true, the third also brings
    // the battle, and a fourth returns false.
    bool passCutscene() override {
        if (s.cutsceneClicks <= 0) return false;
        s.lines.push_back("cutscene");
        // The last click ends the story: the battle scene comes, its deck screen open.
        if (--s.cutsceneClicks == 0) s.battle = true;
        return true;
    }
    // The deck screen closes when it is started, so a second call returns false until a test opens
    // it again.
    bool startFromDeckScreen() override {
        if (!s.deckScreen) return false;
        s.deckScreen = false;
        s.lines.push_back("deck_start");
        return true;
    }
    bool hasBattle() override { return s.battle; }
    // The board exists for the player only while a battle is shown, even though the fixture holds
    // it all the time.
    GameBoard* getBoard() override { return s.battle ? s.board : nullptr; }
    // Both outputs are filled in either case; the return value tells whether there is an icon to
    // use.
    bool getWaveIcon(float& elapsed, float& duration) override {
        elapsed = s.elapsed;
        duration = s.duration;
        return s.waveIcon;
    }
    void activateWaveIcon() override { s.lines.push_back("wave_icon"); }
    // The list is built anew from the view at each call, so a place that a tower has taken is gone
    // from the next one. The view keeps ownership of the nodes.
    std::vector<Node*> getFreeTowerPlaces() override {
        std::vector<Node*> places;
        for (const auto& place : s.view->places()) places.push_back(place.get());
        return places;
    }
    std::vector<Vec2> getDecorationPositions(const std::string& name) override {
        return name == "base_point" ? s.bases : std::vector<Vec2>();
    }
    void setSelectedTowerPlace(Node* place) override { s.view->setSelectedTowerPlace(place); }
    // Leaving the battle brings the map back, which lets the player launch another level.
    void popScene() override {
        s.lines.push_back("pop");
        s.battle = false;
        s.map = true;
    }

private:
    // A reference, so the state must outlive every stage made from it.
    StageState& s;
};

class AutoPlayerTest : public ::testing::Test {
protected:
    // The order matters: types are registered and the board and view know each other before the
    // level loads. The configured developer id is also put among the debug ids, which turns on the
    // switch the player needs. The deck holds one tower card, so the card it picks is predictable.
    void SetUp() override {
        registerOpsTypes();
        Config::shared().set("isometricValue", "1");
        Config::shared().set("developerId", "dev");
        DebugIDs::shared().ids.insert("dev");
        board = makeIntrusive<ScriptedBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        board->loadLevel(0, 1);
        CardsController::shared().addCard("gun", 1);
        CardsController::shared().setDeckCards(std::vector<std::string>{"gun"}, kCardTower);
        state.board = board.get();
        state.view = &view;
        scheduler()->setTimeScale(1);
        // The director runs its scheduler once a scene runs.
        Director::getInstance()->runWithScene(Scene::create());
        // A step of zero time makes the scene the running one without moving the game clock.
        harness.step(0);
    }
    void TearDown() override {
        // Stopping the player puts back the time scale it found at its start, so the reset to 1
        // has to follow. The board, view and state are still alive at this point.
        AutoPlayer::stopRunning();
        scheduler()->setTimeScale(1);
        board->clear();
        xmlLoader::macroses().clear();
    }
    static Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
    std::unique_ptr<AutoPlayerStage> stage() { return std::make_unique<RecordingStage>(state); }
    // Engine frames of that many seconds of game time at the player's speed.
    void run(float seconds) {
        // The scheduler multiplies frame time by its scale, so dividing by it gives 0.25 seconds
        // of game time per frame: run(1.5f) makes six frames at scale 1 or 99. The scale is read
        // once, so when it changes during a run the remaining frames cover a different amount of
        // game time. The small tolerance avoids an extra frame from rounding.
        const float scale = scheduler()->getTimeScale();
        for (float t = 0; t < seconds - 1e-4f; t += 0.25f) harness.step(0.25f / scale);
    }
    AutoPlayer* running() const { return AutoPlayer::getRunning(); }
    static int score(int type) { return ScoreCounter::shared().getScore(type); }
    static void setScore(int type, int value) { ScoreCounter::shared().setScore(type, value, false); }

    // Declared first, so it is built before the view, board and state and destroyed after them.
    platform::test::Harness harness{fixtureOptions("tests/fixtures/battle/ops")};
    RecordingBattleView view;
    IntrusivePtr<ScriptedBoard> board;
    StageState state;
};

TEST_F(AutoPlayerTest, TheDeveloperKeysTable) {
    struct Row {
        bool fromCurrentLevel, once;
        float timeScale;
        bool immortal;
        int mode;
    };
    // Row key - 1 belongs to the key. Keys 1 and 5 play one level, keys 3 and 4 ignore the map's
    // current level and differ in mode, and keys 3 to 6 run at 99 with an unbeatable base.
    const Row rows[] = {{true, true, 1, false, 1},   {true, false, 3, false, 1}, {false, false, 99, true, 1},
                        {false, false, 99, true, 2}, {true, true, 99, true, 1},  {true, false, 99, true, 1}};
    for (int key = 1; key <= 6; ++key) {
        AutoPlayer::Settings s;
        ASSERT_TRUE(AutoPlayer::settingsForKey(key, s)) << key;
        const Row& r = rows[key - 1];
        EXPECT_EQ(s.fromCurrentLevel, r.fromCurrentLevel) << key;
        EXPECT_EQ(s.once, r.once) << key;
        EXPECT_EQ(s.timeScale, r.timeScale) << key;
        EXPECT_EQ(s.immortal, r.immortal) << key;
        EXPECT_EQ(s.mode, r.mode) << key;
    }
    AutoPlayer::Settings s;
    // The keys end at 1 and 6; the neighbours on both sides are refused.
    EXPECT_FALSE(AutoPlayer::settingsForKey(0, s));
    EXPECT_FALSE(AutoPlayer::settingsForKey(7, s));
}

TEST_F(AutoPlayerTest, WithoutTheDeveloperSwitchNothingRunsAndNothingChanges) {
    // Without the id the switch is off. Both ways in are tried, the static start by key and a
    // player started directly, and each logs one refusal, hence the count of 2.
    DebugIDs::shared().ids.clear();
    setScore(kScoreGears, 40);
    setScore(kScoreFuel, 7);
    const std::string savedFuel = UserData::shared().getString("scores_3");
    platform::Log::clear();
    EXPECT_FALSE(AutoPlayer::startForKey(3, stage()));
    EXPECT_EQ(running(), nullptr);
    auto player = AutoPlayer::create(stage());
    EXPECT_FALSE(player->start(false, false, true, 99));
    EXPECT_EQ(player->getStep(), "");
    // Ten seconds of frames would reveal a player that refused to start but was scheduled all the
    // same.
    run(10);
    EXPECT_TRUE(state.lines.empty());
    EXPECT_EQ(score(kScoreGears), 40);
    EXPECT_EQ(score(kScoreFuel), 7);
    EXPECT_EQ(scheduler()->getTimeScale(), 1);
    EXPECT_EQ(UserData::shared().getString("scores_3"), savedFuel);
    EXPECT_EQ(logLinesWith("AutoPlayer: developers only"), 2);
}

TEST_F(AutoPlayerTest, OnceStopsAfterTheFirstLevelAndLeavesTheProfileAlone) {
    state.mapLevel = 2;
    const std::string savedFuel = UserData::shared().getString("scores_3");
    ASSERT_TRUE(AutoPlayer::startForKey(1, stage()));
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getLevelIndex(), 2) << "from the map's current level";
    run(2);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 2 1"}));
    // The run raises fuel to 100 in memory; the saved string compared at the end shows that this
    // is not written to the profile.
    EXPECT_EQ(score(kScoreFuel), 100);
    run(3);
    EXPECT_EQ(running()->getStep(), "play");
    // Health above 0 when the level finishes counts as a win, so it is set before the flag.
    setScore(kScoreHealth, 5);
    board->finished = true;
    {
        // Kept past its end, to be looked at.
        IntrusivePtr<AutoPlayer> player(running());
        run(10);
        EXPECT_EQ(player->getStep(), "") << "it has stopped";
        EXPECT_EQ(player->getLevelIndex(), 3) << "won: the next level";
    }
    EXPECT_EQ(running(), nullptr) << "it released itself";
    // The level index has moved on to 3, but there is no second launch after the pop.
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 2 1", "pop"}));
    EXPECT_EQ(UserData::shared().getString("scores_3"), savedFuel) << "nothing persisted";
}

TEST_F(AutoPlayerTest, ALostLevelIsLaunchedAgainAndAWonOneIsFollowedByTheNext) {
    state.mapLevel = -1;
    ASSERT_TRUE(AutoPlayer::startForKey(2, stage()));
    AutoPlayer* player = running();
    EXPECT_EQ(player->getLevelIndex(), 0) << "no current level counts as 0";
    // Each launch opens a battle that runs until the test ends it.
    state.onLaunch = [this](int) {
        board->finished = false;
        state.map = false;
        state.battle = true;
    };
    run(4);
    // The board reports just that the level is over; the health score decides the result. With 0
    // the same index is launched again, with 3 the next one.
    setScore(kScoreHealth, 0);
    board->finished = true;
    run(6);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 0 1", "pop", "launch 0 1"})) << "lost: the same level";
    // Gives the relaunched battle time to reach play before the test ends it.
    run(2);
    setScore(kScoreHealth, 3);
    board->finished = true;
    run(6);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 0 1", "pop", "launch 0 1", "pop", "launch 1 1"}));
}

TEST_F(AutoPlayerTest, BeforeTheFirstWaveGearsGrowTheBaseIsUnbeatableAndTheWaveStartsEarly) {
    ASSERT_TRUE(AutoPlayer::startForKey(3, stage()));   // immortal, time scale 99
    state.waveIcon = true;
    CardsController::shared().setDeckCards(std::vector<std::string>{}, kCardTower);   // no towers to pay for
    run(4);
    ASSERT_EQ(running()->getStep(), "play");
    setScore(kScoreGears, 41);
    setScore(kScoreHealth, 20);
    // A play step comes every 1.5 seconds, so this covers one: it adds 20 gears to the 41 and sets
    // health to 99999. The icon is used although elapsed is still 0, since no wave has started.
    run(1.5f);
    EXPECT_EQ(score(kScoreGears), 61);
    EXPECT_EQ(score(kScoreHealth), 99999);
    EXPECT_EQ(state.lines.back(), "wave_icon");

    board->waveStarted = true;
    state.lines.clear();
    state.elapsed = 4;   // not above 10 / 2.5
    run(1.5f);
    EXPECT_EQ(score(kScoreGears), 61) << "no more gifts once a wave runs";
    EXPECT_TRUE(state.lines.empty());
    state.elapsed = 4.5f;
    run(1.5f);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"wave_icon"}));
}

TEST_F(AutoPlayerTest, TowersGoOnRandomFreePlacesOrNearestToABasePoint) {
    // A started wave stops the gifts of gears, and a score of 0 keeps the player from building
    // before the places are counted.
    board->waveStarted = true;
    setScore(kScoreGears, 0);
    ASSERT_TRUE(AutoPlayer::startForKey(2, stage()));
    run(4);
    ASSERT_EQ(running()->getStep(), "play");
    setScore(kScoreGears, 150);
    ASSERT_EQ(view.places().size(), 2u);
    run(1.5f);
    EXPECT_EQ(view.places().size(), 1u) << "one tower built on a free place";
    ASSERT_EQ(running()->getTowers().size(), 1u);
    EXPECT_EQ(running()->getPreviousCard(), "gun");
    // The chosen card is cleared once its tower stands and remembered as the previous one.
    EXPECT_EQ(running()->getCardName(), "");
    run(3);
    EXPECT_EQ(running()->getTowers().size(), 1u) << "the gears do not pay for another";

    board->clear();
    board = makeIntrusive<ScriptedBoard>();
    RecordingBattleView fresh;
    board->setView(&fresh);
    fresh.setBoard(board.get());
    board->loadLevel(0, 1);
    board->waveStarted = true;
    // The running player is moved to the new battle by redirecting the state alone, because it
    // asks the stage for the board and places again.
    state.board = board.get();
    state.view = &fresh;
    state.bases = {Vec2(290, 0)};
    setScore(kScoreGears, 150);
    run(1.5f);
    ASSERT_EQ(fresh.places().size(), 1u);
    // From the base point (290, 0) the place at (300, 60) is about 61 away and the one at (100,
    // 60) about 199, so the first is used and the second remains.
    EXPECT_EQ(fresh.places()[0]->getPosition(), Vec2(100, 60)) << "the place at (300, 60) was taken";
    // The local view is destroyed when the test ends, before TearDown, so the player is stopped
    // and the board emptied while it still exists.
    AutoPlayer::stopRunning();
    board->clear();
}

TEST_F(AutoPlayerTest, EveryStepSetsTheTimeScaleAgain) {
    ASSERT_TRUE(AutoPlayer::startForKey(2, stage()));   // time scale 3
    run(2);
    EXPECT_EQ(scheduler()->getTimeScale(), 3);
    // Stands for other code changing the scale in the middle of a run; the next step puts 3 back.
    scheduler()->setTimeScale(1);
    run(2);
    EXPECT_EQ(scheduler()->getTimeScale(), 3);
}

TEST_F(AutoPlayerTest, ItClicksThroughTheStoryAndStartsTheBattleFromTheDeckScreen) {
    // A level with a story scene, then the deck screen over the battle.
    state.onLaunch = [this](int) {
        state.map = false;
        state.cutsceneClicks = 3;
        state.deckScreen = true;
    };
    ASSERT_TRUE(AutoPlayer::startForKey(1, stage()));
    run(8);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 0 1", "cutscene", "cutscene", "cutscene", "deck_start"}));
    EXPECT_EQ(running()->getStep(), "play");
    // A deck screen that opens again during the battle is started too.
    state.deckScreen = true;
    run(1.5f);
    EXPECT_EQ(state.lines.back(), "deck_start");
}

TEST_F(AutoPlayerTest, GearsGivenBeforeTheFirstWaveNeverRunUpToTheLargestNumber) {
    CardsController::shared().setDeckCards(std::vector<std::string>{}, kCardTower);   // nothing to spend on
    ASSERT_TRUE(AutoPlayer::startForKey(2, stage()));
    run(4);
    ASSERT_EQ(running()->getStep(), "play");
    setScore(kScoreGears, 300);
    // A level whose first wave never comes: a thousand steps.
    run(1500);
    EXPECT_EQ(score(kScoreGears), AutoPlayer::kMaxGiftedGears);
    // Gears the player holds beyond it are neither topped up nor taken.
    setScore(kScoreGears, 2147483000);
    // This is above the gift limit and 647 below the largest int. Ten more steps must neither cut
    // it down to the limit nor add to it.
    run(15);
    EXPECT_EQ(score(kScoreGears), 2147483000);
}

TEST_F(AutoPlayerTest, TheTimeScaleComesBackWhenTheRunEnds) {
    // A value other than 1 tells restoring the earlier scale apart from resetting it to the
    // default.
    scheduler()->setTimeScale(1.5f);
    state.onLaunch = [this](int) {
        board->finished = false;
        state.map = false;
        state.battle = true;
    };
    ASSERT_TRUE(AutoPlayer::startForKey(5, stage()));   // once, time scale 99
    run(4);
    EXPECT_EQ(scheduler()->getTimeScale(), 99);
    setScore(kScoreHealth, 5);
    board->finished = true;
    run(10);
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(scheduler()->getTimeScale(), 1.5f) << "after a finished run";
    // And when it is stopped from outside (the map's keys, the campaign's end).
    ASSERT_TRUE(AutoPlayer::startForKey(3, stage()));
    run(2);
    EXPECT_EQ(scheduler()->getTimeScale(), 99);
    AutoPlayer::stopRunning();
    EXPECT_EQ(scheduler()->getTimeScale(), 1.5f);
}

TEST_F(AutoPlayerTest, TheMapEndsTheCampaign) {
    // The stop arrives from inside the player's own launch call, so the step in progress has to
    // cope with its player being ended. Key 6 does not stop after one level, so the callback is
    // what ends this run.
    state.onLaunch = [](int) { AutoPlayer::stopRunning(); };
    ASSERT_TRUE(AutoPlayer::startForKey(6, stage()));
    run(4);
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(state.lines, (std::vector<std::string>{"launch 0 1"}));
}

TEST_F(AutoPlayerTest, WithoutABattleLayerDuringPlayItEnds) {
    ASSERT_TRUE(AutoPlayer::startForKey(2, stage()));
    run(4);
    ASSERT_EQ(running()->getStep(), "play");
    // From here the stage has neither a battle nor a board to offer, and the map flag is still
    // false from the launch, so the player has nothing to go on with.
    state.battle = false;
    run(3);
    EXPECT_EQ(running(), nullptr);
}

} // namespace
