#include "2d/ClippingRectangleNode.h"

#include <algorithm>
#include <memory>

#include "base/Director.h"
#include "base/GLView.h"
#include "renderer/GLShim.h"
#include "renderer/Renderer.h"

namespace cocos2d {

namespace {
Rect intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
} // namespace

ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::ZERO); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    if (node->init()) {
        node->setClippingRegion(clippingRegion);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clippingEnabled) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 world = parentTransform * getNodeToParentTransform();
    Rect region = RectApplyTransform(_clippingRegion, world);

    // What was on before, shared by the two brackets; read at render time, when an outer
    // clipping node has already set its scissor.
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
            box = intersection(region, saved->outer);
        } else {
            glEnable(GL_SCISSOR_TEST);
        }
        view->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
    });
    Node::visit(renderer, parentTransform, parentFlags);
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

} // namespace cocos2d
