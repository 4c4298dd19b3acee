/*
 * Logs start-up phases against a time base taken on the first call to any of the public functions,
 * then falls silent once the first frame is reported.
 */
#include "backend/sdl/StartupTrace.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/PlatformLog.h"

namespace platform::startup {
namespace {

// Real time whatever clock the game runs on: this is about the process, not the game.
int64_t nowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct State {
    bool on = false;
    std::atomic<bool> done{false};
    int64_t entryUs = 0;
};

// Built on first use and never freed, so marks stay valid even during static destruction. An early
// first call matters, because entryUs is taken here.
State& state() {
    static State* s = [] {
        auto* made = new State();
        const char* env = std::getenv("PLATFORM_STARTUP_TRACE");
        made->on = env && *env && std::strcmp(env, "0") != 0;
        made->entryUs = nowUs();
        return made;
    }();
    return *s;
}

void write(const char* phase) {
    State& s = state();
    int64_t now = nowUs();
    Log::writef("startup: %s at %lld us (+%.1f ms)", phase, static_cast<long long>(now),
                static_cast<double>(now - s.entryUs) / 1000.0);
}

} // namespace

bool tracing() { return state().on; }

void mark(const char* phase) {
    State& s = state();
    if (!s.on || s.done.load(std::memory_order_relaxed)) return;
    write(phase);
}

void firstFramePresented() {
    State& s = state();
    // The exchange lets exactly one caller through, even if two threads report a first frame
    // together.
    if (!s.on || s.done.exchange(true)) return;
    write("first frame presented");
}

} // namespace platform::startup
