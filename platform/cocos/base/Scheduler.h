#pragma once
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace cocos2d {

class Ref;
using ccSchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);
#define CC_SCHEDULE_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR)
#define schedule_selector(_SELECTOR) CC_SCHEDULE_SELECTOR(_SELECTOR)

// Keyed timers and per-frame updates. One pass: scaled dt, updates by priority, timers by
// target in order of first registration, then functions handed over from other threads.
class Scheduler : public Ref {
public:
    static const int PRIORITY_SYSTEM;
    static const int PRIORITY_NON_SYSTEM_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    void update(float dt);

    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused,
                          Ref* retainDuringCall = nullptr);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target);

    // Thread-safe: runs the function on the main thread at the next pass.
    void performFunctionInCocosThread(const std::function<void()>& function);
    void removeAllFunctionsToBePerformedInCocosThread();

    // The engine's own nodes register their timers with themselves retained during the call.
    void scheduleRetaining(const ccSchedulerFunc& callback, void* target, float interval,
                           unsigned int repeat, float delay, bool paused, const std::string& key,
                           Ref* retainDuringCall);
    void scheduleRetaining(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                           float delay, bool paused, Ref* retainDuringCall);

private:
    struct Timer {
        std::string key;
        SEL_SCHEDULE selector = nullptr;
        ccSchedulerFunc callback;
        Ref* selectorTarget = nullptr;
        Ref* retain = nullptr;
        float interval = 0;
        float delay = 0;
        bool useDelay = false;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        float elapsed = -1;
        bool removed = false;
    };
    struct TimerTarget {
        void* target = nullptr;
        std::vector<std::shared_ptr<Timer>> timers;
    };
    struct UpdateEntry {
        void* target = nullptr;
        int priority = 0;
        ccSchedulerFunc callback;
        Ref* retain = nullptr;
        bool removed = false;
    };

    void addTimer(std::shared_ptr<Timer> timer, void* target, bool paused);
    std::shared_ptr<Timer> findTimer(void* target, const std::string& key, SEL_SCHEDULE selector) const;
    void removeTimer(void* target, const std::string& key, SEL_SCHEDULE selector);
    void touchTargetState(void* target, bool paused);
    void dropTargetStateIfUnused(void* target);
    bool targetPaused(void* target) const;
    void fireTimer(TimerTarget& owner, const std::shared_ptr<Timer>& timer, float dt);

    float _timeScale = 1.0f;
    std::vector<std::shared_ptr<UpdateEntry>> _updates;          // sorted by priority, stable
    std::vector<std::shared_ptr<TimerTarget>> _timerTargets;      // order of first registration
    std::unordered_map<void*, bool> _paused;                      // targets with any entry
    std::mutex _performMutex;
    std::vector<std::function<void()>> _functionsToPerform;
};

} // namespace cocos2d
