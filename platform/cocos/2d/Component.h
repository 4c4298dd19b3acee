/*
 * Base for named behaviour attached to a node. The hooks do nothing here, so a subclass overrides
 * just those it needs.
 */
#pragma once
#include <string>

#include "base/Ref.h"

namespace cocos2d {

class Node;

class Component : public Ref {
public:
    static Component* create();
    virtual bool init() { return true; }

    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    // Stores the bare pointer without retaining the node, so the component does not keep its owner
    // alive.
    virtual void setOwner(Node* owner) { _owner = owner; }
    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    virtual void onAdd() {}
    virtual void onRemove() {}
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void update(float) {}

protected:
    Component() = default;
    std::string _name;
    Node* _owner = nullptr;
    bool _enabled = true;
};

} // namespace cocos2d
