/*
 * Runs the sound device across four threads that share one Device. A probe thread may open the
 * output early; open() joins it, or probes by itself, then hooks the mixer's callbacks and starts
 * the loader. load() queues jobs, the loader fills the path caches and posts each result to the
 * scheduler, and play() finds its sound in those caches. The audio thread notes ended channels in
 * a list that takeFinished() empties. A generation number, new for each play, ties later calls and
 * end notices to one sound.
 */
#include "audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "backend/sdl/StartupTrace.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "base/Scheduler.h"
#include "base/WorkerRegistry.h"

namespace platform::audio::device {
namespace {

struct LoadJob {
    std::string path;
    bool streamed = false;
    std::function<void(bool, float)> ready;
    // Not owned. Fetched in load() on the caller's thread, so the loader never asks the Director
    // for it; it must outlive the job.
    cocos2d::Scheduler* scheduler;
};

// cacheMutex guards the two maps, loaderMutex the queue and loaderBusy, finishedMutex the end
// notices. No code here holds two of these at once, so they need no locking order.
struct Device {
    // Set by the first open() whatever comes of it, so a failed device is not looked for again.
    bool tried = false;
    bool opened = false;
    // The device probe started ahead of time on a thread of its own (an SDL one: SDL frees what
    // it keeps per thread when its own threads end), and what it found.
    SDL_Thread* probe = nullptr;
    // Written last by the probe thread and polled by settled(), hence atomic.
    std::atomic<bool> probeEnded{false};
    bool probed = false;   // the probe's outcome is in (open() must not look a second time)
    // Empty means success to open(). Read it only after the probe thread is joined.
    std::string probeFailure;
    // Starting values; open() replaces frequency, channels and format with what the mixer really
    // got.
    int frequency = 44100;
    int channels = 2;
    Uint16 format = MIX_DEFAULT_FORMAT;
    int channelCount = 32;

    std::mutex cacheMutex;
    std::map<std::string, Mix_Chunk*> chunks;   // loader writes, main thread reads and frees
    std::map<std::string, Mix_Music*> musics;   // likewise

    std::mutex loaderMutex;
    std::condition_variable loaderWake;
    std::deque<LoadJob> jobs;
    // True from taking a job until its result is posted, when the queue alone would look idle.
    bool loaderBusy = false;
    std::thread loader;

    std::mutex finishedMutex;
    std::vector<std::pair<int, uint64_t>> finished;
    // Sized for channels 0 to 255; setChannelCount() caps the count to match.
    std::atomic<uint64_t> generations[256];   // per channel, read on the audio thread
    std::atomic<uint64_t> musicGeneration{0};
    // Starts at 1 because 0 stands for "no sound" in holds().
    uint64_t nextGeneration = 1;
};

Device& device() {
    static Device* d = new Device();   // never destroyed: the audio thread may still call in at exit
    return *d;
}

// Audio thread: only records which channel ended, with the generation it was playing.
void onChannelFinished(int channel) {
    Device& d = device();
    if (channel < 0 || channel >= 256) return;
    std::lock_guard<std::mutex> lock(d.finishedMutex);
    // The generation is copied now: by the time the main thread reads the notice, the channel may
    // be playing another sound.
    d.finished.emplace_back(channel, d.generations[channel].load());
}

// Audio thread: the music slot went quiet.
void onMusicFinished() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.finishedMutex);
    d.finished.emplace_back(kMusicChannel, d.musicGeneration.load());
}

// Works on converted samples, so it needs the device's real format, whose low byte is the bits per
// sample. At 44100 Hz, 16-bit stereo, 176400 bytes / 4 = 44100 frames, or 1 second. Call it with
// cacheMutex held, since the chunk may be freed otherwise.
float secondsOf(const Mix_Chunk* chunk) {
    Device& d = device();
    int bytesPerSample = (d.format & 0xFF) / 8;
    double frames = static_cast<double>(chunk->alen) / (bytesPerSample * d.channels);
    return static_cast<float>(frames / d.frequency);
}

