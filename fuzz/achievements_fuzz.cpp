// The achievements file: any bytes in "ini/achievements.xml" must read (or read as none) without
// harm, and every event it names must advance safely, also past its goal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzEngine.h"
#include "profile/Achievements.h"
#include "profile/SteamAchievements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/achievements.xml", std::string(reinterpret_cast<const char*>(data), size));
    Achievements& achievements = Achievements::shared();
    std::vector<std::string> events;
    for (const auto& entry : achievements.getRecords()) events.push_back(entry.second.event);
    for (const std::string& event : events) {
        achievements.onEvent(event);
        achievements.onEvent(event, 1000000);
        achievements.onEvent(event, 2147483647);
    }
    engine.harness().steps(2, 1.0f);
    return 0;
}
