#pragma once
// Sets a node property on the target: by the table's id first, then by name, so a property
// that only the target's class knows can be set too.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventSetProperty : public EventBase {
public:
    static IntrusivePtr<EventSetProperty> create() { return makeIntrusive<EventSetProperty>(); }
    EventSetProperty() = default;

    void execute(NodeExt* context) override;
    // "property" and "value"; the rest, macro-expanded once more, goes to the base.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

    int getPropertyId() const { return _propertyId; }

private:
    int _propertyId = 0;
    std::string _propertyName;
    std::string _value;
};

} // namespace cocos2d
