/*
 * Passes a run on to a named event list of the target.
 */
#include "framework/events/EventRunEvent.h"

#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"

namespace cocos2d {

void EventRunEvent::execute(NodeExt* context) {
    // A null target stays null through the cast, so it is skipped like a plain node.
    if (auto* target = dynamic_cast<NodeExt*>(getTarget(context))) target->runEvent(_eventName);
}

void EventRunEvent::setParam(const std::string& name, const std::string& value) {
    if (name == "event") _eventName = value;
    else EventBase::setParam(name, value);
}

std::string EventRunEvent::getParam(const std::string&) { return std::string(); }

} // namespace cocos2d
