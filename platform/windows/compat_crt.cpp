#include "compat_crt.h"

#include <mutex>

#include "base/Clock.h"

namespace compat {
namespace {
std::mutex g_randMutex;
uint32_t g_state = 1;
int64_t startMs() {
    static const int64_t start = platform::Clock::monotonicMs();
    return start;
}
const int64_t g_startInit = startMs();
} // namespace

void srand(unsigned int seed) {
    std::lock_guard<std::mutex> lock(g_randMutex);
    g_state = seed;
}

int rand() {
    std::lock_guard<std::mutex> lock(g_randMutex);
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

long clock() {
    (void)g_startInit;
    // A manual clock counts from 0, its own start: read it as it is, whatever it passes.
    if (platform::Clock::isManual()) return static_cast<long>(platform::Clock::monotonicMs());
    return static_cast<long>(platform::Clock::monotonicMs() - startMs());
}

std::int64_t time64() { return platform::Clock::wallSeconds(); }

std::tm localtime64(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm result{};
    localtime_r(&tt, &result);
    return result;
}

void gettimeofday(std::int64_t& seconds, std::int64_t& microseconds) {
    int64_t us = platform::Clock::wallMicroseconds();
    seconds = us / 1000000;
    microseconds = us % 1000000;
}

} // namespace compat
