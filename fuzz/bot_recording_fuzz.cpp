// Bot recordings come from the match server, and a developer's recording file is read back
// before each action is added: any bytes must replay without harm on a bot board, and an
// action added to any file must leave a JSON object whose "actions" array ends with it.
// Input: the server's recording, then the recording file found in the writable folder, cut at
// a line "----".
#include <cstddef>
#include <cstdint>

#include "app/GameTypes.h"
#include "battle/RecordingBattleView.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/RapidJsonNode.h"
#include "fuzz/OnlineFuzzLevel.h"
#include "online/GameBoardOnline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::registerGameTypesOnce();
    fuzz::FuzzEngine engine;
    fuzz::addOnlineLevel(engine);
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addWritable("bot.json", parts[1]);
    Config::shared().set("developerId", "dev");
    DebugIDs::shared().ids.insert("dev");
    DebugIDs::shared().developerMode = true;

    RecordingBattleView view;
    IntrusivePtr<GameBoardOnline> bot = fuzz::makeOnlineBoard(1, view, true);
    bot->onBotFile(parts[0]);
    for (int tick = 0; tick < 40; ++tick) {
        bot->connectionHook(tick % 7 != 3);
        bot->updateBot(tick % 5 == 0 ? 3.0f : GameBoardOnline::kBotTick);
        bot->update(0.1f);
    }
    bot->clear();

    IntrusivePtr<GameBoardOnline> local = makeIntrusive<GameBoardOnline>(0);
    local->recordAction([](RapidJsonNode& action) { action.objectNode("action").set("fuzz"); });
    RapidJsonNode file;
    file.load(GameBoardOnline::getRecordingPath());
    const RapidJsonNode actions = file.node("actions");
    if (!actions.isArray() || actions.size() < 1) __builtin_trap();
    if (actions.at(actions.size() - 1).getString("action") != "fuzz") __builtin_trap();
    return 0;
}
