#pragma once
// The options window ("ini/maings/setting_options.xml"): the two volume sliders and the
// fullscreen switch, with Save and Close. What the window opened with stays kept until Save
// commits the new values; closing it any other way puts the kept values back.
#include <functional>
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SettingOptions : public LayerExt, public LayerBlurOps<SettingOptions> {
public:
    static const char* const kFile;   // "ini/maings/setting_options.xml"

    SettingOptions() = default;
    // Leaves the committed fullscreen choice stored and the committed volumes applied.
    ~SettingOptions() override;
    static IntrusivePtr<SettingOptions> create();

    bool init() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void loadValues();
    // Shows the switch and stores the choice in the save file at once.
    void showFullscreen(bool on);
    void onFullscreen();
    void onSave();
    void commit(bool accepted);
    void restoreVolumes();

    bool getKeptFullscreen() const { return _fullscreen; }
    float getKeptSoundVolume() const { return _keptSoundVolume; }
    float getKeptMusicVolume() const { return _keptMusicVolume; }

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

private:
    std::string _path = kFile;
    bool _fullscreen = true;
    float _keptSoundVolume = 1.0f;
    float _keptMusicVolume = 0.3f;
};

} // namespace cocos2d
