#include "testing/Workers.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "base/PlatformLog.h"

namespace platform::test {
namespace {
std::mutex& workersMutex() { static std::mutex m; return m; }
std::map<int, std::function<bool()>>& workers() { static std::map<int, std::function<bool()>> w; return w; }
int g_nextHandle = 1;

bool allIdle() {
    std::lock_guard<std::mutex> lock(workersMutex());
    for (auto& entry : workers())
        if (!entry.second()) return false;
    return true;
}
} // namespace

int registerWorker(const std::function<bool()>& isIdle) {
    std::lock_guard<std::mutex> lock(workersMutex());
    int handle = g_nextHandle++;
    workers()[handle] = isIdle;
    return handle;
}

void unregisterWorker(int handle) {
    std::lock_guard<std::mutex> lock(workersMutex());
    workers().erase(handle);
}

// Real time on purpose: tests run a manual platform clock that never moves by itself.
bool waitForWorkers(int maxMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!allIdle()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Log::writef("waitForWorkers: workers still busy after %d ms", maxMs);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace platform::test
