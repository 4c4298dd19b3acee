/*
 * Draws a layer through an off-screen texture and builds the blur up over successive frames.
 * setBlur makes or drops the texture; visitWithBlur picks its step from _framesDrawn. With _passes
 * at 10, count 0 captures, 1 to 9 each redraw the capture into itself, and later frames only show
 * it. An inactive visit resets the count, so the next covered frame captures afresh.
 */
#include "framework/nodes/LayerBlur.h"

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "framework/services/CustomShadersCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace cocos2d {

void LayerBlur::setBlur(bool on) {
    _blur = on;
    if (!on) {
        _renderTexture.reset();
        return;
    }
    Size size;
    if (GLView* view = Director::getInstance()->getOpenGLView()) size = view->getDesignResolutionSize();
    IntrusivePtr<GLProgram> program = Singlton<CustomShadersCache>::shared().create("shaders/bloor");
    _renderTexture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!_renderTexture) return;
    _renderTexture->setPosition(size.width / 2, size.height / 2);
    // The shader sits on the texture's own sprite, so without a program the capture is still
    // shown, only unblurred.
    if (program && _renderTexture->getSprite()) _renderTexture->getSprite()->setGLProgram(program);
}

void LayerBlur::visitWithBlur(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!isBlurActive() || !_renderTexture) {
        _framesDrawn = 0;
        visitLayer(renderer, transform, flags);
        return;
    }
    if (_framesDrawn == 0) {
        renderer->render();
        _renderTexture->beginWithClear(0, 0, 0, 0);
        visitLayer(renderer, transform, flags);
        _renderTexture->end();
        renderer->render();
    } else if (_framesDrawn < _passes) {
        // Begun without a clear, since the earlier capture is the input of this pass.
        _renderTexture->begin();
        if (Sprite* sprite = _renderTexture->getSprite()) sprite->visit(renderer, transform, flags);
        _renderTexture->end();
        renderer->render();
    }
    _renderTexture->visit(renderer, transform, flags);
    renderer->render();
    ++_framesDrawn;
}

} // namespace cocos2d
