/*
 * Runs callbacks on a clock that the caller advances through update(): per-frame updates first,
 * then timers, then functions queued through performFunctionInCocosThread. Scheduling finds or
 * creates a TargetState, which ties together a target's one update entry, its timers and its
 * paused flag. Removal flags the entry and deletes a state left with nothing, while the flagged
 * entry stays in _updates or _timerTargets until compact(), so a callback can unschedule itself or
 * others while the lists are walked. The pass counter holds back what is added during a pass.
 * Changes to schedules assert the main thread; the function queue has a mutex instead.
 */
#include "base/Scheduler.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/MainThread.h"

namespace cocos2d {

// The lowest int, so as a minimum priority it filters out no update: unscheduleAll() relies on
// that.
const int Scheduler::PRIORITY_SYSTEM = INT_MIN;
// One above the system priority: given to unscheduleAllWithMinPriority() it spares the updates
// registered at PRIORITY_SYSTEM, though not the timers.
const int Scheduler::PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

namespace {
// Keeps a retained object alive for the length of a callback.
struct RetainGuard {
    // Null is accepted, since callers outside scheduleRetaining usually name nothing to retain.
    // The guard keeps its own copy of the pointer and does not go back to the timer or entry for
    // the release.
    explicit RetainGuard(Ref* r) : ref(r) { if (ref) ref->retain(); }
    ~RetainGuard() { if (ref) ref->release(); }
    Ref* ref;
};
} // namespace

Scheduler::Scheduler() = default;

// A node can outlive its scheduler, so its slot is cleared before the state goes; otherwise the
// node would keep a pointer to freed memory. Timers and update entries are freed by the lists that
// own them.
Scheduler::~Scheduler() {
    _targets.forEach([](const void*, TargetState* state) {
        if (state->slot) *state->slot = nullptr;
        delete state;
    });
}

// A node only keeps the entry of its own scheduler: the one its destructor tells to forget it.
void** Scheduler::slotOf(Node* node) const { return node && node->_scheduler == this ? &node->_schedulerEntry : nullptr; }

// With a slot the state is one pointer read away; without one, or when the slot doesn't answer,
// the target's address is looked up in _targets, which lists slotted and unslotted states alike.
Scheduler::TargetState* Scheduler::findState(const void* target, void* const* slot) const {
    if (slot) {
        auto* state = static_cast<TargetState*>(*slot);
        // The slot may be empty, or still hold a state made by another scheduler the node used
        // before. The owner check keeps this scheduler from changing that one.
        if (state && state->owner == this) return state;
        // Not by its slot: an entry of this scheduler's is then one without a slot. The flat
        // map finds it without the node map's division; every node going asks.
        return _targets.find(target);
    }
    return _targets.find(target);
}

// The paused argument counts only when the state is created. A target that is already paused stays
// paused even if a new timer is scheduled with paused false; resumeTarget() is what changes it.
Scheduler::TargetState& Scheduler::touchTargetState(void* target, void** slot, bool paused) {
    if (TargetState* state = findState(target, slot)) {
        if (state->paused != paused)
            log("Scheduler: target %p keeps its paused state (%d), requested %d", target, state->paused ? 1 : 0,
                paused ? 1 : 0);
        return *state;
    }
    auto* state = new TargetState();
    state->target = target;
    state->owner = this;
    state->paused = paused;
    // Either the slot points to the state or _unslotted lists it, never both. dropTargetState()
    // uses state->slot to tell which of the two to undo.
    if (slot && !*slot) {   // a node held by another scheduler's entry is found by lookup here
        *slot = state;
        state->slot = slot;
    } else {
        _unslotted.emplace(target, state);
    }
    _targets.insert(target, state);
    return *state;
}

// Frees the state only. Its update entry and timers must already be flagged as removed, because
// update() reads their state pointer as long as they are not.
void Scheduler::dropTargetState(TargetState* state) {
    _targets.erase(state->target);
    if (state->slot) *state->slot = nullptr;
    else _unslotted.erase(state->target);
    delete state;
}

// Called after a single removal. With the state goes the paused flag, so a target scheduled again
// later starts with whatever that call asks for.
void Scheduler::dropTargetStateIfUnused(TargetState* state) {
    if (state && !state->update && !state->timers) dropTargetState(state);
}

// A non-null selector decides alone and the key is ignored; with a null selector only callback
// timers are compared by key. Flagged timers are passed over, so a key is free again as soon as
// its timer is removed.
Scheduler::Timer* Scheduler::findTimer(const TargetState* state, const std::string& key, SEL_SCHEDULE selector) const {
    if (!state || !state->timers) return nullptr;
    const auto& timers = state->timers->timers;
    for (size_t i = 0; i < timers.size(); ++i) {
        const auto& timer = timers[i];
        if (timer->removed) continue;
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key)) return timer.get();
    }
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, void* target, void** slot, bool paused) {
    // Scheduling the same key or selector again changes only the interval. The callback, delay,
    // repeat count and elapsed time of the first registration stay, and the new Timer is discarded
    // on return.
    if (Timer* existing = findTimer(findState(target, slot), timer->key, timer->selector)) {
        log("Scheduler: '%s' is already scheduled, interval updated from %.4f to %.4f",
            timer->key.c_str(), existing->interval, timer->interval);
        existing->interval = timer->interval;
        return;
    }
    TargetState& state = touchTargetState(target, slot, paused);
    // Between passes _pass is the number of the coming pass; during one it is already a step
    // ahead. With _pass at 5, a timer added before update() gets 5 and is visited in pass 5, while
    // one added by a callback in pass 5 gets 6 and is left for the next.
    timer->born = _pass;
    // The state holds a plain pointer and _timerTargets owns the object. A target whose last timer
    // was removed gets a new TimerTarget here, so it loses its old place and runs after those
    // registered meanwhile.
    if (!state.timers) {
        auto owner = std::make_unique<TimerTarget>();
        owner->target = target;
        owner->state = &state;
        state.timers = owner.get();
        _timerTargets.push_back(std::move(owner));
    }
    state.timers->timers.push_back(std::move(timer));
    // live counts the timers not flagged. Reaching zero retires the whole TimerTarget, and
    // compact() compares it with the list size to see whether there is anything to drop.
    ++state.timers->live;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    scheduleCallback(callback, target, nullptr, interval, repeat, delay, paused, key, nullptr);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, Node* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    scheduleCallback(callback, target, slotOf(target), interval, repeat, delay, paused, key, nullptr);
}

