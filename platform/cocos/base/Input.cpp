/*
 * Turns raw pointer, touch, key and window changes into engine events and dispatches them before
 * returning. One State object remembers what is held down, where the pointer is and which touches
 * are live; handlers update it before they dispatch, so a callback that asks sees the new state.
 * Window-level calls work in frame pixels, while the conveniences convert design points and then
 * take the same path. Touches are reported in UI points with y downwards, mouse events in design
 * points with y upwards. Two hooks installed at start-up let the view deliver touches here and let
 * GetAsyncKeyState read the same state.
 */
#include "base/Input.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/Application.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/GLView.h"
#include "base/Macros.h"
#include "base/PlatformState.h"
#include "base/Touch.h"
#include "windows.h"

namespace platform::input {
namespace {

using cocos2d::Director;
using cocos2d::EventMouse;
using cocos2d::EventTouch;
using cocos2d::GLView;
using cocos2d::Touch;

// OS touch ids of the pointer and of the conveniences that need one of their own.
constexpr intptr_t kMouseId = INTPTR_MIN;
// Shared by tap and drag, so neither can begin inside a callback of the other while that touch is
// live.
constexpr intptr_t kTapId = INTPTR_MIN + 1;
// Size of the held-button table; mouseButton rejects any index outside it.
constexpr int kButtons = 8;

// Everything this module remembers between calls. The touch map owns one reference to each Touch,
// which must be released before its entry goes.
struct State {
    float px = 0, py = 0;             // last pointer position, frame pixels
    Vec2 cursor;                      // last cursor in design points, bottom-left
    bool buttons[kButtons] = {};
    bool mouseTouch = false;          // the left button started a touch
    std::map<intptr_t, Touch*> touches;   // OS id -> live touch (retained)
    std::set<int> keysDown;
    bool focused = true;
    bool minimized = false;
    bool background = false;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& st() {
    static State s;
    return s;
}

GLView* view() { return Director::getInstance()->getOpenGLView(); }

void dispatch(cocos2d::Event* event) { Director::getInstance()->getEventDispatcher()->dispatchEvent(event); }

// Gives the smallest touch number not in use, or -1 when all are taken. With 0 and 2 live the next
// touch gets 1, whatever its OS id is.
int lowestFreeSlot() {
    for (int slot = 0; slot < EventTouch::MAX_TOUCHES; ++slot) {
        bool used = false;
        for (auto& entry : st().touches) used = used || entry.second->getID() == slot;
        if (!used) return slot;
    }
    return -1;
}

// Points are UI points (design points, top-left origin).
void dispatchTouches(EventTouch::EventCode code, const std::vector<std::pair<intptr_t, Vec2>>& points) {
    // Began creates touches, the other codes look up live ones, and whatever remains in the list
    // goes out as a single event.
    auto& touches = st().touches;
    std::vector<Touch*> list;
    for (auto& [id, ui] : points) {
        auto it = touches.find(id);
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != touches.end()) {
                cocos2d::log("input: touch %ld began twice", static_cast<long>(id));
                continue;
            }
            int slot = lowestFreeSlot();
            if (slot < 0) continue;   // every slot taken: the touch is dropped
            auto* touch = new Touch();
            touch->setTouchInfo(slot, ui.x, ui.y);
            // The map takes over the reference that came with new; the end or cancel branch below,
            // or reset, gives it back.
            touches[id] = touch;
            list.push_back(touch);
        } else {
            if (it == touches.end()) continue;   // never began (or began outside the window)
            it->second->setTouchInfo(it->second->getID(), ui.x, ui.y);
            list.push_back(it->second);
        }
    }
    // All points may have been skipped as duplicates, unknown ids or for want of a slot; then no
    // event is sent.
    if (list.empty()) return;
    // A second reference keeps each touch alive through the dispatch, since the map may drop its
    // own just below or in a callback.
    for (Touch* t : list) t->retain();
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // The slot frees at once, so a touch begun from inside the callbacks gets it.
        for (auto& p : points) {
            // Looked up afresh, so an id that appears twice in the points releases the map's
            // reference only once.
            auto it = touches.find(p.first);
            if (it == touches.end()) continue;
            it->second->release();
            touches.erase(it);
        }
    }
    auto* event = new EventTouch();
    event->setEventCode(code);
    event->setTouches(list);
    dispatch(event);
    event->release();
    for (Touch* t : list) t->release();
}

