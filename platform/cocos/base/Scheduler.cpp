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

Scheduler::TargetState& Scheduler::touchTargetState(void* target, bool paused) {
    auto [it, inserted] = _targets.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
    } else if (it->second.paused != paused) {
        log("Scheduler: target %p keeps its paused state (%d), requested %d", target, it->second.paused ? 1 : 0,
            paused ? 1 : 0);
    }
    return it->second;
}

bool Scheduler::targetPaused(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

void Scheduler::dropTargetStateIfUnused(void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end() && !it->second.update && !it->second.timers) _targets.erase(it);
}

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) const {
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.timers) return nullptr;
    for (auto& timer : it->second.timers->timers) {
        if (timer->removed) continue;
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key)) return timer.get();
    }
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, void* target, bool paused) {
    if (Timer* existing = findTimer(target, timer->key, timer->selector)) {
        log("Scheduler: '%s' is already scheduled, interval updated from %.4f to %.4f",
            timer->key.c_str(), existing->interval, timer->interval);
        existing->interval = timer->interval;
        return;
    }
    TargetState& state = touchTargetState(target, paused);
    timer->born = _pass;
    if (!state.timers) {
        auto owner = std::make_unique<TimerTarget>();
        owner->target = target;
        owner->state = &state;
        state.timers = owner.get();
        _timerTargets.push_back(std::move(owner));
    }
    state.timers->timers.push_back(std::move(timer));
    ++state.timers->live;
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
    auto timer = std::make_unique<Timer>();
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
    auto timer = std::make_unique<Timer>();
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
    auto found = _targets.find(target);
    if (found != _targets.end() && found->second.update) {
        if (found->second.update->priority == priority) return;   // already registered
        removeUpdateEntry(found->second);                         // again with the new priority
    }
    TargetState& state = touchTargetState(target, paused);
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->state = &state;
    entry->priority = priority;
    entry->callback = callback;
    entry->retain = retainDuringCall;
    entry->born = _pass;
    state.update = entry.get();
    _updates[priority].push_back(std::move(entry));
}

void Scheduler::removeUpdateEntry(TargetState& state) {
    ++_removedSinceCompaction;
    state.update->removed = true;
    state.update = nullptr;
    _needsCompaction = true;
}

void Scheduler::markTimerRemoved(TimerTarget& owner, Timer& timer) {
    ++_removedSinceCompaction;
    timer.removed = true;
    _needsCompaction = true;
    if (--owner.live == 0) {
        owner.removed = true;
        owner.state->timers = nullptr;
    }
}

// Outside a pass, the outermost removal call drops what was removed once it outnumbers the live
// targets: entries removed between frames go back to the pool without waiting for a pass.
Scheduler::RemovalScope::RemovalScope(Scheduler& s) : scheduler(s) { ++scheduler._removalDepth; }

Scheduler::RemovalScope::~RemovalScope() {
    if (--scheduler._removalDepth == 0 && !scheduler._inPass && scheduler._needsCompaction &&
        scheduler._removedSinceCompaction > 32 && scheduler._removedSinceCompaction >= scheduler._targets.size())
        scheduler.compact();
}

void Scheduler::removeTimer(void* target, const std::string& key, SEL_SCHEDULE selector) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unschedule");
    RemovalScope scope(*this);
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.timers) return;
    TimerTarget& owner = *it->second.timers;
    for (auto& timer : owner.timers) {
        if (timer->removed) continue;
        if (!(selector ? timer->selector == selector : (!timer->selector && timer->key == key))) continue;
        markTimerRemoved(owner, *timer);
        dropTargetStateIfUnused(target);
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
    RemovalScope scope(*this);
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.update) return;
    removeUpdateEntry(it->second);
    dropTargetStateIfUnused(target);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAllForTarget");
    RemovalScope scope(*this);
    if (!target) return;
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    if (TimerTarget* owner = it->second.timers) {
        for (auto& timer : owner->timers)
            if (!timer->removed) markTimerRemoved(*owner, *timer);
    }
    if (it->second.update) removeUpdateEntry(it->second);
    _targets.erase(it);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAll");
    RemovalScope scope(*this);
    for (auto& owner : _timerTargets) {
        if (owner->removed) continue;
        for (auto& timer : owner->timers)
            if (!timer->removed) markTimerRemoved(*owner, *timer);
    }
    for (auto& [priority, bucket] : _updates) {
        if (priority < minPriority) continue;
        for (auto& entry : bucket)
            if (!entry->removed) removeUpdateEntry(*entry->state);
    }
    for (auto it = _targets.begin(); it != _targets.end();) {
        if (!it->second.update && !it->second.timers) it = _targets.erase(it);
        else ++it;
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, std::string(), selector) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::pauseTarget");
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::resumeTarget");
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = false;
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