void Scheduler::scheduleRetaining(const ccSchedulerFunc& callback, void* target, float interval,
                                  unsigned int repeat, float delay, bool paused, const std::string& key,
                                  Ref* retainDuringCall) {
    scheduleCallback(callback, target, nullptr, interval, repeat, delay, paused, key, retainDuringCall);
}

void Scheduler::scheduleRetaining(const ccSchedulerFunc& callback, Node* target, float interval,
                                  unsigned int repeat, float delay, bool paused, const std::string& key,
                                  Ref* retainDuringCall) {
    scheduleCallback(callback, target, slotOf(target), interval, repeat, delay, paused, key, retainDuringCall);
}

void Scheduler::scheduleCallback(const ccSchedulerFunc& callback, void* target, void** slot, float interval,
                                 unsigned int repeat, float delay, bool paused, const std::string& key,
                                 Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::schedule");
    // Callback timers are told apart by key alone, so an empty one is refused; unschedule()
    // ignores an empty key as well.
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
    // A delay of zero or less means no separate first wait: the first call then comes after one
    // interval.
    timer->useDelay = delay > 0.0f;
    timer->retain = retainDuringCall;
    addTimer(std::move(timer), target, slot, paused);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, Node* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, CC_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    scheduleSelector(selector, target, nullptr, interval, repeat, delay, paused, nullptr);
}

void Scheduler::scheduleRetaining(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                                  float delay, bool paused, Ref* retainDuringCall) {
    scheduleSelector(selector, target, nullptr, interval, repeat, delay, paused, retainDuringCall);
}

