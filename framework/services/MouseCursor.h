#pragma once
// The game's own mouse cursor: a sprite that follows the pointer in whatever scene runs, with
// the system pointer hidden (and confined to the window in full screen). While the pointer is
// outside the window the game keeps hearing it at the window's border.
#include "2d/Sprite.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

// Set by the window creation; the cursor set-up reads it.
extern bool fullscreenMode;

class MouseCursor : public Singlton<MouseCursor> {
public:
    // Its sprite, listener and schedule belong to one run of the engine.
    static constexpr bool kRebuiltBetweenTests = true;

    MouseCursor() = default;
    virtual ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // Once, after the first scene runs; later calls do nothing.
    void setup();
    Sprite* getSprite() const { return _sprite; }

    void onMouseMove(EventMouse* event);
    // Every frame: a pointer outside the window is reported at the window's border.
    void checkMouseLeave();

private:
    // At the pointer's place on the screen, whatever the scene it stands in has been moved by.
    void place();

    IntrusivePtr<Sprite> _sprite;
    Vec2 _pointer;
    IntrusivePtr<EventListenerMouse> _listener;
};

// The start-up's call.
void setupMouseCursor();

} // namespace cocos2d
