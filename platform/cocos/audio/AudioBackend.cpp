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
        // Window runs play through SDL2_mixer once its device opens (when none does, it logs why
        // and plays nothing); headless runs play nothing.
        g_backend = !platform::state::headless() ? static_cast<AudioBackend*>(&SdlAudioBackend::instance()) : &g_null;
    }
    return *g_backend;
}

void setBackend(AudioBackend* b) { g_backend = b; }

} // namespace platform::audio
