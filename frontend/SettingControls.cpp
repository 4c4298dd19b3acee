/*
 * Fills the controls window with key names while its description is loading. boundKeys pairs each
 * bound action with the name of its key, and init holds those pairs in a MacroScope around the
 * load. The texts are not refreshed afterwards, so a changed binding shows when the window is
 * created anew.
 */
#include "frontend/SettingControls.h"

#include "battlescreen/HotkeyBindings.h"
#include "framework/loader/MacroScope.h"
#include "framework/services/KeyNames.h"

namespace cocos2d {

const char* const SettingControls::kFile = "ini/maings/setting_controls.xml";

SettingControls::~SettingControls() = default;

IntrusivePtr<SettingControls> SettingControls::create() { return make<SettingControls>(); }

std::vector<std::pair<std::string, std::string>> SettingControls::boundKeys() {
    HotkeyBindings& bindings = HotkeyBindings::shared();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int action = 0; action < HotkeyBindings::kActionCount; ++action) {
        // Of two keys for one action the smaller code is shown.
        const int code = bindings.keyForAction(action);
        // Code 0 stands for an action without a key; it gets no pair and therefore no macro.
        if (code != 0) pairs.emplace_back(bindings.actionKey(action), keyNameByCode(code));
    }
    return pairs;
}

bool SettingControls::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    // Only for this load: the names stay free for any other screen.
    MacroScope keys(boundKeys());
    // Has to run while keys is alive, because the macros last no longer than that scope.
    NodeExt::load(_path);
    return true;
}

std::function<void(Ref*)> SettingControls::getCallbackByDescription(const std::string& description) {
    if (description == "callbackClose" || description == "callbackBack") return [this](Ref*) { removeFromParent(); };
    return LayerExt::getCallbackByDescription(description);
}

void SettingControls::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
