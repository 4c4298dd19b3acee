#pragma once
// "createeffect": shows the shot effects of a description on the context unit.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventCreateEffect : public EventBase {
public:
    static IntrusivePtr<EventCreateEffect> create() { return makeIntrusive<EventCreateEffect>(); }
    EventCreateEffect() = default;
    ~EventCreateEffect() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

private:
    std::string _description;
};

} // namespace cocos2d
