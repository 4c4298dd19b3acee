/*
 * Resolves names to files, starts them in the engine and keeps the ids, so that later changes of
 * setting reach sounds already playing. The player's volume and the on/off switch stay separate:
 * the volume is stored as given, and only the engine is sent 0 while a switch is off. Ids leave
 * the records through finish callbacks when a sound ends by itself, and directly when it is
 * stopped here.
 */
#include "framework/services/AudioEngine.h"

#include <algorithm>

#include "audio/include/AudioEngine.h"
#include "base/FileUtils.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

void AudioEngine::clearSettingsHooks() {
    // The hooks are static and outlast a rebuilt instance, so they have to be emptied separately.
    getSoundEnabledHook = nullptr;
    setSoundEnabledHook = nullptr;
    getMusicEnabledHook = nullptr;
    setMusicEnabledHook = nullptr;
    getSoundVolumeHook = nullptr;
    setSoundVolumeHook = nullptr;
    getMusicVolumeHook = nullptr;
    setMusicVolumeHook = nullptr;
}

void AudioEngine::onCreate() {
    // Nothing plays yet: this loads the switches and writes the settings back as the hooks see them.
    soundOn = isSoundEnabled();
    if (setSoundEnabledHook) setSoundEnabledHook(soundOn);
    setSoundVolume(getSoundVolume());
    setMusicEnabled(isMusicEnabled());
    setSoundVolume(getSoundVolume());
    setMusicVolume(getMusicVolume());
}

bool AudioEngine::isSoundEnabled() const { return getSoundEnabledHook ? getSoundEnabledHook() : true; }

bool AudioEngine::isMusicEnabled() const { return getMusicEnabledHook ? getMusicEnabledHook() : true; }

float AudioEngine::getSoundVolume() const { return getSoundVolumeHook ? getSoundVolumeHook() : 1.0f; }

float AudioEngine::getMusicVolume() const { return getMusicVolumeHook ? getMusicVolumeHook() : 0.3f; }

void AudioEngine::setSoundEnabled(bool on) {
    // Set before the volume call below, which chooses between the volume and 0 by this flag.
    // Passing the stored volume through again is what mutes or restores the effects now playing.
    soundOn = on;
    if (setSoundEnabledHook) setSoundEnabledHook(on);
    setSoundVolume(getSoundVolume());
}

void AudioEngine::setMusicEnabled(bool on) {
    musicOn = on;
    if (setMusicEnabledHook) setMusicEnabledHook(on);
    setMusicVolume(getMusicVolume());
}

void AudioEngine::setSoundVolume(float volume) {
    // The hook gets the wanted volume even while sound is off: a stored 0.8 plays at 0 and comes
    // back as 0.8 when sound is switched on.
    if (setSoundVolumeHook) setSoundVolumeHook(volume);
    for (int id : effects) cocos2d::experimental::AudioEngine::setVolume(id, soundOn ? volume : 0.0f);
}

void AudioEngine::setMusicVolume(float volume) {
    if (setMusicVolumeHook) setMusicVolumeHook(volume);
    if (musicId != cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID)
        cocos2d::experimental::AudioEngine::setVolume(musicId, musicOn ? volume : 0.0f);
}

void AudioEngine::playMusic(const std::string& name) {
    std::string path = xmlLoader::substituteMacroses(name);
    // Expanded names are compared, so two macros for the same file count as one track.
    if (path == musicPath) return;
    // Remembered even when the file is missing, so asking again for it stays quiet.
    musicPath = path;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return;
    std::string fullPath = files->fullPathForFilename(path);
    // With music off the track still starts, silently, so switching it on later only needs a
    // volume change.
    float volume = musicOn ? getMusicVolume() : 0.0f;
    // The old track is stopped only once the new file has been found.
    cocos2d::experimental::AudioEngine::stop(musicId);
    musicId = cocos2d::experimental::AudioEngine::play2d(fullPath, true, volume);
    cocos2d::experimental::AudioEngine::setFinishCallback(musicId, [this](int id, const std::string&) {
        // The id is compared so that a finish reported for an earlier track cannot clear the id of
        // the current one.
        if (id == musicId) musicId = cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID;
    });
}

void AudioEngine::stopMusic() {
    cocos2d::experimental::AudioEngine::stop(musicId);
    musicId = cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID;
    // If the name stayed, playMusic would take the same track for the current one and return at
    // once.
    musicPath.clear();
}

int AudioEngine::playEffect(const std::string& name, bool loop) {
    std::string path = xmlLoader::substituteMacroses(name);
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID;
    std::string fullPath = files->fullPathForFilename(path);
    float volume = soundOn ? getSoundVolume() : 0.0f;
    int id = cocos2d::experimental::AudioEngine::play2d(fullPath, loop, volume);
    // A sound the engine refused has no id to track, and the caller gets the invalid id back.
    if (id != cocos2d::experimental::AudioEngine::INVALID_AUDIO_ID) {
        effects.push_back(id);
        // Removes an effect that ends by itself; a looping one stays listed until it is stopped.
        cocos2d::experimental::AudioEngine::setFinishCallback(
            id, [this](int finished, const std::string&) { forgetEffect(finished); });
    }
    return id;
}

void AudioEngine::stopEffect(int id) {
    // An id we no longer track has ended already, and the engine may have handed its number to
    // another sound since.
    if (std::find(effects.begin(), effects.end(), id) == effects.end()) return;
    cocos2d::experimental::AudioEngine::stop(id);
    forgetEffect(id);
}

void AudioEngine::stopAllEffects() {
    // The engine reports no end for a stopped sound, so the list is cleaned here.
    std::vector<int> playing = effects;
    // Goes through the copy, because forgetEffect erases from effects during the loop.
    for (int id : playing) {
        cocos2d::experimental::AudioEngine::stop(id);
        forgetEffect(id);
    }
}

void AudioEngine::forgetEffect(int id) {
    // Keeps the order of the remaining ids, and changes nothing for an id that is not listed.
    effects.erase(std::remove(effects.begin(), effects.end(), id), effects.end());
}

} // namespace cocos2d
