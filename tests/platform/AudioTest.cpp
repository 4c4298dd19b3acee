// The null audio backend: what it records, its states, and when finish callbacks arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "audio/AudioBackend.h"
#include "audio/AudioDevice.h"
#include "audio/SdlAudioBackend.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/PlatformState.h"
#include "base/Scheduler.h"
#include "testing/Harness.h"
#include "testing/RecordingAudio.h"
#include "testing/Workers.h"

using cocos2d::experimental::AudioEngine;
using cocos2d::experimental::AudioState;

namespace {

// Fixture for the sound tests. A test plays through AudioEngine, steps frames on the harness so
// that starts and ends are handled, and then compares two logs: the finish callbacks gathered in
// finished and the engine calls recorded by the backend. Ids count up from 0 within a test, which
// is why the expected strings can name them outright.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : h(options()) { cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create()); }
    // Static because it is called while h is still being built, before the fixture's members
    // exist.
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/audio"};
        return o;
    }
    // Records every finish callback as "id:path".
    std::function<void(int, const std::string&)> recorder() {
        // The lambda holds the fixture by pointer, so it is valid only as long as the test object
        // lives.
        return [this](int id, const std::string& path) { finished.push_back(std::to_string(id) + ":" + path); };
    }
    // Flattens the recorded calls to "op:id" in the order they were recorded, so one comparison
    // checks order and ids together.
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : platform::audio::calls()) out.push_back(c.op + ":" + std::to_string(c.id));
        return out;
    }
    platform::test::Harness h;
    std::vector<std::string> finished;
};

// A refused play is recorded with the invalid id but uses up no id: three calls are logged, yet
// the second sound that plays gets 1.
TEST_F(AudioTest, PlayGivesIdsInOrderAndRecordsTheCall) {
    EXPECT_EQ(AudioEngine::play2d("click.wav", false, 1.5f), 0);
    EXPECT_EQ(AudioEngine::play2d("missing.wav"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("coin.wav", true, -0.5f), 1);
    const auto& calls = platform::audio::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].path, "click.wav");
    EXPECT_FLOAT_EQ(calls[0].volume, 1.0f);   // clamped
    EXPECT_EQ(calls[1].id, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(calls[2].loop);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(1), 0.0f);
    EXPECT_EQ(AudioEngine::getState(0), AudioState::INITIALZING);
    // Sounds start in a frame, not inside play2d. The looping sound is the one checked afterwards,
    // since sound 0 has no set length and may end in this same step.
    h.step();
    EXPECT_EQ(AudioEngine::getState(1), AudioState::PLAYING);
}

TEST_F(AudioTest, FinishCallbackArrivesInAPassAfterTheLength) {
    platform::audio::setDuration("click.wav", 0.5f);
    int id = AudioEngine::play2d("click.wav");
    AudioEngine::setFinishCallback(id, recorder());
    h.steps(2, 0.25f);   // started, then 0.25 s played
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    // Played time reaches 0.5 s in the third step and would be 0.75 s in the fourth, so the end
    // has been delivered by now.
    h.steps(2, 0.25f);
    EXPECT_EQ(finished, std::vector<std::string>{"0:click.wav"});
    // ERROR is also the answer for an id whose sound is over; the engine keeps no separate
    // finished state.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    // Four more frames show that the callback is not repeated.
    h.steps(4, 0.25f);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioTest, StopNeverCallsTheFinishCallback) {
    platform::audio::setDuration("click.wav", 0.1f);
    int stopped = AudioEngine::play2d("click.wav");
    int finishedByTest = AudioEngine::play2d("coin.wav", true);
    AudioEngine::setFinishCallback(stopped, recorder());
    AudioEngine::setFinishCallback(finishedByTest, recorder());
    // Only signals the end. The callback waits for a later frame, which leaves room for the stop
    // below to cancel it.
    platform::audio::finish(stopped);
    AudioEngine::stop(stopped);            // a stop after the end was signalled still wins
    platform::audio::finish(finishedByTest);
    EXPECT_TRUE(finished.empty());         // never inside the call
    h.run(1.0f);
    EXPECT_EQ(finished, std::vector<std::string>{"1:coin.wav"});
    // There is no "finish:0" although finish was called for that sound: the entry belongs to an
    // end that was delivered, and the stop came first.
    EXPECT_EQ(ops(), (std::vector<std::string>{"play2d:0", "play2d:1", "stop:0", "finish:1"}));
    EXPECT_EQ(AudioEngine::getState(stopped), AudioState::ERROR);
}

