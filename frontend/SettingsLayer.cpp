/*
 * Translates the names of audio controls into callbacks on the shared AudioEngine and keeps a
 * panel showing the engine's state. onLoaded finds the nodes and refreshes them once; after that a
 * switch refreshes them again, while a slider only passes on its volume. The static helpers need
 * no panel, and SettingOptions uses them for its own sliders.
 */
#include "frontend/SettingsLayer.h"

#include <cmath>

#include "2d/MenuItem.h"
#include "framework/loader/NodePath.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/znSlider.h"
#include "profile/UserData.h"

namespace cocos2d {

SettingsLayer::~SettingsLayer() = default;

IntrusivePtr<SettingsLayer> SettingsLayer::create() { return make<SettingsLayer>(); }

float SettingsLayer::volumeOf(Ref* sender) {
    auto* slider = dynamic_cast<znSlider*>(sender);
    // A percent of 35 gives 0.35. The negative answer lets audioCallback leave the volume alone
    // when the sender is something else.
    return slider ? slider->getPercent() / 100.0f : -1.0f;
}

void SettingsLayer::saveOnRelease(znSlider* slider) {
    // Null is accepted, so callers can pass the result of a lookup directly.
    if (slider) slider->setReleaseCallback([](Ref*) { UserData::shared().savePending(); });
}

// Rounded to the nearest percent, so a product slightly under a whole number does not lose one:
// 0.676 shows as 68.
int SettingsLayer::percentOf(float volume) { return static_cast<int>(std::lround(volume * 100.0f)); }

void SettingsLayer::applyMusicVolume(float volume) { AudioEngine::shared().setMusicVolume(volume); }

void SettingsLayer::applySoundVolume(float volume) { AudioEngine::shared().setSoundVolume(volume); }

std::function<void(Ref*)> SettingsLayer::audioCallback(const std::string& description, const AudioControls* controls) {
    // The engine's setter comes as a member pointer, so one lambda serves both music and sound.
    // controls is kept as a plain pointer and has to outlive the callback.
    auto switcher = [controls](void (AudioEngine::*set)(bool), bool on) {
        return [controls, set, on](Ref*) {
            // Stores the switch and applies the stored volume again (0 while off).
            (AudioEngine::shared().*set)(on);
            if (controls) controls->refresh();
        };
    };
    if (description == "music_on") return switcher(&AudioEngine::setMusicEnabled, false);
    if (description == "music_off") return switcher(&AudioEngine::setMusicEnabled, true);
    if (description == "sound_on") return switcher(&AudioEngine::setSoundEnabled, false);
    if (description == "sound_off") return switcher(&AudioEngine::setSoundEnabled, true);
    auto slider = [](void (*apply)(float)) {
        return [apply](Ref* sender) {
            const float volume = volumeOf(sender);
            if (volume >= 0) apply(volume);
        };
    };
    if (description == "sound_volume") return slider(&applySoundVolume);
    if (description == "music_volume") return slider(&applyMusicVolume);
    return nullptr;
}

std::function<void(Ref*)> SettingsLayer::getCallbackByDescription(const std::string& description) {
    // The callbacks point at the member instead of copying it, so they see nodes that onLoaded
    // fills in after they were made.
    if (auto callback = audioCallback(description, &_controls)) return callback;
    return LayerExt::getCallbackByDescription(description);
}

void SettingsLayer::onLoaded() {
    LayerExt::onLoaded();
    _dispatchBackButton = true;
    auto find = [this](const char* key) -> Node* {
        // A missing parameter ends as null without a lookup, and the casts below turn a node of
        // another type into null; refresh skips both.
        const std::string path = _params.get(key, "");
        return path.empty() ? nullptr : getNodeByPath(this, path);
    };
    _controls.soundOff = dynamic_cast<MenuItem*>(find("pathto_sound_off"));
    _controls.soundOn = dynamic_cast<MenuItem*>(find("pathto_sound_on"));
    _controls.musicOff = dynamic_cast<MenuItem*>(find("pathto_music_off"));
    _controls.musicOn = dynamic_cast<MenuItem*>(find("pathto_music_on"));
    _controls.soundVolume = dynamic_cast<znSlider*>(find("pathto_sound_volume"));
    _controls.musicVolume = dynamic_cast<znSlider*>(find("pathto_music_volume"));
    saveOnRelease(_controls.soundVolume);
    saveOnRelease(_controls.musicVolume);
    refresh();
}

void SettingsLayer::AudioControls::refresh() const {
    AudioEngine& audio = AudioEngine::shared();
    const bool sound = audio.isSoundEnabled();
    const bool music = audio.isMusicEnabled();
    if (soundOn) soundOn->setVisible(sound);
    if (soundOff) soundOff->setVisible(!sound);
    if (musicOn) musicOn->setVisible(music);
    if (musicOff) musicOff->setVisible(!music);
    if (soundVolume) soundVolume->setPercent(percentOf(audio.getSoundVolume()));
    if (musicVolume) musicVolume->setPercent(percentOf(audio.getMusicVolume()));
}

void SettingsLayer::refresh() { _controls.refresh(); }

// The names are crossed because a button is named by the state before the press: turning sound on
// is pressing "sound_off". Going through the callback also refreshes the panel, and the null
// sender is harmless since switches ignore it.
void SettingsLayer::setSoundEnabled(bool on) { audioCallback(on ? "sound_off" : "sound_on", &_controls)(nullptr); }

void SettingsLayer::setMusicEnabled(bool on) { audioCallback(on ? "music_off" : "music_on", &_controls)(nullptr); }

} // namespace cocos2d
