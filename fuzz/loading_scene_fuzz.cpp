// The loading scene's readers: its description with the "resources" groups and the hero
// previews, the level file's cutscene, waves and units, and the bots' names file, read for an
// online match against a bot; then every unit's atlases asked for on demand.
// Input: "ini/gamescene/online_loading.xml", "ini/maps/online_0.xml" and
// "ini/multiplayer/bots.xml", cut at lines "----".
#include <cstddef>
#include <cstdint>

#include "battlescreen/LoadLevelScene.h"
#include "fuzz/support/FuzzEngine.h"
#include "online/OnlineConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    engine.addResource(LoadLevelScene::kOnlineFile, parts[0]);
    engine.addResource("ini/maps/online_0.xml", parts[1]);
    engine.addResource(LoadLevelScene::kBotsFile, parts[2]);
    OnlineConnector::shared().player.score = static_cast<int>(fuzz::tailByte(data, size)) * 100;

    IntrusivePtr<LoadLevelScene> scene = LoadLevelScene::create(0, 4, true);
    if (!scene) return 0;
    for (const std::string& name : scene->getUnitNames()) scene->loadUnitTextures(name);
    for (const auto& group : scene->getResourceGroups()) scene->loadUnitTextures(group.first);
    scene->makeBotOpponent();
    return 0;
}
