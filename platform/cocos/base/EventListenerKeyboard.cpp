/*
 * Builds the keyboard listener and the custom-event listener, each wrapping user callbacks in one
 * lambda that the base class stores. create() runs init() and autorelease(), so a caller must
 * retain the result to keep it.
 */
#include "base/EventListenerKeyboard.h"

namespace cocos2d {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->init();
    l->autorelease();
    return l;
}

bool EventListenerKeyboard::init() {
    // The lambda looks the handlers up when an event arrives, so they can be assigned after
    // create(). The cast relies on Type::KEYBOARD bringing EventKeyboard objects.
    return EventListener::init(Type::KEYBOARD, &LISTENER_ID, [this](Event* event) {
        auto* e = static_cast<EventKeyboard*>(event);
        if (e->isPressed()) {
            if (onKeyPressed) onKeyPressed(e->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(e->getKeyCode(), event);
        }
    });
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* l = new EventListenerCustom();
    l->init(eventName, callback);
    l->autorelease();
    return l;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    _eventName = listenerId;
    // The base gets the address of this object's own _eventName, so the name must be set first and
    // stays valid while the listener lives.
    return EventListener::init(Type::CUSTOM, &_eventName, [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    }, /*shared=*/false);
}

bool EventListenerCustom::checkAvailable() { return static_cast<bool>(_onCustomEvent); }

EventListenerCustom* EventListenerCustom::clone() { return create(_eventName, _onCustomEvent); }

} // namespace cocos2d
