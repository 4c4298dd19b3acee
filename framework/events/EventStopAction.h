#pragma once
// Stops the copy of a named action that a run of the same name started on the target.
#include "framework/events/EventAction.h"

namespace cocos2d {

class EventStopAction : public EventAction {
public:
    static IntrusivePtr<EventStopAction> create() { return makeIntrusive<EventStopAction>(); }
    // A "state" attribute may still change it.
    EventStopAction() { setParam("state", "stop"); }
};

} // namespace cocos2d
