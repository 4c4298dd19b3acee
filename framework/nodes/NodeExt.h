#pragma once
// The second base of every node described in XML: loading from an element or a file, named
// actions and named event lists read from the description, components, free parameters, and
// hooks for properties, child elements and callback descriptions of the node's own class.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "2d/Action.h"
#include "2d/Node.h"
#include "framework/events/EventBase.h"
#include "framework/loader/ParamCollection.h"
#include "framework/nodes/NodeComponent.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class NodeExt {
public:
    NodeExt();

    // The node that carries this; null for an object that is no node.
    virtual Node* asNode();
    // The callback a description such as "runevent:name" stands for; empty when unknown here.
    virtual std::function<void(Ref*)> getCallbackByDescription(const std::string& description);
    virtual ~NodeExt();
    // Node classes route this to their engine init, whichever base it is called through.
    virtual bool init();

    virtual void load(const pugi::xml_node& xml);
    // An empty path does nothing; a missing file applies nothing and still ends in onLoaded.
    virtual void load(const std::string& path);
    virtual void load(const std::string& dir, const std::string& file);
    // By default passes the word on to the NodeExt children.
    virtual void onLoaded();
    // A property the table left unhandled, by name. Overrides answer what they take and
    // otherwise return their base's answer.
    virtual bool setProperty(const std::string& name, const std::string& value);
    // Asked before the table's own cases, by id.
    virtual bool setProperty(int id, const std::string& value);
    // A child element the loader does not know; true when taken.
    virtual bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml);

    // True when the list exists (and has run), also when it is empty.
    // Lists running lists nest at most this deep; a deeper one is not run and logs one line.
    static constexpr int kMaxEventDepth = 32;
    bool runEvent(const std::string& name);
    // The stored action itself; clone it before running it.
    IntrusivePtr<Action> getAction(const std::string& name);
    void loadActions(const pugi::xml_node& xml);
    void loadEvents(const pugi::xml_node& xml);

    ParamCollection& getParamCollection() { return _params; }
    const ParamCollection& getParamCollection() const { return _params; }
    const std::vector<IntrusivePtr<NodeComponent>>& getComponents() const { return _components; }
    // Null when there is no list of that name.
    const EventList* getEventList(const std::string& name) const;

protected:
    std::vector<IntrusivePtr<NodeComponent>> _components;
    std::map<std::string, EventList> _events;
    std::map<std::string, IntrusivePtr<Action>> _actions;
    ParamCollection _params;
};

} // namespace cocos2d