// Takes jobs one by one in the order queued and posts `ready` once for each, also on failure.
// Effects are decoded outside cacheMutex, so a long decode does not hold up play() on the main
// thread.
void loaderLoop() {
    Device& d = device();
    for (;;) {
        LoadJob job;
        {
            std::unique_lock<std::mutex> lock(d.loaderMutex);
            // The condition covers spurious wake-ups and jobs queued before the loader was
            // waiting.
            d.loaderWake.wait(lock, [&] { return !d.jobs.empty(); });
            job = std::move(d.jobs.front());
            d.jobs.pop_front();
            d.loaderBusy = true;
        }
        // The main thread may uncache (free) a chunk at any time: read it only under the lock.
        bool ok = false;
        float seconds = 0.0f;
        if (job.streamed) {
            // Held across opening and measuring, so uncache() cannot free the stream between the
            // two.
            std::lock_guard<std::mutex> lock(d.cacheMutex);
            auto it = d.musics.find(job.path);
            Mix_Music* music = it != d.musics.end() ? it->second : Mix_LoadMUS(job.path.c_str());
            if (!music) {
                Log::writef("audio: cannot open %s: %s", job.path.c_str(), Mix_GetError());
            } else {
                // Does nothing when the stream was already cached.
                d.musics.emplace(job.path, music);
                ok = true;
                double length = Mix_MusicDuration(music);
                // A length the mixer cannot tell is passed on as -1, still with ok true.
                seconds = length > 0 ? static_cast<float>(length) : -1.0f;
            }
        }
        // An effect decoded earlier only needs its length; the file is not read again.
        if (!job.streamed) {
            std::lock_guard<std::mutex> lock(d.cacheMutex);
            auto it = d.chunks.find(job.path);
            if (it != d.chunks.end()) {
                ok = true;
                seconds = secondsOf(it->second);
            }
        }
        if (!ok && !job.streamed) {
            Mix_Chunk* chunk = Mix_LoadWAV(job.path.c_str());
            if (!chunk) {
                Log::writef("audio: cannot decode %s: %s", job.path.c_str(), Mix_GetError());
            } else {
                std::lock_guard<std::mutex> lock(d.cacheMutex);
                auto inserted = d.chunks.emplace(job.path, chunk);
                // emplace keeps an entry that is already there, so the spare copy is freed and the
                // cached one measured.
                if (!inserted.second) Mix_FreeChunk(chunk);
                ok = true;
                seconds = secondsOf(inserted.first->second);
            }
        }
        auto ready = std::move(job.ready);
        job.scheduler->performFunctionInCocosThread([ready, ok, seconds] { ready(ok, seconds); });
        // Cleared only after `ready` is posted; earlier, the idle check could report no work while
        // a callback was still to come.
        std::lock_guard<std::mutex> lock(d.loaderMutex);
        d.loaderBusy = false;
    }
}

// The pointer is used after the lock is released. That holds because chunks are freed on the main
// thread, where play() runs too.
Mix_Chunk* cached(const std::string& path) {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.cacheMutex);
    auto it = d.chunks.find(path);
    return it == d.chunks.end() ? nullptr : it->second;
}

} // namespace

namespace {

// Asking the sound servers and the sound cards for a device takes tens of milliseconds, more
// where there is none: done on the main thread it would hold back the first frame.
void probeDevice(Device& d) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // SDL keeps errors per thread, so the text must be copied on the thread that failed.
        d.probeFailure = SDL_GetError();
        return;
    }
    // Asks for stereo at 44100 Hz with a buffer of 2048 frames, about 46 ms.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        d.probeFailure = Mix_GetError();
        // Undoes the init above, after the error text is saved.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

} // namespace

// Does nothing once open() has run or while a probe is held. If the thread cannot be created,
// `probe` stays null and open() probes on its own thread.
void startOpening() {
    Device& d = device();
    if (d.tried || d.probe) return;
    d.probe = SDL_CreateThread(
        [](void* data) {
            auto* d = static_cast<Device*>(data);
            probeDevice(*d);
            d->probeEnded = true;
            return 0;
        },
        "audio probe", &d);
}

