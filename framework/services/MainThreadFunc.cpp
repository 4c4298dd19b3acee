#include "framework/services/MainThreadFunc.h"

#include "base/Director.h"
#include "base/Macros.h"
#include "base/Scheduler.h"

namespace cocos2d {

namespace {
const char* const kScheduleKey = "MainThreadFunc";
}

MainThreadFunc& MainThreadFunc::shared() {
    MainThreadFunc& instance = Singlton<MainThreadFunc>::shared();
    // A director restart drops every timer; take our place again. Only the main thread may:
    // workers come here to push, and the scheduler is not theirs to touch.
    if (std::this_thread::get_id() == instance.m_mainThreadId) instance.attach();
    return instance;
}

void MainThreadFunc::onCreate() {
    m_mainThreadId = std::this_thread::get_id();
    attach();
}

void MainThreadFunc::attach() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(kScheduleKey, this)) return;
    scheduler->schedule([this](float dt) { update(dt); }, this, 0.0f, false, kScheduleKey);
}

void MainThreadFunc::push(std::function<void()> function) {
    if (!function) {
        log("MainThreadFunc: empty function pushed, dropped");
        return;
    }
    if (std::this_thread::get_id() == m_mainThreadId && m_running) {
        // Pushed by a queued function: this thread already holds the lock, and the running pass
        // reaches the new entry before it ends.
        m_queue.push_back(std::move(function));
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(function));
}

void MainThreadFunc::update(float) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = true;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        std::function<void()> function = *it;
        function();
    }
    m_queue.clear();
    m_running = false;
}

} // namespace cocos2d
