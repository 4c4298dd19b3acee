#include "audio/include/AudioEngine.h"

#include "audio/AudioBackend.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "base/Scheduler.h"

namespace cocos2d::experimental {
namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct Sound {
    std::string path;       // as given to play2d; callbacks receive it
    std::string fullPath;
    bool loop = false;
    float volume = 1;
    AudioState state = AudioState::INITIALZING;
    float elapsed = 0;
    float duration = AudioEngine::TIME_UNKNOWN;
    bool endRequested = false;
    FinishCallback callback;
    bool onDevice = false;      // played through the sound device, which tells when it ends
    bool streamed = false;      // music: through the device's one stream
    int channel = -1;
    uint64_t generation = 0;
    bool awaitingDevice = false;   // music asked for before the device search ended
};

struct Engine {
    std::map<int, Sound> sounds;
    int nextId = 0;
    int maxInstances = 32;
    std::unordered_map<std::string, float> testDurations;
    std::unordered_map<std::string, float> fileDurations;   // by full path; negative = unreadable
    Scheduler* ticking = nullptr;
    AudioProfile defaultProfile;
    uint64_t epoch = 0;   // bumped by reset: a chunk that arrives later belongs to nobody now
    bool awaitingDevice = false;   // some sound may still be waiting for the device search
};

Engine& engine() {
    static Engine* e = new Engine();   // never destroyed: exit-time destructors still call in
    return *e;
}

char g_tickTarget;

void record(std::string_view op, int id, std::string_view path = {}, float volume = 0, bool loop = false) {
    platform::audio::backend().heard(op, id, path, volume, loop);
}

Sound* find(int id) {
    auto& sounds = engine().sounds;
    auto it = sounds.find(id);
    return it == sounds.end() ? nullptr : &it->second;
}

float durationFor(const std::string& path, const std::string& fullPath) {
    Engine& e = engine();
    auto t = e.testDurations.find(path);
    if (t == e.testDurations.end()) t = e.testDurations.find(fullPath);
    if (t != e.testDurations.end()) return t->second;
    auto f = e.fileDurations.find(fullPath);
    if (f == e.fileDurations.end()) f = e.fileDurations.emplace(fullPath, platform::audio::readMp3Duration(fullPath)).first;
    return f->second > 0 ? f->second : AudioEngine::TIME_UNKNOWN;
}

void tick(float);
void startOnDevice(uint64_t epoch, int id, bool ok, float seconds);
bool useDevice() { return platform::audio::backend().plays(); }

// Sounds start on the device only after its chunk or stream is loaded.
void loadOnDevice(int id, Sound& s) {
    s.onDevice = true;
    platform::audio::backend().load(s.fullPath, s.streamed, [id, epoch = engine().epoch](bool ok, float seconds) {
        startOnDevice(epoch, id, ok, seconds);
    });
}

// The device search has ended. Music asked for meanwhile moves to the device when it opened, in
// the order asked (the one music slot ends up with the last, as if the device had been there);
// without one it goes on unheard, as every sound does then.
void takeAwaitingToDevice() {
    Engine& e = engine();
    e.awaitingDevice = false;
    bool plays = useDevice();
    for (auto& entry : e.sounds) {
        Sound& s = entry.second;
        if (!s.awaitingDevice) continue;
        s.awaitingDevice = false;
        if (!plays) continue;
        s.streamed = true;
        s.elapsed = 0;
        if (s.state == AudioState::PLAYING) s.state = AudioState::INITIALZING;
        loadOnDevice(entry.first, s);
    }
}

void stopTicking() {
    Engine& e = engine();
    if (e.ticking) e.ticking->unscheduleUpdate(&g_tickTarget);
    e.ticking = nullptr;
}

void ensureTicking() {
    Engine& e = engine();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (e.ticking != scheduler) stopTicking();
    // System priority: a director purge leaves sounds running, as a real mixer would. Registering
    // again is harmless, and brings the tick back should someone have unscheduled everything.
    scheduler->schedulePerFrame(tick, &g_tickTarget, Scheduler::PRIORITY_SYSTEM, false);
    e.ticking = scheduler;
}

// One scheduler pass: new sounds start, playing ones advance by the frame's real time, and the
// ones that ended report it.
void tick(float) {
    Engine& e = engine();
    float dt = Director::getInstance()->getDeltaTime();
    if (e.awaitingDevice && platform::audio::backend().settled()) takeAwaitingToDevice();
    if (platform::audio::backend().plays()) {
        for (const auto& notice : platform::audio::backend().takeFinished()) {
            for (auto& entry : e.sounds) {
                Sound& s = entry.second;
                if (s.onDevice && s.channel == notice.first && s.generation == notice.second) s.endRequested = true;
            }
        }
    }
    std::vector<int> ids;
    for (auto& entry : e.sounds) ids.push_back(entry.first);
    for (int id : ids) {
        Sound* s = find(id);
        if (!s) continue;   // stopped by an earlier callback
        if (s->state == AudioState::INITIALZING) {
            if (!s->onDevice) s->state = AudioState::PLAYING;   // a device sound waits for its chunk
        } else if (s->state == AudioState::PLAYING) {
            s->elapsed += dt;
        }
        bool ended = s->endRequested;
        if (!s->onDevice && s->state == AudioState::PLAYING && !s->loop &&
            (s->duration < 0 || s->elapsed >= s->duration))
            ended = true;
        if (!ended) {
            if (s->loop && s->duration > 0 && s->elapsed >= s->duration) s->elapsed = std::fmod(s->elapsed, s->duration);
            continue;
        }
        std::string path = s->path;
        FinishCallback callback = std::move(s->callback);
        if (s->onDevice) platform::audio::backend().halt(s->channel, s->generation);   // its notice finds no sound any more
        e.sounds.erase(id);
        record("finish", id, path);
        if (callback) callback(id, path);
    }
    if (e.sounds.empty()) stopTicking();
}


} // namespace

