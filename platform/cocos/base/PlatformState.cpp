/*
 * Holds the platform layer's shared switches as plain globals behind getters and setters, with no
 * lock. The setters only store: marking the window unavailable, for one, leaves the backend as it
 * was. The backend is settled at the first question or by forceBackend, whichever comes first, and
 * the environment is not asked again after that.
 */
#include "base/PlatformState.h"

#include <cstdlib>
#include <cstring>

namespace platform::state {
namespace {
bool g_backendChosen = false;
Backend g_backend = Backend::Sdl;
cocos2d::Size g_desktop(1920, 1080);
bool g_scissor = false;
cocos2d::Rect g_scissorBox;
bool g_focus = true;
bool g_fixedMetrics = false;
bool g_decodeOnMainThread = false;
bool g_windowUnavailable = false;
} // namespace

Backend backend() {
    if (!g_backendChosen) {
        const char* env = std::getenv("PLATFORM_BACKEND");
        // Any value other than "headless", or none, means Sdl.
        g_backend = (env && std::strcmp(env, "headless") == 0) ? Backend::Headless : Backend::Sdl;
        g_backendChosen = true;
    }
    return g_backend;
}

void forceBackend(Backend b) {
    g_backend = b;
    g_backendChosen = true;
}

bool headless() { return backend() == Backend::Headless; }
bool windowUnavailable() { return g_windowUnavailable; }
void setWindowUnavailable(bool unavailable) { g_windowUnavailable = unavailable; }

cocos2d::Size desktopSize() { return g_desktop; }
void setDesktopSize(const cocos2d::Size& size) { g_desktop = size; }

bool scissorEnabled() { return g_scissor; }
void setScissorEnabled(bool enabled) { g_scissor = enabled; }
cocos2d::Rect scissorBox() { return g_scissorBox; }
void setScissorBox(const cocos2d::Rect& box) { g_scissorBox = box; }

bool hasFocus() { return g_focus; }
void setFocus(bool focus) { g_focus = focus; }

TouchHandler& touchHandler() {
    // Starts as a handler that does nothing, so it can be called before one is installed; callers
    // replace it by assigning through the reference.
    static TouchHandler handler = [](int, int, intptr_t*, float*, float*) {};
    return handler;
}

long maxFrames() {
    const char* env = std::getenv("PLATFORM_MAX_FRAMES");
    // Text that is not a number gives 0, which means unlimited.
    return env ? std::strtol(env, nullptr, 10) : 0;
}

bool fixedMetrics() { return g_fixedMetrics; }
void setFixedMetrics(bool fixed) { g_fixedMetrics = fixed; }
bool decodeOnMainThread() { return g_decodeOnMainThread; }
void setDecodeOnMainThread(bool onMain) { g_decodeOnMainThread = onMain; }

// The chosen backend and the installed touch handler stay as they are.
void reset() {
    g_desktop = cocos2d::Size(1920, 1080);
    g_scissor = false;
    g_scissorBox = cocos2d::Rect();
    g_focus = true;
    g_fixedMetrics = false;
    g_decodeOnMainThread = false;
    g_windowUnavailable = false;
}

} // namespace platform::state
