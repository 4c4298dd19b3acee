// Sound files: any bytes as an ".mp3" file must play (with its length read from the file, or an
// unknown one) without harm, once and looped, and end when stopped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/include/AudioEngine.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using cocos2d::experimental::AudioEngine;
    fuzz::FuzzEngine engine;
    engine.addResource("audio/sound.mp3", std::string(reinterpret_cast<const char*>(data), size));
    const int once = AudioEngine::play2d("audio/sound.mp3");
    const int looped = AudioEngine::play2d("audio/sound.mp3", true, 0.5f);
    (void)AudioEngine::getDuration(once);
    engine.harness().steps(3, 0.5f);
    (void)AudioEngine::getCurrentTime(looped);
    AudioEngine::stopAll();
    AudioEngine::uncacheAll();
    return 0;
}
