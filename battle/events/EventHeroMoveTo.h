#pragma once
// "heromove": walks the named hero of the battle on screen to a point.
#include <string>

#include "framework/events/EventBase.h"
#include "math/Vec2.h"

namespace cocos2d {

class EventHeroMoveTo : public EventBase {
public:
    static IntrusivePtr<EventHeroMoveTo> create() { return makeIntrusive<EventHeroMoveTo>(); }
    EventHeroMoveTo() = default;
    ~EventHeroMoveTo() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

private:
    std::string _hero;
    Vec2 _to;
};

} // namespace cocos2d
