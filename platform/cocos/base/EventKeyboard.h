/*
 * Carries a key code and a pressed flag, both set at construction, with no setters afterwards.
 */
#pragma once
#include "base/Event.h"
#include "base/EventKeyboardCodes.h"

namespace cocos2d {

class EventKeyboard : public Event {
public:
    using KeyCode = EventKeyboardKeyCode;
    // The KEYBOARD tag passed to the base marks the kind for code holding a plain Event pointer.
    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}
    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace cocos2d