void Scheduler::scheduleRetaining(SEL_SCHEDULE selector, Node* target, float interval, unsigned int repeat,
                                  float delay, bool paused, Ref* retainDuringCall) {
    scheduleSelector(selector, target, slotOf(target), interval, repeat, delay, paused, retainDuringCall);
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, void** slot, float interval,
                                 unsigned int repeat, float delay, bool paused, Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::schedule");
    if (!target || !selector) return;
    auto timer = std::make_unique<Timer>();
    timer->selector = selector;
    // Kept as a Ref pointer next to the untyped target, because calling a member function through
    // the selector needs the type.
    timer->selectorTarget = target;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->useDelay = delay > 0.0f;
    timer->retain = retainDuringCall;
    addTimer(std::move(timer), target, slot, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Node* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    scheduleSelector(selector, target, slotOf(target), interval, repeat, delay, paused, nullptr);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Node* target, float interval, bool paused) {
    schedule(selector, target, interval, CC_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused,
                                 Ref* retainDuringCall) {
    schedulePerFrame(callback, target, nullptr, priority, paused, retainDuringCall);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, Node* target, int priority, bool paused,
                                 Ref* retainDuringCall) {
    schedulePerFrame(callback, target, slotOf(target), priority, paused, retainDuringCall);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, void** slot, int priority,
                                 bool paused, Ref* retainDuringCall) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::scheduleUpdate");
    // One update per target. The same priority leaves the first callback in place, while another
    // priority flags the old entry and adds a new one at the end of the other bucket. The state
    // survives in between, and with it the paused flag.
    if (TargetState* found = findState(target, slot); found && found->update) {
        if (found->update->priority == priority) return;   // already registered
        removeUpdateEntry(*found);                          // again with the new priority
    }
    TargetState& state = touchTargetState(target, slot, paused);
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->state = &state;
    entry->priority = priority;
    entry->callback = callback;
    entry->retain = retainDuringCall;
    entry->born = _pass;
    // Growth of the bucket moves only the unique_ptr, not the entry, so this plain pointer holds
    // until the entry is compacted away.
    state.update = entry.get();
    _updates[priority].push_back(std::move(entry));
}

// Leaves the state in place even if nothing else uses it; callers decide whether to drop it or to
// attach a new entry.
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
    // The last live timer detaches the TimerTarget from its state, so that the state can be
    // dropped and later scheduling doesn't append to a list about to be discarded.
    if (--owner.live == 0) {
        owner.removed = true;
        owner.state->timers = nullptr;
    }
}

// Outside a pass, the outermost removal call drops what was removed once it outnumbers the live
// targets: entries removed between frames go back to the pool without waiting for a pass.
Scheduler::RemovalScope::RemovalScope(Scheduler& s) : scheduler(s) { ++scheduler._removalDepth; }

// With 40 removed and 25 targets left the lists are compacted at once; with 40 removed and 100
// left, or only 20 removed, they wait. The cost of walking the lists is thus spread over many
// removals.
Scheduler::RemovalScope::~RemovalScope() {
    if (--scheduler._removalDepth == 0 && !scheduler._inPass && scheduler._needsCompaction &&
        scheduler._removedSinceCompaction > 32 && scheduler._removedSinceCompaction >= scheduler._targets.size())
        scheduler.compact();
}

void Scheduler::removeTimer(TargetState* state, const std::string& key, SEL_SCHEDULE selector) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unschedule");
    // Declared first so that it is destroyed last: compaction may free the timer and its owner,
    // which the code below still refers to.
    RemovalScope scope(*this);
    if (!state || !state->timers) return;
    TimerTarget& owner = *state->timers;
    for (size_t i = 0; i < owner.timers.size(); ++i) {
        auto& timer = owner.timers[i];
        if (timer->removed) continue;
        if (!(selector ? timer->selector == selector : (!timer->selector && timer->key == key))) continue;
        markTimerRemoved(owner, *timer);
        dropTargetStateIfUnused(state);
        // addTimer() doesn't let two live timers share a key or selector, so the first match is
        // the only one.
        return;
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) return;
    removeTimer(findState(target, nullptr), key, nullptr);
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    if (!target || key.empty()) return;
    removeTimer(findState(target, slotOf(target)), key, nullptr);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector) return;
    removeTimer(findState(target, nullptr), std::string(), selector);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Node* target) {
    if (!target || !selector) return;
    removeTimer(findState(target, slotOf(target)), std::string(), selector);
}

void Scheduler::unscheduleUpdate(void* target) { unscheduleUpdate(findState(target, nullptr)); }
void Scheduler::unscheduleUpdate(Node* target) { unscheduleUpdate(findState(target, slotOf(target))); }

void Scheduler::unscheduleUpdate(TargetState* state) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleUpdate");
    RemovalScope scope(*this);
    if (!state || !state->update) return;
    removeUpdateEntry(*state);
    dropTargetStateIfUnused(state);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target) unscheduleAllForTarget(findState(target, nullptr));
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    if (target) unscheduleAllForTarget(findState(target, slotOf(target)));
}

