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

void markMainThread() {
    if (!g_marked.exchange(true)) g_mainId = std::this_thread::get_id();
}

bool isMainThread() { return !g_marked.load() || std::this_thread::get_id() == g_mainId; }

void assertMainThread(const char* where) {
    if (isMainThread()) return;
    Log::fatal(std::string(where) + " called from a worker thread");
    std::abort();
}

} // namespace platform
