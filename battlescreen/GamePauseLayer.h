#pragma once
// The pause menu of a battle: restart (asked first), leave the battle (asked first), quit the
// game, the options and controls windows, music and sound switches and volume sliders, and an
// inline options panel that keeps the volumes and the fullscreen choice so that they can be
// cancelled. The controls are found under the description's parameter "options_parent".
#include <functional>
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "frontend/SettingsLayer.h"

namespace cocos2d {

class GameScene;

class GamePauseLayer : public LayerExt, public LayerBlurOps<GamePauseLayer> {
public:
    static const char* const kRestartDialog;   // "ini/gamescene/dialog_restart.xml"
    static const char* const kExitDialog;      // "ini/gamescene/dialog_exit.xml"

    GamePauseLayer() = default;
    ~GamePauseLayer() override;
    using LayerExt::init;
    // False without a battle scene.
    bool init(GameScene* owner, const std::string& path);

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using LayerExt::setProperty;
    // Only "usedialog"; the back key is switched on by init.
    bool setProperty(const std::string& name, const std::string& value) override;

    void refreshAudioControls() { controls.refresh(); }
    void refreshFullscreenItem();
    void openOptions();
    void saveOptions();
    void cancelOptions();
    void askRestart();
    void askLeave();

    bool isOptionsOpen() const { return optionsOpen; }
    bool isControlsOpen() const { return controlsOpen; }
    bool isUseDialog() const { return useDialog; }

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    // Not owned: the scene holds this layer.
    GameScene* scene = nullptr;

private:
    void findControls();

    // Under the parameter "options_parent": "music_on", "music_off", "sound_on", "sound_off",
    // "sound_volume", "music_volume".
    SettingsLayer::AudioControls controls;
    bool useDialog = false;
    float keptMusicVolume = 0.3f;
    float keptSoundVolume = 1.0f;
    bool keptFullscreen = true;
    bool optionsOpen = false;
    bool controlsOpen = false;
};

} // namespace cocos2d