TEST_F(AudioTest, PausedSoundsHoldTheirTimeAndLoopsNeverEnd) {
    platform::audio::setDuration("click.wav", 0.5f);
    platform::audio::setDuration("coin.wav", 0.25f);
    int paused = AudioEngine::play2d("click.wav");
    int looping = AudioEngine::play2d("coin.wav", true);
    AudioEngine::setFinishCallback(paused, recorder());
    AudioEngine::setFinishCallback(looping, recorder());
    // This step starts both sounds, so the pause catches them with their length still ahead of
    // them.
    h.step(0.25f);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(paused), AudioState::PAUSED);
    h.run(2.0f, 0.25f);
    EXPECT_TRUE(finished.empty());
    AudioEngine::resume(paused);
    EXPECT_EQ(AudioEngine::getState(looping), AudioState::PAUSED);
    // Resuming one id leaves the other paused. The 0.5 s sound picks up its held time and ends
    // well within this second.
    h.run(1.0f, 0.25f);
    EXPECT_EQ(finished, std::vector<std::string>{"0:click.wav"});
    AudioEngine::resumeAll();
    h.run(2.0f, 0.25f);
    EXPECT_EQ(AudioEngine::getState(looping), AudioState::PLAYING);
    // A loop's current time starts over at its length, so after 2 s of play it is still below 0.25
    // s.
    EXPECT_LT(AudioEngine::getCurrentTime(looping), 0.25f);
}

// With a limit of two, the effect and the loop fill both places and a third play is refused. The
// effect has no set length, so one step ends it and frees a place; the next play then gets id 2,
// as the refusal took none.
TEST_F(AudioTest, WithoutAKnownLengthASoundEndsAtOnceAndTheLimitHolds) {
    AudioEngine::setMaxAudioInstance(2);
    int first = AudioEngine::play2d("click.wav");
    AudioEngine::setFinishCallback(first, recorder());
    EXPECT_EQ(AudioEngine::play2d("coin.wav", true), 1);
    EXPECT_EQ(AudioEngine::play2d("coin.wav"), AudioEngine::INVALID_AUDIO_ID);
    h.step();
    EXPECT_EQ(finished, std::vector<std::string>{"0:click.wav"});
    EXPECT_EQ(AudioEngine::play2d("coin.wav"), 2);
}

// Silent MPEG-1 layer III frames: 128 kbit/s, 44.1 kHz, 1152 samples each.
void writeSilentMp3(const std::string& path, int frames) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < frames; ++i) {
        const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0x00};
        out.write(reinterpret_cast<const char*>(header), 4);
        // A frame at this bit rate and sample rate is 144 x 128000 / 44100 = 417 bytes, rounded
        // down and counting the 4 header bytes. A wrong size here would put the next header where
        // a reader does not look for it.
        std::string zeros(417 - 4, '\0');
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
}

TEST_F(AudioTest, AnMp3EndsAfterTheLengthReadFromItsFrames) {
    std::string path = h.writablePath() + "theme.mp3";
    writeSilentMp3(path, 40);
    int id = AudioEngine::play2d(path);
    AudioEngine::setFinishCallback(id, recorder());
    // 40 x 1152 / 44100 is about 1.045 s. The tolerance is slightly more than one frame, which
    // lasts 0.026 s.
    EXPECT_NEAR(AudioEngine::getDuration(id), 40 * 1152 / 44100.0f, 0.03f);
    h.step(0.1f);
    // After the starting step this brings the played time to about 0.8 s, short of 1.045 s; the
    // next run takes it to about 1.2 s, past the end.
    h.run(0.8f, 0.1f);
    EXPECT_TRUE(finished.empty());
    h.run(0.4f, 0.1f);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioTest, AFileThatIsNoMp3HasNoLength) {
    std::string path = h.writablePath() + "broken.mp3";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // duration is read. A negative duration means that none was found.
    std::ofstream(path) << "not a sound";
    EXPECT_LT(platform::audio::readMp3Duration(path), 0);
}

