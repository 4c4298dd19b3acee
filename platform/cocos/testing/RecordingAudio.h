#pragma once
// The audio call log tests read: the harness selects the recording backend, which plays nothing
// (the engine times sounds as with the null one) and keeps every call. Production runs keep no log.
#include <string>
#include <vector>

#include "audio/AudioBackend.h"

namespace platform::audio {

// One call the engine received, or "finish" when a sound ended by itself.
struct Call {
    std::string op;
    int id = -1;
    std::string path;
    float volume = 0;
    bool loop = false;
};

class RecordingAudioBackend : public NullAudioBackend {
public:
    void heard(std::string_view op, int id, std::string_view path, float volume, bool loop) override;
};
RecordingAudioBackend& recordingBackend();

const std::vector<Call>& calls();
void clearCalls();

} // namespace platform::audio