void awaitProbe() {
    Device& d = device();
    if (!d.probe) return;
    // Joining also makes the probe's writes to `probeFailure` visible here and frees the thread
    // object, so the pointer is cleared at once.
    SDL_WaitThread(d.probe, nullptr);
    d.probe = nullptr;
    d.probed = true;
}

bool settled() {
    Device& d = device();
    if (d.tried) return true;
    // Only a running probe gives false. With none started, open() below does the probing during
    // this call.
    if (d.probe && !d.probeEnded.load()) return false;
    open();
    return true;
}

bool open() {
    Device& d = device();
    if (d.tried) return d.opened;
    // Set before the work, so later calls return `opened` instead of starting again.
    d.tried = true;
    platform::startup::mark("sound device wanted");
    if (d.probe) awaitProbe();
    else if (!d.probed) probeDevice(d);
    platform::startup::mark("sound device probed");
    if (!d.probeFailure.empty()) {
        Log::writef("audio: no sound device (%s); sounds are recorded only", d.probeFailure.c_str());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Must come before the loader starts, as secondsOf() divides by these values.
    Mix_QuerySpec(&d.frequency, &d.format, &d.channels);
    // Applies a count that setChannelCount() may have stored before the device was open.
    Mix_AllocateChannels(d.channelCount);
    // Cleared before the callbacks are hooked, since those read them on the audio thread.
    for (auto& g : d.generations) g = 0;
    Mix_ChannelFinished(onChannelFinished);
    Mix_HookMusicFinished(onMusicFinished);
    d.loader = std::thread(loaderLoop);
    // The loop has no exit, so the thread is never joined; it relies on Device never being
    // destroyed.
    d.loader.detach();
    // Reports the loader idle only when nothing is queued and no job is in hand.
    platform::workers::add([] {
        Device& dev = device();
        std::lock_guard<std::mutex> lock(dev.loaderMutex);
        return dev.jobs.empty() && !dev.loaderBusy;
    });
    d.opened = true;
    return true;
}

bool isOpen() { return device().opened; }

// A job queued before open() stays in the queue until the loader starts.
void load(const std::string& fullPath, bool streamed, std::function<void(bool, float)> ready) {
    Device& d = device();
    {
        std::lock_guard<std::mutex> lock(d.loaderMutex);
        d.jobs.push_back(
            LoadJob{fullPath, streamed, std::move(ready), cocos2d::Director::getInstance()->getScheduler()});
    }
    d.loaderWake.notify_one();
}

// Looks only in the caches and never loads, so call it after `ready` reported ok. `generation` is
// written only once the sound is found and, for an effect, a channel is free.
int play(const std::string& fullPath, bool loop, bool streamed, float volume, uint64_t& generation) {
    Device& d = device();
    if (streamed) {
        Mix_Music* music = nullptr;
        {
            std::lock_guard<std::mutex> lock(d.cacheMutex);
            auto it = d.musics.find(fullPath);
            if (it != d.musics.end()) music = it->second;
        }
        if (!music) return -1;
        // The stream before ends under its own generation; only then does the slot change hands.
        if (Mix_PlayingMusic() || Mix_PausedMusic()) Mix_HaltMusic();
        generation = d.nextGeneration++;
        d.musicGeneration = generation;
        // Maps 0..1 to the mixer's 0..128, dropping the fraction: 0.5 gives 64.
        Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME));
        // Music counts plays, so 1 is once; Mix_PlayChannel below counts repeats, so there 0 is
        // once.
        if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) return -1;
        return kMusicChannel;
    }
    Mix_Chunk* chunk = cached(fullPath);
    if (!chunk) return -1;
    // The generation must be in place before the channel can end, so take a free channel first.
    int channel = -1;
    // The lowest free channel wins, and a paused one is not free. No playing sound is cut off to
    // make room.
    for (int c = 0; c < d.channelCount && c < 256; ++c) {
        if (!Mix_Playing(c) && !Mix_Paused(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return -1;
    generation = d.nextGeneration++;
    d.generations[channel] = generation;
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
    return channel;
}

namespace {
// Main thread; only play() changes a channel's generation, and it runs here too.
bool holds(int channel, uint64_t generation) {
    // Unused slots hold 0, so without this test a sound that has not started yet would match one
    // of them. For the rest, if channel 3 went from generation 7 to 9, a call with 7 is ignored.
    if (generation == 0) return false;
    if (channel == kMusicChannel) return device().musicGeneration.load() == generation;
    return channel >= 0 && channel < 256 && device().generations[channel].load() == generation;
}
} // namespace

// The mixer calls its finish callbacks for halts too, so a halted sound also leaves a notice,
// under its own generation.
void halt(int channel, uint64_t generation) {
    if (!holds(channel, generation)) return;
    if (channel == kMusicChannel) Mix_HaltMusic();
    else Mix_HaltChannel(channel);
}
void haltAll() {
    // -1 means all effect channels; music has its own slot and needs its own call.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}
void pause(int channel, uint64_t generation) {
    if (!holds(channel, generation)) return;
    if (channel == kMusicChannel) Mix_PauseMusic();
    else Mix_Pause(channel);
}
void resume(int channel, uint64_t generation) {
    if (!holds(channel, generation)) return;
    if (channel == kMusicChannel) Mix_ResumeMusic();
    else Mix_Resume(channel);
}
void setVolume(int channel, uint64_t generation, float volume) {
    if (!holds(channel, generation)) return;
    if (channel == kMusicChannel) Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME));
    else Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME));
}

