#include "audio/AudioBackend.h"

#include "audio/SdlAudioBackend.h"
#include "base/PlatformState.h"

namespace platform::audio {
namespace {
NullAudioBackend g_null;
AudioBackend* g_backend = nullptr;
} // namespace

AudioBackend& backend() {
    if (!g_backend) {
        // Window runs play through SDL2_mixer; headless runs, and window runs whose device does
        // not open (it logs why), play nothing.
        SdlAudioBackend& sdl = SdlAudioBackend::instance();
        g_backend = !platform::state::headless() && sdl.open() ? static_cast<AudioBackend*>(&sdl) : &g_null;
    }
    return *g_backend;
}

void setBackend(AudioBackend* b) { g_backend = b; }

} // namespace platform::audio
