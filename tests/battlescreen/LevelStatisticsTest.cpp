// The statistics screen: which file for which mode and result, the counts and stars as macros,
// the star events, rewards in their places with the survival opening delays, an empty list,
// close, restart without the price, the shop or the question when it cannot be paid, the online
// win counts and the level's leaderboard.
#include "PanelsTestUtil.h"

#include "2d/Label.h"
#include "profile/PlayServices.h"
#include "profile/Leaderboard.h"
#include "base/Application.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "cards/RewardScore.h"
#include "cocostudio/CSLoader.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "online/OnlineConnector.h"

namespace panelstest {
namespace {

// Puts a LevelStatisticLayer over a bare battle scene and reads back what it did through its
// labels, the macros and the recorded events. A test calls start() first, and show() then builds
// the battle, makes the layer and pushes it. From there the tests press menu items, run callbacks
// by their description or call the layer's methods directly. The battle and the layer live in the
// fixture, so a test that starts again has to drop the old battle itself.
class LevelStatistics : public PanelsTest {
protected:
    // The fixture's own reference goes first, so this pointer does not carry the layer past the
    // base class's teardown.
    void TearDown() override {
        stats.reset();
        PanelsTest::TearDown();
    }
    // Level and mode count only when there is no battle yet; with one in place they are ignored.
    // The layer receives the address of the local copy of the params, which is valid only until
    // this method returns. Null means the layer could not be made.
    LevelStatisticLayer* show(int result, FinishLevelParams params, int level = 0, int mode = 1) {
        if (!battle) bareBattle(level, mode);
        stats = make<LevelStatisticLayer>(battle.get(), result, &params);
        if (!stats) return nullptr;
        battle->pushLayer(stats, true);
        frame();
        return stats.get();
    }
    // Health follows from the stars: 5 with at least one star, 0 with none, so finished(0)
    // describes a lost level.
    static FinishLevelParams finished(int stars, int waves = 4, int killed = 31, int score = 250) {
        FinishLevelParams params;
        params.stars = stars;
        params.wavesDone = waves;
        params.creepsKilled = killed;
        params.score = score;
        params.healths = stars > 0 ? 5 : 0;
        return params;
    }
    static IntrusivePtr<Reward> gold(int count) {
        IntrusivePtr<RewardScore> reward = RewardScore::create();
        reward->scoreType = kScoreGold;
        reward->count = count;
        return reward;
    }
    // The label is dereferenced at once, so the path must lead to a Label inside the layer.
    std::string text(const char* path) const { return getNodeByPath<Label>(stats, path)->getString(); }

