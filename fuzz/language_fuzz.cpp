// Language packs: "lang/lang.xml" naming its packs, and two pack files, then texts looked up
// whole and with "#id#" marks.
// Input: "lang/lang.xml", "lang/en.plist" and "lang/ru.plist", cut at lines "----".
#include <cstddef>
#include <cstdint>

#include "framework/services/Language.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    engine.addResource("lang/lang.xml", parts[0]);
    engine.addResource("lang/en.plist", parts[1]);
    engine.addResource("lang/ru.plist", parts[2]);
    Language language;
    (void)language.getSystemFont();
    (void)language.isOnlySystemFont();
    if (auto pack = language.getCurrentPack()) {
        for (const auto& pair : pack->strings) {
            (void)language.string(pair.first);
            (void)language.string("#" + pair.first + "# and #" + pair.second + "#");
            (void)language.getLocalizationString(pair.second);
        }
    }
    return 0;
}
