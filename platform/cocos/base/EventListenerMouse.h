/*
 * Declares a mouse listener whose public handlers are filled in after create(); the protected
 * constructor makes outside code go through create(), so that init() has run.
 */
#pragma once
#include <functional>

#include "base/EventListener.h"
#include "base/EventMouse.h"

namespace cocos2d {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerMouse* create();
    EventListenerMouse* clone() override;
    bool checkAvailable() override;

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

} // namespace cocos2d
