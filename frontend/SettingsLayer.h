#pragma once
// A settings panel ("settingslayer") built from any description: on/off buttons for music and
// sound, each showing the state it stands for, and a volume slider for each. Every change is
// applied and stored at once. The nodes are named by the description's parameters
// "pathto_sound_off", "pathto_sound_on", "pathto_music_off", "pathto_music_on",
// "pathto_sound_volume" and "pathto_music_volume".
#include <functional>
#include <string>

#include "2d/MenuItem.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znSlider.h"

namespace cocos2d {

class SettingsLayer : public LayerExt {
public:
    SettingsLayer() = default;
    ~SettingsLayer() override;
    static IntrusivePtr<SettingsLayer> create();

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void onLoaded() override;

    // The on/off buttons and volume sliders of a settings panel; any of them may be missing.
    struct AudioControls {
        IntrusivePtr<MenuItem> soundOff;
        IntrusivePtr<MenuItem> soundOn;
        IntrusivePtr<MenuItem> musicOff;
        IntrusivePtr<MenuItem> musicOn;
        IntrusivePtr<znSlider> soundVolume;
        IntrusivePtr<znSlider> musicVolume;
        // Each button visible exactly in the state it names; sliders at the stored volumes.
        void refresh() const;
    };

    void refresh();
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);

    // The callback of an audio control: "music_on", "music_off", "sound_on", "sound_off" (each
    // button names the state it shows, so "music_on" turns music off), "sound_volume" and
    // "music_volume" (the volume of the sending slider). A switch refreshes `controls` when
    // given. Empty for any other description.
    static std::function<void(Ref*)> audioCallback(const std::string& description, const AudioControls* controls);
    // The volume a slider stands for (percent / 100); negative when the sender is no slider.
    static float volumeOf(Ref* sender);
    // The percent a slider shows for a volume.
    // A volume slider saves its last value when let go (its steps save at most once a second).
    static void saveOnRelease(znSlider* slider);
    static int percentOf(float volume);
    // Stores the music volume and applies it to the playing music (0 while music is off).
    static void applyMusicVolume(float volume);
    // Stores the sound volume and applies it to the playing effects (0 while sound is off).
    static void applySoundVolume(float volume);

    const AudioControls& getControls() const { return _controls; }

private:
    AudioControls _controls;
};

} // namespace cocos2d
