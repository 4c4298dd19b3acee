// The configuration file "ini/config.xml" with its platform overrides, every value read through
// each typed getter.
#include <cstddef>
#include <cstdint>

#include "framework/services/Config.h"
#include "fuzz/support/FuzzEngine.h"

// Uses its own Config instead of the shared one, so the values read from one input are not carried
// into the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    // Must precede onCreate, which reads the file.
    engine.addResource("ini/config.xml", std::string(reinterpret_cast<const char*>(data), size));
    Config config;
    config.onCreate();
    config.setDefault("useStatistic", "no");
    // Every key goes through every getter, whatever its text looks like, so words also reach the
    // number, point and size parsers.
    for (const auto& pair : config) {
        (void)config.getBool(pair.first);
        (void)config.getInt(pair.first);
        (void)config.get<int>(pair.first);
        (void)config.get<float>(pair.first);
        (void)config.get<Point>(pair.first);
        (void)config.get<Size>(pair.first);
    }
    config.sendStatisticEvent("fuzz");
    return 0;
}
