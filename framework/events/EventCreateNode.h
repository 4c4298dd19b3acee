#pragma once
// Adds a node to the target: one node built from a "node" child when the list is loaded, or a
// new node from a "path" file on every run. The node is placed relative to the context and
// ordered by height, so that among nodes made this way a lower one draws in front.
#include <string>

#include "2d/Node.h"
#include "framework/events/EventBase.h"
#include "math/Vec2.h"

namespace cocos2d {

class EventCreateNode : public EventBase {
public:
    static IntrusivePtr<EventCreateNode> create() { return makeIntrusive<EventCreateNode>(); }
    EventCreateNode() = default;

    void execute(NodeExt* context) override;
    // "additionalzorder", "posinfo_offset", "posinfo_method"; the rest goes to the base.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;
    // "node": the node, built now; "path": its "file".
    void loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    Node* getNode() const { return _node; }
    const std::string& getPath() const { return _path; }

private:
    Point _offset;
    bool _keepLoadedPosition = false;
    IntrusivePtr<Node> _node;
    std::string _path;
    int _additionalZOrder = 0;
};

} // namespace cocos2d