// Where sounds go is chosen at the first use and kept: a headless run plays nothing, and a later
// change of run kind does not move sounds half-way.
TEST_F(AudioTest, TheBackendIsChosenOnceFromTheRunKind) {
    using namespace platform::audio;
    // Drops the backend in use, so the next backend() call has to choose one from the run kind.
    setBackend(nullptr);
    AudioBackend& chosen = backend();
    EXPECT_NE(&chosen, &recordingBackend());
    EXPECT_NE(&chosen, static_cast<AudioBackend*>(&SdlAudioBackend::instance()));
    EXPECT_FALSE(chosen.plays());
    platform::state::forceBackend(platform::Backend::Sdl);
    EXPECT_EQ(&backend(), &chosen);
    // Both settings outlive this test, so they are put back. The checks above are EXPECTs, so a
    // failing one does not skip these lines.
    platform::state::forceBackend(platform::Backend::Headless);
    setBackend(&recordingBackend());
}

// A sound device whose search ends when the test says, and then opens or not.
class LateDevice : public platform::audio::AudioBackend {
public:
    bool searching = true;
    bool opens = false;
    std::vector<std::string> loaded;   // "file:stream" or "file:chunk"
    std::vector<std::string> played;

    // True only once the search is over and a device opened; settled() alone says nothing about
    // whether sound will be heard.
    bool plays() const override { return !searching && opens; }
    bool settled() override { return !searching; }
    void load(const std::string& fullPath, bool streamed, std::function<void(bool, float)> ready) override {
        loaded.push_back(name(fullPath) + (streamed ? ":stream" : ":chunk"));
        // ready runs from the scheduler in a frame, not inside load. The 4 s reported here differ
        // from the 1 s the test sets for coin.wav, which lets the test see which length counts.
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [ready = std::move(ready)] { ready(true, 4.0f); });
    }
    int play(const std::string& fullPath, bool, bool streamed, float, uint64_t& generation) override {
        played.push_back(name(fullPath));
        // Each play gets a new number, starting at 1, so two plays on the same channel can be told
        // apart.
        generation = ++generations;
        return streamed ? platform::audio::device::kMusicChannel : 0;
    }

private:
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
    static std::string name(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    uint64_t generations = 0;
};

// The first scene does not wait for the sound device: until its search ends sounds are timed as
// when nothing plays. Then the music still playing moves to the device if one opened (effects
// are not replayed late), or goes on unheard if none did.
TEST_F(AudioTest, MusicAskedForBeforeTheDeviceSearchEndsPlaysOnceItOpens) {
    struct Case {
        bool opens;
        std::vector<std::string> loaded;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {true, {"coin.wav:stream"}, {"coin.wav"}},
        {false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens ? "a device opens" : "no device");
        // Both cases run in one test, so sounds and callbacks of the first must not leak into the
        // second.
        platform::audio::reset();
        finished.clear();
        LateDevice late;
        late.opens = c.opens;
        platform::audio::setBackend(&late);
        platform::audio::setDuration("click.wav", 0.5f);
        platform::audio::setDuration("coin.wav", 1.0f);
        platform::audio::setDuration("tick.wav", 1.0f);
        int effect = AudioEngine::play2d("click.wav");
        int music = AudioEngine::play2d("coin.wav", true);
        // Stopped while the search is still on, so it must not turn up in loaded or played even
        // when a device opens.
        int dropped = AudioEngine::play2d("tick.wav", true);
        AudioEngine::setFinishCallback(effect, recorder());
        AudioEngine::stop(dropped);
        h.steps(2, 0.25f);
        EXPECT_EQ(AudioEngine::getState(effect), AudioState::PLAYING);
        EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
        EXPECT_TRUE(late.loaded.empty());

        late.searching = false;
        // One more second of frames: enough for the scheduled ready call and for the 0.5 s effect
        // to end on its timer. Its callback comes in both cases, though the device never got the
        // effect.
        h.steps(4, 0.25f);
        EXPECT_EQ(late.loaded, c.loaded);
        EXPECT_EQ(late.played, c.played);
        EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING);
        EXPECT_EQ(finished, std::vector<std::string>{std::to_string(effect) + ":click.wav"});
        if (c.opens) {
            // The length set by the test stands against the 4 s that the device reported.
            EXPECT_FLOAT_EQ(AudioEngine::getDuration(music), 1.0f);
        }

        int later = AudioEngine::play2d("click.wav");
        h.step();
        // Once the search is settled a new effect goes straight to an open device, giving one more
        // load; with no device the count stays at zero.
        EXPECT_EQ(late.loaded.size(), c.loaded.size() + (c.opens ? 1u : 0u));
        AudioEngine::stop(later);
        AudioEngine::stop(music);
        // late dies at the end of this pass, so the backend must be switched away from it first.
        platform::audio::setBackend(&platform::audio::recordingBackend());
    }
}

