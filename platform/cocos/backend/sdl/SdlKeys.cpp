/*
 * Maps an SDL scancode to the engine's key code, trying the runs of consecutive keys first and a
 * switch for the rest. It keeps no state, so a scancode gives the same answer on every call. Some
 * physical keys share one engine code, so the mapping cannot be turned back into a scancode.
 */
#include "backend/sdl/SdlKeys.h"

#include <SDL.h>

namespace platform::sdl {

using K = cocos2d::EventKeyboard::KeyCode;

// A scancode names a key's position, so neither modifiers nor the active keyboard layout change
// the result. The range branches work by offset and need both enumerations to run in the same
// unbroken order: C lies two past A and gives KEY_A + 2. A value inserted inside such a run of
// engine codes would shift every key after it.
K keyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<K>(static_cast<int>(K::KEY_A) + (scancode - SDL_SCANCODE_A));
    // The run starts at 1 because SDL places 0 after 9; the switch takes 0 on its own.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<K>(static_cast<int>(K::KEY_1) + (scancode - SDL_SCANCODE_1));
    // Keypad digits give the top row's codes whatever the Num Lock state: keypad 7 becomes KEY_1 +
    // 6.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<K>(static_cast<int>(K::KEY_1) + (scancode - SDL_SCANCODE_KP_1));
    // F13 and above are outside this run and end as KEY_NONE.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<K>(static_cast<int>(K::KEY_F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
    case SDL_SCANCODE_0:
    case SDL_SCANCODE_KP_0: return K::KEY_0;
    case SDL_SCANCODE_RETURN: return K::KEY_ENTER;
    // Kept apart from Return, so code that accepts either key must test for both codes.
    case SDL_SCANCODE_KP_ENTER: return K::KEY_KP_ENTER;
    case SDL_SCANCODE_ESCAPE: return K::KEY_ESCAPE;
    case SDL_SCANCODE_TAB: return K::KEY_TAB;
    case SDL_SCANCODE_BACKSPACE: return K::KEY_BACKSPACE;
    case SDL_SCANCODE_SPACE: return K::KEY_SPACE;
    case SDL_SCANCODE_LEFT: return K::KEY_LEFT_ARROW;
    case SDL_SCANCODE_RIGHT: return K::KEY_RIGHT_ARROW;
    case SDL_SCANCODE_UP: return K::KEY_UP_ARROW;
    case SDL_SCANCODE_DOWN: return K::KEY_DOWN_ARROW;
    case SDL_SCANCODE_INSERT: return K::KEY_INSERT;
    case SDL_SCANCODE_DELETE: return K::KEY_DELETE;
    case SDL_SCANCODE_HOME: return K::KEY_HOME;
    case SDL_SCANCODE_END: return K::KEY_END;
    case SDL_SCANCODE_PAGEUP: return K::KEY_PG_UP;
    case SDL_SCANCODE_PAGEDOWN: return K::KEY_PG_DOWN;
    case SDL_SCANCODE_CAPSLOCK: return K::KEY_CAPS_LOCK;
    case SDL_SCANCODE_NUMLOCKCLEAR: return K::KEY_NUM_LOCK;
    case SDL_SCANCODE_SCROLLLOCK: return K::KEY_SCROLL_LOCK;
    case SDL_SCANCODE_PRINTSCREEN: return K::KEY_PRINT;
    case SDL_SCANCODE_PAUSE: return K::KEY_PAUSE;
    case SDL_SCANCODE_LSHIFT: return K::KEY_LEFT_SHIFT;
    case SDL_SCANCODE_RSHIFT: return K::KEY_RIGHT_SHIFT;
    case SDL_SCANCODE_LCTRL: return K::KEY_LEFT_CTRL;
    case SDL_SCANCODE_RCTRL: return K::KEY_RIGHT_CTRL;
    case SDL_SCANCODE_LALT: return K::KEY_LEFT_ALT;
    case SDL_SCANCODE_RALT: return K::KEY_RIGHT_ALT;
    // Left and right collapse into one code here, unlike Shift, Ctrl and Alt.
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI: return K::KEY_HYPER;
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU: return K::KEY_MENU;
    case SDL_SCANCODE_KP_PLUS: return K::KEY_KP_PLUS;
    case SDL_SCANCODE_KP_MINUS: return K::KEY_KP_MINUS;
    case SDL_SCANCODE_KP_MULTIPLY: return K::KEY_KP_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return K::KEY_KP_DIVIDE;
    case SDL_SCANCODE_KP_PERIOD: return K::KEY_KP_DELETE;
    case SDL_SCANCODE_MINUS: return K::KEY_MINUS;
    case SDL_SCANCODE_EQUALS: return K::KEY_EQUAL;
    case SDL_SCANCODE_LEFTBRACKET: return K::KEY_LEFT_BRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return K::KEY_RIGHT_BRACKET;
    case SDL_SCANCODE_BACKSLASH: return K::KEY_BACK_SLASH;
    case SDL_SCANCODE_SEMICOLON: return K::KEY_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return K::KEY_APOSTROPHE;
    case SDL_SCANCODE_GRAVE: return K::KEY_GRAVE;
    case SDL_SCANCODE_COMMA: return K::KEY_COMMA;
    case SDL_SCANCODE_PERIOD: return K::KEY_PERIOD;
    case SDL_SCANCODE_SLASH: return K::KEY_SLASH;
    default: return K::KEY_NONE;
    }
}

} // namespace platform::sdl
