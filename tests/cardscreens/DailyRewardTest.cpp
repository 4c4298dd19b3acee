// The daily reward: the draw rules with a seeded generator, the panel's timing, labels and
// streak over a week, its "active" flag, and a program end between the grant and the pack's end.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>

#include "CardScreensTestUtil.h"
#include "cocostudio/CSLoader.h"
#include "cocostudio/NodeReader.h"
#include "profile/UserData.h"
#include "base/EventDispatcher.h"
#include "base/PlatformLog.h"
#include "app/GameTypes.h"
#include "cardscreens/DailyRewardLayer.h"
#include "cardscreens/DailyRewardNotificationLayer.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/Text.h"

using namespace cocos2d;
using cardscreens::ScreensTest;
namespace input = platform::input;

namespace {

const int64_t kDay = 86400;
// 10:00 on a day far from any end of month.
const int64_t kTen = apptest::GameRun::kNoon - 2 * 3600;
// A new profile starts with the panel switched off.
const char* const kActiveKey = "DailyRewardNotificationLayerActive";
// Present, so the profile's flags are taken as they stand.
const char* const kOfferKey = "unlock_special_offer";

// The pack scene's reader for one test: reads the save file at the moment the pack loads, between
// the grant and the pack on screen, then makes the pack as the game's reader does.
class FileReadingPackReader : public cocostudio::NodeReader {
public:
    static Ref* getInstance() {
        static FileReadingPackReader* reader = new FileReadingPackReader();
        return reader;
    }
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        if (atLoad) atLoad();
        auto* node = new CardpackOpeningNode();
        node->init();
        node->autorelease();
        setPropsWithFlatBuffers(node, options);
        return node;
    }
    static inline std::function<void()> atLoad;
};

class Recorder : public DailyRewardDelegate {
public:
    void onRewardTaken() override { ++taken; }
    int taken = 0;
};

class DailyRewardTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        registerCsbReaders();
    }
    void TearDown() override {
        panel.reset();
        ScreensTest::TearDown();
    }

    // The value of a key in the save file on disk; "<none>" when absent.
    std::string saved(const std::string& key) const {
        pugi::xml_document doc;
        if (!doc.load_file(folder.file("xmlfile_pugi.xml").c_str())) return "<no file>";
        pugi::xml_node node = doc.document_element().child(key.c_str());
        return node ? node.attribute("value").as_string() : "<none>";
    }
    void showPanel(const std::string& file = "ini/dailyReward/panel.xml") {
        panel = xmlLoader::loadNode<DailyRewardNotificationLayer>(file);
        ASSERT_TRUE(panel);
        main->addChild(panel.get());
    }
    std::string timeText() const { return getNodeByPath<Text>(panel.get(), "time_label")->getString(); }
    std::string countText(int k) const {
        return getNodeByPath<Text>(panel.get(), "i" + std::to_string(k) + "/count_label")->getString();
    }
    bool rewardOpen() const { return scene->getLevels().size() > 1; }
    // Taps the panel, then through the pack until the reward layer has gone; the level drawn.
    int takeReward() {
        const int level = panel->getLevel();
        input::tap(Vec2(100, 100));
        EXPECT_TRUE(rewardOpen());
        for (int i = 0; i < 20 && rewardOpen(); ++i) {
            input::tap(Vec2(700, 400));
            frame();
        }
        EXPECT_FALSE(rewardOpen());
        return level;
    }
    void gameOnShow() { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show"); }
    int copies(const std::string& card, int level) {
        const CardData* data = cards().getCard(card);
        auto it = data->levels.find(level);
        return it == data->levels.end() ? 0 : it->second;
    }

    IntrusivePtr<DailyRewardNotificationLayer> panel;
};

// ---------------------------------------------------------------- the draw

