/*
 * Stores where a command acts and runs lists of commands. XML parameters fill a chain of tags or a
 * path, and getTarget walks them from the context anew on each call, so a target that appears
 * later is still found. executeEvents hands the same context to each command in list order.
 */
#include "framework/events/EventBase.h"

#include <cstdlib>

#include "2d/Node.h"
#include "base/Application.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/nodes/NodeExt.h"

namespace cocos2d {

void EventBase::setParam(const std::string& name, const std::string& value) {
    if (name == "targettags") {
        // Appended: a second "targettags" continues the chain.
        std::vector<std::string> pieces;
        split(pieces, value, ',');
        for (const std::string& piece : pieces) _targetTags.push_back(strTo<int>(piece));
    } else if (name == "target") {
        _targetPath = value;
    } else {
        std::string message = "unknown param :" + name;
        MessageBox(message.c_str(), "EventBase");
    }
}

void EventBase::loadXmlEntity(const std::string&, const pugi::xml_node&) {}

Node* EventBase::getTarget(NodeExt* context) {
    Node* node = context ? context->asNode() : nullptr;
    // Tags that lead nowhere give whatever the tag search returns; the path is not tried as a
    // fallback.
    if (!_targetTags.empty()) return node ? getNodeByTags(node, _targetTags) : nullptr;
    if (_targetPath.empty()) return node;
    return node ? getNodeByPath(node, _targetPath) : nullptr;
}

void EventBase::setTargetTags(const std::list<int>& tags) {
    // getTargetTags hands out a reference to this very list, so a caller may pass it straight
    // back.
    if (&tags == &_targetTags) return;
    _targetTags = tags;
}

void executeEvents(const EventList& events, NodeExt* context) {
    // A copy: a command may change or drop the list it belongs to.
    EventList snapshot = events;
    for (const IntrusivePtr<EventBase>& event : snapshot) {
        IntrusivePtr<EventBase> hold = event;
        // An empty handle in the list is skipped.
        if (hold) hold->execute(context);
    }
}

} // namespace cocos2d
