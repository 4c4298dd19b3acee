#pragma once
// "areadamage": the context unit hits everything around it once, as if it had the event's
// radius, sector and unit type; its own values come back afterwards.
#include "framework/events/EventBase.h"

namespace cocos2d {

class EventAreaDamage : public EventBase {
public:
    static IntrusivePtr<EventAreaDamage> create() { return makeIntrusive<EventAreaDamage>(); }
    EventAreaDamage() = default;
    ~EventAreaDamage() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

private:
    float _radius = 0;
    float _sector = 360.0f;
    int _asUnitType = 4;
};

} // namespace cocos2d
