/*
 * Keeps a list of targets, each with its own list of actions, and steps them once per update.
 * Removal only flags an entry and releases what it held; compact() later erases the flagged ones,
 * so indexes stay valid while callbacks add or remove actions in the middle of a pass. A target is
 * found through a pointer stored on the node, or through a side map when another manager already
 * occupies that pointer. The live count of each target decides when it is dropped and its node
 * released.
 */
#include "base/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Macros.h"
#include "base/MainThread.h"

namespace cocos2d {

ActionManager::ActionManager() = default;
// Going through the normal removal also clears the pointers left on nodes and gives back the
// retains; freeing the lists alone would leave both behind.
ActionManager::~ActionManager() { removeAllActions(); }

// The owner test is needed because the pointer on the node may belong to another manager's entry;
// only then, or when it is empty, is the side map consulted.
ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    if (!target) return nullptr;
    auto* t = static_cast<TargetEntry*>(target->_actionEntry);
    if (t && t->owner == this) return t;
    if (_elsewhere.empty()) return nullptr;
    auto it = _elsewhere.find(target);
    return it == _elsewhere.end() ? nullptr : it->second;
}

// The first manager to register a node gets the fast slot, later ones go to the map. Must be
// called only when find() returned null.
void ActionManager::index(Node* target, TargetEntry* entry) {
    if (!target->_actionEntry) target->_actionEntry = entry;
    else _elsewhere[target] = entry;
}

void ActionManager::unindex(TargetEntry* entry) {
    if (entry->target->_actionEntry == entry) entry->target->_actionEntry = nullptr;
    else _elsewhere.erase(entry->target);
}

// The paused argument counts only when the target gets a new entry; a target already listed keeps
// its present state. An action already running on this target is refused with a log line, but the
// check does not look at other targets.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::addAction");
    if (!action || !target) return;
    TargetEntry* entry = find(target);
    if (!entry) {
        auto fresh = std::make_unique<TargetEntry>();
        fresh->target = target;
        fresh->owner = this;
        fresh->paused = paused;
        target->retain();
        entry = fresh.get();
        index(target, entry);
        _targets.push_back(std::move(fresh));
    }
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        const Entry& e = entry->actions[i];
        if (e.action == action && !e.removed) {
            log("ActionManager: action already running on this target");
            return;
        }
    }
    action->retain();
    Entry e;
    e.action = action;
    // Read by update() to hold back actions added while it is running.
    e.born = _pass;
    entry->actions.push_back(e);
    ++entry->live;
    // Started last, when the entry is already listed and counted, so code run by the start can
    // find or remove the action.
    action->startWithTarget(target);
}

// Leaves the slot in place, so callers may go on indexing the list. The release may delete the
// action, so e.action must not be used once removed is set. Callers follow up with
// dropTargetIfEmpty().
void ActionManager::removeEntry(TargetEntry* t, Entry& e) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::removeAction");
    e.removed = true;
    --t->live;
    _needsCompaction = true;
    e.action->release();
}

bool ActionManager::removeFromTarget(Action* action, TargetEntry* t) {
    for (size_t i = 0; i < t->actions.size(); ++i) {
        Entry& e = t->actions[i];
        if (e.removed || e.action != action) continue;
        removeEntry(t, e);
        dropTargetIfEmpty(t);
        return true;
    }
    return false;
}

// The entry is unlinked before the node is released, so a node destroyed by that release no longer
// finds it. Adding an action to the same node afterwards makes a fresh entry, even while this one
// awaits compaction.
void ActionManager::dropTargetIfEmpty(TargetEntry* t) {
    if (!t || t->removed || t->live != 0) return;
    t->removed = true;
    _needsCompaction = true;
    unindex(t);
    ++_removedTargets;
    t->target->release();   // may delete the node
}

// Outside a pass, the outermost removal call drops the dead entries once they are the majority:
// many targets removed between frames then cost no more than during a pass, and their entries
// go back to the pool.
ActionManager::RemovalScope::RemovalScope(ActionManager& m) : manager(m) { ++manager._removalDepth; }

ActionManager::RemovalScope::~RemovalScope() {
    // With 4 listed targets, 2 removed ones give 4 > 4 and wait, while 3 give 6 > 4 and compact.
    // The depth count keeps nested removals from shrinking a list that an outer call is still
    // walking.
    if (--manager._removalDepth == 0 && !manager._inPass && manager._removedTargets * 2 > manager._targets.size())
        manager.compact();
}

void ActionManager::removeAllActions() {
    RemovalScope scope(*this);
    for (size_t i = 0; i < _targets.size(); ++i)
        if (!_targets[i]->removed) removeAllActionsFromTarget(_targets[i]->target);
    if (!_inPass) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // Every node asks when it goes; most never ran an action, and then there is nothing to scope.
    TargetEntry* t = find(target);
    if (!t) return;
    RemovalScope scope(*this);
    for (size_t i = t->actions.size(); i-- > 0;)
        if (!t->actions[i].removed) removeEntry(t, t->actions[i]);
    dropTargetIfEmpty(t);
}

