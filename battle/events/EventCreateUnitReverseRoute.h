#pragma once
// "createunit_reverseroute": the units of "createunit", each sent backwards along the main lane
// of the nearest route.
#include "battle/events/EventCreateUnit.h"

namespace cocos2d {

class EventCreateUnitReverseRoute : public EventCreateUnit {
public:
    static IntrusivePtr<EventCreateUnitReverseRoute> create() { return makeIntrusive<EventCreateUnitReverseRoute>(); }
    EventCreateUnitReverseRoute() = default;
    ~EventCreateUnitReverseRoute() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;

private:
    bool _runFullRoute = false;
};

} // namespace cocos2d
