#pragma once
// "herotestsrive" (so spelled in the data): reads the "useHero" switch and keeps its hero name.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventHeroTestDrive : public EventBase {
public:
    static IntrusivePtr<EventHeroTestDrive> create() { return makeIntrusive<EventHeroTestDrive>(); }
    EventHeroTestDrive() = default;
    ~EventHeroTestDrive() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

private:
    std::string _hero;
};

} // namespace cocos2d
