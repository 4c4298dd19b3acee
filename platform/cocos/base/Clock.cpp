/*
 * Serves elapsed time and the date either from the standard clocks or from two hand-driven
 * counters, chosen by one flag. A mutex guards the flag and both counters, so a read on another
 * thread gets a mode and value that belong together. Millisecond and second readings are the
 * microsecond ones divided down. Sleeping has its own atomic switch, independent of the manual
 * clock.
 */
#include "base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {
std::mutex g_mutex;
bool g_manual = false;
int64_t g_manualUs = 0;         // monotonic
int64_t g_manualWallUs = 0;
std::atomic<bool> g_sleepImmediate{false};

int64_t realMonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
int64_t realWallUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

int64_t Clock::monotonicUs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_manual ? g_manualUs : realMonotonicUs();
}
int64_t Clock::monotonicMs() { return monotonicUs() / 1000; }
int64_t Clock::wallMicroseconds() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_manual ? g_manualWallUs : realWallUs();
}
int64_t Clock::wallSeconds() { return wallMicroseconds() / 1000000; }

void Clock::installManual(int64_t wallSecondsStart) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_manual = true;
    g_manualUs = 0;
    g_manualWallUs = wallSecondsStart * 1000000;
}
void Clock::advanceMs(int64_t ms) { advanceUs(ms * 1000); }
void Clock::advanceUs(int64_t us) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Both counters move together: after installManual(5), advanceMs(1500) leaves monotonicMs() at
    // 1500 and wallSeconds() at 6.
    g_manualUs += us;
    g_manualWallUs += us;
}
void Clock::setWallSeconds(int64_t seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the date jumps; elapsed time stays where it was.
    g_manualWallUs = seconds * 1000000;
}
void Clock::uninstallManual() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_manual = false;
}
bool Clock::isManual() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_manual;
}

void sleepFor(int64_t ms) {
    if (g_sleepImmediate.load() || ms <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
void setSleepImmediate(bool immediate) { g_sleepImmediate = immediate; }

} // namespace platform