TEST_F(DailyRewardTest, TheRewardOfALevelDrawsItsRulesAndGivesTheCardsBeforeThePack) {
    start();
    IntrusivePtr<DailyRewardLayer> layer = DailyRewardLayer::create(1);
    ASSERT_TRUE(layer);
    const auto& draws = layer->getDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].card->rarity, 1);
    EXPECT_EQ(draws[1].card->rarity, 1);
    EXPECT_EQ(draws[0].level, 1);
    EXPECT_EQ(draws[1].level, 1);
    EXPECT_EQ(draws[2].card->name, "part_gun");   // the only rarity-3 card of the deck types
    EXPECT_TRUE(draws[2].level == 2 || draws[2].level == 3);
    // Owned already.
    int owned = 0;
    for (const auto& draw : draws) owned += copies(draw.card->name, draw.level) > 0 ? 1 : 0;
    EXPECT_EQ(owned, 3);
    // The pack reveals the last draw first.
    ASSERT_NE(layer->getPackNode(), nullptr);
    EXPECT_EQ(layer->getPackNode()->getCards().back().name, draws[2].card->name);
    EXPECT_EQ(layer->getPackNode()->getPackColour(), "blue");
}

TEST_F(DailyRewardTest, RulesWithoutCountOrCardsDrawNothingAndDuplicatesAddUp) {
    start();
    // Level 3: a count of 0, a rule without rarity (rarity 0), a rarity the catalogue lacks.
    IntrusivePtr<DailyRewardLayer> third = DailyRewardLayer::create(3);
    ASSERT_EQ(third->getDraws().size(), 1u);
    EXPECT_EQ(third->getDraws()[0].card->name, "ability_rain");
    EXPECT_TRUE(platform::Log::contains("no card of rarity 9"));
    // Level 4: the one rarity-2 card three times.
    IntrusivePtr<DailyRewardLayer> fourth = DailyRewardLayer::create(4);
    EXPECT_EQ(fourth->getDraws().size(), 3u);
    EXPECT_EQ(copies("hero_knight", 4), 3);
    // Level 2 is the second reward; a level beyond the file or 0 is an empty pack.
    EXPECT_EQ(DailyRewardLayer::create(2)->getDraws()[0].card->name, "hero_knight");
    EXPECT_TRUE(DailyRewardLayer::create(8)->getDraws().empty());
    EXPECT_TRUE(DailyRewardLayer::create(0)->getDraws().empty());
}

TEST_F(DailyRewardTest, AnEmptyPackFinishesAtTheFirstTapAndTellsTheDelegate) {
    start();
    IntrusivePtr<DailyRewardLayer> layer = DailyRewardLayer::create(99);
    Recorder recorder;
    layer->delegate = &recorder;
    scene->pushLayer(layer.get(), true);
    frame();
    input::tap(Vec2(10, 10));
    EXPECT_EQ(recorder.taken, 1);
    frame();
    EXPECT_EQ(layer->getParent(), nullptr);
}

// ---------------------------------------------------------------- the panel

TEST_F(DailyRewardTest, APanelNeverTakenIsAvailableAtOnceAndATapOpensTheReward) {
    start({{kOfferKey, "no"}, {kActiveKey, "yes"}}, kTen);
    showPanel();
    frame();
    EXPECT_EQ(count("give_reward@"), 1);
    EXPECT_EQ(count("position_2@"), 1);
    EXPECT_EQ(countText(1), "x2");
    EXPECT_EQ(countText(2), "x1");
    EXPECT_TRUE(panel->isActive());
    EXPECT_TRUE(panel->isVisible());
    // A tap beside the panel's sprite does nothing.
    input::tap(Vec2(600, 600));
    EXPECT_FALSE(rewardOpen());

    EXPECT_EQ(takeReward(), 1);
    EXPECT_EQ(count("reset@"), 1);
    EXPECT_TRUE(panel->isCounting());
    EXPECT_FALSE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getLevel(), 2);
    EXPECT_EQ(count("position_1@"), 1);   // the second reward has one rule
    EXPECT_EQ(saved("daily_reward_start_time"), std::to_string(kTen));
    EXPECT_EQ(saved("daily_reward_reset_time"), std::to_string(kTen + 604800));
    EXPECT_EQ(saved("daily_reward_level"), "2");
    // While counting the panel cannot be opened.
    input::tap(Vec2(100, 100));
    EXPECT_FALSE(rewardOpen());
    // A second later: 23 hours and 59 minutes.
    setNow(kTen + 1);
    frame(1.0f);
    EXPECT_EQ(timeText(), "23daily_reward_hours:59daily_reward_minutes");
}

