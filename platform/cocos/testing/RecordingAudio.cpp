/*
 * Appends every call passed to heard() to one process-wide log, copying the string views so
 * entries outlive the caller's text. calls() returns that live log, so clearCalls() empties what a
 * test still refers to.
 */
#include "testing/RecordingAudio.h"

namespace platform::audio {
namespace {
std::vector<Call>& log() {
    static std::vector<Call> v;
    return v;
}
} // namespace

void RecordingAudioBackend::heard(std::string_view op, int id, std::string_view path, float volume, bool loop) {
    log().push_back(Call{std::string(op), id, std::string(path), volume, loop});
}

RecordingAudioBackend& recordingBackend() {
    static RecordingAudioBackend backend;
    return backend;
}

const std::vector<Call>& calls() { return log(); }
void clearCalls() { log().clear(); }

} // namespace platform::audio
