#pragma once
// The game's one way to play sounds: a looping music track at a time and any number of effects,
// by name (macros expanded, so data can say "##sound_button##"), under the player's sound and
// music settings. It drives cocos2d::experimental::AudioEngine, which shares its class name.
//
// The settings live in the save file, not here: the wrapper reads and writes them through the
// hooks below, which the start-up binds to the save keys so every change is saved at once. An
// empty hook reads as its fallback and stores nothing.
#include <functional>
#include <string>
#include <vector>

#include "framework/services/Singlton.h"

namespace cocos2d {

class AudioEngine : public Singlton<AudioEngine> {
public:
    static constexpr bool kRebuiltBetweenTests = true;   // tracks what the engine plays

    static inline std::function<bool()> getSoundEnabledHook;   // empty: true
    static inline std::function<void(bool)> setSoundEnabledHook;
    static inline std::function<bool()> getMusicEnabledHook;   // empty: true
    static inline std::function<void(bool)> setMusicEnabledHook;
    static inline std::function<float()> getSoundVolumeHook;   // empty: 1.0
    static inline std::function<void(float)> setSoundVolumeHook;
    static inline std::function<float()> getMusicVolumeHook;   // empty: 0.3
    static inline std::function<void(float)> setMusicVolumeHook;
    // Back to the built-in settings: every hook empty.
    static void clearSettingsHooks();

    virtual ~AudioEngine() = default;

    // Loads the two switches and writes all four settings back through the hooks.
    void onCreate() override;

    // The stored settings, read through the hooks every time.
    bool isSoundEnabled() const;
    bool isMusicEnabled() const;
    float getSoundVolume() const;
    float getMusicVolume() const;

    // Each stores its value and applies it to what is playing now. A switched-off channel keeps
    // playing at volume 0, so switching it back on needs no restart.
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);
    void setSoundVolume(float volume);
    void setMusicVolume(float volume);

    // Loops the track; asking again for the current track changes nothing. A missing file leaves
    // the current track playing.
    void playMusic(const std::string& name);
    // The engine's id of the started effect, or -1 when nothing started.
    int playEffect(const std::string& name, bool loop = false);
    // Stops one effect that is still playing; other ids (-1, an ended effect, the music) are left
    // alone.
    void stopEffect(int id);
    // Every effect; the music plays on.
    void stopAllEffects();

    // -1 while no track plays. The focus handlers pause and resume through the engine.
    int getMusicId() const { return musicId; }
    // The track stops and is forgotten: asking for it again starts it anew.
    void stopMusic();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    friend class Singlton<AudioEngine>;
    AudioEngine() = default;

    void forgetEffect(int id);

    std::string musicPath;      // last name asked for, macros expanded
    bool soundOn = true;        // as last applied
    bool musicOn = true;
    std::vector<int> effects;   // playing effects, oldest first
    int musicId = -1;
};

} // namespace cocos2d