void dispatchTouch(EventTouch::EventCode code, intptr_t id, Vec2 ui) { dispatchTouches(code, {{id, ui}}); }

Vec2 frameToUI(float px, float py) {
    GLView* v = view();
    return v ? v->frameToUI(px, py) : Vec2(px, py);
}

// Design points, bottom-left origin.
Vec2 frameToCursor(float px, float py) {
    // Measures y up from the viewport's bottom edge. With the viewport at (100, 0), 1080x720 and
    // scale 1.125, frame pixel (640, 180) becomes (480, 480).
    GLView* v = view();
    if (!v) return Vec2(px, py);
    const cocos2d::Rect& vp = v->getViewPortRect();
    return Vec2((px - vp.origin.x) / v->getScaleX(), (vp.origin.y + vp.size.height - py) / v->getScaleY());
}

// Inverse of frameToCursor: with the same viewport, design point (480, 480) goes back to frame
// pixel (640, 180).
Vec2 designToFrame(Vec2 p) {
    GLView* v = view();
    if (!v) return p;
    const cocos2d::Rect& vp = v->getViewPortRect();
    return Vec2(vp.origin.x + p.x * v->getScaleX(), vp.origin.y + vp.size.height - p.y * v->getScaleY());
}

bool insideViewport(float px, float py) {
    GLView* v = view();
    if (!v) return true;
    const cocos2d::Rect& vp = v->getViewPortRect();
    // The right and bottom edges are excluded, so a 1080-pixel viewport starting at 100 accepts x
    // from 100 up to but not including 1180.
    return px >= vp.getMinX() && px < vp.getMaxX() && py >= vp.getMinY() && py < vp.getMaxY();
}

// With several buttons held the lowest index wins; -1 means none.
int heldButton() {
    for (int b = 0; b < kButtons; ++b)
        if (st().buttons[b]) return b;
    return -1;
}

void dispatchMouse(EventMouse::MouseEventType type, int button, float scrollY = 0) {
    State& s = st();
    Vec2 cursor = frameToCursor(s.px, s.py);
    auto* event = new EventMouse(type);
    // The event is given two positions in turn, so the order matters: the older one must go in
    // first.
    event->setCursorPosition(s.cursor.x, s.cursor.y);   // previous point, for getDelta
    event->setCursorPosition(cursor.x, cursor.y);
    event->setMouseButton(button);
    if (type == EventMouse::MouseEventType::MOUSE_SCROLL) event->setScrollData(0, scrollY);
    // Stored before the dispatch, so a mouse event raised from a callback measures its delta from
    // this point.
    s.cursor = cursor;
    dispatch(event);
    event->release();
}

// Every pointer position goes through here. Headless, ClipCursor's rectangle holds the injected
// pointer in (a real window gets that from the OS); the Win32 stand-in then reports it.
void setPointerPosition(float px, float py) {
    if (platform::state::headless()) platform::windows::clampToClip(px, py);
    // The state keeps the fractional position, while the Win32 side gets whole pixels: 10.5 is
    // reported as 11.
    st().px = px;
    st().py = py;
    platform::windows::setPointer(static_cast<LONG>(std::lround(px)), static_cast<LONG>(std::lround(py)));
}

// Moves the pointer without any event. The cursor in State stays behind, so the next mouse event's
// delta includes this jump.
void placePointer(Vec2 design) {
    Vec2 frame = designToFrame(design);
    setPointerPosition(frame.x, frame.y);
}

