#pragma once
// Second mix-in of the layers that draw themselves blurred while another layer covers them
// (they stop running then). The first covered frame captures the layer into a texture, the
// next frames blur that capture once more each, then it is only drawn.
#include <cstdint>

#include "2d/RenderTexture.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Mat4.h"

namespace cocos2d {

class Renderer;

class LayerBlur {
public:
    virtual ~LayerBlur() = default;

    // Whether the layer is to be drawn blurred now.
    virtual bool isBlurActive() = 0;
    // Draws the layer itself, plainly.
    virtual void visitLayer(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;

    void setBlur(bool on);
    bool isBlur() const { return _blur; }
    void visitWithBlur(Renderer* renderer, const Mat4& transform, uint32_t flags);

    int getFramesDrawn() const { return _framesDrawn; }
    RenderTexture* getRenderTexture() const { return _renderTexture; }

protected:
    IntrusivePtr<RenderTexture> _renderTexture;
    bool _blur = false;
    int _framesDrawn = 0;
    int _passes = 10;
};

// The one implementation of the blurred layers' shared operations: blurred exactly when the
// layer is not running, drawn by the engine's own visit, and its visit switching on the flag.
template <class LayerClass>
class LayerBlurOps : public LayerBlur {
public:
    bool isBlurActive() override { return !self()->isRunning(); }
    void visitLayer(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        self()->Node::visit(renderer, transform, flags);
    }

protected:
    // For the layer's override of visit.
    void visitMaybeBlurred(Renderer* renderer, const Mat4& transform, uint32_t flags) {
        if (isBlur()) visitWithBlur(renderer, transform, flags);
        else self()->Node::visit(renderer, transform, flags);
    }

private:
    LayerClass* self() { return static_cast<LayerClass*>(this); }
};

} // namespace cocos2d