// The first use chooses the backend (SDL2_mixer output in window runs, else nothing plays), and
// opens the device if its search has ended: never waits for it.
bool AudioEngine::lazyInit() {
    platform::audio::backend().settled();
    return true;
}

namespace {
// Main thread, once the loader has the chunk.
void startOnDevice(uint64_t epoch, int id, bool ok, float seconds) {
    if (epoch != engine().epoch) return;   // ids start again from 0 after a reset
    Sound* s = find(id);
    if (!s) return;   // stopped while loading
    if (ok && s->duration < 0) s->duration = seconds;
    int channel = ok ? platform::audio::backend().play(s->fullPath, s->loop, s->streamed, s->volume, s->generation) : -1;
    if (channel < 0) {
        s->endRequested = true;
        return;
    }
    s->channel = channel;
    if (s->state == AudioState::PAUSED) platform::audio::backend().pause(channel, s->generation);
    else s->state = AudioState::PLAYING;
}
} // namespace

void AudioEngine::end() {
    record("end", -1);
    if (useDevice()) platform::audio::backend().haltAll();
    engine().sounds.clear();
    engine().fileDurations.clear();
    stopTicking();
}

AudioProfile* AudioEngine::getDefaultProfile() { return &engine().defaultProfile; }

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile*) {
    // Until the device search ends, sounds are timed as when none plays: effects are not kept
    // (one heard late would be out of place); music waits for the device (takeAwaitingToDevice).
    const bool settled = platform::audio::backend().settled();
    Engine& e = engine();
    volume = std::clamp(volume, 0.0f, 1.0f);
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = filePath.empty() ? std::string() : files->fullPathForFilename(filePath);
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        record("play2d", INVALID_AUDIO_ID, filePath, volume, loop);
        log("AudioEngine: file not found: %s", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (static_cast<int>(e.sounds.size()) >= e.maxInstances) {
        record("play2d", INVALID_AUDIO_ID, filePath, volume, loop);
        log("AudioEngine: too many sounds playing (%d), skipping %s", e.maxInstances, filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    int id = e.nextId++;
    Sound& s = e.sounds[id];
    s.path = filePath;
    s.fullPath = fullPath;
    s.loop = loop;
    s.volume = volume;
    s.duration = durationFor(filePath, fullPath);
    record("play2d", id, filePath, volume, loop);
    ensureTicking();
    if (useDevice()) {
        // Music loops: it streams from its file instead of being decoded whole.
        s.streamed = loop;
        loadOnDevice(id, s);
    } else if (!settled && loop) {
        s.awaitingDevice = true;
        e.awaitingDevice = true;
    }
    return id;
}

void AudioEngine::setLoop(int id, bool loop) {
    Sound* s = find(id);
    if (!s) return;
    s->loop = loop;
    record("setLoop", id, s->path, s->volume, loop);
}

bool AudioEngine::isLoop(int id) {
    Sound* s = find(id);
    return s && s->loop;
}

void AudioEngine::setVolume(int id, float volume) {
    Sound* s = find(id);
    if (!s) return;
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    if (s->onDevice) platform::audio::backend().setVolume(s->channel, s->generation, s->volume);
    record("setVolume", id, s->path, s->volume, s->loop);
}

float AudioEngine::getVolume(int id) {
    Sound* s = find(id);
    return s ? s->volume : 0.0f;
}

void AudioEngine::pause(int id) {
    Sound* s = find(id);
    if (!s) return;
    record("pause", id, s->path);
    if (s->state == AudioState::PLAYING || s->state == AudioState::INITIALZING) {
        s->state = AudioState::PAUSED;
        if (s->onDevice) platform::audio::backend().pause(s->channel, s->generation);
    }
}

void AudioEngine::pauseAll() {
    record("pauseAll", -1);
    for (auto& entry : engine().sounds) {
        if (entry.second.state != AudioState::PLAYING) continue;
        entry.second.state = AudioState::PAUSED;
        if (entry.second.onDevice) platform::audio::backend().pause(entry.second.channel, entry.second.generation);
    }
}

namespace {
void resumeSound(Sound& s) {
    if (s.state != AudioState::PAUSED) return;
    if (s.onDevice && s.channel < 0) {
        s.state = AudioState::INITIALZING;   // still loading: it starts when the chunk arrives
        return;
    }
    s.state = AudioState::PLAYING;
    if (s.onDevice) platform::audio::backend().resume(s.channel, s.generation);
}
} // namespace

void AudioEngine::resume(int id) {
    Sound* s = find(id);
    if (!s) return;
    record("resume", id, s->path);
    resumeSound(*s);
}

void AudioEngine::resumeAll() {
    record("resumeAll", -1);
    for (auto& entry : engine().sounds) resumeSound(entry.second);
}

// Stopping never reports the end: only sounds that play out do.
void AudioEngine::stop(int id) {
    Sound* s = find(id);
    if (!s) return;
    record("stop", id, s->path);
    if (s->onDevice) platform::audio::backend().halt(s->channel, s->generation);
    engine().sounds.erase(id);
}

void AudioEngine::stopAll() {
    record("stopAll", -1);
    if (useDevice()) platform::audio::backend().haltAll();
    engine().sounds.clear();
}

bool AudioEngine::setCurrentTime(int id, float seconds) {
    Sound* s = find(id);
    if (!s || seconds < 0 || (s->duration >= 0 && seconds > s->duration)) return false;
    s->elapsed = seconds;
    record("setCurrentTime", id, s->path, seconds);
    return true;
}

float AudioEngine::getCurrentTime(int id) {
    Sound* s = find(id);
    return s ? s->elapsed : 0.0f;
}

float AudioEngine::getDuration(int id) {
    Sound* s = find(id);
    return s ? s->duration : TIME_UNKNOWN;
}

AudioState AudioEngine::getState(int id) {
    Sound* s = find(id);
    return s ? s->state : AudioState::ERROR;
}

void AudioEngine::setFinishCallback(int id, const std::function<void(int, const std::string&)>& callback) {
    Sound* s = find(id);
    if (s) s->callback = callback;
}

int AudioEngine::getMaxAudioInstance() { return engine().maxInstances; }

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    if (maxInstances <= 0) return false;
    engine().maxInstances = maxInstances;
    platform::audio::backend().setChannelCount(maxInstances);
    return true;
}

void AudioEngine::uncache(const std::string& filePath) {
    Engine& e = engine();
    record("uncache", -1, filePath);
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
    for (auto it = e.sounds.begin(); it != e.sounds.end();) {
        if (it->second.path == filePath || it->second.fullPath == fullPath) it = e.sounds.erase(it);
        else ++it;
    }
    e.fileDurations.erase(fullPath);
    if (useDevice()) platform::audio::backend().uncache(fullPath);
}

void AudioEngine::uncacheAll() {
    record("uncacheAll", -1);
    if (useDevice()) platform::audio::backend().haltAll();
    engine().sounds.clear();
    if (useDevice()) platform::audio::backend().uncacheAll();
    engine().fileDurations.clear();
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
    record("preload", -1, filePath);
    bool exists = !filePath.empty() && FileUtils::getInstance()->isFileExist(filePath);
    if (callback) Director::getInstance()->getScheduler()->performFunctionInCocosThread([callback, exists] { callback(exists); });
}

int AudioEngine::getPlayingAudioCount() { return static_cast<int>(engine().sounds.size()); }

} // namespace cocos2d::experimental

namespace platform::audio {

using cocos2d::experimental::engine;

void finish(int id) {
    if (auto* s = cocos2d::experimental::find(id)) s->endRequested = true;
}

void setDuration(const std::string& path, float seconds) {
    engine().testDurations[path] = seconds;
    for (auto& entry : engine().sounds)
        if (entry.second.path == path || entry.second.fullPath == path) entry.second.duration = seconds;
}

float readMp3Duration(const std::string& fullPath) {
    std::string lower = fullPath;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".mp3") != 0) return -1;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return -1;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    float seconds = -1;
    if (mpg123_open(handle, fullPath.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_scan(handle) == MPG123_OK && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK &&
            rate > 0) {
            off_t samples = mpg123_length(handle);
            if (samples > 0) seconds = static_cast<float>(static_cast<double>(samples) / static_cast<double>(rate));
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return seconds;
}

void reset() {
    auto& e = engine();
    cocos2d::experimental::stopTicking();
    platform::audio::backend().haltAll();
    e.sounds.clear();
    e.testDurations.clear();
    e.fileDurations.clear();
    e.nextId = 0;
    e.awaitingDevice = false;
    e.maxInstances = 32;
    platform::audio::backend().setChannelCount(e.maxInstances);
    ++e.epoch;
}

} // namespace platform::audio