TEST_F(DailyRewardTest, TheTimeLabelShowsHoursMinutesOrSeconds) {
    struct Case {
        int secondsLeft;
        const char* text;
    };
    const Case cases[] = {
        {3725, "1daily_reward_hours:02daily_reward_minutes"},
        {125, "2daily_reward_minutes:05daily_reward_seconds"},
        {59, "59daily_reward_seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLeft);
        start({{kOfferKey, "no"}, {kActiveKey, "yes"}, {"daily_reward_start_time", std::to_string(kTen - kDay + c.secondsLeft)}}, kTen);
        showPanel();
        EXPECT_EQ(panel->getSecondsLeft(), c.secondsLeft);
        EXPECT_EQ(timeText(), c.text);
        EXPECT_EQ(count("give_reward@"), 0);
        panel.reset();
    }
}

TEST_F(DailyRewardTest, TheTickCountsDownToTheRewardAndTheForegroundResynchronises) {
    // Taken yesterday at 10:00; the game starts at 09:59:30.
    start({{kOfferKey, "no"}, {kActiveKey, "yes"}, {"daily_reward_start_time", std::to_string(kTen - kDay)}, {"daily_reward_level", "3"}},
          kTen - 30);
    showPanel();
    EXPECT_EQ(timeText(), "30daily_reward_seconds");
    EXPECT_EQ(panel->getLevel(), 3);
    EXPECT_EQ(count("position_3@"), 1);
    frame(1.0f);   // the tick's first frame only starts it
    frame(1.0f);
    EXPECT_EQ(panel->getSecondsLeft(), 29);
    // Back from the background ten seconds before the end.
    setNow(kTen - 10);
    gameOnShow();
    EXPECT_EQ(panel->getSecondsLeft(), 10);
    EXPECT_EQ(timeText(), "10daily_reward_seconds");
    for (int i = 0; i < 9; ++i) frame(1.0f);
    EXPECT_EQ(count("give_reward@"), 0);
    frame(1.0f);
    EXPECT_EQ(count("give_reward@"), 1);
    EXPECT_FALSE(panel->isCounting());
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_FALSE(panel->isScheduled(DailyRewardNotificationLayer::kTickKey));
    EXPECT_EQ(takeReward(), 3);
}

TEST_F(DailyRewardTest, DailyRewardsClimbAWeekThenTheStreakStartsAgain) {
    start({{kOfferKey, "no"}, {kActiveKey, "yes"}}, kTen);
    showPanel();
    std::vector<int> levels;
    for (int day = 0; day <= 8; ++day) {
        setNow(kTen + day * kDay);
        gameOnShow();
        levels.push_back(takeReward());
    }
    // The streak ends at day 7 exactly: its reward is level 8 (an empty pack), then level 1.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    EXPECT_EQ(panel->getLevel(), 2);
    EXPECT_EQ(panel->getResetTime(), kTen + 7 * kDay + 604800);

    // Ten days later: the waiting level is given, then the level falls back to 1.
    setNow(kTen + 18 * kDay);
    gameOnShow();
    EXPECT_EQ(takeReward(), 2);
    EXPECT_EQ(panel->getLevel(), 1);
}

TEST_F(DailyRewardTest, AProgramEndWhileThePackIsOpenNeitherRepeatsNorLosesTheReward) {
    start({{kOfferKey, "no"}, {kActiveKey, "yes"}}, kTen);
    showPanel();
    input::tap(Vec2(100, 100));
    ASSERT_TRUE(rewardOpen());
    // The cards and the next wait are on disk before the pack has been seen.
    EXPECT_EQ(saved("daily_reward_level"), "2");
    EXPECT_EQ(saved("daily_reward_start_time"), std::to_string(kTen));
    const std::string collection = saved("cards_collection");
    EXPECT_NE(collection.find("part_gun"), std::string::npos);

    restart(kTen + 60);
    records().clear();
    showPanel();
    EXPECT_EQ(count("give_reward@"), 0);
    EXPECT_TRUE(panel->isCounting());
    EXPECT_EQ(panel->getSecondsLeft(), kDay - 60);
    EXPECT_EQ(panel->getLevel(), 2);
    EXPECT_NE(cards().getCard("part_gun")->getMaxLevel(), 0);
    EXPECT_EQ(saved("cards_collection"), collection);
}

// The cards of the reward and the next wait reach the file in one write, before the pack's long
// load: read at that moment, the file holds both (not the cards alone, which a program end would
// give again).
TEST_F(DailyRewardTest, TheGrantAndTheNextWaitReachTheFileInOneWriteBeforeThePack) {
    start({{kOfferKey, "no"}, {kActiveKey, "yes"}}, kTen);
    showPanel();
    std::string startAtLoad = "<not loaded>";
    std::string collectionAtLoad;
    FileReadingPackReader::atLoad = [&] {
        startAtLoad = saved("daily_reward_start_time");
        collectionAtLoad = saved("cards_collection");
    };
    CSLoader::getInstance()->registReaderObject("CardpackOpeningNodeReader", &FileReadingPackReader::getInstance);
    input::tap(Vec2(100, 100));
    registerCsbReaders();
    FileReadingPackReader::atLoad = nullptr;
    ASSERT_TRUE(rewardOpen());
    EXPECT_EQ(startAtLoad, std::to_string(kTen));
    EXPECT_NE(collectionAtLoad.find("part_gun"), std::string::npos);
    EXPECT_EQ(saved("cards_collection"), collectionAtLoad);
}

// A reward taken while the device clock was a year ahead: back on time, the next one waits a day
// from now, not a year, and the streak ends a week from now at the latest.
TEST_F(DailyRewardTest, ATimeSavedUnderAClockAheadWaitsNoLongerThanItsRule) {
    const int64_t ahead = kTen + 365 * kDay;
    start({{kOfferKey, "no"},
           {kActiveKey, "yes"},
           {"daily_reward_start_time", std::to_string(ahead)},
           {"daily_reward_reset_time", std::to_string(ahead + 7 * kDay)},
           {"daily_reward_level", "3"}},
          kTen);
    showPanel();
    EXPECT_TRUE(panel->isCounting());
    EXPECT_EQ(panel->getSecondsLeft(), kDay);
    EXPECT_EQ(saved("daily_reward_start_time"), std::to_string(kTen));
    EXPECT_EQ(saved("daily_reward_reset_time"), std::to_string(kTen + 7 * kDay));

    restart(kTen + kDay);
    records().clear();
    showPanel();
    EXPECT_EQ(count("give_reward@"), 1);
    EXPECT_EQ(takeReward(), 3);
    EXPECT_EQ(panel->getLevel(), 4);
    // Eight days on, the streak that began with the repaired times is over.
    restart(kTen + 9 * kDay);
    showPanel();
    EXPECT_EQ(takeReward(), 4);
    EXPECT_EQ(panel->getLevel(), 1);
}

TEST_F(DailyRewardTest, TheDescriptionsActiveFlagWaitsForTheLoadAndKeepsThePlayersFlag) {
    // The description says "no"; the player's saved flag is "yes"; a reward was taken 100 s ago.
    start({{kOfferKey, "no"}, {"DailyRewardNotificationLayerActive", "yes"}, {"daily_reward_start_time", std::to_string(kTen - 100)}}, kTen);
    showPanel("ini/dailyReward/panel_inactive.xml");
    EXPECT_TRUE(panel->isActive());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(count("give_reward@"), 0);
    EXPECT_EQ(panel->getSecondsLeft(), kDay - 100);
    EXPECT_EQ(UserData::shared().getString("DailyRewardNotificationLayerActive"), "yes");

    // Without a saved flag the description's value holds, and nothing is written.
    start({{kOfferKey, "no"}, {"daily_reward_start_time", std::to_string(kTen - 100)}}, kTen);
    showPanel("ini/dailyReward/panel_inactive.xml");
    EXPECT_FALSE(panel->isActive());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(UserData::shared().getString("DailyRewardNotificationLayerActive"), "");

    // Set at run time (a "setproperty" command): into the document, not the file.
    panel->setProperty("active", "yes");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(UserData::shared().getString("DailyRewardNotificationLayerActive"), "yes");
    EXPECT_EQ(saved("DailyRewardNotificationLayerActive"), "<none>");
    panel->setActive(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(UserData::shared().getString("DailyRewardNotificationLayerActive"), "no");
}

} // namespace
