// Bots: the recording asked from the server (and asked again when it does not come), its replay
// one action per tick at the recorded times, and the developer's recording file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/FileUtils.h"
#include "framework/services/DebugIDs.h"
#include "tests/online/OnlineBoardTestUtil.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

// Runs bot boards on scripted server replies and fixed ticks, and checks how they fetch and replay
// a recording. Creating a bot side already sends the request for its recording; botWith() hands
// one over directly, while the server tests let the harness deliver the reply. updateBot() then
// moves the board's clock and performs at most one due action per tick, with getNextBotAction() as
// the count of those done. The last tests go the other way: actions on a local board are written
// to a JSON file of the form the replay reads.
size_t fileRequests() {
    size_t n = 0;
    for (const auto& request : platform::http::sentRequests()) n += request.url.find("/file.php") != std::string::npos;
    return n;
}

// Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be opened
// reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BotTest : public OnlineBoardTest {
protected:
    // The recording goes in before any frame can deliver the reply to the request sent by
    // makeSide(), and before startSync() sets the board going.
    Side& botWith(const std::string& recording) {
        Side& bot = makeSide(1, true);
        bot->onBotFile(recording);
        bot->startSync(true);
        return bot;
    }
    // Separate calls matter, since one call performs no more than one action however much time it
    // covers. A tick is half a second: four of them bring the clock to 2.0.
    static void tick(Side& bot, int times) {
        for (int i = 0; i < times; ++i) bot->updateBot(GameBoardOnline::kBotTick);
    }
    // Lists the developer id in both cases and varies only the mode, so a test with false shows
    // that the id alone is not enough.
    void developerSwitch(bool on) {
        Config::shared().set("developerId", "dev");
        DebugIDs& debug = DebugIDs::shared();
        debug.ids.insert("dev");
        debug.developerMode = on;
    }
};

TEST_F(BotTest, ActionsAreCarriedOutOnePerTickWhenTheirTimeHasCome) {
    struct Row {
        const char* recording;
        std::vector<int> doneAfterTick;   // actions done after ticks 1, 2, ...
    };
    // With ticks of 0.5 s, time 2.0 is reached at tick 4 and 2.1 only at tick 5, when the clock
    // shows 2.5. Actions without a time are due at once, but still go one per tick. Unknown action
    // names and unknown heroes are counted as done, so they cannot hold up the rest. Text that is
    // not JSON behaves like an empty list.
    const Row rows[] = {
        {R"({"actions":[{"action":"move_hero","hero":"x","pos":"1.00x1.00","time":2.0},{"action":"skill","name":"trio","pos":"100.00x100.00","time":2.1}]})",
         {0, 0, 0, 1, 2, 2}},
        {R"({"actions":[{"action":"create_hero","time":0},{"action":"create_hero","time":0}]})", {1, 2, 2}},
        {R"({"actions":[{"action":"x"},{"action":"y"},{"action":"z"}]})", {1, 2, 3, 3, 3}},
        {R"({"actions":[]})", {0, 0}},
        {"not json", {0, 0}},
    };
    for (const Row& row : rows) {
        Side& bot = botWith(row.recording);
        for (size_t i = 0; i < row.doneAfterTick.size(); ++i) {
            tick(bot, 1);
            EXPECT_EQ(row.doneAfterTick[i], bot->getNextBotAction()) << row.recording << " tick " << i + 1;
        }
        // Drops this row's board, so the next recording starts on a new one with its clock and
        // action count at zero.
        sides.clear();
    }
}

TEST_F(BotTest, WhileTheConnectionIsLostTheBotWaitsButItsClockRuns) {
    Side& bot = botWith(R"({"actions":[{"action":"a","time":0.5},{"action":"b","time":1.0},{"action":"c","time":5}]})");
    bot->connectionHook(false);
    // After four ticks at 2.0 s both a and b are overdue, yet none is performed. Once reconnected,
    // they are caught up one per tick, at 2.5 and 3.0; at 3.5 c, due at 5, still waits.
    tick(bot, 4);
    EXPECT_EQ(0, bot->getNextBotAction());
    EXPECT_FLOAT_EQ(2.0f, bot->getClock());
    bot->connectionHook(true);
    tick(bot, 1);
    EXPECT_EQ(1, bot->getNextBotAction());
    tick(bot, 1);
    EXPECT_EQ(2, bot->getNextBotAction());
    tick(bot, 1);
    EXPECT_EQ(2, bot->getNextBotAction());
}

