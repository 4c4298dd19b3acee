#pragma once
// A settings panel ("settingslayer") built from any description: on/off buttons for music and
// sound, each showing the state it stands for, and a volume slider for each. Every change is
// applied and stored at once. The nodes are named by the description's parameters
// "pathto_sound_off", "pathto_sound_on", "pathto_music_off", "pathto_music_on",
// "pathto_sound_volume" and "pathto_music_volume".
#include <functional>
#include <string>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class MenuItem;
class znSlider;

class SettingsLayer : public LayerExt {
public:
    SettingsLayer() = default;
    ~SettingsLayer() override;
    static IntrusivePtr<SettingsLayer> create();

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void onLoaded() override;

    void refresh();
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);

    // The volume a slider stands for (percent / 100); negative when the sender is no slider.
    static float volumeOf(Ref* sender);
    // The percent a slider shows for a volume.
    static int percentOf(float volume);
    // Stores the music volume and applies it to the playing music (0 while music is off).
    static void applyMusicVolume(float volume);
    // Stores the sound volume and applies it to the playing effects (0 while sound is off).
    static void applySoundVolume(float volume);

private:
    IntrusivePtr<MenuItem> _soundOffItem;
    IntrusivePtr<MenuItem> _soundOnItem;
    IntrusivePtr<MenuItem> _musicOffItem;
    IntrusivePtr<MenuItem> _musicOnItem;
    IntrusivePtr<znSlider> _soundVolumeSlider;
    IntrusivePtr<znSlider> _musicVolumeSlider;
};

} // namespace cocos2d
