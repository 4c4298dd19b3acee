#pragma once
// A command written in XML inside a node's named event list, run with the node that owns the
// list as its context. It acts on a target: the context node, or a node reached from it by a
// path or by a chain of tags.
#include <list>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Node;
class NodeExt;

class EventBase : public Ref {
public:
    ~EventBase() override = default;

    virtual void execute(NodeExt* context) = 0;
    // "target" and "targettags"; any other name is an authoring error and says so.
    virtual void setParam(const std::string& name, const std::string& value);
    virtual std::string getParam(const std::string& name) = 0;
    virtual void loadXmlEntity(const std::string& tag, const pugi::xml_node& xml);

    // Tags win over the path; without either, the context's own node.
    virtual Node* getTarget(NodeExt* context);
    virtual const std::list<int>& getTargetTags() const { return _targetTags; }
    virtual void setTargetTags(const std::list<int>& tags);
    virtual const std::string& getTargetPath() const { return _targetPath; }
    virtual void setTargetPath(const std::string& path) { _targetPath = path; }

protected:
    EventBase() = default;

private:
    std::list<int> _targetTags;
    std::string _targetPath;
};

using EventList = std::vector<IntrusivePtr<EventBase>>;

// Runs the commands in order; each is held while it runs, so a command may drop its own list.
void executeEvents(const EventList& events, NodeExt* context);

} // namespace cocos2d