    IntrusivePtr<LevelStatisticLayer> stats;
};

TEST_F(LevelStatistics, EachModeAndResultHasItsFile) {
    struct Case {
        int mode;
        int result;
        const char* file;
    };
    // Outside mode 4 a result that is neither 0 nor 1 takes the neutral file, as 2 and 5 show.
    // Mode 4 has no neutral file here: result 2 takes the victory one.
    const Case cases[] = {
        {1, 0, "ini/gamescene/levelstatistic_defeat.xml"},
        {2, 1, "ini/gamescene/levelstatistic_victory.xml"},
        {3, 2, "ini/gamescene/levelstatistic_neutral.xml"},
        {1, 5, "ini/gamescene/levelstatistic_neutral.xml"},
        {4, 0, "ini/gamescene/online_levelstatistic_defeat.xml"},
        {4, 1, "ini/gamescene/online_levelstatistic_victory.xml"},
        {4, 2, "ini/gamescene/online_levelstatistic_victory.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelStatisticLayer::fileFor(c.mode, c.result), c.file) << c.mode << "/" << c.result;
    start();
    ASSERT_NE(show(2, finished(0), 0, 3), nullptr);
    EXPECT_EQ(text("file"), "neutral");
}

TEST_F(LevelStatistics, TwoStarsLightTwoStarsInOrderAndTheCountsAreShown) {
    start();
    // Name and score are set before the layer is built, because they end up as the last two parts
    // of its counts text.
    OnlineConnector::shared().player.nickname = "Me";
    OnlineConnector::shared().player.score = 33;
    ASSERT_NE(show(1, finished(2)), nullptr);
    EXPECT_EQ(text("file"), "victory");
    // The first bundled level costs one fuel.
    EXPECT_EQ(text("counts"), "1|4|31|250|Me|33");
    EXPECT_EQ(macro("star1_visible"), "yes");
    EXPECT_EQ(macro("star2_visible"), "yes");
    // The places above the earned stars must read "no" rather than stay unset, up to the tenth.
    for (int n = 3; n <= 10; ++n) EXPECT_EQ(macro("star" + std::to_string(n) + "_visible"), "no") << n;
    EXPECT_EQ(records(), (std::vector<std::string>{"star1@", "star2@"}));
}

TEST_F(LevelStatistics, ADefeatLightsNoStar) {
    start();
    ASSERT_NE(show(0, finished(0)), nullptr);
    EXPECT_EQ(text("file"), "defeat");
    EXPECT_EQ(count("star1"), 0);
    EXPECT_EQ(macro("star1_visible"), "no");
}

TEST_F(LevelStatistics, SurvivalRewardsKeepTheirPlacesAndOpenOneAfterAnother) {
    start();
    ASSERT_NE(show(2, finished(0), 0, 3), nullptr);
    // The null keeps place 2 empty, so the last reward is still number 3.
    stats->showRewards({gold(1), gold(2), nullptr, gold(3)});
    Node* holder = stats->getChildByName("reward");
    ASSERT_NE(holder, nullptr);
    std::vector<std::string> names;
    for (Node* child : holder->getChildren()) names.push_back(child->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "3"}));
    EXPECT_EQ(holder->getChildByName("3")->getPosition(), Vec2(40, 0));
    EXPECT_EQ(holder->getChildByName("1")->getPosition(), Vec2(20, 0));
    // The delay is half a second times the place, and the empty place counts too: 0, 0.5 and, for
    // place 3, 1.5.
    EXPECT_EQ(count("open:0.00"), 1);
    EXPECT_EQ(count("open:0.50"), 1);
    EXPECT_EQ(count("open:1.50"), 1);
    // Two rewards before the first empty place.
    EXPECT_EQ(count("progress2"), 1);
    EXPECT_EQ(count("empty"), 0);
    // The macro must not outlive the building of the rewards, or its last value would still be
    // there for whatever is loaded next.
    EXPECT_EQ(macro("reward_delay"), "<unset>");
}

TEST_F(LevelStatistics, AnEmptyRewardListSaysSo) {
    start();
    ASSERT_NE(show(2, finished(0), 0, 3), nullptr);
    // No reward stands before the first empty place, hence progress0, and the empty event comes on
    // top of it.
    stats->showRewards({});
    EXPECT_EQ(count("progress0"), 1);
    EXPECT_EQ(count("empty"), 1);

    start();
    // Without this show() would keep the survival battle and ignore the default mode 1.
    battle.reset();
    ASSERT_NE(show(1, finished(3)), nullptr);
    // Drops the star events of the three-star result, so the records below come from the rewards
    // alone.
    records().clear();
    stats->showRewards({nullptr, gold(5)});
    // Away from survival: no progress, no delays, and a reward was shown.
    EXPECT_EQ(count("progress0") + count("progress1"), 0);
    EXPECT_EQ(count("empty"), 0);
    // Two entries, one record: the null produces no event, and the gold after it still reports
    // place 1.
    EXPECT_EQ(records().size(), 1u);
    EXPECT_EQ(records().front().rfind("open:", 0), 0u);
    EXPECT_EQ(records().front().substr(records().front().find('@')), "@1");
}

TEST_F(LevelStatistics, CloseLeavesTheBattle) {
    for (int result : {0, 1}) {
        start();
        battle.reset();
        // Taken before show() builds the battle, so this is the scene that has to be running again
        // after the close.
        Scene* below = running();
        ASSERT_NE(show(result, finished(result)), nullptr);
        press(stats, "menu/close");
        frames(2);
        EXPECT_EQ(running(), below) << result;
    }
}

TEST_F(LevelStatistics, ARestartThatCannotBePaidLeavesTheScreen) {
    // Currency 3 is the fuel. With none left, even the one fuel this level costs is too much.
    start({{"scores_3", "0"}});
    ASSERT_NE(show(0, finished(0)), nullptr);
    press(stats, "menu/restart");
    frames(2);
    EXPECT_EQ(stats->getParent(), battle.get());
}

// Without dialogs a shortage of gold opens the shop on its gold tab; the shop sells no fuel, so
// a shortage of fuel offers gold, waiting or a video all the same.
TEST_F(LevelStatistics, ShortOfThePriceTheShopOrTheFuelOfferOpens) {
    struct Case {
        int currency;
        bool shop;
    };
    // Currency 3 is fuel and 1 is gold; exactly one of the two windows may open for each.
    for (const Case c : {Case{3, false}, Case{1, true}}) {
        start();
        battle.reset();
        ASSERT_NE(show(0, finished(0)), nullptr);
        EXPECT_FALSE(stats->isUseDialog());
        stats->showNotEnough(c.currency);
        EXPECT_EQ(top<ShopLayer2>() != nullptr, c.shop) << c.currency;
        EXPECT_EQ(top<DialogLayer>() != nullptr, !c.shop) << c.currency;
        if (c.shop) EXPECT_EQ(count("shop_tab1"), 1) << c.currency;
    }
}

TEST_F(LevelStatistics, WithDialogsTheQuestionComesFirstAndLeadsToTheShopWithoutGold) {
    // Without gold a "yes" cannot buy anything, so it has to end in the shop.
    start({{"scores_1", "0"}});
    Config::shared().set("useDialogs", "yes");
    ASSERT_NE(show(0, finished(0)), nullptr);
    EXPECT_TRUE(stats->isUseDialog());
    stats->showNotEnough(3);
    ASSERT_NE(top<DialogLayer>(), nullptr);
    // The bundled question.
    top<DialogLayer>()->getCallbackByDescription("no")(nullptr);
    frames(2);
    EXPECT_EQ(top<ShopLayer2>(), nullptr);
    // A refused question must not block the next one: the same shortage asks again.
    stats->showNotEnough(3);
    top<DialogLayer>()->getCallbackByDescription("yes")(nullptr);
    frames(2);
    ASSERT_NE(top<ShopLayer2>(), nullptr);
    EXPECT_EQ(count("shop_tab1"), 1);
}

TEST_F(LevelStatistics, OnlineWinCountsComeFromTheServersStatistics) {
    start();
    OnlineConnector& online = OnlineConnector::shared();
    ASSERT_NE(show(0, finished(0), 0, 4), nullptr);
    EXPECT_EQ(text("file"), "online_defeat");
    OnlineConnector::PlayerInfo info;
    info.score = 12;
    online.onOwnStatistic.pushevent(true, info);
    info.score = 9;
    // The first argument tells whether the request succeeded. A failed answer leaves the dash,
    // although the info already carries the 9.
    online.onOpponentStatistic.pushevent(false, info);
    EXPECT_EQ(text("wins/local"), "12");
    EXPECT_EQ(text("wins/opponent"), "-");
    online.onOpponentStatistic.pushevent(true, info);
    EXPECT_EQ(text("wins/opponent"), "9");
    // Gone with the layer: later news reaches nobody.
    stats->removeFromParent();
    stats.reset();
    frame();
    EXPECT_TRUE(online.onOwnStatistic.empty());
    EXPECT_TRUE(online.onOpponentStatistic.empty());
    online.onOwnStatistic.pushevent(true, info);
}

TEST_F(LevelStatistics, TheLeaderboardIsTheFirstLayersLevelsAndNothingWithoutALayer) {
    start();
    PlayServices::signIn();
    // The sign-in answers from a service thread; the frame after the wait lets the main thread
    // take the answer in.
    apptest::waitForServiceThreads();
    frame();
    ASSERT_NE(show(1, finished(1), 0, 4), nullptr);
    // No layer yet: nothing to show, and no fault.
    stats->getCallbackByDescription("leaderboard_level")(nullptr);
    EXPECT_TRUE(platform::app::messageBoxes().empty());

    // A duel: the scene lists no boards, the first layer's board counts.
    addPlayerLayer(false);
    // The board's level 3 differs from the battle's level 0, so the id checked below can only come
    // from the board.
    battle->layers.front()->getBoard()->loadLevel(3, 4);
    stats->getCallbackByDescription("leaderboard_level")(nullptr);
    ASSERT_EQ(platform::app::messageBoxes().size(), 1u);
    EXPECT_EQ(platform::app::messageBoxes().front().rfind(Leaderboard::shared().getId(3, 4) + ":", 0), 0u);
}

// The bundled configuration signs in nowhere before the online lobby: Records signs in itself.
TEST_F(LevelStatistics, TheLeaderboardShowsWithoutAnEarlierSignIn) {
    start();
    ASSERT_NE(show(1, finished(1), 0, 4), nullptr);
    addPlayerLayer(false);
    battle->layers.front()->getBoard()->loadLevel(3, 3);
    stats->getCallbackByDescription("leaderboard_level")(nullptr);
    apptest::waitForServiceThreads();
    frame();
    frame();   // the sign-in's answers, then the board
    ASSERT_EQ(platform::app::messageBoxes().size(), 1u);
    EXPECT_EQ(platform::app::messageBoxes().front().rfind(Leaderboard::shared().getId(3, 3) + ":", 0), 0u);
}

TEST_F(LevelStatistics, AStudioSceneMakesTheLayerThroughItsReader) {
    start();
    // The pointer takes its own reference to the created node, which keeps it alive through the
    // checks.
    IntrusivePtr<Node> node(CSLoader::createNode("cocoscenes/victory.csb"));
    auto* layer = dynamic_cast<LevelStatisticLayer*>(node.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getChildByName("stars"), nullptr);
    EXPECT_FALSE(layer->isDispatchBackButton());
    // Called by hand here: reading the scene alone leaves the back button off, and this step turns
    // it on.
    layer->onCsbLoaded("cocoscenes/victory.csb");
    EXPECT_TRUE(layer->isDispatchBackButton());
}

} // namespace
} // namespace panelstest
