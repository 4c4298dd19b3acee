/*
 * Runs work on detached threads and keeps an atomic count of those whose work has not returned
 * yet.
 */
#include "profile/DetachedThread.h"

#include <atomic>
#include <thread>

namespace cocos2d {

namespace {
std::atomic<int> g_running{0};
}

void startDetachedThread(std::function<void()> work) {
    // Counted before the thread exists, so a query made right after the start already includes it.
    ++g_running;
    std::thread([work = std::move(work)] {
        work();
        --g_running;
    }).detach();
}

int runningDetachedThreads() { return g_running.load(); }

} // namespace cocos2d
