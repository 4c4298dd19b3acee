// The fuel file: any bytes in "ini/fuel.xml" must read (or give no refill) without harm, and the
// refill countdown it sets must run safely for a few minutes of game time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzEngine.h"
#include "profile/ScoreByTime.h"
#include "profile/ScoreCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/fuel.xml", std::string(reinterpret_cast<const char*>(data), size));
    ScoreByTime& fuel = ScoreByTime::shared();
    ScoreCounter& counter = ScoreCounter::shared();
    counter.setScore(kScoreFuel, 0, true);
    engine.harness().steps(20, 10.0f);
    counter.spendScore(kScoreFuel, 1, true, "");
    engine.harness().steps(20, 10.0f);
    (void)fuel;
    return 0;
}