TEST_F(BotTest, TheReplayUsesTheRecordingsNamesPlacesAndTowerIds) {
    makeSide(0);
    const int gears = score(kScoreGears);
    Side& bot = botWith(
        R"({"actions":[)"
        R"({"action":"build_tower","place_index":1,"tower":"gun","id":1000042,"time":0},)"
        R"({"action":"build_tower","place_index":0,"tower":"trio","id":1000043,"time":0},)"
        R"({"action":"skill","name":"trio","pos":"9000.00x9000.00","time":0},)"
        R"({"action":"skill","name":"hero1","pos":"100.00x100.00","time":0},)"
        R"({"action":"bonusitem","name":"bomb","pos":"300.00x100.00","time":0},)"
        R"({"action":"bonusitem","name":"../creep","pos":"300.00x100.00","time":0},)"
        R"({"action":"upgrade_tower","id":1000042,"time":0},)"
        R"({"action":"upgrade_tower","id":1000042,"time":0},)"
        R"({"action":"upgrade_tower","id":7,"time":0}]})");
    // All nine actions are due at time 0, so nine ticks are needed. The refused ones count too: a
    // tower that cannot be built, an upgrade with no level left and one for the unknown id 7.
    tick(bot, 9);
    EXPECT_EQ(9, bot->getNextBotAction());
    // Towers are found by the id written in the recording, not by the one the unit gets on this
    // board. Later upgrade actions depend on that mapping.
    Unit* tower = bot->getBotTower(1000042);
    ASSERT_NE(nullptr, tower);
    // Up once; its only branch has no further level.
    ASSERT_EQ(1u, tower->getUpgradeBranches().size());
    EXPECT_EQ(1, tower->getUpgradeBranches()[0].current);
    EXPECT_EQ(Vec2(300, 200), tower->getPosition());
    EXPECT_EQ(nullptr, bot->getBotTower(1000043));
    // The bot pays nothing of the local player's gears.
    EXPECT_EQ(gears, score(kScoreGears));
    // The whole list of units is compared, so a unit left behind by a refused build or by the item
    // name with a path in it would fail the test.
    std::vector<std::string> names;
    for (const auto& unit : bot->getUnits()) names.push_back(unit->getName());
    // The ability at a position past the map's edge comes down at the edge, off the road.
    EXPECT_EQ((std::vector<std::string>{"gun", ""}), names);
}

TEST_F(BotTest, AMissingRecordingIsAskedForAgainThenTheBotPlaysWithoutOne) {
    Side& bot = makeSide(1, true);
    // Counts the lines instead of looking for one, so that a bot reported ready twice would show.
    auto ready = [&bot] { return std::count(bot.screen->lines.begin(), bot.screen->lines.end(), "bot_ready"); };
    EXPECT_EQ(1u, fileRequests());
    h.step(0);   // the request fails: an empty reply
    // Stops 0.2 s short of the retry delay, so no second request may have gone out. The next 0.4 s
    // end 0.2 s past it, and the request is repeated.
    h.run(GameBoardOnline::kBotFileRetryDelay - 0.2f, 0.1f);
    EXPECT_EQ(1u, fileRequests());
    EXPECT_EQ(0, ready());
    h.run(0.4f, 0.1f);
    EXPECT_EQ(2u, fileRequests());
    h.run(GameBoardOnline::kBotFileRetryDelay + 0.2f, 0.1f);
    // The third request is the last: when it fails too, the bot becomes ready without a recording,
    // and another full delay brings no fourth.
    EXPECT_EQ(3u, fileRequests());
    h.step(0);
    EXPECT_EQ(1, ready());
    h.run(GameBoardOnline::kBotFileRetryDelay + 0.2f, 0.1f);
    EXPECT_EQ(3u, fileRequests());
    EXPECT_EQ(0, bot->getBotRecording().size());
    // A late recording changes nothing any more.
    bot->onBotFile(R"({"actions":[{"action":"a"}]})");
    EXPECT_EQ(0, bot->getBotRecording().size());
}