// Window runs play through SDL2_mixer; SDL's dummy driver stands in for a sound card here.
class DeviceAudioTest : public AudioTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it has to be set before open().
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::state::forceBackend(platform::Backend::Sdl);
        // The skip leaves SetUp here, before the backend is switched. TearDown still runs and
        // undoes the forced run kind.
        if (!platform::audio::SdlAudioBackend::instance().open()) GTEST_SKIP() << "no SDL audio driver";
        platform::audio::setBackend(&platform::audio::SdlAudioBackend::instance());
    }
    void TearDown() override {
        platform::audio::setBackend(&platform::audio::recordingBackend());
        platform::state::forceBackend(platform::Backend::Headless);
    }
    // Steps frames until the condition holds, for at most a few seconds of real time.
    template <class F>
    void stepUntil(F done) {
        // 500 rounds of 10 ms make about 5 s. The sleep is needed because the device plays in real
        // time, whatever the frame delta. Running out of rounds is not reported here; the caller's
        // next check has to catch it.
        for (int i = 0; i < 500 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            h.step();
        }
    }
};

// 0.1 s of 8-bit mono silence at 8 kHz.
std::string writeBeep(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    // 800 samples at 8000 per second are the 0.1 s. The helpers below write numbers in memory
    // order, which matches WAV's little-endian fields on a little-endian host.
    const unsigned int frames = 800, rate = 8000;
    auto u32 = [&](unsigned int v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](unsigned short v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes - 8 = 36, plus the samples.
    // The second rate is bytes per second, equal to the first because a sample is one byte on one
    // channel.
    out.write("RIFF", 4); u32(36 + frames); out.write("WAVEfmt ", 8); u32(16); u16(1); u16(1); u32(rate); u32(rate);
    u16(1); u16(8); out.write("data", 4); u32(frames);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 128, not 0.
    out.write(std::string(frames, static_cast<char>(128)).data(), frames);
    return path;
}

TEST_F(DeviceAudioTest, ChannelEndsCallBackAndStoppedSoundsStaySilent) {
    std::string path = writeBeep(h.writablePath() + "beep.wav");
    int played = AudioEngine::play2d(path);
    int stopped = AudioEngine::play2d(path);
    AudioEngine::setFinishCallback(played, recorder());
    AudioEngine::setFinishCallback(stopped, recorder());
    EXPECT_EQ(AudioEngine::getState(played), AudioState::INITIALZING);
    // Loading happens on worker threads and its result is taken up in a frame, so both the wait
    // and the step are needed before the sound can be PLAYING.
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    EXPECT_EQ(AudioEngine::getState(played), AudioState::PLAYING);
    EXPECT_NEAR(AudioEngine::getDuration(played), 0.1f, 0.01f);
    AudioEngine::stop(stopped);
    stepUntil([&] { return !finished.empty(); });
    EXPECT_EQ(finished, std::vector<std::string>{"0:" + path});
    EXPECT_EQ(AudioEngine::getState(played), AudioState::ERROR);
}

// A sound that ended frees its channel for the next one; calls still naming the ended sound (its
// end not yet seen by the engine) must leave the newcomer alone.
TEST_F(DeviceAudioTest, LateCallsForAnEndedSoundSpareTheNextOneOnItsChannel) {
    namespace device = platform::audio::device;
    std::string path = writeBeep(h.writablePath() + "beep.wav");
    bool loaded = false;
    // Goes to the device directly, past AudioEngine, so that the test itself holds the channel and
    // generation of each play.
    device::load(path, false, [&loaded](bool ok, float) { loaded = ok; });
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    ASSERT_TRUE(loaded);
    uint64_t first = 0;
    int channel = device::play(path, false, false, 1.0f, first);
    ASSERT_GE(channel, 0);
    std::vector<std::pair<int, uint64_t>> ended;
    for (int i = 0; i < 500 && ended.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Taking the list also empties it; the later checks rely on seeing only new ends.
        ended = device::takeFinished();
    }
    ASSERT_EQ(ended, (std::vector<std::pair<int, uint64_t>>{{channel, first}}));

    uint64_t second = 0;
    // The second sound loops, so it cannot end by itself: an end in the list after the stale calls
    // could only come from the halt with the old generation.
    ASSERT_EQ(device::play(path, true, false, 1.0f, second), channel);
    device::pause(channel, first);
    device::resume(channel, first);
    device::setVolume(channel, first, 0.5f);
    device::halt(channel, first);
    EXPECT_TRUE(device::takeFinished().empty());
    // With the matching generation the halt works and is reported like a natural end, so keeping a
    // stopped sound's callback silent is left to the layer above.
    device::halt(channel, second);
    EXPECT_EQ(device::takeFinished(), (std::vector<std::pair<int, uint64_t>>{{channel, second}}));
}

// Looping music streams from its file through the one music slot: nothing of it is decoded
// into memory, a second stream takes the slot, and stopping stays silent.
TEST_F(DeviceAudioTest, LoopingMusicStreamsAndEffectsAreDecoded) {
    namespace device = platform::audio::device;
    std::string music = writeBeep(h.writablePath() + "music.wav");
    std::string next = writeBeep(h.writablePath() + "next.wav");
    // Earlier tests may have left decoded sounds in memory, so sizes are compared with this start
    // value rather than with 0.
    size_t before = device::decodedBytes();
    int first = AudioEngine::play2d(music, true);
    AudioEngine::setFinishCallback(first, recorder());
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    EXPECT_EQ(AudioEngine::getState(first), AudioState::PLAYING);
    EXPECT_EQ(device::decodedBytes(), before);
    AudioEngine::pause(first);
    EXPECT_EQ(AudioEngine::getState(first), AudioState::PAUSED);
    AudioEngine::resume(first);

    int second = AudioEngine::play2d(next, true);
    AudioEngine::setFinishCallback(second, recorder());
    ASSERT_TRUE(platform::test::waitForWorkers());
    // The first stream is pushed out, not stopped by the game, so it counts as ended and its
    // callback is called. The second is stopped below and adds nothing to finished.
    stepUntil([&] { return AudioEngine::getState(first) == AudioState::ERROR; });
    EXPECT_EQ(AudioEngine::getState(second), AudioState::PLAYING);
    AudioEngine::stop(second);
    h.steps(3);
    EXPECT_EQ(finished, (std::vector<std::string>{"0:" + music}));

    // The same file without looping is decoded into memory: the loop flag decides between stream
    // and chunk here, not the file.
    int effect = AudioEngine::play2d(music);
    ASSERT_TRUE(platform::test::waitForWorkers());
    h.step();
    EXPECT_GT(device::decodedBytes(), before);
    AudioEngine::stop(effect);
}

} // namespace