void Scheduler::unscheduleAllForTarget(TargetState* state) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAllForTarget");
    // Every node asks when it goes; most have nothing scheduled, and then there is nothing to scope.
    if (!state) return;
    RemovalScope scope(*this);
    // The owner is held in a local because flagging its last live timer sets state->timers to null
    // in the middle of the loop.
    if (TimerTarget* owner = state->timers) {
        for (size_t i = 0; i < owner->timers.size(); ++i)
            if (!owner->timers[i]->removed) markTimerRemoved(*owner, *owner->timers[i]);
    }
    if (state->update) removeUpdateEntry(*state);
    // By now the entries are flagged, so the state can go even from within one of this target's
    // own callbacks; update() checks the flag before it touches the state.
    dropTargetState(state);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// The minimum applies to per-frame updates only. Timers have no priority and are removed whatever
// the argument.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::unscheduleAll");
    RemovalScope scope(*this);
    for (auto& owner : _timerTargets) {
        if (owner->removed) continue;
        for (size_t i = 0; i < owner->timers.size(); ++i)
            if (!owner->timers[i]->removed) markTimerRemoved(*owner, *owner->timers[i]);
    }
    for (auto& [priority, bucket] : _updates) {
        if (priority < minPriority) continue;
        for (auto& entry : bucket)
            if (!entry->removed) removeUpdateEntry(*entry->state);
    }
    // Collected first and dropped afterwards, since dropping erases from _targets, which must not
    // change while it is walked. A target that keeps an update below the minimum keeps its state.
    std::vector<TargetState*> unused;
    _targets.forEach([&unused](const void*, TargetState* state) {
        if (!state->update && !state->timers) unused.push_back(state);
    });
    for (TargetState* state : unused) dropTargetState(state);
}

// A timer in its last call already counts as not scheduled, because fireTimer() flags it before
// calling.
bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(findState(target, nullptr), key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return findTimer(findState(target, slotOf(const_cast<Node*>(target))), key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(findState(target, nullptr), std::string(), selector) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Node* target) const {
    return findTimer(findState(target, slotOf(const_cast<Node*>(target))), std::string(), selector) != nullptr;
}

// Has an effect only on a target with something scheduled: the flag lives in the state, and none
// is created to hold it.
void Scheduler::pauseTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::pauseTarget");
    if (TargetState* state = findState(target, nullptr)) state->paused = true;
}

void Scheduler::pauseTarget(Node* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::pauseTarget");
    if (TargetState* state = findState(target, slotOf(target))) state->paused = true;
}

// Paused timers gather no time, so they go on from the elapsed time they had. A timer 0.3 into an
// interval of 1.0 still needs 0.7 after resuming.
void Scheduler::resumeTarget(void* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::resumeTarget");
    if (TargetState* state = findState(target, nullptr)) state->paused = false;
}

void Scheduler::resumeTarget(Node* target) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::resumeTarget");
    if (TargetState* state = findState(target, slotOf(target))) state->paused = false;
}

bool Scheduler::isTargetPaused(void* target) {
    TargetState* state = findState(target, nullptr);
    return state && state->paused;
}

bool Scheduler::isTargetPaused(Node* target) {
    TargetState* state = findState(target, slotOf(target));
    return state && state->paused;
}

// May be called from any thread, also from a function that update() is running, since the lock is
// not held during those calls.
void Scheduler::performFunctionInCocosThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
}

// Drops only what is still waiting. Functions that update() has already taken over for the current
// run are called all the same.
void Scheduler::removeAllFunctionsToBePerformedInCocosThread() {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.clear();
}

