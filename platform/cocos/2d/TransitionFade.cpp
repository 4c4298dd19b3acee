/*
 * Fades through a colour by running one action sequence on a covering layer: with a duration of 1,
 * the scenes swap at 0.5 under the full colour and finish() runs at the end.
 */
#include "2d/TransitionFade.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Layer.h"

namespace cocos2d {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    return autoreleasedIf(transition, transition->initWithDuration(duration, scene, color));
}

bool TransitionFade::initWithDuration(float t, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(t, scene)) return false;
    _color = Color4B(color, 0);
    return true;
}

bool TransitionFade::initWithDuration(float t, Scene* scene) { return initWithDuration(t, scene, Color3B::BLACK); }

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(_color);
    layer->setOpacity(0);
    // The base class draws the incoming scene on top by default, so it would hide the outgoing one
    // during the first half.
    _inScene->setVisible(false);
    addChild(layer, 2, FADE_LAYER_TAG);
    float half = _duration / 2;
    layer->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    // Removal with cleanup stops the layer's sequence, whose callbacks use this transition, if the
    // fade was cut short.
    removeChildByTag(FADE_LAYER_TAG, true);
}

} // namespace cocos2d
