// The store-client stand-in's files: the known achievements under the resource roots and the
// stored achievements in the writable folder, read, changed and written back.
// Input: "steam_standin/achievements.xml" and "steam_standin.xml", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "fuzz/support/FuzzEngine.h"
#include "steam/steam_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("steam_standin/achievements.xml", parts[0]);
    engine.addWritable("steam_standin.xml", parts[1]);
    if (!SteamAPI_Init()) return 0;
    ISteamUserStats* stats = SteamUserStats();
    stats->RequestCurrentStats();
    SteamAPI_RunCallbacks();

    // The names the game would ask about are the ones in the files.
    std::vector<std::string> names;
    for (const std::string& part : parts) {
        pugi::xml_document doc;
        if (!doc.load_buffer(part.data(), part.size())) continue;
        for (pugi::xpath_node found : doc.select_nodes("//achievement"))
            names.push_back(found.node().attribute("name").value());
    }
    for (const std::string& name : names) {
        bool achieved = false;
        stats->GetAchievement(name.c_str(), &achieved);
        (void)stats->GetAchievementDisplayAttribute(name.c_str(), "name");
        (void)stats->GetAchievementDisplayAttribute(name.c_str(), "desc");
        if (achieved) stats->ClearAchievement(name.c_str());
        else stats->SetAchievement(name.c_str());
    }
    stats->StoreStats();
    SteamAPI_RunCallbacks();
    SteamAPI_Shutdown();
    // Read again by the next session.
    SteamAPI_Init();
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    SteamAPI_Shutdown();
    return 0;
}
