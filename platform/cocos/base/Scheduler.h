#pragma once
#include <climits>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BlockPool.h"
#include "base/InlineVector.h"
#include "base/PointerMap.h"
#include "base/Macros.h"
#include "base/Ref.h"

namespace cocos2d {

class Node;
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
    void schedule(SEL_SCHEDULE selector, Node* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Node* target, float interval, bool paused);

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

    // The same for a node: the node keeps its entry, so these look nothing up. Chosen by overload
    // for any node pointer; a node passed as a plain pointer is still found, by lookup.
    void schedule(const ccSchedulerFunc& callback, Node* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, Node* target, float interval, bool paused,
                  const std::string& key);
    void schedulePerFrame(const ccSchedulerFunc& callback, Node* target, int priority, bool paused,
                          Ref* retainDuringCall = nullptr);
    void scheduleRetaining(const ccSchedulerFunc& callback, Node* target, float interval,
                           unsigned int repeat, float delay, bool paused, const std::string& key,
                           Ref* retainDuringCall);
    void scheduleRetaining(SEL_SCHEDULE selector, Node* target, float interval, unsigned int repeat,
                           float delay, bool paused, Ref* retainDuringCall);
    void unschedule(const std::string& key, Node* target);
    void unschedule(SEL_SCHEDULE selector, Node* target);
    void unscheduleUpdate(Node* target);
    void unscheduleAllForTarget(Node* target);
    // Whether a node whose own entry pointer is empty may still be listed here: a going node
    // that has no entry asks only then.
    bool listsUnslottedTargets() const { return !_unslotted.empty(); }
    bool isScheduled(const std::string& key, const Node* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target);

private:
    struct TargetState;
    struct Timer : platform::Pooled<Timer> {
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
        uint64_t born = 0;              // the pass it was added in: it first runs in the next one
    };
    struct TimerTarget : platform::Pooled<TimerTarget> {
        void* target = nullptr;
        TargetState* state = nullptr;
        // Scheduling order; removed ones until compaction. Mostly just one.
        platform::InlineVector<std::unique_ptr<Timer>, 1> timers;
        size_t live = 0;
        bool removed = false;
    };
    struct UpdateEntry : platform::Pooled<UpdateEntry> {
        void* target = nullptr;
        TargetState* state = nullptr;
        int priority = 0;
        ccSchedulerFunc callback;
        Ref* retain = nullptr;
        bool removed = false;
        uint64_t born = 0;
    };
    // Everything the scheduler knows of one target, reachable in constant time: from a node's
    // own slot, or by lookup.
    struct TargetState : platform::Pooled<TargetState> {
        void* target = nullptr;
        void** slot = nullptr;   // the node's field that points here, cleared when this goes
        const Scheduler* owner = nullptr;
        bool paused = false;
        UpdateEntry* update = nullptr;
        TimerTarget* timers = nullptr;
    };
    // A node's slot for its entry; nullptr for other targets.
    void** slotOf(Node* node) const;
    TargetState* findState(const void* target, void* const* slot) const;

    void addTimer(std::unique_ptr<Timer> timer, void* target, void** slot, bool paused);
    Timer* findTimer(const TargetState* state, const std::string& key, SEL_SCHEDULE selector) const;
    void removeTimer(TargetState* state, const std::string& key, SEL_SCHEDULE selector);
    void markTimerRemoved(TimerTarget& owner, Timer& timer);
    void removeUpdateEntry(TargetState& state);
    TargetState& touchTargetState(void* target, void** slot, bool paused);
    void dropTargetStateIfUnused(TargetState* state);
    void dropTargetState(TargetState* state);
    void scheduleCallback(const ccSchedulerFunc& callback, void* target, void** slot, float interval,
                          unsigned int repeat, float delay, bool paused, const std::string& key,
                          Ref* retainDuringCall);
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, void** slot, float interval, unsigned int repeat,
                          float delay, bool paused, Ref* retainDuringCall);
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, void** slot, int priority, bool paused,
                          Ref* retainDuringCall);
    void unscheduleUpdate(TargetState* state);
    void unscheduleAllForTarget(TargetState* state);
    void fireTimer(TimerTarget& owner, Timer& timer, float dt);
    void compact();

    float _timeScale = 1.0f;
    uint64_t _pass = 1;                                   // counts update() calls
    bool _needsCompaction = false;
    bool _inPass = false;
    size_t _removedSinceCompaction = 0;
    int _removalDepth = 0;
    struct RemovalScope {
        explicit RemovalScope(Scheduler& s);
        ~RemovalScope();
        Scheduler& scheduler;
    };
    // Removed entries stay in these lists, flagged, until the pass ends: iteration never sees a
    // list change under it, and removal costs no search.
    std::map<int, std::vector<std::unique_ptr<UpdateEntry>>> _updates;   // by priority, then registration
    std::vector<std::unique_ptr<TimerTarget>> _timerTargets;             // order of first registration
    platform::PointerMap<TargetState> _targets;   // targets with any entry, owned here
    // The targets no node slot points to: what a node without a slot of its own checks, a short
    // list rather than every target.
    std::unordered_map<const void*, TargetState*> _unslotted;
    std::mutex _performMutex;
    std::vector<std::function<void()>> _functionsToPerform;
    std::vector<std::function<void()>> _functionsRunning;
};

} // namespace cocos2d
