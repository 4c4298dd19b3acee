#pragma once
// The settings menu of the title screen and the world map ("setting_title_screen",
// "ini/map/settings.xml"): options, controls and quitting the game.
#include <functional>
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SettingTitleScreen : public LayerExt, public LayerBlurOps<SettingTitleScreen> {
public:
    static const char* const kFile;   // "ini/map/settings.xml"

    SettingTitleScreen() = default;
    ~SettingTitleScreen() override;
    static IntrusivePtr<SettingTitleScreen> create();

    // Made with `owner` on the loader's stack, so the description's callbacks may also name the
    // owner's own, and pushed exclusively on the owner's scene. Empty when it cannot be made.
    static IntrusivePtr<SettingTitleScreen> openOver(LayerExt* owner, bool keepOwnZ);

    bool init() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

private:
    std::string _path = kFile;
};

} // namespace cocos2d
