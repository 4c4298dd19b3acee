/*
 * Hands the calls of the audio backend on to the process-wide device functions and keeps no sound
 * state of its own. play() passes the caller's generation by reference, and later calls name a
 * sound by its channel and generation together. Some calls first check that the device is open;
 * the others go straight through.
 */
#include "audio/SdlAudioBackend.h"

#include "audio/AudioDevice.h"

namespace platform::audio {

SdlAudioBackend& SdlAudioBackend::instance() { return *platform::EngineSingleton<SdlAudioBackend>::instance(); }

bool SdlAudioBackend::open() { return device::open(); }
bool SdlAudioBackend::plays() const { return device::isOpen(); }
bool SdlAudioBackend::settled() { return device::settled(); }

void SdlAudioBackend::load(const std::string& fullPath, bool streamed, std::function<void(bool, float)> ready) {
    device::load(fullPath, streamed, std::move(ready));
}

int SdlAudioBackend::play(const std::string& fullPath, bool loop, bool streamed, float volume, uint64_t& generation) {
    return device::play(fullPath, loop, streamed, volume, generation);
}

void SdlAudioBackend::halt(int channel, uint64_t generation) { device::halt(channel, generation); }
// With the device closed nothing can be sounding, so the call ends here.
void SdlAudioBackend::haltAll() { if (device::isOpen()) device::haltAll(); }
void SdlAudioBackend::pause(int channel, uint64_t generation) { device::pause(channel, generation); }
void SdlAudioBackend::resume(int channel, uint64_t generation) { device::resume(channel, generation); }
void SdlAudioBackend::setVolume(int channel, uint64_t generation, float volume) {
    device::setVolume(channel, generation, volume);
}
void SdlAudioBackend::setChannelCount(int count) { device::setChannelCount(count); }
std::vector<std::pair<int, uint64_t>> SdlAudioBackend::takeFinished() {
    // A closed device is not asked: the caller gets an empty list.
    return device::isOpen() ? device::takeFinished() : std::vector<std::pair<int, uint64_t>>{};
}
void SdlAudioBackend::uncache(const std::string& fullPath) { if (device::isOpen()) device::uncache(fullPath); }
void SdlAudioBackend::uncacheAll() { if (device::isOpen()) device::uncacheAll(); }

} // namespace platform::audio