// GetAsyncKeyState's virtual keys in our key codes; several codes share a key (either Shift is
// VK_SHIFT, keypad and main-row digits read the same).
bool virtualKeyDown(int vk) {
    using K = KeyCode;
    auto any = [](std::initializer_list<K> codes) {
        for (K code : codes)
            if (isKeyDown(code)) return true;
        return false;
    };
    const State& s = st();
    // The offset arithmetic needs the digit, letter and function-key codes to be consecutive in
    // KeyCode: '7' - '0' is 7, which lands seven after KEY_0.
    if (vk >= '0' && vk <= '9') return isKeyDown(static_cast<K>(static_cast<int>(K::KEY_0) + vk - '0'));
    if (vk >= 0x60 && vk <= 0x69) return isKeyDown(static_cast<K>(static_cast<int>(K::KEY_0) + vk - 0x60));
    // A letter has two key codes, small and capital, and either one counts as the key being down.
    if (vk >= 'A' && vk <= 'Z')
        return isKeyDown(static_cast<K>(static_cast<int>(K::KEY_A) + vk - 'A')) ||
               isKeyDown(static_cast<K>(static_cast<int>(K::KEY_CAPITAL_A) + vk - 'A'));
    if (vk >= VK_F1 && vk <= VK_F12) return isKeyDown(static_cast<K>(static_cast<int>(K::KEY_F1) + vk - VK_F1));
    switch (vk) {
    // Mouse buttons come from the button table, with index 0 for left, 1 for right and 2 for
    // middle.
    case VK_LBUTTON: return s.buttons[0];
    case VK_RBUTTON: return s.buttons[1];
    case VK_MBUTTON: return s.buttons[2];
    case VK_BACK: return isKeyDown(K::KEY_BACKSPACE);
    case VK_TAB: return isKeyDown(K::KEY_TAB);
    case VK_RETURN: return any({K::KEY_ENTER, K::KEY_KP_ENTER, K::KEY_RETURN});
    case VK_SHIFT: return any({K::KEY_LEFT_SHIFT, K::KEY_RIGHT_SHIFT});
    case VK_CONTROL: return any({K::KEY_LEFT_CTRL, K::KEY_RIGHT_CTRL});
    case VK_MENU: return any({K::KEY_LEFT_ALT, K::KEY_RIGHT_ALT});
    case VK_PAUSE: return isKeyDown(K::KEY_PAUSE);
    case 0x14: return isKeyDown(K::KEY_CAPS_LOCK);
    case VK_ESCAPE: return isKeyDown(K::KEY_ESCAPE);
    case VK_SPACE: return isKeyDown(K::KEY_SPACE);
    case VK_PRIOR: return isKeyDown(K::KEY_PG_UP);
    case VK_NEXT: return isKeyDown(K::KEY_PG_DOWN);
    case VK_END: return isKeyDown(K::KEY_END);
    case VK_HOME: return isKeyDown(K::KEY_HOME);
    case VK_LEFT: return isKeyDown(K::KEY_LEFT_ARROW);
    case VK_UP: return isKeyDown(K::KEY_UP_ARROW);
    case VK_RIGHT: return isKeyDown(K::KEY_RIGHT_ARROW);
    case VK_DOWN: return isKeyDown(K::KEY_DOWN_ARROW);
    case 0x2C: return isKeyDown(K::KEY_PRINT);
    case VK_INSERT: return isKeyDown(K::KEY_INSERT);
    case VK_DELETE: return isKeyDown(K::KEY_DELETE);
    case 0x5B: case 0x5C: return isKeyDown(K::KEY_HYPER);   // left and right Windows keys
    case 0x5D: return isKeyDown(K::KEY_MENU);                // the context-menu key
    case 0x6A: return isKeyDown(K::KEY_KP_MULTIPLY);
    case 0x6B: return isKeyDown(K::KEY_KP_PLUS);
    case 0x6D: return isKeyDown(K::KEY_KP_MINUS);
    case 0x6F: return isKeyDown(K::KEY_KP_DIVIDE);
    case 0x90: return isKeyDown(K::KEY_NUM_LOCK);
    case 0x91: return isKeyDown(K::KEY_SCROLL_LOCK);
    // Unlike VK_SHIFT, VK_CONTROL and VK_MENU above, these codes tell the left key from the right.
    case VK_LSHIFT: return isKeyDown(K::KEY_LEFT_SHIFT);
    case VK_RSHIFT: return isKeyDown(K::KEY_RIGHT_SHIFT);
    case VK_LCONTROL: return isKeyDown(K::KEY_LEFT_CTRL);
    case VK_RCONTROL: return isKeyDown(K::KEY_RIGHT_CTRL);
    case 0xA4: return isKeyDown(K::KEY_LEFT_ALT);
    case 0xA5: return isKeyDown(K::KEY_RIGHT_ALT);
    // Punctuation keys, matched as on a US keyboard layout.
    case 0xBA: return isKeyDown(K::KEY_SEMICOLON);
    case 0xBB: return isKeyDown(K::KEY_EQUAL);
    case 0xBC: return isKeyDown(K::KEY_COMMA);
    case 0xBD: return isKeyDown(K::KEY_MINUS);
    case 0xBE: return isKeyDown(K::KEY_PERIOD);
    case 0xBF: return isKeyDown(K::KEY_SLASH);
    case 0xC0: return isKeyDown(K::KEY_GRAVE);
    case 0xDB: return isKeyDown(K::KEY_LEFT_BRACKET);
    case 0xDC: return isKeyDown(K::KEY_BACK_SLASH);
    case 0xDD: return isKeyDown(K::KEY_RIGHT_BRACKET);
    case 0xDE: return isKeyDown(K::KEY_APOSTROPHE);
    default: return false;
    }
}

