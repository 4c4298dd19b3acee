/*
 * Provides a node the size of the window that can listen to the keyboard, and a variant that fills
 * its area with one colour. Enabling the keyboard registers a listener that forwards to the
 * virtual key handlers, which do nothing until a subclass overrides them. The coloured variant's
 * init overloads end in the one with explicit sizes, and its draw() uses the displayed colour and
 * opacity.
 */
#include "2d/Layer.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "renderer/Renderer.h"

namespace cocos2d {

Layer::Layer() {
    // Positions then refer to the lower left corner, while the centre anchor still serves for
    // scaling and rotation.
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Gives back the reference that setKeyboardEnabled() retained.
Layer::~Layer() { CC_SAFE_RELEASE_NULL(_keyboardListener); }

Layer* Layer::create() {
    auto* layer = new Layer();
    return autoreleasedIf(layer, layer->init());
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == _keyboardEnabled) return;
    _keyboardEnabled = enabled;
    if (_keyboardListener) {
        // Removed from the dispatcher before the layer's own reference is released, so the pointer
        // is still valid for the call.
        _eventDispatcher->removeEventListener(_keyboardListener);
        CC_SAFE_RELEASE_NULL(_keyboardListener);
    }
    if (enabled) {
        auto* listener = EventListenerKeyboard::create();
        // The handlers capture a plain this, so the listener must not call them after the layer is
        // gone.
        listener->onKeyPressed = [this](EventKeyboard::KeyCode code, Event* e) { onKeyPressed(code, e); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* e) { onKeyReleased(code, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _keyboardListener = listener;
        // Keeps the listener alive for the later removal, whatever the dispatcher does with its
        // own reference.
        _keyboardListener->retain();
    }
}

void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

LayerColor* LayerColor::create() {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    return autoreleasedIf(l, l->initWithColor(color, width, height));
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call matters: a virtual init() would reach LayerColor::init(), which calls
    // back here without end.
    Layer::init();
    // Real and displayed values are set together, so the colour is ready to draw at once.
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float w) { setContentSize(Size(w, _contentSize.height)); }
void LayerColor::changeHeight(float h) { setContentSize(Size(_contentSize.width, h)); }
void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    renderer->addColorQuad(&_drawCommand, this, transform, _contentSize, _displayedColor, _displayedOpacity, _blendFunc);
}

} // namespace cocos2d
