#pragma once
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"

struct HWND__;

namespace cocos2d {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The view: frame size in pixels, the design resolution and the scale and letterbox viewport
// they imply, and the scissor state. The headless view has no window; the SDL one draws.
class GLView : public Ref {
public:
    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    virtual const Size& getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }

    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual void setCursorVisible(bool visible) { _cursorVisible = visible; }
    bool isCursorVisible() const { return _cursorVisible; }
    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    virtual bool windowShouldClose() { return _shouldClose; }
    virtual void pollEvents() {}
    virtual void swapBuffers() {}
    virtual void end();
    virtual bool isOpenGLReady() { return true; }

    // Frame pixels with a top-left origin, as a window delivers them.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    // Frame pixel (top-left) to UI point (design points, top-left).
    Vec2 frameToUI(float px, float py) const;

    void requestClose() { _shouldClose = true; }
    virtual bool isHeadless() const { return true; }

    // A full-screen desktop window, or back to a window of the frame size. The headless view
    // only records the choice.
    virtual void setFullScreen(bool on) { _fullScreen = on; }
    bool isFullScreen() const { return _fullScreen; }

protected:
    GLView() = default;
    void updateDesignResolutionSize();

    Size _frameSize;
    Size _designResolutionSize;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    Rect _viewPortRect;
    float _scaleX = 1, _scaleY = 1;
    std::string _viewName;
    bool _cursorVisible = true;
    bool _shouldClose = false;
    bool _fullScreen = false;
    Rect _scissorBox;          // in frame pixels
    static GLContextAttrs s_glContextAttrs;
};

class GLViewImpl : public GLView {
public:
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f,
                                      bool resizable = false);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    HWND__* getWin32Window();

protected:
    GLViewImpl() = default;
};

} // namespace cocos2d
