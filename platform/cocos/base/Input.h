#pragma once
// The one way input enters the program. The SDL backend calls the window-level functions; tests
// call them too, or the conveniences in design points. Dispatch is synchronous, on the main
// thread, between frames.
#include "base/EventKeyboard.h"
#include "math/Vec2.h"

namespace platform::input {

using KeyCode = cocos2d::EventKeyboard::KeyCode;
using cocos2d::Vec2;

// --- window level: frame pixels, top-left origin ---
// The left button acts as touch 0 when pressed inside the letterbox viewport: touch first, then
// the mouse event. Other buttons and the wheel only make mouse events.
void mouseMove(float px, float py);
void mouseButton(int button, bool down);
void mouseWheel(float notchesAwayFromUser);
// A press of a key already down is the OS repeating it: dropped.
void key(KeyCode code, bool down);
// Background and foreground handlers of the Application, strictly alternating: the program is in
// the background while it lacks focus or is minimised.
void focus(bool gained);
void minimized(bool isMinimized);
void closeRequested();

// --- test conveniences: design points, bottom-left origin ---
void touchBegan(int id, Vec2 point);
void touchMoved(int id, Vec2 point);
void touchEnded(int id, Vec2 point);
void touchCancelled(int id, Vec2 point);
void tap(Vec2 point);
// Began at `from`, `steps` moves in equal parts (the last one at `to`), ended at `to`.
void drag(Vec2 from, Vec2 to, int steps);
void pointerMove(Vec2 point);
void pointerButton(Vec2 point, int button, bool down);
void wheel(Vec2 point, float scrollY);
void keyPress(KeyCode code);
void keyRelease(KeyCode code);
void keyTap(KeyCode code);

bool isKeyDown(KeyCode code);
// True while the program is in the background (focus lost or minimised).
bool inBackground();
// Forgets touches, buttons, keys and focus state (the harness calls it between tests).
void reset();
// GetAsyncKeyState reads this module again (after something else put its own query in).
void installKeyStateQuery();

} // namespace platform::input
