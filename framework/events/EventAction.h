#pragma once
// Runs or stops a named action of the context on the target. The run starts a clone tagged with
// the stored action's object id, so a stop of the same name finds it again.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventAction : public EventBase {
public:
    static IntrusivePtr<EventAction> create() { return makeIntrusive<EventAction>(); }
    EventAction() = default;

    void execute(NodeExt* context) override;
    // "action" and "state"; the rest goes to the base.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

    const std::string& getActionName() const { return _actionName; }
    const std::string& getState() const { return _state; }

private:
    std::string _actionName;
    std::string _state;
};

} // namespace cocos2d
