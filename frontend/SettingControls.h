#pragma once
// The controls window ("ini/maings/setting_controls.xml"): shows the key bound to each battle
// action through a macro named by the action's key ("##setting_controls_speed_value##").
// Nothing here changes a binding.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SettingControls : public LayerExt, public LayerBlurOps<SettingControls> {
public:
    static const char* const kFile;   // "ini/maings/setting_controls.xml"

    SettingControls() = default;
    ~SettingControls() override;
    static IntrusivePtr<SettingControls> create();

    bool init() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    // (action key, key name) of every bound action, in action order.
    static std::vector<std::pair<std::string, std::string>> boundKeys();

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

private:
    std::string _path = kFile;
};

} // namespace cocos2d
