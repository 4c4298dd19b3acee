#include "base/MainThread.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/PlatformLog.h"

namespace platform {
namespace {
std::atomic<bool> g_marked{false};
std::thread::id g_mainId;
} // namespace

// Asked at every Director::getInstance: a plain read once marked, not a locked exchange each time.
void markMainThread() {
    if (g_marked.load(std::memory_order_acquire)) return;
    if (!g_marked.exchange(true)) g_mainId = std::this_thread::get_id();
}

bool isMainThread() { return !g_marked.load() || std::this_thread::get_id() == g_mainId; }

void assertMainThread(const char* where) {
    if (isMainThread()) return;
    Log::fatal(std::string(where) + " called from a worker thread");
    std::abort();
}

} // namespace platform
