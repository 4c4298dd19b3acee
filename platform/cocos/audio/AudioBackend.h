#pragma once
// Where the audio engine's sounds go, chosen once at start-up: SDL2_mixer output in window runs
// whose device opens, the null backend everywhere else (it plays nothing, and the engine ends
// each sound after its length). Tests get a recording backend from the harness.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // True when sounds really play and the backend reports their ends (takeFinished); false
    // when the engine times them itself.
    virtual bool plays() const = 0;
    // False while it cannot tell yet whether sounds will play (the sound device is still being
    // looked for); asking never waits. Until then plays() is false.
    virtual bool settled() { return true; }
    // Every call the engine receives, and "finish" when a sound ended by itself. `op` is one of
    // play2d, stop, stopAll, pause, resume, pauseAll, resumeAll, setVolume, setLoop,
    // setCurrentTime, uncache, uncacheAll, preload, end, finish.
    virtual void heard(std::string_view op, int id, std::string_view path, float volume, bool loop) {
        (void)op, (void)id, (void)path, (void)volume, (void)loop;
    }
    // The rest only matter when plays() is true. `ready(ok, seconds)` runs on the main thread.
    virtual void load(const std::string& fullPath, bool streamed, std::function<void(bool ok, float seconds)> ready) {
        (void)fullPath, (void)streamed, (void)ready;
    }
    // The channel the sound plays on, or -1; `generation` tells this sound from later ones there.
    virtual int play(const std::string& fullPath, bool loop, bool streamed, float volume, uint64_t& generation) {
        (void)fullPath, (void)loop, (void)streamed, (void)volume, (void)generation;
        return -1;
    }
    virtual void halt(int channel, uint64_t generation) { (void)channel, (void)generation; }
    virtual void haltAll() {}
    virtual void pause(int channel, uint64_t generation) { (void)channel, (void)generation; }
    virtual void resume(int channel, uint64_t generation) { (void)channel, (void)generation; }
    virtual void setVolume(int channel, uint64_t generation, float volume) { (void)channel, (void)generation, (void)volume; }
    virtual void setChannelCount(int count) { (void)count; }
    // (channel, generation) of sounds that ended by themselves since the last call.
    virtual std::vector<std::pair<int, uint64_t>> takeFinished() { return {}; }
    virtual void uncache(const std::string& fullPath) { (void)fullPath; }
    virtual void uncacheAll() {}
};

// Plays nothing and keeps nothing.
class NullAudioBackend : public AudioBackend {
public:
    bool plays() const override { return false; }
};

// The backend in use. The first use chooses it, unless one was set before: SDL output when the
// platform runs with a window (it plays nothing, as the null one, when no device opens), else
// the null one. Choosing does not wait for the device.
AudioBackend& backend();
// Sets the backend (tests: the harness's recording one); nullptr lets the next use choose again.
// The caller keeps ownership.
void setBackend(AudioBackend* backend);

} // namespace platform::audio
