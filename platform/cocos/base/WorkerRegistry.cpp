/*
 * Holds an idle test per worker under a handle, with one mutex guarding the list.
 */
#include "base/WorkerRegistry.h"

#include <map>
#include <mutex>

namespace platform::workers {
namespace {
// Built on first use, so registering works even during static initialisation.
std::mutex& workersMutex() { static std::mutex m; return m; }
std::map<int, std::function<bool()>>& workers() { static std::map<int, std::function<bool()>> w; return w; }
int g_nextHandle = 1;
} // namespace

int add(const std::function<bool()>& isIdle) {
    std::lock_guard<std::mutex> lock(workersMutex());
    int handle = g_nextHandle++;
    workers()[handle] = isIdle;
    return handle;
}

void remove(int handle) {
    std::lock_guard<std::mutex> lock(workersMutex());
    workers().erase(handle);
}

bool allIdle() {
    std::lock_guard<std::mutex> lock(workersMutex());
    // The tests run under the lock, so none may call add() or remove(). No workers counts as idle.
    for (auto& entry : workers())
        if (!entry.second()) return false;
    return true;
}

} // namespace platform::workers
