#pragma once
// Sound output through SDL2_mixer (see AudioDevice.h for how channels and music play).
#include "audio/AudioBackend.h"
#include "base/EngineSingleton.h"

namespace platform::audio {

class SdlAudioBackend : public AudioBackend {
public:
    // The one instance; the device behind it is process-wide.
    static SdlAudioBackend& instance();
    // Opens the device (once); false when no output opens.
    bool open();

    bool plays() const override;
    // Settled once the device search has ended (the device is then opened here, or found absent).
    bool settled() override;
    void load(const std::string& fullPath, bool streamed, std::function<void(bool ok, float seconds)> ready) override;
    int play(const std::string& fullPath, bool loop, bool streamed, float volume, uint64_t& generation) override;
    void halt(int channel, uint64_t generation) override;
    void haltAll() override;
    void pause(int channel, uint64_t generation) override;
    void resume(int channel, uint64_t generation) override;
    void setVolume(int channel, uint64_t generation, float volume) override;
    void setChannelCount(int count) override;
    std::vector<std::pair<int, uint64_t>> takeFinished() override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;

private:
    friend class platform::EngineSingleton<SdlAudioBackend>;
    SdlAudioBackend() = default;
};

} // namespace platform::audio
