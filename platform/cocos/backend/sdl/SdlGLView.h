#pragma once
// The window view: an SDL2 window with an OpenGL 2.1 compatibility context. It installs the GL
// render backend, feeds SDL input through the injection API, and keeps the letterbox viewport
// in step with the window.
#include <memory>
#include <string>

#include "base/GLView.h"

struct SDL_Window;

namespace platform::sdl {

class GLRenderBackend;

class SdlGLView : public cocos2d::GLViewImpl {
public:
    // Autoreleased; null (with the reason logged) when no window or GL context can be made.
    static SdlGLView* create(const std::string& viewName, const cocos2d::Rect& rect, float frameZoomFactor,
                             bool resizable, bool fullScreen);
    ~SdlGLView() override;

    void setFrameSize(float width, float height) override;
    void setDesignResolutionSize(float width, float height, cocos2d::ResolutionPolicy policy) override;
    void setCursorVisible(bool visible) override;
    void setViewName(const std::string& name) override;
    void pollEvents() override;
    void swapBuffers() override;
    // The director's end: the window goes away at once; the view lives on until released.
    void end() override;
    bool isHeadless() const override { return false; }
    void setFullScreen(bool on) override;

    SDL_Window* window() const { return _window; }
    GLRenderBackend* renderBackend() const { return _backend.get(); }
    // A new GL context and backend (as after a lost device); raises EVENT_RENDERER_RECREATED.
    bool restartRenderer();
    void captureAtNextSwap(const std::string& path);
    bool lastCaptureSucceeded() const { return _captureOk; }

private:
    SdlGLView() = default;
    bool open(const std::string& viewName, int width, int height, bool resizable, bool fullScreen);
    void syncViewport();
    bool makeRenderer();
    void dropRenderer();
    // The Windows stand-in's window rectangle and cursor clip follow the real window.
    void syncWindowOrigin();
    void applyCursorClip();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<GLRenderBackend> _backend;
    std::string _capturePath;
    bool _captureOk = false;
    long _frames = 0;
    long _screenshotFrame = 0;      // PLATFORM_SCREENSHOT: save this frame and end
    std::string _screenshotPath;
    // Full screen on an X server without a window manager: a plain window of the screen's size.
    bool _fillsScreenUnmanaged = false;
    bool _clipApplied = false;
    long _clip[4] = {0, 0, 0, 0};
};

} // namespace platform::sdl