// Counts samples after conversion to the device's format, not file sizes. The lock keeps the
// loader from inserting during the walk.
size_t decodedBytes() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.cacheMutex);
    size_t bytes = 0;
    for (auto& entry : d.chunks) bytes += entry.second->alen;
    return bytes;
}

void setChannelCount(int count) {
    Device& d = device();
    // Channel 256 is the music slot and has no entry in `generations`: 300 becomes 256, 32 stays.
    d.channelCount = count < 256 ? count : 256;
    if (d.opened) Mix_AllocateChannels(d.channelCount);
}

std::vector<std::pair<int, uint64_t>> takeFinished() {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.finishedMutex);
    std::vector<std::pair<int, uint64_t>> out;
    // Swapping empties the list in one short step, so the audio thread hardly waits and each
    // notice is handed out once.
    out.swap(d.finished);
    return out;
}

// Entries leave the maps under the lock and are freed after it, so no lookup can find a dying
// pointer and the loader need not wait for the free. An unknown path changes nothing.
void uncache(const std::string& fullPath) {
    Device& d = device();
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    {
        std::lock_guard<std::mutex> lock(d.cacheMutex);
        auto it = d.chunks.find(fullPath);
        if (it != d.chunks.end()) {
            chunk = it->second;
            d.chunks.erase(it);
        }
        auto m = d.musics.find(fullPath);
        if (m != d.musics.end()) {
            music = m->second;
            d.musics.erase(m);
        }
    }
    if (chunk) Mix_FreeChunk(chunk);   // halts the channels still playing it
    if (music) Mix_FreeMusic(music);   // halts it when it plays
}

// Frees what is cached at this moment; a job the loader has not finished can still add its sound
// afterwards.
void uncacheAll() {
    Device& d = device();
    std::map<std::string, Mix_Chunk*> all;
    std::map<std::string, Mix_Music*> musics;
    {
        std::lock_guard<std::mutex> lock(d.cacheMutex);
        all.swap(d.chunks);
        musics.swap(d.musics);
    }
    for (auto& entry : all) Mix_FreeChunk(entry.second);
    for (auto& entry : musics) Mix_FreeMusic(entry.second);
}

} // namespace platform::audio::device
