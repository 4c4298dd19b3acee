#pragma once
// "createunit": makes units around the context unit: creeps on its route that take over its
// cost, health rate and lane, landing units on a ring of "radius" around it.
#include <string>
#include <vector>

#include "framework/events/EventBase.h"

namespace cocos2d {

class Unit;

class EventCreateUnit : public EventBase {
public:
    static IntrusivePtr<EventCreateUnit> create() { return makeIntrusive<EventCreateUnit>(); }
    EventCreateUnit() = default;
    ~EventCreateUnit() override = default;

    void execute(NodeExt* context) override;
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string&) override { return std::string(); }

    // The units made for the context unit, in name order.
    std::vector<IntrusivePtr<Unit>> createUnits(NodeExt* context);

    const std::vector<std::string>& getUnits() const { return _units; }
    float getLifetime() const { return _lifetime; }
    int getUnitType() const { return _unitType; }

private:
    std::vector<std::string> _units;
    float _radius = 0;
    float _lifetime = 30.0f;
    int _unitType = 1;
    bool _copyEffects = false;
};

} // namespace cocos2d
