#pragma once
// Runs another event list, of the target when it carries NodeExt: with no "target", one more
// list of the context itself.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventRunEvent : public EventBase {
public:
    static IntrusivePtr<EventRunEvent> create() { return makeIntrusive<EventRunEvent>(); }
    EventRunEvent() = default;

    void execute(NodeExt* context) override;
    // "event"; the rest goes to the base.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

private:
    std::string _eventName;
};

} // namespace cocos2d