// Calls the Application only when the combined state flips. Losing focus and then being minimised
// gives one background call, and the foreground call waits until both are undone.
void updateBackground() {
    State& s = st();
    bool background = !s.focused || s.minimized;
    if (background == s.background) return;
    // Recorded before the callback and even when no Application exists, so one created later is
    // not told about a change already past.
    s.background = background;
    cocos2d::Application* app = cocos2d::Application::getInstance();
    if (!app) return;
    if (background) app->applicationDidEnterBackground();
    else app->applicationWillEnterForeground();
}

// The view hands its raw touches (frame pixels, top-left) to us.
void onViewTouches(int phase, int num, intptr_t ids[], float xs[], float ys[]) {
    std::vector<std::pair<intptr_t, Vec2>> points;
    for (int i = 0; i < num; ++i) points.emplace_back(ids[i], frameToUI(xs[i], ys[i]));
    static const EventTouch::EventCode codes[] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                  EventTouch::EventCode::ENDED, EventTouch::EventCode::CANCELLED};
    // A phase outside the table is ignored.
    if (phase >= 0 && phase < 4) dispatchTouches(codes[phase], points);
}

// Its initialiser runs for the side effect of installing both hooks during static initialisation;
// the value itself carries no information.
const bool g_installed = [] {
    platform::state::touchHandler() = onViewTouches;
    platform::windows::setKeyStateQuery(virtualKeyDown);
    return true;
}();

} // namespace

// ---------------------------------------------------------------- window level

void mouseMove(float px, float py) {
    State& s = st();
    setPointerPosition(px, py);
    // Reads the stored position rather than the arguments, because headless clipping may have
    // moved it. A touch once begun keeps following the pointer outside the viewport.
    if (s.mouseTouch) dispatchTouch(EventTouch::EventCode::MOVED, kMouseId, frameToUI(s.px, s.py));
    dispatchMouse(EventMouse::MouseEventType::MOUSE_MOVE, heldButton());
}

void mouseButton(int button, bool down) {
    State& s = st();
    if (button < 0 || button >= kButtons) return;
    // A repeated press or release changes nothing and sends no event.
    if (s.buttons[button] == down) return;
    s.buttons[button] = down;
    if (down) {
        if (button == 0 && insideViewport(s.px, s.py)) {
            // Set even if no slot is free and the touch gets dropped; the later move and end then
            // find no live touch and are ignored.
            s.mouseTouch = true;
            dispatchTouch(EventTouch::EventCode::BEGAN, kMouseId, frameToUI(s.px, s.py));
        }
        dispatchMouse(EventMouse::MouseEventType::MOUSE_DOWN, button);
    } else {
        // Depends on the flag, not on the position, so a release over the letterbox bars still
        // ends the touch.
        if (button == 0 && s.mouseTouch) {
            s.mouseTouch = false;
            dispatchTouch(EventTouch::EventCode::ENDED, kMouseId, frameToUI(s.px, s.py));
        }
        dispatchMouse(EventMouse::MouseEventType::MOUSE_UP, button);
    }
}

