// Statistic replies come from the match server: any reply, given to the lobby twice (so rows
// are built and then refilled), must fill at most its rows and show what it can.
#include <cstddef>
#include <cstdint>

#include "2d/Scene.h"
#include "profile/DetachedThread.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "framework/services/RapidJsonNode.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/loader/NodePath.h"
#include "fuzz/OnlineFuzzLevel.h"
#include "online/LoginLayer.h"
#include "online/OnlineConnector.h"
#include "testing/Workers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::registerGameTypesOnce();
    fuzz::FuzzEngine engine;
    engine.addResource("ini/multiplayer/login.xml",
                       R"(<login><paramcollection><pathto_player_name value="name"/><pathto_player_defeat value="defeat"/>)"
                       R"(<pathto_online_out_of_total value="online"/><pathto_leaderboard_menu value="board"/>)"
                       R"(</paramcollection><children><node type="label" name="name"/><node type="label" name="defeat"/>)"
                       R"(<node type="label" name="online"/><node type="scrollmenu" name="board" size="400x600" cols="1"/>)"
                       R"(</children></login>)");
    engine.addResource("ini/multiplayer/leaderboard_item.xml",
                       R"(<item text="##player_name## ##player_defeat##"><paramcollection><color0 value="1x2x3"/>)"
                       R"(</paramcollection></item>)");
    Director::getInstance()->runWithScene(Scene::create());
    OnlineConnector::shared().player.id = static_cast<int>(fuzz::tailByte(data, size) % 4);

    IntrusivePtr<LoginLayer> lobby = LoginLayer::create();
    if (!lobby) return 0;
    RapidJsonNode reply;
    reply.parse(std::string(reinterpret_cast<const char*>(data), size));
    lobby->onStatistic(true, reply);
    lobby->onStatistic(true, reply);
    auto* menu = getNodeByPath<ScrollMenu>(lobby.get(), "board");
    if (menu && menu->getItems().size() > static_cast<size_t>(LoginLayer::kMaxRows) + 1) __builtin_trap();
    // The lobby's sign-in answers from a thread of its own, into the engine's main-thread queue:
    // it must be done before the engine goes with this input.
    static const int signInWorker =
        platform::test::registerWorker([] { return cocos2d::runningDetachedThreads() == 0; });
    (void)signInWorker;
    platform::test::waitForWorkers();
    return 0;
}
