#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/BlockPool.h"
#include "base/InlineVector.h"
#include "base/Ref.h"

namespace cocos2d {

class Action;
class Node;

// Steps the running actions of every target, in order of first registration and each target's
// actions in order of addition. Targets with actions, and the action being stepped, are retained.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    // Whether a target whose own entry pointer is empty may still be listed here: a going node
    // that has no entry asks only then.
    bool listsTargetsElsewhere() const { return !_elsewhere.empty(); }
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeActionsByFlags(unsigned int flags, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ssize_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        bool removed = false;
        uint64_t born = 0;   // the pass it was added in: it first steps in the next one
    };
    struct TargetEntry : platform::Pooled<TargetEntry> {
        Node* target = nullptr;   // retained while the entry lives
        const ActionManager* owner = nullptr;
        bool paused = false;
        bool removed = false;
        size_t live = 0;
        // Order of addition; removed ones until compaction. The first one lives in the entry:
        // a node runs one action at a time more often than not.
        platform::InlineVector<Entry, 1> actions;
    };
    TargetEntry* find(const Node* target) const;
    void index(Node* target, TargetEntry* entry);
    void unindex(TargetEntry* entry);
    void removeEntry(TargetEntry* t, Entry& e);
    void dropTargetIfEmpty(TargetEntry* t);
    // Removes one entry of a known target; false when it is not there.
    bool removeFromTarget(Action* action, TargetEntry* t);
    void compact();

    // Removed entries stay, flagged, until a pass ends: a pass never sees a list change under it,
    // and removal costs no search.
    std::vector<std::unique_ptr<TargetEntry>> _targets;   // order of first registration
    // A target's entry hangs on the node itself; only a node already held by another manager's
    // entry is looked up here.
    std::unordered_map<const Node*, TargetEntry*> _elsewhere;
    uint64_t _pass = 1;
    bool _needsCompaction = false;
    bool _inPass = false;
    size_t _removedTargets = 0;   // flagged in _targets, waiting for compaction
    int _removalDepth = 0;
    struct RemovalScope {
        explicit RemovalScope(ActionManager& m);
        ~RemovalScope();
        ActionManager& manager;
    };
};

} // namespace cocos2d
