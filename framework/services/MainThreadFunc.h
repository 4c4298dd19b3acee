#pragma once
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "2d/Node.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

// Hands work from worker threads to the main thread: a worker pushes a function, and once per
// frame the main thread runs everything queued, in push order. The instance lives for the whole
// run and is never added to a scene; it only borrows the node's place in the scheduler.
class MainThreadFunc : public Node, public Singlton<MainThreadFunc> {
public:
    // The shared instance; asked on the main thread it is back in the scheduler after a director
    // restart dropped it.
    static MainThreadFunc& shared();

    // Safe from any thread. An empty function is refused (logged) rather than queued.
    void push(std::function<void()> function);

    void update(float delta) override;

    std::thread::id getMainThreadId() const { return m_mainThreadId; }

    void onCreate() override;

private:
    friend class Singlton<MainThreadFunc>;
    MainThreadFunc() = default;
    void attach();

    std::list<std::function<void()>> m_queue;
    std::mutex m_mutex;
    std::thread::id m_mainThreadId;
    bool m_running = false;   // main thread only: a pass holds m_mutex
};

} // namespace cocos2d
