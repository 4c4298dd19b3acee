// The battle's key bindings: "ini/maings/hotkeys_default.xml" read into the key-to-action table,
// then every bound key looked up and the controls screen's key list made from it.
#include <cstddef>
#include <cstdint>

#include "battlescreen/HotkeyBindings.h"
#include "framework/services/KeyNames.h"
#include "frontend/SettingControls.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource(HotkeyBindings::kDefaultsFile, std::string(reinterpret_cast<const char*>(data), size));
    HotkeyBindings& bindings = HotkeyBindings::shared();
    bindings.loadDefaults();
    for (const auto& entry : bindings.getKeyToAction()) {
        (void)bindings.actionForKey(entry.first);
        (void)bindings.actionKey(entry.second);
        (void)keyNameByCode(entry.first);
    }
    for (int action = -1; action <= HotkeyBindings::kActionCount; ++action) (void)bindings.keyForAction(action);
    (void)SettingControls::boundKeys();
    return 0;
}
