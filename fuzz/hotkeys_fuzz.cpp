// The hot-key file (item names and paths bound to key names) and the key-name table it uses.
#include <cstddef>
#include <cstdint>

#include "framework/services/HotkeyTable.h"
#include "framework/services/KeyNames.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/hotkeys.xml", std::string(reinterpret_cast<const char*>(data), size));
    HotkeyTable::load("ini/hotkeys.xml");
    for (const auto& pair : HotkeyTable::table()) {
        (void)HotkeyTable::keyFor(pair.first);
        (void)keyNameByCode(pair.second);
        (void)keyCodeByName(pair.first, -1);
        (void)isKeyName(pair.first);
    }
    HotkeyTable::clear();
    return 0;
}
