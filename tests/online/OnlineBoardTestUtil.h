/*
 * Sets up online boards whose calls to the view and screen are recorded instead of shown, so a
 * test can drive a board and read what it asked for. OnlineBoardTest prepares the types, config
 * and connector ids, and makeSide() then builds a board and loads its level. The state a board
 * sends is read back from the dispatcher, while hand-made snapshots and server replies stand for
 * the opponent. Config, connector, dispatcher and macros are shared by the whole process, so each
 * test sets the values it needs, and sync has to stop before the boards go.
 */
#pragma once
// Online boards over the small online fixture ("tests/fixtures/online"): a recording view and a
// recording screen per board, the scripted network and the connector with a player id.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "framework/factory/Factory.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "network/HttpClient.h"
#include "online/CommandsDispatcher.h"
#include "online/GameBoardOnline.h"
#include "online/OnlineBoardScreen.h"
#include "online/OnlineConnector.h"
#include "profile/ScoreCounter.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"

namespace onlinetest {

using namespace cocos2d;

class RecordingScreen : public OnlineBoardScreen {
public:
    void startWaveAfterDelay(float delay, const WaveGenerator::Wave& wave) override {
        lines.push_back("start_wave_after " + toStr(delay) + " wave " + toStr(wave.index));
    }
    // Connection changes go to a list of their own, so their order relative to the entries in
    // lines is not kept.
    void setConnected(bool connected) override { this->connected.push_back(connected); }
    void setOpponentNickname(const std::string& name) override { lines.push_back("nickname " + name); }
    Node* getTowerPlaceByName(const std::string& name) override {
        for (const auto& place : view ? view->places() : std::vector<IntrusivePtr<Node>>())
            if (place->getName() == name) return place.get();
        return nullptr;
    }
    void onBotReady() override { lines.push_back("bot_ready"); }

    RecordingBattleView* view = nullptr;
    std::vector<std::string> lines;
    std::vector<bool> connected;
};

inline platform::test::HarnessOptions onlineFixture() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/online"};
    return options;
}

// One board with its view and screen.
struct Side {
    // The board gets the address of view, so a Side must stay where it was built. The bot starts
    // last, when the board already has its view and screen.
    Side(int side, bool bot) {
        board = makeIntrusive<GameBoardOnline>(side);
        view.setMapSize(Size(800, 400));
        board->setView(&view);
        view.setBoard(board.get());
        auto made = std::make_unique<RecordingScreen>();
        made->view = &view;
        screen = made.get();
        board->setScreen(std::move(made));
        if (bot) board->runBot();
    }
    ~Side() {
        if (board) board->clear();
    }
    // side->name reaches the board, while side.name reaches the recording view and screen.
    GameBoardOnline* operator->() const { return board.get(); }

    RecordingBattleView view;
    RecordingScreen* screen = nullptr;   // kept by the board
    // Declared after view so that it is released first: members are destroyed in reverse order,
    // and the board points at view.
    IntrusivePtr<GameBoardOnline> board;
};

class OnlineBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadertest::registerTestTypes();
        registerGameTypes();
        Director::getInstance()->runWithScene(Scene::create());
        Config& config = Config::shared();
        config.set("multiplayerServerURL", "http://match.test/td");
        config.set("isometricValue", "1");
        config.set("online_frequencyGameUpdate", "0.5");
        config.set("online_disconnectGameDuration", "10");
        OnlineConnector::shared().player.id = 7;
        OnlineConnector::shared().gameId = 12;
        // A frame of zero length lets the director enter the scene without any time passing for
        // the test.
        h.step(0);
    }
    void TearDown() override {
        GameBoardOnline::stopSync();
        sides.clear();
        xmlLoader::macroses().clear();
    }

    // A board of the side, its level loaded as the battle scene does, attempt 0.
    Side& makeSide(int side, bool bot = false) {
        // Held by pointer, so the reference returned here stays valid when a second side makes the
        // vector grow.
        sides.push_back(std::make_unique<Side>(side, bot));
        Side& made = *sides.back();
        made->setAttempt(0);
        made->loadLevel(0, 4);
        made->onLevelLoaded();
        return made;
    }

    static int score(int type) { return ScoreCounter::shared().getScore(type); }
    static GameStateSnapshot lastSent() {
        // Goes through read(), so a test sees the values as the receiving side would, after they
        // are cut to range.
        GameStateSnapshot s;
        RapidJsonNode node;
        node.parse(CommandsDispatcher::shared().getOutgoing());
        s.read(node);
        return s;
    }
    // A snapshot of attempt 0 as the opponent would send it.
    static GameStateSnapshot peer(int id = 0) {
        GameStateSnapshot s;
        s.id = id;
        s.sessionid = 0;
        return s;
    }
    static CreepSnapshot creep(int id, const std::string& name = "creep", int segment = 1) {
        CreepSnapshot c;
        c.id = id;
        c.name = name;
        c.health = 7;
        c.rate = 1;
        c.routesegment = segment;
        return c;
    }

    platform::test::Harness h{onlineFixture()};
    std::vector<std::unique_ptr<Side>> sides;
};

// The server's sync reply carrying the opponent's state: one "gun" tower at 100x100.
inline std::string opponentStateReply(int snapshotId = 0, int session = 0) {
    cocos2d::GameStateSnapshot theirs;
    theirs.id = snapshotId;
    theirs.sessionid = session;
    cocos2d::TowerSnapshot tower;
    tower.id = 41;
    tower.name = "gun";
    tower.pos = cocos2d::Vec2(100, 100);
    theirs.towers.push_back(tower);
    std::string text;
    theirs.write(text);
    cocos2d::RapidJsonNode reply;
    reply.objectNode("result").set("ok");
    // The state travels as JSON text inside a JSON string, not as a nested object; a reader takes
    // it with getString() and parses it again.
    reply.objectNode("game_data").set(text);
    return reply.toString();
}

} // namespace onlinetest
