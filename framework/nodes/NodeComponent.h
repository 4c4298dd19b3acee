#pragma once
// A piece of behaviour that a description attaches to a NodeExt node ("components" element),
// made by the Factory from its element name.
#include <pugixml.hpp>

#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class NodeExt;

class NodeComponent : public Ref {
public:
    NodeComponent() = default;
    ~NodeComponent() override = default;
    virtual bool init() { return true; }
    // Called before the owner is set.
    virtual void load(const pugi::xml_node& xml);
    // Called once the component is stored on its owner.
    virtual void onAttached();

    NodeExt* getOwner() const { return _owner; }
    void setOwner(NodeExt* owner) { _owner = owner; }

private:
    // Not owned: the owner holds the component.
    NodeExt* _owner = nullptr;
};

} // namespace cocos2d
