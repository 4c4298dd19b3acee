/*
 * Queues two render-time functions around drawn content: the first narrows the view's scissor, the
 * second puts back the state the first one found. They share one heap record, filled only when the
 * first function runs, so end must follow begin on the same object.
 */
#include "renderer/ScissorBracket.h"

#include <algorithm>

#include "base/Director.h"
#include "base/GLView.h"
#include "renderer/GLShim.h"
#include "renderer/Renderer.h"

namespace cocos2d {
namespace {
// Rectangles that miss each other give zero size, not a negative one: x spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0.
Rect intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
} // namespace

void ScissorBracket::begin(Renderer* renderer, float globalZ, const Rect& region) {
    auto saved = std::make_shared<Saved>();
    _saved = saved;
    renderer->addCustom(globalZ, [saved, region] {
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
}

void ScissorBracket::end(Renderer* renderer, float globalZ) {
    auto saved = _saved;
    if (!saved) return;
    renderer->addCustom(globalZ, [saved] {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        if (saved->wasEnabled) {
            view->setScissorInPoints(saved->outer.origin.x, saved->outer.origin.y, saved->outer.size.width,
                                     saved->outer.size.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    });
    // Drops only the member's share: the queued functions hold their own, and a repeated end does
    // nothing.
    _saved.reset();
}

} // namespace cocos2d
