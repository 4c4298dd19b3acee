/*
 * Declares two listeners that differ in how they are identified. Keyboard listeners share one
 * static id, while each custom listener carries its event name as its id. Handlers are plain
 * std::function members or arguments, and checkAvailable() reports whether one is set.
 */
#pragma once
#include <functional>

#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace cocos2d {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerKeyboard* create();
    EventListenerKeyboard* clone() override;
    bool checkAvailable() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    bool init();
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);
    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);
    std::function<void(EventCustom*)> _onCustomEvent;
    // Must outlive init(), which passes its address to the base class.
    ListenerID _eventName;   // its listener id
};

} // namespace cocos2d
