#pragma once
// The desktop keyboard: SDL scancodes to the engine's key codes (letters whatever the shift
// state, punctuation as its unshifted symbol).
#include "base/EventKeyboard.h"

namespace platform::sdl {

// KEY_NONE for keys the engine has no code for.
cocos2d::EventKeyboard::KeyCode keyFromScancode(int scancode);

} // namespace platform::sdl
