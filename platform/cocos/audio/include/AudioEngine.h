#pragma once
// Sound effects and music by id. Headless (and wherever no sound output opens) the null backend
// plays nothing: it keeps every state and ends sounds after their length, so finish callbacks
// arrive as they would with real output. Where sounds go is the audio backend's business
// (audio/AudioBackend.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cocos2d {
namespace experimental {

struct AudioProfile {
    std::string name;
    unsigned int maxInstances = 0;
    double minDelay = 0.0;
};

// INITIALZING is the engine's own spelling.
enum class AudioState { ERROR = -1, INITIALZING, PLAYING, PAUSED };

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    static bool lazyInit();
    static void end();
    static AudioProfile* getDefaultProfile();

    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);
    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float seconds);
    static float getCurrentTime(int audioID);
    static float getDuration(int audioID);
    static AudioState getState(int audioID);
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    static int getMaxAudioInstance();
    static bool setMaxAudioInstance(int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static void preload(const std::string& filePath, std::function<void(bool isSuccess)> callback = nullptr);
    static int getPlayingAudioCount();
};

} // namespace experimental
} // namespace cocos2d

namespace platform::audio {

// Ends a sound at the next scheduler pass, as if it had played out.
void finish(int id);
// Length of a file in frame time (by the path given to play2d or the resolved one); overrides
// the length read from the file.
void setDuration(const std::string& path, float seconds);
// Length of an MP3 read from its frames, or a negative value when it cannot be read.
float readMp3Duration(const std::string& fullPath);
// Back to the start-up state (tests): no sounds, no calls, ids from 0.
void reset();

} // namespace platform::audio
