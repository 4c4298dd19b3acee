/*
 * Stops whatever actions run on the target, whether started by name or not.
 */
#include "framework/events/EventStopAllAction.h"

#include "2d/Node.h"

namespace cocos2d {

void EventStopAllAction::execute(NodeExt* context) {
    if (Node* target = getTarget(context)) target->stopAllActions();
}

} // namespace cocos2d
