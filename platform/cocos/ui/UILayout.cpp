#include "ui/UILayout.h"

#include <algorithm>
#include <memory>

#include "base/Director.h"
#include "base/GLView.h"
#include "renderer/GLShim.h"
#include "renderer/Renderer.h"

namespace cocos2d::ui {

Layout* Layout::create() {
    auto* layout = new Layout();
    if (layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_colorType == BackGroundColorType::SOLID) {
        Color3B c(static_cast<GLubyte>(_backGroundColor.r * _displayedColor.r / 255),
                  static_cast<GLubyte>(_backGroundColor.g * _displayedColor.g / 255),
                  static_cast<GLubyte>(_backGroundColor.b * _displayedColor.b / 255));
        auto opacity = static_cast<uint8_t>(_backGroundColorOpacity * _displayedOpacity / 255);
        renderer->addColorQuad(this, transform, _contentSize, c, opacity, BlendFunc::ALPHA_NON_PREMULTIPLIED);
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
    Rect region = RectApplyTransform(Rect(Vec2::ZERO, _contentSize), world);

    // The scissor in force before us, read at render time (an outer clip may have set one).
    struct Saved {
        bool wasEnabled = false;
        Rect outer;
    };
    auto saved = std::make_shared<Saved>();
    renderer->addCustom(_globalZOrder, [saved, region] {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        saved->wasEnabled = view->isScissorEnabled();
        Rect box = region;
        if (saved->wasEnabled) {
            saved->outer = view->getScissorRect();
            float x0 = std::max(region.getMinX(), saved->outer.getMinX());
            float y0 = std::max(region.getMinY(), saved->outer.getMinY());
            float x1 = std::min(region.getMaxX(), saved->outer.getMaxX());
            float y1 = std::min(region.getMaxY(), saved->outer.getMaxY());
            box = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        } else {
            glEnable(GL_SCISSOR_TEST);
        }
        view->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
    });
    Widget::visit(renderer, parentTransform, parentFlags);
    renderer->addCustom(_globalZOrder, [saved] {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        if (saved->wasEnabled) {
            view->setScissorInPoints(saved->outer.origin.x, saved->outer.origin.y, saved->outer.size.width,
                                     saved->outer.size.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    });
}

} // namespace cocos2d::ui
