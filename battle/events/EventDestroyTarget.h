#pragma once
// "destroytarget": kills up to "count" units of the allowed names around the context unit,
// shows an action where each stood and pays gears for each.
#include <set>
#include <string>
#include <vector>

#include "framework/events/EventBase.h"

namespace cocos2d {

class Action;
class Unit;

class EventDestroyTarget : public EventBase {
public:
    static IntrusivePtr<EventDestroyTarget> create() { return makeIntrusive<EventDestroyTarget>(); }
    EventDestroyTarget() = default;
    ~EventDestroyTarget() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

private:
    std::set<std::string> _allowUnits;
    IntrusivePtr<Action> _action;
    int _gears = 0;
    int _count = 0;
    float _radius = 0;
    std::vector<IntrusivePtr<Unit>> _scratch;
};

} // namespace cocos2d
