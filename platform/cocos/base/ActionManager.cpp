#include "base/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Macros.h"
#include "base/MainThread.h"

namespace cocos2d {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::addAction");
    if (!action || !target) return;
    TargetEntry* entry = find(target);
    if (!entry) {
        auto fresh = std::make_unique<TargetEntry>();
        fresh->target = target;
        fresh->paused = paused;
        target->retain();
        entry = fresh.get();
        _index[target] = entry;
        _targets.push_back(std::move(fresh));
    }
    for (auto& e : entry->actions) {
        if (e->action == action && !e->removed) {
            log("ActionManager: action already running on this target");
            return;
        }
    }
    action->retain();
    auto e = std::make_shared<Entry>();
    e->action = action;
    entry->actions.push_back(e);
    action->startWithTarget(target);
}

void ActionManager::removeEntry(TargetEntry* t, size_t index) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::removeAction");
    auto e = t->actions[index];
    t->actions.erase(t->actions.begin() + index);
    e->removed = true;
    e->action->release();
}

bool ActionManager::removeFromTarget(Action* action, TargetEntry* t) {
    for (size_t i = 0; i < t->actions.size(); ++i) {
        if (t->actions[i]->action != action) continue;
        Node* target = t->target;
        removeEntry(t, i);
        dropTargetIfEmpty(target);
        return true;
    }
    return false;
}

void ActionManager::dropTargetIfEmpty(const Node* target) {
    TargetEntry* entry = find(target);
    if (!entry || !entry->actions.empty()) return;
    _index.erase(target);
    for (auto it = _targets.begin(); it != _targets.end(); ++it) {
        if ((*it)->target != target) continue;
        if (!(*it)->actions.empty()) return;
        Node* node = (*it)->target;
        _targets.erase(it);
        node->release();   // may delete the node
        return;
    }
}

void ActionManager::removeAllActions() {
    while (!_targets.empty()) removeAllActionsFromTarget(_targets.front()->target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* t = find(target);
    if (!t) return;
    while (!t->actions.empty()) removeEntry(t, t->actions.size() - 1);
    dropTargetIfEmpty(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The original target is the quick way in; search everything only when it is not there.
    if (TargetEntry* t = find(action->getOriginalTarget()))
        if (removeFromTarget(action, t)) return;
    for (auto& t : _targets)
        if (removeFromTarget(action, t.get())) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* t = find(target);
    if (!t) return;
    for (size_t i = 0; i < t->actions.size(); ++i) {
        if (t->actions[i]->action->getTag() == tag) {
            removeEntry(t, i);
            dropTargetIfEmpty(target);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    TargetEntry* t = find(target);
    if (!t) return;
    for (size_t i = t->actions.size(); i-- > 0;)
        if (t->actions[i]->action->getTag() == tag) removeEntry(t, i);
    dropTargetIfEmpty(target);
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    TargetEntry* t = find(target);
    if (!t) return;
    for (size_t i = t->actions.size(); i-- > 0;)
        if (t->actions[i]->action->getFlags() & flags) removeEntry(t, i);
    dropTargetIfEmpty(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* t = find(target);
    if (!t) return nullptr;
    for (auto& e : t->actions)
        if (e->action->getTag() == tag) return e->action;
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* t = find(target);
    return t ? static_cast<ssize_t>(t->actions.size()) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t n = 0;
    for (auto& t : _targets) n += static_cast<ssize_t>(t->actions.size());
    return n;
}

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

void ActionManager::update(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("ActionManager::update");
    // Snapshot: actions added during the pass start stepping next pass.
    std::vector<std::pair<Node*, std::vector<std::shared_ptr<Entry>>>> work;
    work.reserve(_targets.size());
    for (auto& t : _targets) {
        t->target->retain();
        work.emplace_back(t->target, t->actions);
    }
    for (auto& item : work) {
        Node* target = item.first;
        for (auto& e : item.second) {
            TargetEntry* t = find(target);
            if (!t || t->paused) break;
            if (e->removed) continue;
            Action* action = e->action;
            action->retain();
            action->step(dt);
            if (!e->removed && action->isDone()) {
                action->stop();
                // stop() may have removed it (a callback stopping all actions)
                if (!e->removed) {
                    if (TargetEntry* owner = find(target)) removeFromTarget(action, owner);
                }
            }
            action->release();
        }
    }
    for (auto& item : work) item.first->release();
}

} // namespace cocos2d
