#include "frontend/SettingsLayer.h"

#include <cmath>

#include "2d/MenuItem.h"
#include "framework/loader/NodePath.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/znSlider.h"

namespace cocos2d {

SettingsLayer::~SettingsLayer() = default;

IntrusivePtr<SettingsLayer> SettingsLayer::create() { return make<SettingsLayer>(); }

float SettingsLayer::volumeOf(Ref* sender) {
    auto* slider = dynamic_cast<znSlider*>(sender);
    return slider ? slider->getPercent() / 100.0f : -1.0f;
}

int SettingsLayer::percentOf(float volume) { return static_cast<int>(std::lround(volume * 100.0f)); }

void SettingsLayer::applyMusicVolume(float volume) { AudioEngine::shared().setMusicVolume(volume); }

void SettingsLayer::applySoundVolume(float volume) { AudioEngine::shared().setSoundVolume(volume); }

std::function<void(Ref*)> SettingsLayer::getCallbackByDescription(const std::string& description) {
    // Each button names the state it shows: pressing "music_on" turns music off.
    if (description == "music_on") return [this](Ref*) { setMusicEnabled(false); };
    if (description == "music_off") return [this](Ref*) { setMusicEnabled(true); };
    if (description == "sound_on") return [this](Ref*) { setSoundEnabled(false); };
    if (description == "sound_off") return [this](Ref*) { setSoundEnabled(true); };
    if (description == "sound_volume") {
        return [](Ref* sender) {
            const float volume = volumeOf(sender);
            if (volume >= 0) applySoundVolume(volume);
        };
    }
    if (description == "music_volume") {
        return [](Ref* sender) {
            const float volume = volumeOf(sender);
            if (volume >= 0) applyMusicVolume(volume);
        };
    }
    return LayerExt::getCallbackByDescription(description);
}

void SettingsLayer::onLoaded() {
    LayerExt::onLoaded();
    _dispatchBackButton = true;
    auto find = [this](const char* key) -> Node* {
        const std::string path = _params.get(key, "");
        return path.empty() ? nullptr : getNodeByPath(this, path);
    };
    _soundOffItem = dynamic_cast<MenuItem*>(find("pathto_sound_off"));
    _soundOnItem = dynamic_cast<MenuItem*>(find("pathto_sound_on"));
    _musicOffItem = dynamic_cast<MenuItem*>(find("pathto_music_off"));
    _musicOnItem = dynamic_cast<MenuItem*>(find("pathto_music_on"));
    _soundVolumeSlider = dynamic_cast<znSlider*>(find("pathto_sound_volume"));
    _musicVolumeSlider = dynamic_cast<znSlider*>(find("pathto_music_volume"));
    refresh();
}

void SettingsLayer::refresh() {
    AudioEngine& audio = AudioEngine::shared();
    const bool sound = audio.isSoundEnabled();
    const bool music = audio.isMusicEnabled();
    if (_soundOnItem) _soundOnItem->setVisible(sound);
    if (_soundOffItem) _soundOffItem->setVisible(!sound);
    if (_musicOnItem) _musicOnItem->setVisible(music);
    if (_musicOffItem) _musicOffItem->setVisible(!music);
    if (_soundVolumeSlider) _soundVolumeSlider->setPercent(percentOf(audio.getSoundVolume()));
    if (_musicVolumeSlider) _musicVolumeSlider->setPercent(percentOf(audio.getMusicVolume()));
}

void SettingsLayer::setSoundEnabled(bool on) {
    // Stores the switch and applies the stored volume again (0 while off).
    AudioEngine::shared().setSoundEnabled(on);
    refresh();
}

void SettingsLayer::setMusicEnabled(bool on) {
    AudioEngine::shared().setMusicEnabled(on);
    refresh();
}

} // namespace cocos2d
