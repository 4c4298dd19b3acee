#pragma once
// Headless test harness: a director with a headless view, a manual clock, a fixed seed, file
// utilities pointed at fixture roots. Destroying it purges the director and resets every switch,
// so the next test starts clean in the same process.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/GLView.h"
#include "math/Geometry.h"
#include "testing/RecordingAudio.h"
#include "testing/RecordingRenderer.h"

namespace platform::test {

struct HarnessOptions {
    cocos2d::Size frameSize{1366, 768};
    cocos2d::Size designSize{1366, 768};
    cocos2d::ResolutionPolicy policy = cocos2d::ResolutionPolicy::SHOW_ALL;
    std::vector<std::string> resourceRoots;   // relative to the source tree, or absolute
    std::string writablePath;                 // empty: a fresh temporary folder
    unsigned int seed = 1;
    bool fixedMetrics = true;
    bool recordDraws = true;                  // false: the null render backend, as production runs
};

// The manual clock a harness installs, as the tests reach it: h.clock().advance(ms).
struct ManualClock {
    void advance(int64_t ms) const;
    void setWallSeconds(int64_t seconds) const;
};

class Harness {
public:
    explicit Harness(const HarnessOptions& options = HarnessOptions());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void step(float dt = 1.0f / 60);             // one frame
    void steps(int frames, float dt = 1.0f / 60);
    void run(float seconds, float dt = 1.0f / 60);   // frames until `seconds` have passed
    void advanceClockMs(int64_t ms);
    ManualClock clock() const { return ManualClock(); }
    const std::string& writablePath() const { return _writablePath; }
    const HarnessOptions& options() const { return _options; }

private:
    HarnessOptions _options;
    std::string _writablePath;
    bool _ownsWritable = false;
};

// A test's own clean-up and set-up around every harness. Engine and program services do not use
// these: the harness rebuilds them through platform::services::rebuildAll().
void addResetHook(const std::function<void()>& hook);
void addSetupHook(const std::function<void()>& hook);

// Drains the autorelease pool outside a frame.
void drainPool();
void seedRandomHelper(unsigned int seed);
// True while a harness exists.
bool active();
// Whether labels measure with fixed metrics (every code point 0.5 x size, line height = size).
bool fixedMetrics();

// The source tree's root (tests pass it in through the build).
std::string sourceRoot();

} // namespace platform::test
