/*
 * Works out how a design resolution maps onto a frame in pixels, and creates the view that holds
 * this mapping. A change of frame or design size runs updateDesignResolutionSize, whose scale and
 * viewport then drive the scissor conversions, the visible area and frameToUI. Raw touches leave
 * through the handler in platform::state together with a phase number. The factories try an SDL
 * window first and, when that fails, switch the run to headless and build a plain view.
 */
#include "base/GLView.h"

#include <algorithm>
#include <cmath>

#include "backend/sdl/SdlGLView.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "base/PlatformState.h"
#include "renderer/Renderer.h"

namespace cocos2d {

GLContextAttrs GLView::s_glContextAttrs;

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { s_glContextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return s_glContextAttrs; }

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    // The first frame size doubles as the design size until setDesignResolutionSize supplies one.
    if (_designResolutionSize.width == 0 || _designResolutionSize.height == 0) _designResolutionSize = _frameSize;
    updateDesignResolutionSize();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero size is ignored whole, policy included, since the scale divides by it.
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // Without usable sizes the scale falls back to 1, which avoids a division by zero; the
    // Director is not told in this case.
    if (_frameSize.width <= 0 || _frameSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        _scaleX = _scaleY = 1;
        _viewPortRect = Rect(0, 0, _frameSize.width, _frameSize.height);
        return;
    }
    _scaleX = _frameSize.width / _designResolutionSize.width;
    _scaleY = _frameSize.height / _designResolutionSize.height;
    // With a 1280x720 frame and a 960x640 design the raw scales are 1.333 and 1.125. SHOW_ALL
    // takes 1.125 and leaves 100-pixel bars left and right; NO_BORDER takes 1.333 and overflows by
    // about 67 pixels at top and bottom.
    switch (_resolutionPolicy) {
    case ResolutionPolicy::SHOW_ALL:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::NO_BORDER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // Rounding up to whole points keeps the frame covered: 1280 / 1.125 = 1137.8 becomes 1138,
        // so the viewport may run a fraction of a pixel past the frame.
        _designResolutionSize.width = std::ceil(_frameSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_frameSize.height / _scaleY);
        break;
    // The remaining policies keep both scales, so the picture may stretch.
    default:
        break;
    }
    float vw = _designResolutionSize.width * _scaleX;
    float vh = _designResolutionSize.height * _scaleY;
    _viewPortRect = Rect((_frameSize.width - vw) / 2, (_frameSize.height - vh) / 2, vw, vh);
    Director::getInstance()->onViewChanged();
}

Size GLView::getVisibleSize() const {
    // NO_BORDER crops the design: in the 1280x720 example 960x540 points stay visible, starting at
    // (0, 50).
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _frameSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _frameSize.height / _scaleY) / 2);
    return Vec2::ZERO;
}

bool GLView::isScissorEnabled() { return platform::state::scissorEnabled(); }

Rect GLView::getScissorRect() const {
    Rect box = platform::state::scissorBox();
    float x = (box.origin.x - _viewPortRect.origin.x) / _scaleX;
    float y = (box.origin.y - _viewPortRect.origin.y) / _scaleY;
    return Rect(x, y, box.size.width / _scaleX, box.size.height / _scaleY);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    platform::state::setScissorBox(Rect(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                                        w * _scaleX, h * _scaleY));
    // The state box above is in frame pixels, but the submitted command carries design points.
    platform::render::Command r;
    r.kind = platform::render::Kind::ScissorBox;
    r.box = Rect(x, y, w, h);
    platform::render::submit(r);
}

void GLView::end() { _shouldClose = true; }

Vec2 GLView::frameToUI(float px, float py) const {
    return Vec2((px - _viewPortRect.origin.x) / _scaleX, (py - _viewPortRect.origin.y) / _scaleY);
}

// The first argument is the phase, 0 to 3 for begin, move, end and cancel; the handler in
// Input.cpp indexes its table of event codes with it, so both must keep the same order.
void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    platform::state::touchHandler()(0, num, ids, xs, ys);
}
void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    platform::state::touchHandler()(1, num, ids, xs, ys);
}
void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    platform::state::touchHandler()(2, num, ids, xs, ys);
}
void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    platform::state::touchHandler()(3, num, ids, xs, ys);
}

namespace {
void fallBackToHeadless() {
    cocos2d::log("GLView: no window; running headless");
    platform::state::forceBackend(platform::Backend::Headless);
    platform::state::setWindowUnavailable(true);
}
} // namespace

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, 960, 640));
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                                      bool resizable) {
    if (!platform::state::headless()) {
        if (auto* window = platform::sdl::SdlGLView::create(viewName, rect, frameZoomFactor, resizable, false))
            return window;
        // The window view logged why; from here on the run is headless.
        fallBackToHeadless();
    }
    auto* view = new GLViewImpl();
    view->setViewName(viewName);
    // The frame is the requested size times the zoom: 960x640 at 0.5 gives 480x320 pixels.
    view->setFrameSize(rect.size.width * frameZoomFactor, rect.size.height * frameZoomFactor);
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    if (!platform::state::headless()) {
        if (auto* window = platform::sdl::SdlGLView::create(viewName, Rect::ZERO, 1.0f, false, true)) return window;
        fallBackToHeadless();
    }
    Size desktop = platform::state::desktopSize();
    GLViewImpl* view = createWithRect(viewName, Rect(0, 0, desktop.width, desktop.height));
    view->GLView::setFullScreen(true);
    return view;
}

// The handle is just the view's address under another type, so it must not be dereferenced as an
// HWND__.
HWND__* GLViewImpl::getWin32Window() { return reinterpret_cast<HWND__*>(this); }

} // namespace cocos2d
