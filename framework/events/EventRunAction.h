#pragma once
// Runs a named action of the context on the target (an "action" command already in the run state).
#include "framework/events/EventAction.h"

namespace cocos2d {

class EventRunAction : public EventAction {
public:
    static IntrusivePtr<EventRunAction> create() { return makeIntrusive<EventRunAction>(); }
    // A "state" attribute may still change it.
    EventRunAction() { setParam("state", "run"); }
};

} // namespace cocos2d
