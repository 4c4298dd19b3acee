// The null audio backend: what it records, its states, and when finish callbacks arrive.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "testing/Harness.h"

using cocos2d::experimental::AudioEngine;
using cocos2d::experimental::AudioState;

namespace {

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : h(options()) { cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create()); }
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/audio"};
        return o;
    }
    // Records every finish callback as "id:path".
    std::function<void(int, const std::string&)> recorder() {
        return [this](int id, const std::string& path) { finished.push_back(std::to_string(id) + ":" + path); };
    }
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : platform::audio::calls()) out.push_back(c.op + ":" + std::to_string(c.id));
        return out;
    }
    platform::test::Harness h;
    std::vector<std::string> finished;
};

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
    h.steps(2, 0.25f);
    EXPECT_EQ(finished, std::vector<std::string>{"0:click.wav"});
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    h.steps(4, 0.25f);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioTest, StopNeverCallsTheFinishCallback) {
    platform::audio::setDuration("click.wav", 0.1f);
    int stopped = AudioEngine::play2d("click.wav");
    int finishedByTest = AudioEngine::play2d("coin.wav", true);
    AudioEngine::setFinishCallback(stopped, recorder());
    AudioEngine::setFinishCallback(finishedByTest, recorder());
    platform::audio::finish(stopped);
    AudioEngine::stop(stopped);            // a stop after the end was signalled still wins
    platform::audio::finish(finishedByTest);
    EXPECT_TRUE(finished.empty());         // never inside the call
    h.run(1.0f);
    EXPECT_EQ(finished, std::vector<std::string>{"1:coin.wav"});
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
    h.step(0.25f);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(paused), AudioState::PAUSED);
    h.run(2.0f, 0.25f);
    EXPECT_TRUE(finished.empty());
    AudioEngine::resume(paused);
    EXPECT_EQ(AudioEngine::getState(looping), AudioState::PAUSED);
    h.run(1.0f, 0.25f);
    EXPECT_EQ(finished, std::vector<std::string>{"0:click.wav"});
    AudioEngine::resumeAll();
    h.run(2.0f, 0.25f);
    EXPECT_EQ(AudioEngine::getState(looping), AudioState::PLAYING);
    EXPECT_LT(AudioEngine::getCurrentTime(looping), 0.25f);
}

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
        std::string zeros(417 - 4, '\0');
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
}

TEST_F(AudioTest, AnMp3EndsAfterTheLengthReadFromItsFrames) {
    std::string path = h.writablePath() + "theme.mp3";
    writeSilentMp3(path, 40);
    int id = AudioEngine::play2d(path);
    AudioEngine::setFinishCallback(id, recorder());
    EXPECT_NEAR(AudioEngine::getDuration(id), 40 * 1152 / 44100.0f, 0.03f);
    h.step(0.1f);
    h.run(0.8f, 0.1f);
    EXPECT_TRUE(finished.empty());
    h.run(0.4f, 0.1f);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AudioTest, AFileThatIsNoMp3HasNoLength) {
    std::string path = h.writablePath() + "broken.mp3";
    std::ofstream(path) << "not a sound";
    EXPECT_LT(platform::audio::readMp3Duration(path), 0);
}

} // namespace
