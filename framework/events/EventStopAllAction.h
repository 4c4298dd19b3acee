#pragma once
// Stops every action of the target. Its "action" and "state" are kept but not used.
#include "framework/events/EventAction.h"

namespace cocos2d {

class EventStopAllAction : public EventAction {
public:
    static IntrusivePtr<EventStopAllAction> create() { return makeIntrusive<EventStopAllAction>(); }
    EventStopAllAction() = default;

    void execute(NodeExt* context) override;
};

} // namespace cocos2d
