#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>

#include "backend/sdl/SdlGLView.h"

#include "audio/AudioDevice.h"

#include <cstdlib>
#include <cstring>

#include "backend/sdl/FrameCapture.h"
#include "backend/sdl/GLRenderBackend.h"
#include "backend/sdl/SdlKeys.h"
#include "backend/sdl/StartupTrace.h"
#include "backend/sdl/X11WindowManager.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Input.h"
#include "base/Macros.h"
#include "base/PlatformState.h"
#include "windows.h"

namespace platform::sdl {

SdlGLView* SdlGLView::create(const std::string& viewName, const cocos2d::Rect& rect, float frameZoomFactor,
                             bool resizable, bool fullScreen) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Nothing to connect to: SDL's probing would only print its own complaints.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        cocos2d::log("GLView: no display (DISPLAY and WAYLAND_DISPLAY are unset)");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        cocos2d::log("GLView: no display can be opened (%s)", SDL_GetError());
        return nullptr;
    }
    platform::startup::mark("video ready");
    // Without a display SDL settles for its offscreen or dummy driver: nobody would see that
    // window, so the run goes headless unless those drivers were asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        cocos2d::log("GLView: no display can be opened (only SDL's %s driver)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The sound device is looked for meanwhile (after video: SDL sets up its events once).
    platform::audio::device::startOpening();
    auto* view = new SdlGLView();
    int w = static_cast<int>(rect.size.width * frameZoomFactor);
    int h = static_cast<int>(rect.size.height * frameZoomFactor);
    if (!view->open(viewName, w > 0 ? w : 960, h > 0 ? h : 640, resizable, fullScreen)) {
        delete view;
        platform::audio::device::awaitProbe();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool SdlGLView::open(const std::string& viewName, int width, int height, bool resizable, bool fullScreen) {
    cocos2d::GLContextAttrs attrs = getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (fullScreen) {
        // Without a window manager nobody grows the window to the screen, while SDL already
        // reports the screen's size: the GL surface would stay at the size asked for here and
        // everything drawn beyond it would be lost. So the window starts at the screen's size.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            width = mode.w;
            height = mode.h;
        }
        // And there a window of the screen's size in its corner (where a centred one of that size
        // lands) is all a full-screen window is: made so, it skips SDL's wait for an answer from
        // a window manager that is not there.
        _fillsScreenUnmanaged = !x11::windowManagerAnnounced();
        if (!_fillsScreenUnmanaged) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    _window = SDL_CreateWindow(viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        cocos2d::log("GLView: no window can be opened (%s)", SDL_GetError());
        return false;
    }
    platform::startup::mark("window created");
    if (!makeRenderer()) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    if (fullScreen) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            platform::state::setDesktopSize(cocos2d::Size(static_cast<float>(mode.w), static_cast<float>(mode.h)));
    }
    GLView::setViewName(viewName);
    GLView::setFullScreen(fullScreen);
    int dw = width, dh = height;
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    GLView::setFrameSize(static_cast<float>(dw), static_cast<float>(dh));
    syncViewport();
    syncWindowOrigin();
    if (const char* shot = std::getenv("PLATFORM_SCREENSHOT"); shot && *shot) {
        _screenshotPath = shot;
        const char* frame = std::getenv("PLATFORM_SCREENSHOT_FRAME");
        _screenshotFrame = frame ? std::strtol(frame, nullptr, 10) : 60;
        if (_screenshotFrame <= 0) _screenshotFrame = 1;
    }
    return true;
}

bool SdlGLView::makeRenderer() {
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        cocos2d::log("GLView: no OpenGL context (%s)", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    // The run loop paces frames itself.
    SDL_GL_SetSwapInterval(0);
    platform::startup::mark("GL context current");
    _backend = std::make_unique<GLRenderBackend>();
    if (!_backend->init()) {
        cocos2d::log("GLView: the GL programs do not build");
        _backend.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        _context = nullptr;
        return false;
    }
    platform::render::setBackend(_backend.get());
    platform::startup::mark("GL programs built");
    return true;
}

void SdlGLView::dropRenderer() {
    // Another view's context may be the one drawing now: it is current again afterwards.
    SDL_Window* otherWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext other = SDL_GL_GetCurrentContext();
    if (other == static_cast<SDL_GLContext>(_context)) other = nullptr;
    if (_context) SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    if (_backend && &platform::render::backend() == _backend.get()) platform::render::setBackend(nullptr);
    _backend.reset();
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
    if (other && otherWindow) SDL_GL_MakeCurrent(otherWindow, other);
}

bool SdlGLView::restartRenderer() {
    if (!_window) return false;
    dropRenderer();
    if (!makeRenderer()) return false;
    syncViewport();
    // Textures upload again from their files as they are drawn; render targets start empty, and
    // whoever drew into them hears it here.
    cocos2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RENDERER_RECREATED);
    return true;
}

