/*
 * Holds the panel's settings, which the setters only store. The draw and visit overrides read them
 * when the panel is next drawn, so a change needs no refresh call.
 */
#pragma once
#include "renderer/Renderer.h"
#include "ui/UIWidget.h"

namespace cocos2d::ui {

// A panel: a widget container with an optional solid background and optional clipping of its
// children to its content rectangle. Its anchor is (0, 0).
class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    bool init() override;

    void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color) { _backGroundColor = color; }
    const Color3B& getBackGroundColor() const { return _backGroundColor; }
    void setBackGroundColorOpacity(GLubyte opacity) { _backGroundColorOpacity = opacity; }
    GLubyte getBackGroundColorOpacity() const { return _backGroundColorOpacity; }
    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Adds the background, if SOLID, before the renderers that the base class draws.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override { return "<Layout>"; }

protected:
    Layout() = default;

    // NONE skips the quad altogether, so the colour and opacity below have no effect until SOLID
    // is set.
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    Color3B _backGroundColor = Color3B::WHITE;
    GLubyte _backGroundColorOpacity = 255;
    bool _clippingEnabled = false;
    // Handed to the renderer by address when a SOLID background is drawn, so each panel keeps its
    // own.
    DrawCommand _backgroundCommand;
};

} // namespace cocos2d::ui