void ActionManager::removeAction(Action* action) {
    RemovalScope scope(*this);
    if (!action) return;
    // The original target is the quick way in; search everything only when it is not there.
    if (TargetEntry* t = find(action->getOriginalTarget()))
        if (removeFromTarget(action, t)) return;
    // Takes the first match only, so an action listed on several targets stays on the others.
    for (size_t i = 0; i < _targets.size(); ++i)
        if (!_targets[i]->removed && removeFromTarget(action, _targets[i].get())) return;
}

// Removes just the oldest live action with the tag.
void ActionManager::removeActionByTag(int tag, Node* target) {
    RemovalScope scope(*this);
    TargetEntry* t = find(target);
    if (!t) return;
    for (size_t i = 0; i < t->actions.size(); ++i) {
        Entry& e = t->actions[i];
        if (!e.removed && e.action->getTag() == tag) {
            removeEntry(t, e);
            dropTargetIfEmpty(t);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    RemovalScope scope(*this);
    TargetEntry* t = find(target);
    if (!t) return;
    for (size_t i = t->actions.size(); i-- > 0;)
        if (!t->actions[i].removed && t->actions[i].action->getTag() == tag) removeEntry(t, t->actions[i]);
    dropTargetIfEmpty(t);
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    RemovalScope scope(*this);
    TargetEntry* t = find(target);
    if (!t) return;
    // One shared bit is enough to match, so flags of 0 remove nothing.
    for (size_t i = t->actions.size(); i-- > 0;)
        if (!t->actions[i].removed && (t->actions[i].action->getFlags() & flags)) removeEntry(t, t->actions[i]);
    dropTargetIfEmpty(t);
}

// The returned action is not retained for the caller; a later removal may delete it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* t = find(target);
    if (!t) return nullptr;
    for (size_t i = 0; i < t->actions.size(); ++i)
        if (!t->actions[i].removed && t->actions[i].action->getTag() == tag) return t->actions[i].action;
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* t = find(target);
    return t ? static_cast<ssize_t>(t->live) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t n = 0;
    for (auto& t : _targets)
        if (!t->removed) n += static_cast<ssize_t>(t->live);
    return n;
}

// Has no effect on a target without actions, and the pause is not remembered for actions added
// later.
void ActionManager::pauseTarget(Node* target) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::pauseTarget");
    if (TargetEntry* t = find(target)) t->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::resumeTarget");
    if (TargetEntry* t = find(target)) t->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    TargetEntry* t = find(target);
    return t && t->paused;
}

// Erasing moves and frees entries, so this must not run during a pass. A size that differs from
// live is what shows a target holds removed entries.
void ActionManager::compact() {
    _needsCompaction = false;
    _removedTargets = 0;
    // Dropped targets go whole; the others only when they hold removed entries.
    for (auto& t : _targets)
        if (!t->removed && t->actions.size() != t->live) t->actions.removeIf([](const Entry& e) { return e.removed; });
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(), [](const auto& t) { return t->removed; }),
                   _targets.end());
}

void ActionManager::update(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::update");
    // Actions added during the pass carry its number and start stepping next pass. Lists only
    // grow during the pass, so they are walked by index.
    const uint64_t pass = _pass++;
    _inPass = true;
    // Fixed up front, so targets registered during the pass wait for the next one.
    const size_t targetCount = _targets.size();
    for (size_t i = 0; i < targetCount; ++i) {
        TargetEntry* t = _targets[i].get();
        if (t->removed || t->paused) continue;
        Node* target = t->target;
        target->retain();   // an action may remove its target
        for (size_t k = 0; k < t->actions.size(); ++k) {
            // Tested before each action, so a callback that pauses or drops the target also stops
            // its remaining actions this frame.
            if (t->removed || t->paused) break;
            // Fetched again after each call: a callback adding actions may move the later ones.
            if (t->actions[k].removed || t->actions[k].born > pass) continue;
            Action* action = t->actions[k].action;
            // Keeps the action alive through isDone() and stop() even if its own step removed it
            // from the list.
            action->retain();
            action->step(dt);
            if (!t->actions[k].removed && action->isDone()) {
                action->stop();
                // stop() may have removed it (a callback stopping all actions)
                if (!t->actions[k].removed) {
                    removeEntry(t, t->actions[k]);
                    dropTargetIfEmpty(t);
                }
            }
            action->release();
        }
        target->release();
    }
    _inPass = false;
    // Runs only after _inPass is cleared and the walk is over, since t points into the list being
    // compacted.
    if (_needsCompaction) compact();
}

} // namespace cocos2d
