// The snapshot exchange: the synchronize chain it drives, the order in which received states
// are handed out, repeats dropped, outcomes, and replies arriving after the exchange stopped.
#include "online/CommandsDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "framework/services/RapidJsonNode.h"

using namespace cocos2d;
using onlinetest::OnlineFixture;

namespace {

class CommandsDispatcherTest : public ::testing::Test, public OnlineFixture {
protected:
    CommandsDispatcherTest() {
        connector().player.id = 7;
        connector().gameId = 12;
    }
    CommandsDispatcher& dispatcher() { return CommandsDispatcher::shared(); }

    static std::string stateText(int id, int state = 0) {
        GameStateSnapshot s;
        s.id = id;
        s.sessionid = 0;
        s.state = state;
        std::string text;
        s.write(text);
        return text;
    }
    // A synchronize reply carrying these members (absent when null).
    void reply(const char* gameData, const char* outcome = nullptr) {
        RapidJsonNode node;
        node.objectNode("result").set("ok");
        if (gameData) node.objectNode("game_data").set(gameData);
        if (outcome) node.objectNode("outcome").set(outcome);
        connector().onSynchronize.pushevent(true, node);
    }
    std::vector<int> takeAllIds() {
        std::vector<int> ids;
        GameStateSnapshot s;
        while (dispatcher().takeOldest(s)) ids.push_back(s.id);
        return ids;
    }
};

TEST_F(CommandsDispatcherTest, RegisteringStartsOneChainWithAnEmptyState) {
    platform::http::scriptReply("/synchronize.php", 200, R"({"result":"ok"})");
    dispatcher().registerBoard(nullptr, 0);
    dispatcher().registerBoard(nullptr, 1);   // finds the request in flight
    ASSERT_EQ(1u, sentCount());
    EXPECT_EQ("id=7&game_id=12&game_data=", body(0));
    EXPECT_EQ(0, dispatcher().takeNextSnapshotId());
    EXPECT_EQ(1, dispatcher().takeNextSnapshotId());
    GameStateSnapshot local;
    local.id = 1;
    dispatcher().setLocalState(local);
    dispatcher().setLocalState(local);
    deliver();   // the reply sends the latest state at once
    ASSERT_EQ(2u, sentCount());
    std::string expected;
    OnlineConnector::appendParam(expected, "id", "7");
    OnlineConnector::appendParam(expected, "game_id", "12");
    OnlineConnector::appendParam(expected, "game_data", dispatcher().getOutgoing());
    EXPECT_EQ(expected, body(1));
    // Registering again empties everything and restarts the numbering.
    reply(stateText(3).c_str());
    dispatcher().registerBoard(nullptr, 0);
    EXPECT_EQ(0u, dispatcher().getReceivedCount());
    EXPECT_EQ("", dispatcher().getOutgoing());
    EXPECT_EQ(0, dispatcher().getNextSnapshotId());
    dispatcher().stop();
}

TEST_F(CommandsDispatcherTest, StatesAreTakenInIdOrderAndEachOnce) {
    dispatcher().registerBoard(nullptr, 0);
    for (int id : {5, 3, 4}) reply(stateText(id).c_str());
    reply(stateText(4).c_str());   // a repeat of one still waiting
    EXPECT_EQ((std::vector<int>{3, 4, 5}), takeAllIds());
    // Not newer than the last one taken: repeats, dropped.
    reply(stateText(5).c_str());
    reply(stateText(2).c_str());
    reply(stateText(6).c_str());
    EXPECT_EQ((std::vector<int>{6}), takeAllIds());
    dispatcher().stop();
}

TEST_F(CommandsDispatcherTest, RepliesAndOutcomesTable) {
    struct Row {
        const char* gameData;
        const char* outcome;
        bool queued;
        int id, sessionid, state;
    };
    const std::string running = stateText(9, 0);
    const Row rows[] = {
        {nullptr, nullptr, false, 0, 0, 0},
        {"", "", false, 0, 0, 0},
        {"null", nullptr, true, 0, 0, 0},
        {"{broken", nullptr, true, 0, 0, 0},
        {"", "win", true, 0, -1, 1},   // a bare verdict belongs to no attempt in particular
        {"", "lose", true, 0, -1, 2},
        {running.c_str(), "win", true, 9, 0, 1},
        {running.c_str(), "anything", true, 9, 0, 2},
    };
    for (const Row& row : rows) {
        dispatcher().registerBoard(nullptr, 0);
        reply(row.gameData, row.outcome);
        GameStateSnapshot s;
        ASSERT_EQ(row.queued, dispatcher().takeOldest(s)) << (row.gameData ? row.gameData : "(none)");
        if (!row.queued) continue;
        EXPECT_EQ(row.id, s.id);
        EXPECT_EQ(row.sessionid, s.sessionid);
        EXPECT_EQ(row.state, s.state);
        // The server's outcome speaks of the receiver; a state of its own speaks of the sender.
        EXPECT_EQ(row.outcome != nullptr && *row.outcome != 0, s.verdict);
        EXPECT_TRUE(s.creeps.empty());
    }
    dispatcher().stop();
}

TEST_F(CommandsDispatcherTest, TheVerdictIsNeverDroppedAsARepeat) {
    dispatcher().registerBoard(nullptr, 0);
    reply(stateText(0).c_str());
    EXPECT_EQ((std::vector<int>{0}), takeAllIds());
    reply("", "win");   // carries id 0 as well
    GameStateSnapshot s;
    ASSERT_TRUE(dispatcher().takeOldest(s));
    EXPECT_EQ(1, s.state);
    dispatcher().stop();
}

TEST_F(CommandsDispatcherTest, ALateReplyAfterStopQueuesNothing) {
    RapidJsonNode late;
    late.objectNode("result").set("ok");
    late.objectNode("game_data").set(stateText(2));
    platform::http::scriptReply("/synchronize.php", 200, late.toString());
    dispatcher().registerBoard(nullptr, 0);
    reply(stateText(1).c_str());
    dispatcher().stop();
    // The request in flight still gets its reply, carrying a state: not queued, and no further
    // request goes out.
    deliver();
    EXPECT_EQ(1u, sentCount());
    EXPECT_FALSE(connector().syncReporter.inFlight);
    EXPECT_EQ((std::vector<int>{1}), takeAllIds());
}

TEST_F(CommandsDispatcherTest, AFloodOfStatesKeepsTheNewest) {
    dispatcher().registerBoard(nullptr, 0);
    for (int id = 0; id < static_cast<int>(CommandsDispatcher::kMaxReceived) + 5; ++id) reply(stateText(id).c_str());
    EXPECT_EQ(CommandsDispatcher::kMaxReceived, dispatcher().getReceivedCount());
    GameStateSnapshot s;
    ASSERT_TRUE(dispatcher().takeOldest(s));
    EXPECT_EQ(5, s.id);
    dispatcher().stop();
}

} // namespace
