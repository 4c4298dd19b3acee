#pragma once
// The audio call log tests read. The harness installs the recording listener; production runs
// keep no log.
#include <string>
#include <vector>

#include "audio/include/AudioEngine.h"

namespace platform::audio {

// One call the engine received, or "finish" when a sound ended by itself.
struct Call {
    std::string op;
    int id = -1;
    std::string path;
    float volume = 0;
    bool loop = false;
};

class RecordingListener : public CallListener {
public:
    void call(std::string_view op, int id, std::string_view path, float volume, bool loop) override;
};
RecordingListener& recordingListener();

const std::vector<Call>& calls();
void clearCalls();

} // namespace platform::audio
