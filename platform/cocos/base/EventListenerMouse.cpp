/*
 * Routes a mouse event to one of four optional handlers according to its type. The lambda set up
 * in init() reads the handlers at dispatch time, so they may be assigned or replaced after
 * create(); an unset one is skipped.
 */
#include "base/EventListenerMouse.h"

namespace cocos2d {

const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->init();
    l->autorelease();
    return l;
}

bool EventListenerMouse::init() {
    return EventListener::init(Type::MOUSE, &LISTENER_ID, [this](Event* event) {
        auto* e = static_cast<EventMouse*>(event);
        switch (e->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            if (onMouseDown) onMouseDown(e);
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            if (onMouseUp) onMouseUp(e);
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            if (onMouseMove) onMouseMove(e);
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            if (onMouseScroll) onMouseScroll(e);
            break;
        default:
            break;
        }
    });
}

EventListenerMouse* EventListenerMouse::clone() {
    auto* l = create();
    l->onMouseDown = onMouseDown;
    l->onMouseUp = onMouseUp;
    l->onMouseMove = onMouseMove;
    l->onMouseScroll = onMouseScroll;
    return l;
}

// Holds even with no handler set, unlike the keyboard listener: such a mouse listener is accepted
// and ignores what it receives.
bool EventListenerMouse::checkAvailable() { return true; }

} // namespace cocos2d
