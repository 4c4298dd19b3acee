#pragma once
#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"

namespace cocos2d {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}

namespace cocos2d::ui {

// Base of the ui widgets: colour and opacity cascade to children; the pictures and texts a
// widget draws itself are renderers kept out of the children list. Touch handling is wired to
// the event dispatcher through setTouchEnabled: a one-by-one listener at the widget's place in
// the scene graph, swallowing unless told otherwise.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL, HIGHLIGHT };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;
    using ccWidgetEventCallback = std::function<void(Ref*, int)>;

    static Widget* create();
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void ignoreContentAdaptWithSize(bool ignore) { _ignoreSize = ignore; }
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }

    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventCallback = callback; }
    const ccWidgetClickCallback& getClickEventListener() const { return _clickEventCallback; }

    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // Whether a world point falls in the content rectangle (node space).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Visible up to the root.
    bool isAncestorsVisible() const;
    // Calls the touch listener; an ended touch that stayed on the widget also clicks.
    virtual void raiseTouchEvent(TouchEventType type, bool releasedInside = true);

    // The handlers the widget's one-by-one touch listener calls. Began claims the touch when the
    // widget is enabled, touch-enabled, visible up to the root and hit; a release outside the
    // widget reaches listeners as CANCELED and never clicks.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The renderers enter, leave and clean up with the widget, so what runs on them plays.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(GLubyte parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    std::string getDescription() const override { return "<Widget>"; }

protected:
    Widget();
    ~Widget() override;
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void addProtectedChild(Node* child);
    void removeProtectedChild(Node* child);

    bool _enabled = true;
    bool _bright = true;
    bool _highlight = false;
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _ignoreSize = false;
    bool _hitted = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
    std::vector<Node*> _protectedChildren;
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

} // namespace cocos2d::ui
