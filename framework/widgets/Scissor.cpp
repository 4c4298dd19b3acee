/*
 * Switches the GL scissor test on and off around a container's content, and queues the functions
 * that do so. What beginScissor stores in the saved state tells endScissor whether to restore an
 * outer rectangle or turn the test off, so the two must run as a pair on the same state.
 */
#include "framework/widgets/Scissor.h"

#include <algorithm>

#include "base/GLView.h"
#include "renderer/GLShim.h"
#include "renderer/Renderer.h"

namespace cocos2d {
namespace detail {

void queueRenderFunction(Renderer* renderer, float globalZ, const std::function<void()>& func) {
    if (renderer) renderer->addCustom(globalZ, func);
}

void beginScissor(const Rect& world, ScissorSaved& saved) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (view->isScissorEnabled()) {
        saved.outerWasOn = true;
        saved.outer = view->getScissorRect();
        if (!world.intersectsRect(saved.outer)) return;
        const float x = std::max(world.getMinX(), saved.outer.getMinX());
        const float y = std::max(world.getMinY(), saved.outer.getMinY());
        const float right = std::min(world.getMaxX(), saved.outer.getMaxX());
        const float top = std::min(world.getMaxY(), saved.outer.getMaxY());
        // The overlap of both clips: an outer span of 0 to 100 and a world span of 60 to 160 give
        // x 60 and width 40.
        view->setScissorInPoints(x, y, right - x, top - y);
    } else {
        saved.outerWasOn = false;
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(world.origin.x, world.origin.y, world.size.width, world.size.height);
    }
}

void endScissor(const ScissorSaved& saved) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (saved.outerWasOn)
        view->setScissorInPoints(saved.outer.origin.x, saved.outer.origin.y, saved.outer.size.width,
                                 saved.outer.size.height);
    else
        glDisable(GL_SCISSOR_TEST);
}

} // namespace detail
} // namespace cocos2d
