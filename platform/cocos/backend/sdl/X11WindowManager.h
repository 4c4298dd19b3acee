#pragma once
// Whether an X window manager that follows the EWMH conventions (those SDL's full-screen request
// relies on) says it is running on SDL's display. SDL makes a window full screen by asking the
// window manager and then waits up to 100 ms to see the window change; on a bare X server (a
// kiosk, Xvfb) nobody answers and the whole wait comes before the first frame. True when SDL's
// video driver is not X11 or the answer cannot be had: the window is then made as SDL makes it.
namespace platform::sdl::x11 {

bool windowManagerAnnounced();

} // namespace platform::sdl::x11
