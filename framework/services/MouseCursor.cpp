/*
 * Draws the game's cursor as a sprite and keeps it under the pointer. setup() builds the sprite,
 * then registers a mouse listener and a per-frame check. Real moves reach onMouseMove(), which
 * brings the sprite into the running scene and stores the pointer, and place() turns that into a
 * position in the parent. The frame check repeats place() and, for a pointer outside the window,
 * dispatches a made-up move that comes back through the same listener.
 */
#include "framework/services/MouseCursor.h"

#include <algorithm>

#include <windows.h>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/GLView.h"
#include "base/Scheduler.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {

bool fullscreenMode = false;

namespace {

const int kServicePriority = -9999;
const int kCursorZ = 99999;
const char* const kLeaveKey = "mouseleave";

// Null for a view of another kind. GetWindowRect fails on a null window, so the callers then skip
// their work.
HWND windowOf(GLView* view) {
    auto* impl = dynamic_cast<GLViewImpl*>(view);
    return impl ? impl->getWin32Window() : nullptr;
}

} // namespace

// The listener and the scheduled check both capture this, so they must be gone before the object
// is.
MouseCursor::~MouseCursor() {
    Director* director = Director::getInstance();
    if (_listener) director->getEventDispatcher()->removeEventListener(_listener);
    if (_sprite) director->getScheduler()->unschedule(kLeaveKey, this);
}

void MouseCursor::setup() {
    // The sprite marks a finished set-up. Without a view it stays null, so a later call can try
    // again.
    if (_sprite) return;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) return;
    // Undoes the view's scaling: with a design width of 1920 in a 960 wide frame the scale is 2,
    // and a view drawing at one half shows the image at its own pixel size.
    const float scale = view->getDesignResolutionSize().width / view->getFrameSize().width;
    view->setCursorVisible(false);
    if (fullscreenMode) {
        RECT window;
        if (GetWindowRect(windowOf(view), &window)) ClipCursor(&window);
    }

    Sprite* sprite = ImageManager::shared().createSprite("images/cursor.png");
    // Even a missing image must leave a sprite, since the other methods and the destructor test
    // for it.
    if (!sprite) sprite = Sprite::create();
    _sprite = sprite;
    _sprite->setName("cursor");
    _sprite->setLocalZOrder(kCursorZ);
    // The image's top-left corner is the hot spot.
    _sprite->setAnchorPoint(Vec2(0, 1));
    _sprite->setScale(scale);

    _listener = EventListenerMouse::create();
    _listener->onMouseMove = [this](EventMouse* event) { onMouseMove(event); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, kServicePriority);
    director->getScheduler()->schedule([this](float) { checkMouseLeave(); }, this, 0, false, kLeaveKey);
}

void MouseCursor::onMouseMove(EventMouse* event) {
    if (!_sprite) return;
    Scene* running = Director::getInstance()->getRunningScene();
    // A node can have only one parent, so the sprite leaves the old scene before it joins the new
    // one. The first move also passes here, as the sprite has no scene yet.
    if (running && _sprite->getScene() != running) {
        IntrusivePtr<Sprite> keep = _sprite;
        _sprite->removeFromParent();
        running->addChild(_sprite);
    }
    _pointer = Vec2(event->getCursorX(), event->getCursorY());
    place();
}

void MouseCursor::place() {
    Node* parent = _sprite ? _sprite->getParent() : nullptr;
    if (parent) _sprite->setPosition(parent->convertToNodeSpace(_pointer));
}

void MouseCursor::checkMouseLeave() {
    // A scene that moves (a cutscene's camera) would carry the cursor away from the pointer.
    place();
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    POINT pointer;
    RECT window;
    if (!GetCursorPos(&pointer) || !GetWindowRect(windowOf(view), &window)) return;
    if (PtInRect(&window, pointer)) return;
    ScreenToClient(windowOf(view), &pointer);
    const Size& design = view->getDesignResolutionSize();
    // Window pixels count down from the top, design units up from the bottom. With a frame height
    // of 540 and a scale of 0.5, a pointer at y -20 gives 560 / 0.5 = 1120, which is then cut to a
    // design height of 1080.
    float x = pointer.x / view->getScaleX();
    float y = (view->getFrameSize().height - pointer.y) / view->getScaleY();
    x = std::min(std::max(x, 0.0f), design.width);
    y = std::min(std::max(y, 0.0f), design.height);
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    event.setCursorPosition(x, y);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void setupMouseCursor() { MouseCursor::shared().setup(); }

} // namespace cocos2d
