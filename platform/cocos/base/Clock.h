#pragma once
// Every clock read of the platform layer goes through here, so tests can install a manual
// clock and fix both the elapsed time and the date.
#include <cstdint>
#include <functional>

namespace platform {

class Clock {
public:
    static int64_t monotonicMs();
    static int64_t monotonicUs();
    static int64_t wallSeconds();       // seconds since the Unix epoch
    static int64_t wallMicroseconds();

    // Manual clock for tests: time stands still until advanced.
    static void installManual(int64_t wallSecondsStart = 1700000000);
    static void advanceMs(int64_t ms);
    static void advanceUs(int64_t us);
    static void setWallSeconds(int64_t seconds);
    static void uninstallManual();
    static bool isManual();
};

// Game workers sleep through this so tests can make the sleeps immediate.
void sleepFor(int64_t ms);
void setSleepImmediate(bool immediate);

} // namespace platform
