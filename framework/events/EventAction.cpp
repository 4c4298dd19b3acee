/*
 * Runs or stops one of the context's named actions on the target node; any other state, a missing
 * action or a missing target does nothing.
 */
#include "framework/events/EventAction.h"

#include "2d/Action.h"
#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"

namespace cocos2d {

void EventAction::execute(NodeExt* context) {
    IntrusivePtr<Action> action = context ? context->getAction(_actionName) : IntrusivePtr<Action>();
    Node* target = getTarget(context);
    if (!action || !target) return;
    // The stored action's _ID tags each copy, so a later "stop" can find a copy nobody kept.
    // stopActionByTag ends one copy per call, so two runs need two stops.
    const int tag = static_cast<int>(action->_ID);
    if (_state == "run") {
        // The stored action stays as it is; every run gets a fresh copy.
        Action* copy = action->clone();
        if (!copy) return;
        target->runAction(copy);
        copy->setTag(tag);
    } else if (_state == "stop") {
        target->stopActionByTag(tag);
    }
}

void EventAction::setParam(const std::string& name, const std::string& value) {
    if (name == "action") _actionName = value;
    else if (name == "state") _state = value;
    else EventBase::setParam(name, value);
}

std::string EventAction::getParam(const std::string& name) {
    return name == "action" ? _actionName : std::string();
}

} // namespace cocos2d
