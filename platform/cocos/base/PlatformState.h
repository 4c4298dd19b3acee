#pragma once
// Process-wide switches and state of the platform layer that several modules share: the
// backend, the desktop, the scissor mirror, and the hook through which a view hands raw touches
// to the input module.
#include <cstdint>
#include <functional>
#include <string>

#include "math/Geometry.h"

namespace platform {

enum class Backend { Headless, Sdl };

namespace state {

// Chosen once from PLATFORM_BACKEND ("headless" or "sdl", default sdl); tests force headless.
Backend backend();
void forceBackend(Backend backend);
bool headless();
// A window was asked for and none could be opened: the view fell back to headless.
bool windowUnavailable();
void setWindowUnavailable(bool unavailable);

cocos2d::Size desktopSize();
void setDesktopSize(const cocos2d::Size& size);

bool scissorEnabled();
void setScissorEnabled(bool enabled);
cocos2d::Rect scissorBox();
void setScissorBox(const cocos2d::Rect& box);

bool hasFocus();
void setFocus(bool focus);

// phase: 0 began, 1 moved, 2 ended, 3 cancelled; frame pixels, top-left origin.
using TouchHandler = std::function<void(int phase, int num, intptr_t ids[], float xs[], float ys[])>;
TouchHandler& touchHandler();

// Frames a headless program runs before it stops (PLATFORM_MAX_FRAMES; 0 = unlimited).
long maxFrames();

// Labels measure every code point 0.5 x size wide and lines 1.0 x size high (tests).
bool fixedMetrics();
void setFixedMetrics(bool fixed);

// Textures asked for asynchronously decode on the main thread at the next pass instead of on the
// decoder thread, so completion frames are repeatable (tests).
bool decodeOnMainThread();
void setDecodeOnMainThread(bool onMain);

// Back to the start-up state (tests).
void reset();

} // namespace state
} // namespace platform