TEST_F(BotTest, TheServersRecordingStartsTheBot) {
    // Scripted before makeSide(), which sends the request as the board is created. The zero step
    // then delivers the reply, and that alone makes the bot ready.
    platform::http::scriptReply("/file.php", 200, R"({"actions":[{"action":"a","time":0}]})");
    Side& bot = makeSide(1, true);
    h.step(0);
    EXPECT_EQ(1, std::count(bot.screen->lines.begin(), bot.screen->lines.end(), "bot_ready"));
    EXPECT_EQ(1, bot->getBotRecording().node("actions").size());
    EXPECT_EQ(1u, fileRequests());
    // The bot board plays its own waves: they wait for the screen as the local ones do.
    bot->update(0.1f);
    EXPECT_EQ(1, std::count(bot.screen->lines.begin(), bot.screen->lines.end(), "start_wave_after 5.00 wave 0"));
}

TEST_F(BotTest, ADevelopersMatchIsRecordedInTheBotFile) {
    developerSwitch(true);
    const std::string path = GameBoardOnline::getRecordingPath();
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath() + "bot.json", path);
    Side& local = makeSide(0);
    // Both heroes exist before onLevelLoaded(), which writes them as the opening actions at time
    // 0. The index is the hero's place in the board's list.
    ASSERT_TRUE(local->createHero("hero1", Vec2(100, 200)));
    ASSERT_TRUE(local->createHero("hero2", Vec2(300, 200)));
    local->onLevelLoaded();   // a new recording with the board's heroes
    EXPECT_EQ(R"({"actions":[{"action":"create_hero","index":0,"pos":"100.00x200.00","time":0},)"
              R"({"action":"create_hero","index":1,"pos":"300.00x200.00","time":0}]})",
              readFile(path));
    IntrusivePtr<Unit> tower = local->buildTower("gun", local.screen->getTowerPlaceByName("towerplace1"));
    ASSERT_TRUE(tower);
    local->moveHero(local->getHeroes()[0].get(), Vec2(200, 250));
    ASSERT_TRUE(local->createUnits("trio", Vec2(100, 100), 999.0f, 0));
    // The id in the file is the tower's own plus a fixed offset, so the expected text has to be
    // put together at run time.
    const std::string id = std::to_string(tower->getId() + GameBoardOnline::kRecordedIdOffset);
    // Nothing closes the recording before it is read: after each action the file is already
    // complete JSON. The board's clock has not moved, so the live actions carry 0.0.
    EXPECT_EQ(R"({"actions":[{"action":"create_hero","index":0,"pos":"100.00x200.00","time":0},)"
              R"({"action":"create_hero","index":1,"pos":"300.00x200.00","time":0},)"
              R"({"action":"build_tower","place_index":1,"tower":"gun","id":)" + id + R"(,"time":0.0},)"
              R"({"action":"move_hero","hero":"hero1","pos":"200.00x250.00","time":0.0},)"
              R"({"action":"skill","name":"trio","pos":"100.00x100.00","time":0.0}]})",
              readFile(path));
    // No temporary file may remain beside the recording once it is written.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path + ".tmp"));
}

TEST_F(BotTest, NothingIsRecordedWithoutTheDeveloperSwitch) {
    // The case with the mode off has to come before the board with it on: the check is for the
    // file's existence, and a recording made earlier would still be there.
    for (bool developer : {false}) {
        developerSwitch(developer);
        Side& local = makeSide(0);
        ASSERT_TRUE(local->createHero("hero1", Vec2(100, 200)));
        local->onLevelLoaded();
        local->moveHero(local->getHeroes()[0].get(), Vec2(200, 250));
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(GameBoardOnline::getRecordingPath()));
    }
    // Nor by the opponent's board, with the switch on.
    developerSwitch(true);
    Side& bot = makeSide(1, true);
    bot->onLevelLoaded();
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(GameBoardOnline::getRecordingPath()));
}

} // namespace
