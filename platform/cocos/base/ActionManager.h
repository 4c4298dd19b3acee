#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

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
        Action* action;
        bool removed = false;
    };
    struct TargetEntry {
        Node* target = nullptr;
        bool paused = false;
        std::vector<std::shared_ptr<Entry>> actions;
    };
    TargetEntry* find(const Node* target) const;
    void removeEntry(TargetEntry* t, size_t index);
    void dropTargetIfEmpty(const Node* target);
    // Removes one entry of a known target; false when it is not there.
    bool removeFromTarget(Action* action, TargetEntry* t);

    std::vector<std::unique_ptr<TargetEntry>> _targets;   // order of first registration
    std::unordered_map<const Node*, TargetEntry*> _index;
    bool _inUpdate = false;
};

} // namespace cocos2d
