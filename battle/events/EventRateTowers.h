#pragma once
// "ratetowers": changes the time between shots of the other towers around the context unit
// ("property" "rate"), and shows an action on each.
#include <string>
#include <vector>

#include "framework/events/EventBase.h"

namespace cocos2d {

class Action;
class Unit;

class EventRateTowers : public EventBase {
public:
    static IntrusivePtr<EventRateTowers> create() { return makeIntrusive<EventRateTowers>(); }
    EventRateTowers() = default;
    ~EventRateTowers() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

private:
    float _rate = 1.0f;
    float _radius = 0;
    bool _inverted = false;
    std::string _property;
    IntrusivePtr<Action> _action;
    std::vector<IntrusivePtr<Unit>> _scratch;
};

} // namespace cocos2d
