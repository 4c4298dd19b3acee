/*
 * Declares a node with a keyboard switch and overridable key handlers, and a subclass that adds a
 * colour, a size and a blend function for its own draw step. The constructors are protected, so
 * callers get instances from the static create methods.
 */
#pragma once
#include "2d/Node.h"
#include "base/EventKeyboard.h"
#include "renderer/Renderer.h"

namespace cocos2d {

class Event;
class EventListenerKeyboard;

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    // A scene-graph keyboard listener that calls onKeyPressed / onKeyReleased.
    virtual void setKeyboardEnabled(bool enabled);
    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    std::string getDescription() const override { return "<Layer>"; }

protected:
    Layer();
    ~Layer() override;
    bool _keyboardEnabled = false;
    // Null at first, in step with _keyboardEnabled starting out false.
    EventListenerKeyboard* _keyboardListener = nullptr;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Stores the value and does nothing else: no transform or colour update follows.
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    LayerColor() = default;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // A member, so the command lives as long as the layer and not just for one draw call.
    DrawCommand _drawCommand;
};

} // namespace cocos2d