void Scheduler::fireTimer(TimerTarget& owner, Timer& timer, float dt) {
    if (timer.elapsed < 0) {   // the first pass only starts the timer
        timer.elapsed = 0;
        return;
    }
    timer.elapsed += dt;
    bool fire = false;
    float passed = 0;
    if (timer.useDelay) {
        if (timer.elapsed >= timer.delay) {
            fire = true;
            passed = timer.elapsed;
            timer.elapsed -= timer.delay;
            timer.useDelay = false;
        }
    } else if (timer.elapsed >= timer.interval) {
        fire = true;
        passed = timer.elapsed;
        timer.elapsed = 0;
    }
    if (!fire) return;
    ++timer.timesExecuted;
    bool last = timer.repeat != CC_REPEAT_FOREVER && timer.timesExecuted > timer.repeat;
    // Remove a finished timer before the call, so the callback may schedule the same key again.
    // The timer itself stays alive until the pass ends.
    if (last) {
        void* target = owner.target;
        markTimerRemoved(owner, timer);
        dropTargetStateIfUnused(target);
    }
    RetainGuard guard(timer.retain);
    if (timer.selector)
        (timer.selectorTarget->*(timer.selector))(passed);
    else if (timer.callback)
        timer.callback(passed);
}

// Drops what was removed, keeping the order of what stays.
void Scheduler::compact() {
    _needsCompaction = false;
    _removedSinceCompaction = 0;
    for (auto& [priority, bucket] : _updates)
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(), [](const auto& e) { return e->removed; }),
                     bucket.end());
    for (auto& owner : _timerTargets)
        owner->timers.erase(std::remove_if(owner->timers.begin(), owner->timers.end(),
                                           [](const auto& t) { return t->removed; }),
                            owner->timers.end());
    _timerTargets.erase(std::remove_if(_timerTargets.begin(), _timerTargets.end(),
                                       [](const auto& owner) { return owner->removed; }),
                        _timerTargets.end());
}

void Scheduler::update(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::update");
    dt *= _timeScale;
    // Entries added during this pass carry its number and wait for the next one; removed ones
    // stay in place, flagged, until compaction after the pass. Lists only grow meanwhile, so
    // they are walked by index.
    const uint64_t pass = _pass++;
    _inPass = true;
    for (auto bucketIt = _updates.begin(); bucketIt != _updates.end(); ++bucketIt) {
        auto& bucket = bucketIt->second;
        for (size_t i = 0; i < bucket.size(); ++i) {
            UpdateEntry* e = bucket[i].get();
            if (e->removed || e->born >= pass + 1 || e->state->paused) continue;
            RetainGuard guard(e->retain);
            e->callback(dt);
        }
    }

    const size_t targetCount = _timerTargets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TimerTarget* owner = _timerTargets[t].get();
        for (size_t i = 0; i < owner->timers.size(); ++i) {
            if (owner->removed || owner->state->paused) break;
            Timer* timer = owner->timers[i].get();
            if (timer->removed || timer->born >= pass + 1) continue;
            fireTimer(*owner, *timer, dt);
        }
    }

    _inPass = false;
    if (_needsCompaction) compact();

    {
        std::lock_guard<std::mutex> lock(_performMutex);
        _functionsRunning.swap(_functionsToPerform);
    }
    for (auto& f : _functionsRunning) f();
    _functionsRunning.clear();
}

} // namespace cocos2d
