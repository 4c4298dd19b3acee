/*
 * Gives a node touch handling, a normal, pressed or disabled look, and private children that draw
 * its pictures. Once touch is enabled, the listener calls the onTouch methods, which update the
 * highlight and pass the event to raiseTouchEvent for the callbacks. The look changes through
 * setBright and setBrightStyle, which call hooks that subclasses may override. Private children
 * are retained here and kept outside the node's own list, so lifecycle calls, drawing, colour and
 * opacity have to be forwarded to them by hand.
 */
#include "ui/UIWidget.h"

#include <algorithm>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Macros.h"
#include "base/Touch.h"

namespace cocos2d::ui {

Widget* Widget::create() {
    auto* w = new Widget();
    return autoreleasedIf(w, w->init());
}

Widget::Widget() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Widget::~Widget() {
    // The node's own tear-down unregisters the listener; only our reference goes here.
    CC_SAFE_RELEASE(_touchListener);
    for (Node* child : _protectedChildren) {
        // Another owner may still hold the child, so its parent pointer is cleared before our
        // reference goes.
        child->setParent(nullptr);
        child->release();
    }
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setBright(true);
    return true;
}

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        // Resetting to NONE gets past the early return in setBrightStyle, so the normal hook runs
        // even if the style was already NORMAL.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (_brightStyle == style) return;
    _brightStyle = style;
    if (style == BrightStyle::HIGHLIGHT) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlight) return;
    _highlight = highlighted;
    // A widget that is not bright keeps its disabled look; only the flag changes.
    if (!_bright) {
        onPressStateChangedToDisabled();
    } else if (_highlight) {
        setBrightStyle(BrightStyle::HIGHLIGHT);
    } else {
        setBrightStyle(BrightStyle::NORMAL);
    }
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // Our own reference, dropped when touch is disabled or in the destructor.
        _touchListener->retain();
        _touchListener->setSwallowTouches(_swallowTouches);
        // The lambdas call virtual methods, so overrides such as Slider's receive the touches.
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space lets a plain rectangle work for a moved, scaled or rotated widget.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p);
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void Widget::raiseTouchEvent(TouchEventType type, bool releasedInside) {
    retain();   // a callback may remove the widget
    if (_touchEventCallback) _touchEventCallback(this, type);
    // The click comes after the touch callback, and only for ENDED with the release inside.
    if (type == TouchEventType::ENDED && releasedInside && _clickEventCallback) _clickEventCallback(this);
    release();
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    _hitted = false;
    if (!touch || !_enabled || !_touchEnabled || !isAncestorsVisible()) return false;
    // Returning false leaves the touch unclaimed, so its moves and end do not arrive here.
    if (!hitTest(touch->getLocation())) return false;
    _hitted = true;
    setHighlighted(true);
    raiseTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!touch) return;
    // Dragging off the widget drops the highlight and dragging back restores it.
    setHighlighted(hitTest(touch->getLocation()));
    raiseTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    // A null touch counts as outside and is reported as CANCELED.
    bool inside = touch && hitTest(touch->getLocation());
    setHighlighted(false);
    _hitted = false;
    if (inside) raiseTouchEvent(TouchEventType::ENDED, true);
    else raiseTouchEvent(TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch*, Event*) {
    setHighlighted(false);
    _hitted = false;
    raiseTouchEvent(TouchEventType::CANCELED);
}

void Widget::addProtectedChild(Node* child) {
    if (!child) return;
    child->retain();
    child->setParent(this);
    _protectedChildren.push_back(child);
    // A child added late has to catch up with the colour, opacity and running state the widget
    // already has.
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Widget::removeProtectedChild(Node* child) {
    auto it = std::find(_protectedChildren.begin(), _protectedChildren.end(), child);
    if (it == _protectedChildren.end()) return;
    // Taken out of the list first, so nothing the exit calls trigger can find it there; the
    // release comes last because it may delete the child.
    _protectedChildren.erase(it);
    if (child->isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    child->cleanup();
    child->setParent(nullptr);
    child->release();
}

void Widget::onEnter() {
    Node::onEnter();
    // Loops over a copy, since a child's onEnter may add or remove renderers, which would
    // invalidate iteration over the list itself.
    std::vector<Node*> renderers = _protectedChildren;
    for (Node* child : renderers) child->onEnter();
}

void Widget::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    std::vector<Node*> renderers = _protectedChildren;
    for (Node* child : renderers) child->onEnterTransitionDidFinish();
}

void Widget::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    std::vector<Node*> renderers = _protectedChildren;
    for (Node* child : renderers) child->onExitTransitionDidStart();
}

void Widget::onExit() {
    Node::onExit();
    std::vector<Node*> renderers = _protectedChildren;
    for (Node* child : renderers) child->onExit();
}

void Widget::cleanup() {
    Node::cleanup();
    std::vector<Node*> renderers = _protectedChildren;
    for (Node* child : renderers) child->cleanup();
}

void Widget::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The widget's own pictures draw where the widget itself would.
    std::vector<Node*> renderers = _protectedChildren;
    // The widget's own transform becomes the parent transform of each renderer.
    for (Node* child : renderers) child->visit(renderer, transform, flags);
}

void Widget::updateDisplayedOpacity(GLubyte parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // Without cascading the renderers get 255, so their own opacity shows unreduced.
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
}

void Widget::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    // White is the neutral tint here, as 255 is for opacity.
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE);
}

} // namespace cocos2d::ui