SdlGLView::~SdlGLView() {
    if (_window) dropRenderer();
    if (_window) SDL_DestroyWindow(_window);
    platform::audio::device::awaitProbe();
    if (_window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlGLView::syncViewport() {
    if (!_backend) return;
    const cocos2d::Rect& vp = getViewPortRect();
    const cocos2d::Size& design = getDesignResolutionSize();
    _backend->setViewport(static_cast<int>(_frameSize.width), static_cast<int>(_frameSize.height), vp.origin.x,
                          vp.origin.y, vp.size.width, vp.size.height, design.width, design.height);
}

void SdlGLView::setFrameSize(float width, float height) {
    if (_window && (_fillsScreenUnmanaged || (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP))) {
        // A full-screen window keeps the desktop's size: the frame stays what it draws into, or
        // clicks would be mapped through a viewport the picture does not have.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(_window, &dw, &dh);
        if (dw > 0 && dh > 0) {
            width = static_cast<float>(dw);
            height = static_cast<float>(dh);
        }
    } else if (_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        if (w != static_cast<int>(width) || h != static_cast<int>(height))
            SDL_SetWindowSize(_window, static_cast<int>(width), static_cast<int>(height));
    }
    GLView::setFrameSize(width, height);
    syncViewport();
}

void SdlGLView::setFullScreen(bool on) {
    if (!_window) return;
    if (on == isFullScreen()) return;
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        cocos2d::log("GLView: full screen cannot be switched (%s)", SDL_GetError());
        return;
    }
    // From here SDL's own full-screen state is the window's.
    _fillsScreenUnmanaged = false;
    GLView::setFullScreen(on);
    // The new size arrives as a size event; the window's place on the desktop changes now.
    syncWindowOrigin();
}

void SdlGLView::setDesignResolutionSize(float width, float height, cocos2d::ResolutionPolicy policy) {
    GLView::setDesignResolutionSize(width, height, policy);
    syncViewport();
}

void SdlGLView::setCursorVisible(bool visible) {
    GLView::setCursorVisible(visible);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlGLView::setViewName(const std::string& name) {
    GLView::setViewName(name);
    if (_window) SDL_SetWindowTitle(_window, name.c_str());
}

void SdlGLView::syncWindowOrigin() {
    int x = 0, y = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    platform::windows::setWindowOrigin(x, y);
}

void SdlGLView::applyCursorClip() {
    // ClipCursor keeps a screen rectangle; SDL confines the pointer to one relative to the window.
    const RECT* clip = platform::windows::clipRect();
    bool same = clip ? (_clipApplied && clip->left == _clip[0] && clip->top == _clip[1] && clip->right == _clip[2] &&
                        clip->bottom == _clip[3])
                     : !_clipApplied;
    if (same) return;
    if (clip) {
        POINT origin = platform::windows::windowOrigin();
        SDL_Rect r{static_cast<int>(clip->left - origin.x), static_cast<int>(clip->top - origin.y),
                   static_cast<int>(clip->right - clip->left), static_cast<int>(clip->bottom - clip->top)};
        SDL_SetWindowMouseRect(_window, &r);
        _clip[0] = clip->left;
        _clip[1] = clip->top;
        _clip[2] = clip->right;
        _clip[3] = clip->bottom;
        _clipApplied = true;
    } else {
        SDL_SetWindowMouseRect(_window, nullptr);
        _clipApplied = false;
    }
}

void SdlGLView::pollEvents() {
    if (!_window) return;
    applyCursorClip();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: platform::input::closeRequested(); break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(_window)) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: platform::input::focus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: platform::input::focus(false); break;
            case SDL_WINDOWEVENT_MINIMIZED: platform::input::minimized(true); break;
            case SDL_WINDOWEVENT_RESTORED: platform::input::minimized(false); break;
            case SDL_WINDOWEVENT_CLOSE: platform::input::closeRequested(); break;
            case SDL_WINDOWEVENT_MOVED: syncWindowOrigin(); break;
            case SDL_WINDOWEVENT_EXPOSED:
                // What the window showed may be gone: the next frame is drawn even if unchanged.
                if (_backend) _backend->redrawNextFrame();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(_window, &w, &h);
                // A window holds whole pixels: the game's own fractional frame size (which keeps
                // its scale at exactly 1) stays while the window is that size rounded down.
                bool same = w == static_cast<int>(_frameSize.width) && h == static_cast<int>(_frameSize.height);
                if (w > 0 && h > 0 && !same) setFrameSize(static_cast<float>(w), static_cast<float>(h));
                break;
            }
            default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            platform::input::mouseMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The engine numbers left 0, right 1, middle 2.
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : e.button.button - 1;
            platform::input::mouseMove(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            platform::input::mouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float y = static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            platform::input::mouseWheel(y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;   // one physical press, one pressed event
            auto code = keyFromScancode(e.key.keysym.scancode);
            if (code != cocos2d::EventKeyboard::KeyCode::KEY_NONE)
                platform::input::key(code, e.type == SDL_KEYDOWN);
            break;
        }
        default: break;
        }
    }
}

void SdlGLView::end() {
    GLView::end();
    if (_window) SDL_HideWindow(_window);
}

void SdlGLView::captureAtNextSwap(const std::string& path) {
    _capturePath = path;
    if (_backend) _backend->redrawNextFrame();
}

void SdlGLView::swapBuffers() {
    if (!_window) return;
    ++_frames;
    int w = static_cast<int>(_frameSize.width), h = static_cast<int>(_frameSize.height);
    if (!_capturePath.empty()) {
        _captureOk = platform::capture::writeFramebufferPng(_capturePath, w, h);
        _capturePath.clear();
    }
    // The next frame is the one to save: it must be drawn, not left as shown.
    if (_screenshotFrame > 0 && _frames + 1 == _screenshotFrame && _backend) _backend->redrawNextFrame();
    // Unchanged: the window keeps showing the last frame drawn.
    if (_backend && _backend->lastFrameSkipped()) return;
    bool endNow = false;
    if (_screenshotFrame > 0 && _frames == _screenshotFrame) {
        bool ok = platform::capture::writeFramebufferPng(_screenshotPath, w, h);
        cocos2d::log(ok ? "screenshot saved to %s" : "screenshot to %s failed", _screenshotPath.c_str());
        endNow = true;
    }
    platform::startup::mark("first frame drawn");
    SDL_GL_SwapWindow(_window);
    platform::startup::firstFramePresented();
    if (endNow) cocos2d::Director::getInstance()->end();
}

} // namespace platform::sdl
