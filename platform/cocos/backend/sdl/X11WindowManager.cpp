// Xlib's names (Window, Display, None, Bool...) stay in this file, away from the game's.
#include "backend/sdl/X11WindowManager.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace platform::sdl::x11 {

// Xlib is SDL's, already loaded (the game does not link it itself); if it cannot be reached, a
// window manager is assumed, as SDL does.
bool windowManagerAnnounced() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return true;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return true;
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
    auto rootWindow = reinterpret_cast<Window (*)(Display*)>(dlsym(xlib, "XDefaultRootWindow"));
    auto getProperty = reinterpret_cast<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                                unsigned long*, unsigned long*, unsigned char**)>(
        dlsym(xlib, "XGetWindowProperty"));
    auto xfree = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XFree"));
    bool announced = true;
    Display* display = nullptr;
    if (openDisplay && closeDisplay && internAtom && rootWindow && getProperty && xfree)
        display = openDisplay(nullptr);
    if (display) {
        // The root's check window is the manager's announcement. A stale one (its manager gone)
        // still counts: SDL's own request and wait then run, as they always did.
        Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        announced = false;
        if (getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                        &data) == Success &&
            data) {
            announced = count > 0;
            xfree(data);
        }
        closeDisplay(display);
    }
    dlclose(xlib);
    return announced;
}

} // namespace platform::sdl::x11