void mouseWheel(float notchesAwayFromUser) {
    // The sign flips: one notch away from the user is sent as a scroll of -1. Button -1 stands for
    // none.
    dispatchMouse(EventMouse::MouseEventType::MOUSE_SCROLL, -1, -notchesAwayFromUser);
}

void key(KeyCode code, bool down) {
    auto& keys = st().keysDown;
    int k = static_cast<int>(code);
    if (down) {
        if (!keys.insert(k).second) return;
    } else {
        // A release is dispatched even when the key was not recorded as down.
        keys.erase(k);
    }
    auto* event = new cocos2d::EventKeyboard(code, down);
    dispatch(event);
    event->release();
}

void focus(bool gained) {
    st().focused = gained;
    // Updated first, so the Application's handlers already see the new focus state.
    platform::state::setFocus(gained);
    updateBackground();
}

void minimized(bool isMinimized) {
    st().minimized = isMinimized;
    updateBackground();
}

void closeRequested() {
    // With a view this only raises its close flag, which windowShouldClose reports; without one
    // the Director is ended directly.
    if (GLView* v = view()) v->requestClose();
    else Director::getInstance()->end();
}

// ---------------------------------------------------------------- conveniences

namespace {
Vec2 designToUI(Vec2 p) { return Director::getInstance()->convertToUI(p); }
} // namespace

// The id plays the part of an OS id and is not the number listeners see: touchBegan(7, p) with no
// other touch live gets slot 0.
void touchBegan(int id, Vec2 point) { dispatchTouch(EventTouch::EventCode::BEGAN, id, designToUI(point)); }
void touchMoved(int id, Vec2 point) { dispatchTouch(EventTouch::EventCode::MOVED, id, designToUI(point)); }
void touchEnded(int id, Vec2 point) { dispatchTouch(EventTouch::EventCode::ENDED, id, designToUI(point)); }
void touchCancelled(int id, Vec2 point) { dispatchTouch(EventTouch::EventCode::CANCELLED, id, designToUI(point)); }

// Begins and ends within one call, so no frame runs in between.
void tap(Vec2 point) {
    dispatchTouch(EventTouch::EventCode::BEGAN, kTapId, designToUI(point));
    dispatchTouch(EventTouch::EventCode::ENDED, kTapId, designToUI(point));
}

void drag(Vec2 from, Vec2 to, int steps) {
    dispatchTouch(EventTouch::EventCode::BEGAN, kTapId, designToUI(from));
    for (int i = 1; i <= steps; ++i) {
        // From (0, 0) to (100, 0) in 4 steps the moves land at 25, 50, 75 and 100. With zero or
        // negative steps the loop is skipped, so nothing is divided by zero and the touch goes
        // straight to its end.
        float f = static_cast<float>(i) / static_cast<float>(steps);
        dispatchTouch(EventTouch::EventCode::MOVED, kTapId, designToUI(from + (to - from) * f));
    }
    dispatchTouch(EventTouch::EventCode::ENDED, kTapId, designToUI(to));
}

void pointerMove(Vec2 point) {
    Vec2 frame = designToFrame(point);
    mouseMove(frame.x, frame.y);
}

void pointerButton(Vec2 point, int button, bool down) {
    // Must come first, as mouseButton takes its position from the state.
    placePointer(point);
    mouseButton(button, down);
}

void wheel(Vec2 point, float scrollY) {
    placePointer(point);
    // Cancels the sign change in mouseWheel, so a scrollY of 2 reaches listeners as 2.
    mouseWheel(-scrollY);
}

void keyPress(KeyCode code) { key(code, true); }
void keyRelease(KeyCode code) { key(code, false); }
// If the key is already down, the press is dropped as a repeat and only the release goes out.
void keyTap(KeyCode code) {
    key(code, true);
    key(code, false);
}

bool isKeyDown(KeyCode code) { return st().keysDown.count(static_cast<int>(code)) > 0; }
bool inBackground() { return st().background; }

void installKeyStateQuery() { platform::windows::setKeyStateQuery(virtualKeyDown); }

void reset() {
    State& s = st();
    // The map's references are given back before the assignment discards the pointers. No cancel,
    // release or foreground event is sent.
    for (auto& entry : s.touches) entry.second->release();
    s = State();
}

} // namespace platform::input
