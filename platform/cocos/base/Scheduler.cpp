#include "base/Scheduler.h"

#include <algorithm>

#include "base/MainThread.h"

namespace cocos2d {

const int Scheduler::PRIORITY_SYSTEM = INT_MIN;
const int Scheduler::PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

namespace {
// Keeps a retained object alive for the length of a callback.
struct RetainGuard {
    explicit RetainGuard(Ref* r) : ref(r) { if (ref) ref->retain(); }
    ~RetainGuard() { if (ref) ref->release(); }
    Ref* ref;
};
} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::touchTargetState(void* target, bool paused) {
    auto it = _paused.find(target);
    if (it == _paused.end()) {
        _paused.emplace(target, paused);
    } else if (it->second != paused) {
        log("Scheduler: target %p keeps its paused state (%d), requested %d", target, it->second ? 1 : 0,
            paused ? 1 : 0);
    }
}

bool Scheduler::targetPaused(void* target) const {
    auto it = _paused.find(target);
    return it != _paused.end() && it->second;
}

void Scheduler::dropTargetStateIfUnused(void* target) {
    for (auto& e : _updates)
        if (e->target == target) return;
    for (auto& t : _timerTargets)
        if (t->target == target) return;
    _paused.erase(target);
}

std::shared_ptr<Scheduler::Timer> Scheduler::findTimer(void* target, const std::string& key,
                                                       SEL_SCHEDULE selector) const {
    for (auto& t : _timerTargets) {
        if (t->target != target) continue;
        for (auto& timer : t->timers) {
            if (selector ? timer->selector == selector : (!timer->selector && timer->key == key))
                return timer;
        }
    }
    return nullptr;
}

void Scheduler::addTimer(std::shared_ptr<Timer> timer, void* target, bool paused) {
    if (auto existing = findTimer(target, timer->key, timer->selector)) {
        log("Scheduler: '%s' is already scheduled, interval updated from %.4f to %.4f",
            timer->key.c_str(), existing->interval, timer->interval);
        existing->interval = timer->interval;
        return;
    }
    touchTargetState(target, paused);
    for (auto& t : _timerTargets) {
        if (t->target == target) {
            t->timers.push_back(std::move(timer));
            return;
        }
    }
    auto owner = std::make_shared<TimerTarget>();
    owner->target = target;
    owner->timers.push_back(std::move(timer));
    _timerTargets.push_back(std::move(owner));
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    scheduleRetaining(callback, target, interval, repeat, delay, paused, key, nullptr);
}

void Scheduler::scheduleRetaining(const ccSchedulerFunc& callback, void* target, float interval,
                                  unsigned int repeat, float delay, bool paused, const std::string& key,
                                  Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::schedule");
    if (!target || key.empty()) {
        log("Scheduler: schedule needs a target and a key");
        return;
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = callback;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->useDelay = delay > 0.0f;
    timer->retain = retainDuringCall;
    addTimer(std::move(timer), target, paused);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    scheduleRetaining(selector, target, interval, repeat, delay, paused, nullptr);
}

void Scheduler::scheduleRetaining(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                                  float delay, bool paused, Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::schedule");
    if (!target || !selector) return;
    auto timer = std::make_shared<Timer>();
    timer->selector = selector;
    timer->selectorTarget = target;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->useDelay = delay > 0.0f;
    timer->retain = retainDuringCall;
    addTimer(std::move(timer), target, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused,
                                 Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::scheduleUpdate");
    for (auto& e : _updates) {
        if (e->target == target) {
            if (e->priority == priority) return;   // already registered
            e->removed = true;                    // re-register with the new priority
        }
    }
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [target](const std::shared_ptr<UpdateEntry>& e) { return e->target == target; }),
                   _updates.end());
    touchTargetState(target, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = callback;
    entry->retain = retainDuringCall;
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    _updates.insert(pos, std::move(entry));
}

void Scheduler::removeTimer(void* target, const std::string& key, SEL_SCHEDULE selector) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unschedule");
    for (auto it = _timerTargets.begin(); it != _timerTargets.end(); ++it) {
        auto& owner = **it;
        if (owner.target != target) continue;
        for (auto t = owner.timers.begin(); t != owner.timers.end(); ++t) {
            bool match = selector ? (*t)->selector == selector : (!(*t)->selector && (*t)->key == key);
            if (!match) continue;
            (*t)->removed = true;
            owner.timers.erase(t);
            if (owner.timers.empty()) _timerTargets.erase(it);
            dropTargetStateIfUnused(target);
            return;
        }
        return;
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) return;
    removeTimer(target, key, nullptr);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector) return;
    removeTimer(target, std::string(), selector);
}

