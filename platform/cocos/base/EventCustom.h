#pragma once
#include <string>

#include "base/Event.h"

// Sent when the GL context comes back with its objects lost. Our backends never lose it; tests
// may send it to see shaders and textures rebuilt.
#define EVENT_RENDERER_RECREATED "event_renderer_recreated"

namespace cocos2d {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace cocos2d
