#include "testing/Workers.h"

#include <chrono>
#include <thread>

#include "base/PlatformLog.h"

namespace platform::test {

// Real time on purpose: tests run a manual platform clock that never moves by itself.
bool waitForWorkers(int maxMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!platform::workers::allIdle()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Log::writef("waitForWorkers: workers still busy after %d ms", maxMs);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace platform::test