void Scheduler::unscheduleUpdate(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleUpdate");
    bool found = false;
    for (auto it = _updates.begin(); it != _updates.end();) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            it = _updates.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (found) dropTargetStateIfUnused(target);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAllForTarget");
    if (!target) return;
    for (auto it = _timerTargets.begin(); it != _timerTargets.end(); ++it) {
        if ((*it)->target != target) continue;
        for (auto& t : (*it)->timers) t->removed = true;
        _timerTargets.erase(it);
        break;
    }
    unscheduleUpdate(target);
    dropTargetStateIfUnused(target);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAll");
    for (auto& owner : _timerTargets)
        for (auto& t : owner->timers) t->removed = true;
    _timerTargets.clear();
    for (auto it = _updates.begin(); it != _updates.end();) {
        if ((*it)->priority >= minPriority) {
            (*it)->removed = true;
            it = _updates.erase(it);
        } else {
            ++it;
        }
    }
    std::unordered_map<void*, bool> kept;
    for (auto& e : _updates) kept[e->target] = targetPaused(e->target);
    _paused.swap(kept);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(const_cast<void*>(target), key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(const_cast<Ref*>(target), std::string(), selector) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::pauseTarget");
    auto it = _paused.find(target);
    if (it != _paused.end()) it->second = true;
}

void Scheduler::resumeTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::resumeTarget");
    auto it = _paused.find(target);
    if (it != _paused.end()) it->second = false;
}

bool Scheduler::isTargetPaused(void* target) { return targetPaused(target); }

void Scheduler::performFunctionInCocosThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
}

void Scheduler::removeAllFunctionsToBePerformedInCocosThread() {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.clear();
}

void Scheduler::fireTimer(TimerTarget& owner, const std::shared_ptr<Timer>& timer, float dt) {
    if (timer->elapsed < 0) {   // the first pass only starts the timer
        timer->elapsed = 0;
        return;
    }
    timer->elapsed += dt;
    bool fire = false;
    float passed = 0;
    if (timer->useDelay) {
        if (timer->elapsed >= timer->delay) {
            fire = true;
            passed = timer->elapsed;
            timer->elapsed -= timer->delay;
            timer->useDelay = false;
        }
    } else if (timer->elapsed >= timer->interval) {
        fire = true;
        passed = timer->elapsed;
        timer->elapsed = 0;
    }
    if (!fire) return;
    ++timer->timesExecuted;
    bool last = timer->repeat != CC_REPEAT_FOREVER && timer->timesExecuted > timer->repeat;
    // Remove a finished timer before the call, so the callback may schedule the same key again.
    if (last) removeTimer(owner.target, timer->key, timer->selector);
    RetainGuard guard(timer->retain);
    if (timer->selector)
        (timer->selectorTarget->*(timer->selector))(passed);
    else if (timer->callback)
        timer->callback(passed);
}

void Scheduler::update(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::update");
    dt *= _timeScale;

    // Entries added during the pass, by an update or a timer, start next pass: both lists are
    // taken before anything runs.
    auto updates = _updates;
    std::vector<std::pair<std::shared_ptr<TimerTarget>, std::vector<std::shared_ptr<Timer>>>> timers;
    timers.reserve(_timerTargets.size());
    for (auto& owner : _timerTargets) timers.emplace_back(owner, owner->timers);

    for (auto& e : updates) {
        if (e->removed || targetPaused(e->target)) continue;
        RetainGuard guard(e->retain);
        auto callback = e->callback;
        callback(dt);
    }

    for (auto& [owner, list] : timers) {
        for (auto& timer : list) {
            if (timer->removed || targetPaused(owner->target)) continue;
            fireTimer(*owner, timer, dt);
        }
    }

    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
    }
    for (auto& f : functions) f();
}

} // namespace cocos2d
