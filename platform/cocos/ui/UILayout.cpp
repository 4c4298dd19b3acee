/*
 * Draws a panel's background and limits its subtree to the panel's area on screen. Visiting leads
 * to draw through the base class, so with clipping on the background is cut along with the
 * children.
 */
#include "ui/UILayout.h"

#include "renderer/Renderer.h"
#include "renderer/ScissorBracket.h"

namespace cocos2d::ui {

Layout* Layout::create() {
    auto* layout = new Layout();
    return autoreleasedIf(layout, layout->init());
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_colorType == BackGroundColorType::SOLID) {
        // The panel's colour is scaled by the cascaded one in int arithmetic, so the product does
        // not overflow a byte: 200 * 128 / 255 gives 100.
        Color3B c(static_cast<GLubyte>(_backGroundColor.r * _displayedColor.r / 255),
                  static_cast<GLubyte>(_backGroundColor.g * _displayedColor.g / 255),
                  static_cast<GLubyte>(_backGroundColor.b * _displayedColor.b / 255));
        auto opacity = static_cast<uint8_t>(_backGroundColorOpacity * _displayedOpacity / 255);
        renderer->addColorQuad(&_backgroundCommand, this, transform, _contentSize, c, opacity, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    Widget::draw(renderer, transform, flags);
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 world = parentTransform * getNodeToParentTransform();
    // An axis-aligned box around the transformed panel, so a rotated panel clips to its bounds
    // rather than to its slanted edges.
    Rect region = RectApplyTransform(Rect(Vec2::ZERO, _contentSize), world);

    ScissorBracket clip;
    clip.begin(renderer, _globalZOrder, region);
    // The base visit takes the parent's transform; world is needed only for the clip region.
    Widget::visit(renderer, parentTransform, parentFlags);
    clip.end(renderer, _globalZOrder);
}

} // namespace cocos2d::ui