// Calls the timer at most once per pass, however large dt is, and hands the callback the time
// actually gathered rather than the nominal interval.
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
            // What exceeds the delay counts towards the first interval. With a delay of 0.5 and dt
            // of 0.2 the sums are 0.2, 0.4 and 0.6: the call gets 0.6, and about 0.1 is carried
            // over.
            timer.elapsed -= timer.delay;
            timer.useDelay = false;
        }
    } else if (timer.elapsed >= timer.interval) {
        fire = true;
        passed = timer.elapsed;
        // Here the excess is dropped. With an interval of 1.0 and dt of 0.4 the call comes at 1.2
        // and counting restarts from 0, not 0.2. An interval of 0 fires on each pass after the
        // starting one.
        timer.elapsed = 0;
    }
    if (!fire) return;
    ++timer.timesExecuted;
    // repeat counts the calls after the first: 0 gives one call, 2 gives three.
    bool last = timer.repeat != CC_REPEAT_FOREVER && timer.timesExecuted > timer.repeat;
    // Remove a finished timer before the call, so the callback may schedule the same key again.
    // The timer itself stays alive until the pass ends.
    if (last) {
        // The state is dropped if this was the target's last entry, which leaves owner.state
        // dangling. The owner is flagged as removed by then, and update() tests that first.
        TargetState* state = owner.state;
        markTimerRemoved(owner, timer);
        dropTargetStateIfUnused(state);
    }
    // Taken before the call, so a target that lets go of its last other reference in the callback
    // dies only when the guard ends.
    RetainGuard guard(timer.retain);
    if (timer.selector)
        (timer.selectorTarget->*(timer.selector))(passed);
    else if (timer.callback)
        timer.callback(passed);
}

// Drops what was removed, keeping the order of what stays.
void Scheduler::compact() {
    // Must not run while update() walks the lists, as it shifts indices and frees the very objects
    // whose callbacks may be running. Both counters are reset because everything flagged so far
    // goes now.
    _needsCompaction = false;
    _removedSinceCompaction = 0;
    for (auto& [priority, bucket] : _updates)
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(), [](const auto& e) { return e->removed; }),
                     bucket.end());
    // Dropped targets go whole; the others only when they hold removed timers.
    for (auto& owner : _timerTargets)
        if (!owner->removed && owner->timers.size() != owner->live)
            owner->timers.removeIf([](const auto& t) { return t->removed; });
    // Owners without live timers are erased here together with the timers they hold, which is why
    // the loop above skips them.
    _timerTargets.erase(std::remove_if(_timerTargets.begin(), _timerTargets.end(),
                                       [](const auto& owner) { return owner->removed; }),
                        _timerTargets.end());
}

void Scheduler::update(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("Scheduler::update");
    // Scaled once for the updates and timers alike: at a time scale of 0.5, a timer with an
    // interval of 1.0 takes two seconds of unscaled time.
    dt *= _timeScale;
    // Entries added during this pass carry its number and wait for the next one; removed ones
    // stay in place, flagged, until compaction after the pass. Lists only grow meanwhile, so
    // they are walked by index.
    const uint64_t pass = _pass++;
    _inPass = true;
    // A callback may add a bucket for a new priority: map iterators and references stay valid
    // then, and if the loop reaches the bucket, its entries are skipped by their pass number.
    for (auto bucketIt = _updates.begin(); bucketIt != _updates.end(); ++bucketIt) {
        auto& bucket = bucketIt->second;
        for (size_t i = 0; i < bucket.size(); ++i) {
            // The entry itself doesn't move when the bucket grows, and it isn't freed before
            // compaction, so a callback that unschedules itself doesn't destroy the function it is
            // running in.
            UpdateEntry* e = bucket[i].get();
            // The order of the tests matters: a removed entry may point to a state already
            // deleted, so removed has to be checked before paused is read.
            if (e->removed || e->born >= pass + 1 || e->state->paused) continue;
            RetainGuard guard(e->retain);
            e->callback(dt);
        }
    }

    // Owners appended by callbacks lie beyond this count and hold only timers for the next pass.
    const size_t targetCount = _timerTargets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TimerTarget* owner = _timerTargets[t].get();
        for (size_t i = 0; i < owner->timers.size(); ++i) {
            // Checked again before each timer, because the previous callback may have paused the
            // target or removed all its timers. Here too, removed comes before the state is read.
            if (owner->removed || owner->state->paused) break;
            Timer* timer = owner->timers[i].get();
            if (timer->removed || timer->born >= pass + 1) continue;
            fireTimer(*owner, *timer, dt);
        }
    }

    // Cleared before the queued functions run, so removals they make may compact at once.
    _inPass = false;
    if (_needsCompaction) compact();

    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // The swap takes the whole batch under the lock and leaves the empty list from the last
        // run in its place. Calling the functions with the lock held would deadlock as soon as one
        // of them queued another.
        _functionsRunning.swap(_functionsToPerform);
    }
    // A function queued by one of these lands in the other list and runs at the end of the next
    // update(), so a function that queues itself again doesn't loop here.
    for (auto& f : _functionsRunning) f();
    _functionsRunning.clear();
}

} // namespace cocos2d
